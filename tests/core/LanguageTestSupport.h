#pragma once
// A fixture for the text table, language file and flag tests: the German table as after
// start-up, no language flag, the user's config folder and the run-log folder in temporary
// folders, a tick counter the test sets, and window hooks that record the reports, notices and
// language hooks they are asked for. Everything is put back after.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ErrorHandler.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/Services.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "TestServices.h"

namespace vnt::testing {

struct ShownText {
  std::string text;
  std::string button;
};

class LanguageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Failures are reported only while the main window is open; tests that look for a report
    // set Window1Open themselves.
    Window1Open = false;
    UserStoppedWork = false;
    ResetErrorHandlerState();
    FehlerHinweis().clear();
    FehlerprotokollAktuelleMethode().clear();
    ASSERT_TRUE(runLog_.isValid());
    SetRunLogFolder(runLog_.path().toStdString());
    Services ui;
    ui.showNotice = [this](const std::string& text, const std::string& button) {
      shown.push_back({text, button});
    };
    ui.setClipboard = [this](const std::string& text) { clipboard.push_back(text); };
    ui.openUrl = [](const std::string&) {};
    ui.quit = [](int) {};
    ui.onGuiThread = [] { return true; };
    ui.ticks = [this] { return ticks; };

    savedStrings_ = LanguageStrings();
    savedGerman_ = GermanOriginalTexts();
    savedName_ = AktuelleSprache();
    savedFlag_ = LanguageFlag();
    savedEditorOpen_ = LanguageEditorOffen();
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());

    EditLanguageStrings().assign(1001, {});
    SetLanguages();
    CopyToGermanOriginalTexts();
    AktuelleSprache() = "English";
    LanguageFlag() = QImage();
    LanguageEditorOffen() = false;
    LanguageEditorFlagState() = LanguageEditorFlag{};

    LanguageHooks& hooks = ui.language;
    hooks.showLanguageChooser = [this] {
      ++chooserShown;
      if (chooserLoads) LoadLanguageProperties({}, *chooserLoads);
    };
    hooks.askUpdateLanguageFile = [this] {
      ++updateAsked;
      return answerUpdate;
    };
    hooks.recaptionMenus = [this] { ++menusCaptioned; };
    hooks.setWelcomeDocument = [this](const WelcomeDocument& document) {
      welcome.push_back(document);
    };
    hooks.recaptionMainWindow = [this] { ++mainWindowCaptioned; };
    hooks.rebuildRecordTable = [this] { ++recordTableRebuilt; };
    savedServices_ = test::InstallServices(std::move(ui));
  }

  void TearDown() override {
    EditLanguageStrings() = savedStrings_;
    GermanOriginalTexts() = savedGerman_;
    AktuelleSprache() = savedName_;
    LanguageFlag() = savedFlag_;
    LanguageEditorOffen() = savedEditorOpen_;
    LanguageEditorFlagState() = LanguageEditorFlag{};
    if (savedConfigHome_.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    installServices(std::move(savedServices_));
    SetRunLogFolder({});
    Window1Open = false;
    ResetErrorHandlerState();
    FehlerHinweis().clear();
    FehlerprotokollAktuelleMethode().clear();
  }

  // The folder "language.txt" is written to in these tests.
  std::string settingsFolder() const { return config_.path().toStdString() + "/VNT"; }

  // True when a failure with this location was reported (the report names the location).
  bool reported(std::string_view location) const {
    for (const std::string& report : clipboard)
      if (report.find(location) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> logLines() const { return FehlerprotokollAktuelleMethode().lines(); }

  std::int64_t ticks = 0;
  std::vector<std::string> clipboard;  // error reports
  std::vector<ShownText> shown;        // notices
  int chooserShown = 0;
  const std::string* chooserLoads = nullptr;
  int updateAsked = 0;
  bool answerUpdate = false;
  int menusCaptioned = 0;
  int mainWindowCaptioned = 0;
  int recordTableRebuilt = 0;
  std::vector<WelcomeDocument> welcome;

 private:
  TextList savedStrings_;
  TextList savedGerman_;
  std::string savedName_;
  QImage savedFlag_;
  bool savedEditorOpen_ = false;
  QByteArray savedConfigHome_;
  QTemporaryDir config_;
  QTemporaryDir runLog_;
  Services savedServices_;
};

}  // namespace vnt::testing
