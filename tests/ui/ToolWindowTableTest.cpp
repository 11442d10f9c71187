// Every tool window through its accessor: where it is placed and stored, its closing keys, its
// open flag and what a change of the interface language does to it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

#include "TestApplication.h"
#include "core/LanguageTestSupport.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "analysis/AnalysisRun.h"
#include "analysis/RunSignals.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/AnalysisInfoWindow.h"
#include "ui/analysis/ProgressWindow.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/AboutWindow.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/persons/PersonDetailsWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/AnonymiserWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/HeaderWindows.h"
#include "ui/tools/PreferencesWindow.h"
#include "ui/tools/SearchWindows.h"

namespace vnt::ui {
namespace {

constexpr int kNoSlot = ToolWindowTraits::kNoSlot;

struct ToolWindowCase {
  const char* name;
  std::function<ToolWindow*()> open;  // through the window's accessor
  int slot;                           // placed from and stored into, or kNoSlot
  bool closingKeys;                   // Escape and Ctrl+W close it
  std::atomic<bool>* openFlag;        // set while open, or none
  bool closesOnLanguageChange;
};

template <class Window>
std::function<ToolWindow*()> accessor() {
  return [] { return static_cast<ToolWindow*>(SingleWindow<Window>::show()); };
}

class ToolWindowTable : public testing::LanguageFixture {
 protected:
  void SetUp() override {
    test::TestApplication();
    LanguageFixture::SetUp();
    VorgabenSetzen();
  }
  void TearDown() override {
    for (ToolWindow* window : ToolWindow::openWindows()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CurrentDocument().clear();
    LanguageFixture::TearDown();
  }

  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ToolWindowTable, EveryToolWindowKeepsItsSlotKeysFlagAndLanguageRule) {
  // The progress window shows a run that has not ended; a second call finds the open one.
  RunSignals runSignals(std::make_shared<AnalysisRun>(AnalysisInput{}, RunConfig{},
                                                      std::make_shared<const TextList>(LanguageStrings())));
  auto progressWindow = [&runSignals]() -> ToolWindow* {
    if (ProgressWindow* open = SingleWindow<ProgressWindow>::ifOpen()) return open;
    return SingleWindow<ProgressWindow>::replace(nullptr, runSignals);
  };
  // The person list opens only on a document with persons.
  ASSERT_EQ(CurrentDocument().loadBytes("0 HEAD\n0 @I1@ INDI\n1 NAME Ida /Berg/\n0 TRLR\n", "t.ged").outcome,
            LoadOutcome::Loaded);
  const ToolWindowCase cases[] = {
      {"about", accessor<AboutWindow>(), kSlotAbout, true, nullptr, false},
      {"anonymiser", accessor<AnonymiserWindow>(), kSlotAnonymiser, true, nullptr, false},
      {"preferences", accessor<PreferencesWindow>(), kSlotPreferences, true, nullptr, false},
      {"GEDCOM-L note", accessor<GedcomLNoteWindow>(), kNoSlot, true, nullptr, false},
      {"conversion", accessor<ConvertDialog>(), kSlotBatchConversion, true, nullptr, false},
      {"header information", accessor<HeaderInfoWindow>(), kSlotHeaderInfo, true, &infoOffen, true},
      {"corporation address", accessor<AddressWindow>(), kSlotSenderAddress, true, nullptr, false},
      {"search", accessor<SearchWindow>(), kSlotSearch, true, &SuchfensterOffen, true},
      {"hit list", accessor<HitListWindow>(), kSlotSearchHits, true, nullptr, false},
      {"regular-expression help", accessor<RegexHelpWindow>(), kSlotRegExHelp, false, nullptr, false},
      {"language editor", accessor<LanguageEditor>(), kSlotLanguageEditor, true, &LanguageEditorOffen(), false},
      {"analysis information", accessor<AnalysisInfoWindow>(), kNoSlot, false, nullptr, false},
      {"progress", progressWindow, kNoSlot, false, nullptr, false},
      {"person list", accessor<PersonListWindow>(), kSlotPersonList, true, &PersonenlisteOffen, true},
      {"person details", accessor<PersonDetailsWindow>(), kSlotPersonDetails, true, &InfoPersonOffen, false},
      {"analysis results", accessor<ResultsWindow>(), kSlotAnalysis, true, &AnalysefensterOffen, true},
  };
  int shift = 0;
  for (const ToolWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    shift += 7;

    // Open: the flag is set; a second call brings the same window back.
    ToolWindow* window = c.open();
    ASSERT_TRUE(window->isOpen());
    EXPECT_EQ(c.open(), window);
    if (c.openFlag) {
      EXPECT_TRUE(c.openFlag->load());
    }

    // Closing keys, each a real key press on the window; the rectangle goes into the slot.
    window->move(200 + shift, 150 + shift);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(window->isOpen(), !c.closingKeys);
    if (c.closingKeys) {
      if (c.openFlag) {
        EXPECT_FALSE(c.openFlag->load());
      }
      if (c.slot != kNoSlot) {
        EXPECT_EQ(Fensterleft[static_cast<std::size_t>(c.slot)], 200 + shift);
        EXPECT_EQ(Fenstertop[static_cast<std::size_t>(c.slot)], 150 + shift);
      }
      settle();
      window = c.open();
      ASSERT_TRUE(window->isOpen());
      ASSERT_TRUE(test::PressInActiveWindow(window, Qt::Key_W, Qt::ControlModifier));
      EXPECT_FALSE(window->isOpen());
      settle();
      window = c.open();
    }

    // A change of the interface language.
    ToolWindow::changeLanguage();
    EXPECT_EQ(window->isOpen(), !c.closesOnLanguageChange);
    if (c.openFlag) {
      EXPECT_EQ(c.openFlag->load(), !c.closesOnLanguageChange);
    }
    window->close();
    EXPECT_FALSE(window->isOpen());
    if (c.openFlag) {
      EXPECT_FALSE(c.openFlag->load());
    }
    settle();
  }
}

// A slot far beyond the screen, lower than any window may be: each window placed from it shows
// on the screen at the size it shows with.
TEST_F(ToolWindowTable, EveryPlacedWindowShowsOnTheScreenFromAFarSlot) {
  ASSERT_EQ(CurrentDocument().loadBytes("0 HEAD\n0 @I1@ INDI\n1 NAME Ida /Berg/\n0 TRLR\n", "t.ged").outcome,
            LoadOutcome::Loaded);
  const std::pair<const char*, std::function<ToolWindow*()>> windows[] = {
      {"about", accessor<AboutWindow>()},
      {"anonymiser", accessor<AnonymiserWindow>()},
      {"preferences", accessor<PreferencesWindow>()},
      {"conversion", accessor<ConvertDialog>()},
      {"header information", accessor<HeaderInfoWindow>()},
      {"corporation address", accessor<AddressWindow>()},
      {"search", accessor<SearchWindow>()},
      {"hit list", accessor<HitListWindow>()},
      {"regular-expression help", accessor<RegexHelpWindow>()},
      {"language editor", accessor<LanguageEditor>()},
      {"person list", accessor<PersonListWindow>()},
      {"person details", accessor<PersonDetailsWindow>()},
      {"analysis results", accessor<ResultsWindow>()},
  };
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    Fensterleft[static_cast<std::size_t>(slot)] = 5000;
    Fenstertop[static_cast<std::size_t>(slot)] = 6000;
    Fensterwidth[static_cast<std::size_t>(slot)] = 20000;
    Fensterheight[static_cast<std::size_t>(slot)] = 30;
  }
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const auto expectOnScreen = [&screen](const QWidget* window) {
    QCoreApplication::processEvents();
    // The frame is known only once the window shows: the window lies on the screen but for it.
    const int frame = window->frameGeometry().height() - window->height();
    EXPECT_GE(window->y(), screen.top());
    EXPECT_LE(window->geometry().bottom(), screen.bottom() + frame) << window->y() << " + " << window->height();
  };
  for (const auto& [name, open] : windows) {
    SCOPED_TRACE(name);
    ToolWindow* window = open();
    expectOnScreen(window);
    window->close();
    settle();
  }
  // The main window's minimum comes from its content and menu bar. It is made here from the far
  // slot when this test runs on its own, as the test runner runs it.
  SCOPED_TRACE("main window");
  MainWindow* main = mainWindow();
  main->show();
  expectOnScreen(main);
}

}  // namespace
}  // namespace vnt::ui
