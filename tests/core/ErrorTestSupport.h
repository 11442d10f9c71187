#pragma once
// A fixture for the tests of the exception handler, run log, notices and findings: German texts,
// the main window marked open, a tick counter the test sets, the run-log file in a temporary
// folder and window hooks that record what they are asked to do. Everything is put back after.
// The failures these tests hand the handler are theirs: they are collected, and each test names
// the locations it provokes (`provokes`); a failure reported anywhere else fails it.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/Services.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "FailureWatch.h"
#include "TestServices.h"

namespace vnt::testing {

struct ShownNotice {
  std::string text;
  std::string button;
};

class ErrorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTexts_ = LanguageStrings();
    SetLanguages();
    Window1Open = true;
    UserStoppedWork = false;
    AnalysefensterOffen = false;
    ResetErrorHandlerState();
    FehlerHinweis().clear();
    FehlerprotokollAktuelleMethode().clear();
    ASSERT_TRUE(folder_.isValid());
    SetRunLogFolder(folder());
    Services hooks;
    hooks.showNotice = [this](const std::string& text, const std::string& button) {
      shown.push_back({text, button});
      if (onShow) onShow(text);
    };
    hooks.setClipboard = [this](const std::string& text) {
      if (clipboardThrows) throw std::bad_alloc();
      clipboard.push_back(text);
    };
    hooks.openUrl = [this](const std::string& url) { urls.push_back(url); };
    hooks.quit = [this](int code) { quitCodes.push_back(code); };
    hooks.onGuiThread = [this] { return onGuiThread; };
    hooks.ticks = [this] { return ticks; };
    savedServices_ = test::InstallServices(std::move(hooks));
  }

  void TearDown() override {
    for (const std::string& location : reported.locations())
      EXPECT_TRUE(provoked_.contains(location)) << "a failure was reported at a location the test does not provoke: "
                                                << location;
    installServices(std::move(savedServices_));
    SetRunLogFolder({});
    Window1Open = false;
    UserStoppedWork = false;
    AnalysefensterOffen = false;
    ResetErrorHandlerState();
    FehlerHinweis().clear();
    FehlerprotokollAktuelleMethode().clear();
    EditLanguageStrings() = savedTexts_;
  }

  // The locations at which this test hands failures to the handler on purpose.
  void provokes(std::initializer_list<std::string> locations) { provoked_.insert(locations); }

  std::string folder() const { return folder_.path().toStdString(); }
  std::string logFile() const { return folder() + "/" + kRunLogFileName; }
  std::vector<std::string> logLines() const { return FehlerprotokollAktuelleMethode().lines(); }

  std::int64_t ticks = 0;
  bool onGuiThread = true;
  bool clipboardThrows = false;
  std::function<void(const std::string&)> onShow;
  std::vector<ShownNotice> shown;
  std::vector<std::string> clipboard;
  std::vector<std::string> urls;
  std::vector<int> quitCodes;
  test::FailureCollector reported;

 private:
  std::set<std::string> provoked_;
  TextList savedTexts_;
  Services savedServices_;
  QTemporaryDir folder_;
};

}  // namespace vnt::testing
