// The results, progress and information windows on the offscreen platform.
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QWindow>
#include <QRadioButton>
#include <QStackedWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "DisplayReads.h"
#include "DocumentJobSeam.h"
#include "EventCounts.h"
#include "FailureWatch.h"
#include "HeldRun.h"
#include "PaintedTexts.h"
#include "SeamLatch.h"
#include "TestApplication.h"
#include "TestServices.h"
#include "ThreadEndHold.h"
#include "analysis/AnalysisRun.h"
#include "analysis/RunSignals.h"
#include "analysis/StartAnalysis.h"
#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "platform/Platform.h"
#include "ui/analysis/AnalysisInfoWindow.h"
#include "ui/analysis/ProgressWindow.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/platform/UiText.h"
#include "ui/language/AboutWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/main/RecordTableView.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/CellEditor.h"
#include "ui/platform/CopyCommand.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {
// The tests' hold on how the results window's takes thread starts: while one lives, the next
// start fails as the system fails it, and later ones start.
struct ResultsWindowTestSeam {
  ResultsWindowTestSeam() : saved_(ResultsWindow::takeThreadStarter_) {
    ResultsWindow::takeThreadStarter_ = [](std::string_view, std::function<void()>) -> platform::Thread {
      ResultsWindow::takeThreadStarter_ = &platform::StartThread;
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
  }
  ~ResultsWindowTestSeam() { ResultsWindow::takeThreadStarter_ = saved_; }
  static ResultsWindow::ThreadStarter& takeStarter() { return ResultsWindow::takeThreadStarter_; }
  static std::atomic<int>& takePickUpMs() { return ResultsWindow::takePickUpMs_; }
  ResultsWindowTestSeam(const ResultsWindowTestSeam&) = delete;
  ResultsWindowTestSeam& operator=(const ResultsWindowTestSeam&) = delete;

 private:
  ResultsWindow::ThreadStarter saved_;
};
}  // namespace vnt::ui

using namespace vnt;
using namespace vnt::ui;

namespace {

// A header whose transmission date is no GEDCOM date: one error the date repair acts on.
const char* kFixture =
    "0 HEAD\n1 SOUR TEST\n1 DATE 12.5.2000\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    "1 SUBM @U1@\n0 @U1@ SUBM\n1 NAME Tester\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n";

class ResultsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vnt::test::ResetProgramState();
    ASSERT_TRUE(CurrentDocument().setWelcomeText(kFixture));
    CurrentDocument().setChanged(false);
    saved_ = *services();
  }
  void TearDown() override {
    installServices(saved_);
    if (ResultsWindow* w = SingleWindow<ResultsWindow>::ifOpen()) w->closeByCode();
    QCoreApplication::processEvents();
    CurrentDocument().setChanged(false);
  }
  // Starts a run and lets the events run until its display has ended.
  ResultsWindow* RunToEnd() {
    ResultsWindow* window = SingleWindow<ResultsWindow>::get();
    window->radioButton2Action();
    EXPECT_TRUE(test::RunEventsUntil([window] { return !window->running(); }));
    return window;
  }

  Services saved_;
};

// Lets the events run until `done` holds (at most two minutes, for a loaded machine).
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// Clicks the centre of a cell of a result list.
void ClickCell(RowListView* view, int row, int column, bool twice = false) {
  const QPoint at = view->visualRect(view->model()->index(row, column)).center();
  if (twice)
    vnt::test::DoubleClick(view->viewport(), at);
  else
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Selects `row` with the mouse, opens the list's context menu on it and chooses the item
// captioned `caption` with the keys. False when the menu had no such item.
bool ChooseFromMenu(RowListView* view, int row, const QString& caption) {
  ClickCell(view, row, 0);
  // Outlives this call should the menu never show.
  auto found = std::make_shared<bool>(false);
  const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
  // The chosen command has run when the menu has gone.
  EXPECT_TRUE(test::AnswerMenu(
      [view, at] { EXPECT_TRUE(test::ContextMenuInActiveWindow(view->viewport(), at)); },
      [caption, found](QMenu* menu) {
        for (QAction* action : menu->actions())
          if (action->text() == caption) {
            menu->setActiveAction(action);
            *found = true;
          }
        QTest::keyClick(menu, *found ? Qt::Key_Return : Qt::Key_Escape);
      }));
  return *found;
}

QString Q(int n) { return QString::fromStdString(Text(n)); }

// Leads the main window's menu bar into its keyboard mode as the user does, by Alt pressed and
// released or by a click on "Datei" and an Escape that closes its menu, then presses Escape
// `escapes` times more. Every key goes to the active main window as the platform delivers it: to
// the open menu, else to the control with the focus (the bar itself while in its keyboard mode).
void MenuBarThenEscapes(MainWindow* main, bool byAlt, int escapes) {
  // The activation of a context menu that closed before it arrived is delivered first: it would
  // take the keys from the main window in the middle of what follows.
  QCoreApplication::processEvents();
  QWindow* keys = main->windowHandle();
  QMenuBar* bar = main->menuBar();
  ASSERT_TRUE(test::InActiveWindow(main, [&] {
    if (byAlt) {
      QTest::keyClick(keys, Qt::Key_Alt);
      return;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu()).center());
    // The open menu has the keys once the platform has shown it.
    ASSERT_TRUE(test::RunEventsUntil([] {
      QWidget* menu = QApplication::activePopupWidget();
      return menu && QGuiApplication::focusWindow() == menu->windowHandle();
    }));
    QTest::keyClick(keys, Qt::Key_Escape);
  }));
  if (::testing::Test::HasFatalFailure()) return;
  // What the user sees before the next key: the menu closed, the bar's item lit.
  ASSERT_TRUE(test::RunEventsUntil(
      [bar] { return !QApplication::activePopupWidget() && bar->hasFocus() && bar->activeAction(); }));
  for (int k = 0; k < escapes; ++k) QTest::keyClick(keys, Qt::Key_Escape);
  EXPECT_EQ(bar->activeAction(), nullptr);
}

// Counts the stop questions of a load (text 603) while it lives, and answers each with "OK".
class StopQuestionWatch : public QObject {
 public:
  StopQuestionWatch() { qApp->installEventFilter(this); }
  int asked = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (event->type() == QEvent::Show && box && box->text() == Q(603)) {
      ++asked;
      QTimer::singleShot(0, box, [box] {
        for (QAbstractButton* button : box->buttons())
          if (button->text() == Q(22)) button->click();
      });
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// The rows of the run's findings are made on a worker: the GUI thread takes them whole (on millions
// of findings making them there held the window for seconds).
TEST_F(ResultsWindowTest, ARunFillsTheListsWithRowsMadeOffTheGuiThreadAndShowsItsCounts) {
  static std::atomic<int> madeOnGui{0}, madeElsewhere{0};
  ResultLists::collectHook = [] { ++(platform::OnGuiThread() ? madeOnGui : madeElsewhere); };
  const std::shared_ptr<void> unhook(nullptr, [](void*) { ResultLists::collectHook = nullptr; });
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([window] { return !window->running(); }));
  EXPECT_GT(madeElsewhere.load(), 0);
  EXPECT_EQ(madeOnGui.load(), 0);
  ASSERT_EQ(window->analyseListbox()->model()->rowCount(), 1);
  const QModelIndex comment = window->analyseListbox()->model()->index(0, kCommentColumn);
  // Painted without its line reference; the cell keeps it.
  EXPECT_EQ(comment.data().toString().toStdString(), Text(515));
  EXPECT_EQ(window->lists().lineNumber(ResultListKind::Errors, 0), 3);
  EXPECT_EQ(window->tabPanel1()->tabText(0).toStdString(), Text(63) + " (1)");
  EXPECT_EQ(window->label6()->text().toStdString(), WithVars(Text(454), "1"));
  EXPECT_TRUE(window->radioButton1()->isEnabled());
  EXPECT_EQ(window->runSignals(), nullptr);  // the display has ended: nothing more is taken
}

// The window's takes run on one thread of its own, started with its first take: each take's rows
// come back as the thread posts them, the window never waits for the thread, and at the window's
// end the thread is stopped and let go (its end, its captures, the allocator's thread end are no
// wait of the window's).
TEST_F(ResultsWindowTest, OneTakesThreadMakesEveryTakeAndTheWindowNeverWaitsForIt) {
  test::ThreadEndHold hold(ResultsWindowTestSeam::takeStarter());
  static std::atomic<int> collects{0};
  collects = 0;
  ResultLists::collectHook = [] { ++collects; };
  const std::shared_ptr<void> unhook(nullptr, [](void*) { ResultLists::collectHook = nullptr; });
  test::HeldRun heldRun;
  QPointer<ResultsWindow> window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return heldRun.held(); }));
  const std::shared_ptr<AnalysisRun> run = window->run();
  const auto allTaken = [&] {
    return window->lists().rowCount(ResultListKind::Errors) + window->lists().rowCount(ResultListKind::Notes) ==
           run->findings.size();
  };
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(WaitFor(allTaken));
    run->Record("Fehler in INDI-Record @I1@", FindingCategory::Error, 2, 512);
  }
  ASSERT_TRUE(WaitFor(allTaken));
  heldRun.release();
  ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
  EXPECT_GE(collects.load(), 3);
  EXPECT_EQ(hold.started(), 1) << "a thread was started per take";
  EXPECT_EQ(hold.gone(), 0);
  const std::size_t errors = window->lists().rowCount(ResultListKind::Errors);
  EXPECT_GE(errors, 3u);
  EXPECT_EQ(window->tabPanel1()->tabText(0).toStdString(), Text(63) + " (" + std::to_string(errors) + ")");
  // The window goes before its thread ends.
  window->closeByCode();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(hold.waitUntilReturned(1));
  EXPECT_EQ(hold.gone(), 0) << "the window waited for its takes thread to end";
  hold.release();
  EXPECT_TRUE(hold.waitUntilGone(1));
}

// What a take of the run's rows meets (no memory on its thread, no thread to be had) is reported
// under the window's guard with its notice; the run goes on, and its next change takes the rows.
TEST_F(ResultsWindowTest, AFailedTakeIsReportedAndTheNextChangeTakesTheRows) {
  static std::atomic<bool> throwOnce{false};
  ResultLists::collectHook = [] {
    if (throwOnce.exchange(false)) throw std::bad_alloc();
  };
  const std::shared_ptr<void> unhook(nullptr, [](void*) { ResultLists::collectHook = nullptr; });
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  ResetErrorHandlerState();
  Window1Open = true;
  for (const bool noThread : {false, true}) {
    SCOPED_TRACE(noThread ? "no thread to be had" : "the take throws on its thread");
    std::optional<ResultsWindowTestSeam> failingStart;
    if (noThread)
      failingStart.emplace();
    else
      throwOnce = true;
    test::HeldRun hold;
    test::FailureCollector failures;
    ResultsWindow* window = SingleWindow<ResultsWindow>::get();
    QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return hold.held() && !failures.seen().empty(); }));
    EXPECT_TRUE(window->running());
    hold.release();
    ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
    EXPECT_EQ(failures.locations(), std::vector<std::string>{"Analyse/RunChanged"});
    const std::vector<std::string> notices = test::WaitForNotices(1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Analyse/RunChanged"), std::string::npos) << notices[0];
    const int errors = window->run()->errorCount.load();
    EXPECT_GE(errors, 1);
    EXPECT_EQ(window->lists().rowCount(ResultListKind::Errors), static_cast<std::size_t>(errors));
    EXPECT_EQ(window->label6()->text().toStdString(), WithVars(Text(454), std::to_string(errors)));
    window->closeByCode();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  Window1Open = false;
  ResetErrorHandlerState();
}

TEST_F(ResultsWindowTest, CorrectAllGoesOnOnlyWithItsAcceptButton) {
  ResultsWindow* window = RunToEnd();
  int asked = 0;
  test::ChangeServices([&asked](Services& seam) {
    seam.confirmAll = [&asked](const std::string&, const std::string&) {
      ++asked;
      return false;  // Escape, the close box and the default button all cancel
    };
  });
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), 0, Q(75)));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CurrentDocument().lines()[2], "1 DATE 12.5.2000");
  EXPECT_FALSE(CurrentDocument().changed());

  test::ChangeServices([](Services& seam) { seam.confirmAll = [](const std::string&, const std::string&) { return true; }; });
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), 0, Q(75)));
  EXPECT_TRUE(WaitFor([&] { return !window->walkRunning(); }));
  EXPECT_EQ(CurrentDocument().lines()[2], std::string("1 DATE 12 MAY 2000"));
  EXPECT_TRUE(CurrentDocument().changed());
  EXPECT_EQ(window->analyseListbox()->model()->index(0, kResultColumn).data().toString().toStdString(), Text(68));
}

// "Correct all dates" walks the rows on a worker: the document keeps its lines while it runs,
// Escape stops it mid-way (the window stays), and its end applies the rows walked so far in one
// step, marked changed; rows not reached keep their lines.
TEST_F(ResultsWindowTest, EscapeStopsCorrectAllMidWayAndItsPartIsAppliedInOneStep) {
  constexpr int kPersons = 150000;
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
  for (int k = 1; k <= kPersons; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\n1 BIRT\n2 DATE 12.5.1900\n";
  text += "0 TRLR\n";
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  window->radioButton2Action();
  ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
  const std::size_t rows = window->lists().rowCount(ResultListKind::Errors);
  ASSERT_GE(rows, static_cast<std::size_t>(kPersons));
  const LineTable before = CurrentDocument().lines();
  test::ChangeServices([](Services& seam) { seam.confirmAll = [](const std::string&, const std::string&) { return true; }; });

  int first = 0;
  while (!window->lists().isDateFinding(static_cast<std::size_t>(first))) ++first;
  window->analyseListbox()->scrollTo(window->analyseListbox()->model()->index(first, 0));
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), first, Q(75)));
  ASSERT_TRUE(window->walkRunning());
  EXPECT_TRUE(CurrentDocument().lines().sharesDataWith(before));  // nothing written under the window
  EXPECT_FALSE(CurrentDocument().changed());
  QTest::keyClick(window->analyseListbox(), Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return !window->walkRunning(); }));
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), window);

  std::size_t corrected = 0;
  for (std::size_t row = 0; row < rows; ++row) corrected += window->lists().isCorrected(row) ? 1 : 0;
  std::size_t changedLines = 0;
  const LineTable& after = CurrentDocument().lines();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k)
    if (after[k] != before[k]) {
      ++changedLines;
      EXPECT_EQ(after[k], "2 DATE 12 MAY 1900");
    }
  EXPECT_LT(corrected, static_cast<std::size_t>(kPersons));  // stopped before its end
  EXPECT_EQ(changedLines, corrected);
  EXPECT_EQ(CurrentDocument().changed(), corrected > 0);
  EXPECT_EQ(window->analyseListbox()->model()->rowCount(), static_cast<int>(rows));
}

// An Escape that another window takes (it closes the about window, it cancels Quit's question)
// leaves a walk over all rows running to its end, as does one the menu bar takes to leave its
// keyboard mode; one in the main window or in the results window stops it. The walk waits until
// the keys have been handled. A load follows the same rule: only an Escape that stops a walk asks
// whether to stop the load.
TEST_F(ResultsWindowTest, OnlyAnEscapeInTheMainOrTheResultsWindowStopsAWalk) {
  MainWindow* main = mainWindow();
  main->show();
  enum class Job { Walk, Load };
  struct Case {
    const char* name;
    std::function<void(ResultsWindow*)> escape;
    bool stops;
    Job job = Job::Walk;
  };
  auto menuBar = [main](bool byAlt, int escapes) {
    return [main, byAlt, escapes](ResultsWindow*) { MenuBarThenEscapes(main, byAlt, escapes); };
  };
  const std::vector<Case> cases = {
      {"about window",
       [](ResultsWindow*) {
         AboutWindow* about = SingleWindow<AboutWindow>::show();
         QTest::keyClick(about, Qt::Key_Escape);
         EXPECT_FALSE(SingleWindow<AboutWindow>::isOpen());
       },
       false},
      {"quit question",
       [main](ResultsWindow*) {
         CurrentDocument().setChanged(true);  // Quit asks first
         QString asked;
         test::WhenModalShows([&asked](QWidget* modal) {
           if (auto* box = qobject_cast<QMessageBox*>(modal)) asked = box->text();
           QTest::keyClick(modal, Qt::Key_Escape);  // its cancel button
         });
         ASSERT_TRUE(test::PressInActiveWindow(main, Qt::Key_Q, Qt::ControlModifier));
         EXPECT_EQ(asked, Q(28));
         EXPECT_TRUE(Window1Open.load());
       },
       false},
      {"main window", [main](ResultsWindow*) { QTest::keyClick(main->recordTable(), Qt::Key_Escape); }, true},
      {"results window", [](ResultsWindow* window) { QTest::keyClick(window->analyseListbox(), Qt::Key_Escape); }, true},
      {"Alt, Escape: the menu bar's", menuBar(true, 1), false},
      {"Datei, Escape, Escape: the menu's, then the menu bar's", menuBar(false, 1), false},
      {"Alt, Escape, Escape: the second in the main window", menuBar(true, 2), true},
      {"Datei, Escape, Escape, Escape: the third in the main window", menuBar(false, 2), true},
      {"load: Alt, Escape", menuBar(true, 1), false, Job::Load},
      {"load: Datei, Escape, Escape", menuBar(false, 1), false, Job::Load},
      {"load: Alt, Escape, Escape", menuBar(true, 2), true, Job::Load},
  };
  QTemporaryDir folder;
  const QString big = folder.filePath("big.ged");
  std::string persons = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= 2000; ++k) persons += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME A /B/\n";
  test::WriteTestFile(big, persons + "0 TRLR\n");
  test::ChangeServices([](Services& seam) { seam.confirmAll = [](const std::string&, const std::string&) { return true; }; });
  for (const Case& c : cases) {
    ASSERT_TRUE(CurrentDocument().setWelcomeText(kFixture));
    CurrentDocument().setChanged(false);
    if (c.job == Job::Load) {
      StopQuestionWatch questions;
      DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
      main->controller().open(big);
      ASSERT_TRUE(CurrentDocument().jobRunning()) << c.name;
      c.escape(nullptr);
      DocumentJobTestSeam::release();
      ASSERT_TRUE(WaitFor([] { return !CurrentDocument().jobRunning(); })) << c.name;
      EXPECT_EQ(questions.asked, c.stops ? 1 : 0) << c.name;
      EXPECT_EQ(CurrentDocument().fileName(), c.stops ? "" : "big.ged") << c.name;
      EXPECT_EQ(test::WaitForNotices(c.stops ? 1 : 0), c.stops ? std::vector<std::string>{"Abbruch durch Benutzer."} : std::vector<std::string>{})
          << c.name;  // the stopped load says so
      continue;
    }
    ResultsWindow* window = RunToEnd();
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), 0, Q(75))) << c.name;
    ASSERT_TRUE(window->walkRunning()) << c.name;
    c.escape(window);
    DocumentJobTestSeam::release();
    ASSERT_TRUE(WaitFor([&] { return !window->walkRunning(); })) << c.name;
    EXPECT_EQ(CurrentDocument().lines()[2], std::string(c.stops ? "1 DATE 12.5.2000" : "1 DATE 12 MAY 2000")) << c.name;
    EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), window) << c.name;
  }
}

// The stop question of a running analysis closes when the run ends meanwhile: an answer that
// comes after the end keeps the finished window.
TEST_F(ResultsWindowTest, TheStopQuestionAfterTheRunHasEndedChangesNothing) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n";
  for (int k = 1; k <= 20000; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\n1 BIRT\n2 DATE 12.5.1900\n";
  text += "0 TRLR\n";
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  window->radioButton2Action();
  ASSERT_TRUE(window->running());
  bool asked = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked = true;
    QPointer<QMessageBox> open(box);
    window->run()->Stop();
    WaitFor([&] { return !window->running(); });
    // The user's answer "Analyse abbrechen", given after the end.
    if (open)
      for (QAbstractButton* button : open->buttons())
        if (button->text() == Q(83)) button->click();
  });
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(window->running());
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), window);
}

TEST_F(ResultsWindowTest, ASingleRepairKeepsTheSelectionAndARefusedOneBeeps) {
  std::string text = kFixture;
  text.insert(text.find("0 TRLR"), "1 BIRT\n2 DATE Mai 1900\n2 AGE abt. 3\n");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = RunToEnd();
  int beeps = 0;
  test::ChangeServices([&beeps](Services& seam) { seam.beep = [&beeps] { ++beeps; }; });
  RowListView* list = window->analyseListbox();
  auto rowOfLine = [window](long long line) {
    for (std::size_t row = 0; row < window->lists().rowCount(ResultListKind::Errors); ++row)
      if (window->lists().lineNumber(ResultListKind::Errors, row) == line) return static_cast<int>(row);
    return -1;
  };
  const int dateRow = rowOfLine(14);
  const int ageRow = rowOfLine(15);
  ASSERT_GE(dateRow, 0);
  ASSERT_GE(ageRow, 0);

  ASSERT_TRUE(ChooseFromMenu(list, dateRow, Q(74)));
  EXPECT_EQ(CurrentDocument().lines()[13], "2 DATE MAY 1900");
  EXPECT_EQ(list->model()->index(dateRow, kResultColumn).data().toString().toStdString(), Text(68));
  EXPECT_EQ(list->currentIndex().row(), dateRow);
  EXPECT_TRUE(list->selectionModel()->isRowSelected(dateRow, {}));
  EXPECT_EQ(beeps, 0);

  // "abt. 3" makes no age: the line stays, the program beeps, the row stays chosen.
  ASSERT_TRUE(ChooseFromMenu(list, ageRow, Q(502)));
  EXPECT_EQ(CurrentDocument().lines()[14], "2 AGE abt. 3");
  EXPECT_EQ(list->model()->index(ageRow, kResultColumn).data().toString().toStdString(), Text(63));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(list->currentIndex().row(), ageRow);
  EXPECT_TRUE(list->selectionModel()->isRowSelected(ageRow, {}));
}

TEST_F(ResultsWindowTest, AFailingMenuCommandReportsItsCaption) {
  ResultsWindow* window = RunToEnd();
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  ResetErrorHandlerState();
  Window1Open = true;
  test::ChangeServices([](Services& seam) {
    seam.confirmAll = [](const std::string&, const std::string&) -> bool {
      throw std::runtime_error("no confirmation");
    };
  });
  test::FailureCollector failures;
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), 0, Q(75)));
  EXPECT_EQ(failures.seen().size(), 1u);
  const auto errors = CurrentErrorHandlerState().lastErrors;
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("Analyse/AnalyseListbox/ContextualMenuAction; Hititem.Text='" + Text(75) + "'"),
            std::string::npos)
      << errors.back();
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{errors.back()});
  Window1Open = false;
  ResetErrorHandlerState();
}

TEST_F(ResultsWindowTest, GedcomFiveFiveShowsItsNoticeOnceAndTheHeadingsStay) {
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  int notices = 0;
  QStringList headingsDuringNotice;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (box->text() == Q(429)) ++notices;
    headingsDuringNotice << window->analyseListbox()->model()->headerData(0, Qt::Horizontal).toString();
    box->buttons().first()->click();
  });
  watcher.start(20);
  QTest::mouseClick(window->radioButton1(), Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return !window->running() && notices > 0; }));
  // The start's notices show before the run starts: by its end every one has shown. What the end
  // posted arrives too.
  QCoreApplication::processEvents();
  watcher.stop();
  EXPECT_EQ(notices, 1);
  ASSERT_FALSE(headingsDuringNotice.isEmpty());
  for (const QString& heading : headingsDuringNotice) EXPECT_EQ(heading, Q(70));
}

TEST_F(ResultsWindowTest, ATickWithoutNewRowsKeepsTheSelectionAndAnOpenEdit) {
  ResultsWindow* window = RunToEnd();
  RowListView* list = window->analyseListbox();
  ClickCell(list, 0, kCommentColumn, /*twice=*/true);
  auto editing = [list] {
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    return editor && editor->isVisible();
  };
  ASSERT_TRUE(editing());
  window->showRunChanges(0);  // a change signal that brings no new rows
  QCoreApplication::processEvents();
  EXPECT_TRUE(editing());
  EXPECT_EQ(list->currentIndex().row(), 0);
  EXPECT_TRUE(list->selectionModel()->isRowSelected(0, {}));
}

TEST_F(ResultsWindowTest, ALongCommentWidensItsColumnAndScrollsSideways) {
  std::string text = kFixture;
  text.insert(text.find("0 TRLR"), "1 _MYOWNTAG " + std::string(400, 'x') + "\n");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = RunToEnd();
  RowListView* notes = window->hinweiseListbox();
  notes->columnHeader()->resizeSection(0, 150);  // a column the user narrowed
  QTabBar* tabs = window->tabPanel1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(notes->isVisible());
  int longest = 0;
  for (int row = 0; row < notes->model()->rowCount(); ++row)
    longest = std::max(longest, notes->fontMetrics().horizontalAdvance(
                                    notes->model()->index(row, kCommentColumn).data(Qt::EditRole).toString()));
  ASSERT_GT(longest, notes->viewport()->width());
  // The list paints, then widens its column after the painting.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return notes->columnHeader()->sectionSize(kCommentColumn) >= longest + 20 && notes->horizontalScrollBar()->maximum() > 0; },
      120000));
  EXPECT_GE(notes->columnHeader()->sectionSize(kCommentColumn), longest + 20);
  EXPECT_EQ(notes->columnHeader()->sectionSize(0), 220);
  EXPECT_GT(notes->horizontalScrollBar()->maximum(), 0);
}

// The copy item of either list puts a title line and then each row in the list's order: its line
// (empty when it names none), check, result and comment without its line reference.
TEST_F(ResultsWindowTest, CopiedListsBeginWithATitleAndEachRowWithItsLine) {
  std::string text = kFixture;
  text.replace(text.find("0 TRLR\n"), 7, "1 _XYZ hello\n");  // and no end of file: an error without a line
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = RunToEnd();
  const QString title = "Zeile\tPr\u00FCfung\tErgebnis\tKommentar\n";

  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), 1, Q(69)));
  ASSERT_TRUE(WaitFor([window] { return !window->listJobRunning(); }));  // the copy is made on a worker
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            title + "3\tFehler in HEAD-Record\tFehler\tDie Angabe zu <TRANSMISSION_DATE> ist unzul\u00E4ssig.\n"
                    "\tDateiende (TRLR)\tFehler\tDateiende fehlt");

  QTabBar* tabs = window->tabPanel1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(ChooseFromMenu(window->hinweiseListbox(), 0, Q(69)));
  ASSERT_TRUE(WaitFor([window] { return !window->listJobRunning(); }));  // the copy is made on a worker
  EXPECT_EQ(QGuiApplication::clipboard()->text(), title + "13\tIndividuelles Kennzeichen\tHinweis\t1 _XYZ hello");
}

// A finding that quotes a line far longer than the list shows: its cell paints no more than a row
// shows; the copy key on its row and the list's copy give the line whole.
TEST_F(ResultsWindowTest, ALongQuotedLineIsPaintedCutAndCopiedWhole) {
  const std::string line = "1 _MYOWNTAG " + std::string(100'000, 'x') + " end";
  std::string text = kFixture;
  text.insert(text.find("0 TRLR"), line + "\n");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = RunToEnd();
  RowListView* notes = window->hinweiseListbox();
  QTabBar* tabs = window->tabPanel1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(notes->isVisible());
  test::PaintedTexts style;
  notes->setStyle(&style);
  notes->viewport()->update();
  const bool painted = test::RunEventsUntil([&] { return style.paintedStartOf("1 _MYOWNTAG xxx"); });
  notes->setStyle(nullptr);
  ASSERT_TRUE(painted);
  EXPECT_LE(style.longest(), kShownTextLength);

  QGuiApplication::clipboard()->clear();
  int row = 0;
  while (row < notes->model()->rowCount() &&
         !notes->model()->index(row, kCommentColumn).data().toString().startsWith("1 _MYOWNTAG"))
    ++row;
  ASSERT_LT(row, notes->model()->rowCount());
  ClickCell(notes, row, kCommentColumn);
  ASSERT_TRUE(test::PressInActiveWindow(notes, Qt::Key_C, Qt::ControlModifier));
  // The row whole, its comment the quoted line.
  EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QString::fromStdString("\t" + line)));
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(ChooseFromMenu(notes, row, Q(69)));
  ASSERT_TRUE(WaitFor([window] { return !window->listJobRunning(); }));  // the copy is made on a worker
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QString::fromStdString("\t" + line + "\n")) ||
              QGuiApplication::clipboard()->text().endsWith(QString::fromStdString("\t" + line)));
}

// A comment longer than its cell's editor holds is not opened, by a double-click or by F2: a notice
// says so and the comment stays whole. A comment that fits opens, and Return with nothing typed
// leaves it as it was.
TEST_F(ResultsWindowTest, ACommentTooLongForItsEditorIsNotOpenedAndStaysWhole) {
  const std::string line = "1 _MYOWNTAG " + std::string(100'000, 'x') + " end";
  std::string text = kFixture;
  text.insert(text.find("0 TRLR"), line + "\n1 _SHORT tag\n");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = RunToEnd();
  RowListView* notes = window->hinweiseListbox();
  QTabBar* tabs = window->tabPanel1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(notes->isVisible());
  const auto comment = [window](int row) {
    return window->lists().cell(ResultListKind::Notes, static_cast<std::size_t>(row), kCommentColumn);
  };
  int longRow = -1, shortRow = -1;
  for (int row = 0; row < notes->model()->rowCount(); ++row) {
    if (comment(row) == line) longRow = row;
    if (comment(row) == "1 _SHORT tag") shortRow = row;
  }
  ASSERT_GE(longRow, 0);
  ASSERT_GE(shortRow, 0);
  const auto cellEditor = [notes]() -> QLineEdit* {
    for (auto* editor : notes->viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) return editor;
    return nullptr;
  };

  ClickCell(notes, longRow, kCommentColumn, /*twice=*/true);
  EXPECT_EQ(cellEditor(), nullptr);
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(kTextTooLongToEdit)});
  QTest::keyClick(notes, Qt::Key_F2);
  EXPECT_EQ(cellEditor(), nullptr);
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(kTextTooLongToEdit)});
  EXPECT_TRUE(comment(longRow) == line) << comment(longRow).size();  // not printed: 100,000 characters

  ClickCell(notes, shortRow, kCommentColumn, /*twice=*/true);
  QLineEdit* editor = cellEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "1 _SHORT tag");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the cell takes the editor's text after the key
  EXPECT_EQ(cellEditor(), nullptr);
  EXPECT_EQ(comment(shortRow), "1 _SHORT tag");
  EXPECT_TRUE(comment(longRow) == line) << comment(longRow).size();
}

// A letter typed into a long result list goes to the next row whose text in the current column
// starts with it (ignoring case, wrapping), and no row's text is asked of the model for it: the
// toolkit's own search asked every row, which froze the window on a million rows.
TEST_F(ResultsWindowTest, ATypedLetterFindsItsRowWithoutAskingEveryRowForItsText) {
  constexpr int kPersons = 3000;
  std::string text = kFixture;
  text.erase(text.find("0 TRLR\n"));
  for (int k = 2; k <= kPersons; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\n1 BIRT\n2 DATE 12.5.1900\n";
  text += "0 TRLR\n";
  ASSERT_TRUE(CurrentDocument().setWelcomeText(text));
  ResultsWindow* window = RunToEnd();
  RowListView* view = window->analyseListbox();
  ASSERT_EQ(view->model()->rowCount(), kPersons);
  // The first row below `from` whose shown text in `column` starts with `typed`, read here.
  const auto expected = [view](int from, int column, const QString& typed) {
    for (int row = from + 1; row < view->model()->rowCount(); ++row)
      if (view->model()->index(row, column).data().toString().startsWith(typed, Qt::CaseInsensitive)) return row;
    return -1;
  };
  const int lineStartingWith9 = expected(0, kLineColumn, "9");
  ASSERT_GT(lineStartingWith9, 10);
  test::DisplayReads* reads = test::CountDisplayReads(view);
  // A key typed a few milliseconds after the last one starts a new search.
  struct Interval {
    int kept = QApplication::keyboardInputInterval();
    Interval() { QApplication::setKeyboardInputInterval(1); }
    ~Interval() { QApplication::setKeyboardInputInterval(kept); }
  } interval;

  struct Case {
    int column;
    Qt::Key key;
    int row;  // the current row after the key
  };
  for (const Case& c : {Case{kCheckColumn, Qt::Key_X, 0},             // no check starts with x
                        Case{kCheckColumn, Qt::Key_F, 1},             // "Fehler in INDI-Record @I2@"
                        Case{kLineColumn, Qt::Key_9, lineStartingWith9},
                        Case{kCommentColumn, Qt::Key_D, 1},           // "Die Angabe ..." 
                        Case{kResultColumn, Qt::Key_Q, 0}}) {
    ClickCell(view, 0, c.column);
    QTest::qWait(5);
    reads->count = 0;
    QTest::keyClick(view, c.key);
    EXPECT_EQ(view->currentIndex().row(), c.row) << "column " << c.column;
    EXPECT_EQ(view->currentIndex().column(), c.column);
    EXPECT_LT(reads->count, 100) << "column " << c.column << ": the search asked the rows for their texts";
  }
}

TEST_F(ResultsWindowTest, ClosingByCodeStopsTheRunWithoutAsking) {
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  window->radioButton2Action();
  ASSERT_TRUE(window->running());
  std::shared_ptr<AnalysisRun> run = window->run();
  bool asked = false;
  QTimer::singleShot(0, test::TestScope(), [&asked] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      asked = true;
      modal->close();
    }
  });
  window->closeByCode();
  QCoreApplication::processEvents();
  EXPECT_FALSE(asked);
  EXPECT_FALSE(AnalysefensterOffen.load());
  EXPECT_TRUE(run->StopRequested());
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
}

namespace {

struct RunThreadHoldState {
  bool released = false;
  int held = 0;
  int returned = 0;
};

// Every run the window starts while a RunThreadHold lives has no checks but one task, which holds
// the run's thread until the test lets it go, also past the run's stop; after two minutes it goes
// on anyway, so that a window that waits for it fails the test instead of hanging.
class RunThreadHold : public test::SeamLatch<RunThreadHoldState> {
  using State = RunThreadHoldState;

 public:
  RunThreadHold() {
    reset(State());
    test::ChangeServices([](Services& seam) {
      seam.analysisOptions = [](AnalysisOptions& options) {
        options.recordChecks = [](RecordType, const RunConfig&) { return RecordCheckFn(); };
        options.analysisTasks = [](Task task) -> AnalysisTaskFn {
          if (task != Task::NoData) return nullptr;
          return [](AnalysisRun&, const CheckContext&) {
            count(&State::held);
            if (!waitUntil([] { return state().released; })) release();
            count(&State::returned);
          };
        };
      };
    });
  }
  ~RunThreadHold() {
    release();
    test::ChangeServices([](Services& seam) { seam.analysisOptions = nullptr; });
  }
  RunThreadHold(const RunThreadHold&) = delete;
  RunThreadHold& operator=(const RunThreadHold&) = delete;

  static bool waitUntilHeld() { return waitUntil(&State::held, 1); }
  static int returned() { return read(&State::returned); }
};

}  // namespace

// The user's close during a run stops the run and does not wait for its thread: the results and
// the progress window go while the run's thread still works, and the run with its findings is
// freed once that thread has ended.
TEST_F(ResultsWindowTest, ClosingDuringARunDoesNotWaitForTheRunsThread) {
  RunThreadHold hold;
  QPointer<ResultsWindow> window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(hold.waitUntilHeld());
  QPointer<ProgressWindow> progress = SingleWindow<ProgressWindow>::ifOpen();
  ASSERT_TRUE(progress);
  std::weak_ptr<AnalysisRun> run = window->run();
  // The stop question answered "Analyse abbrechen".
  bool asked = false;
  QTimer::singleShot(0, test::TestScope(), [&asked] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      for (QAbstractButton* button : box->buttons())
        if (button->text() == Q(83)) {
          asked = true;
          button->click();
        }
  });
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_TRUE(asked);
  ASSERT_TRUE(WaitFor([&] { return !window && !progress; }));
  EXPECT_EQ(hold.returned(), 0) << "the close waited for the run's thread";
  if (const std::shared_ptr<AnalysisRun> stopped = run.lock()) {
    EXPECT_TRUE(stopped->StopRequested());
  }
  hold.release();
  EXPECT_TRUE(WaitFor([&] { return run.expired(); })) << "the run was not freed after its thread's end";
}

TEST_F(ResultsWindowTest, ProgressWindowFollowsTheRunsSignals) {
  auto run = std::make_shared<AnalysisRun>(InputFrom(CurrentDocument()), RunConfig{}, std::make_shared<const TextList>(LanguageStrings()));
  auto runSignals = std::make_unique<RunSignals>(run);
  // A run that has not ended yet keeps the window, also before the driver has marked it running.
  ProgressWindow* window = SingleWindow<ProgressWindow>::replace(nullptr, *runSignals);
  QPointer<ProgressWindow> guard(window);
  QCoreApplication::processEvents();
  ASSERT_TRUE(guard);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->pagePanel1()->currentIndex(), 0);

  // The overall pass and the page switch arrive by signal, not by a poll.
  run->RefreshOverall(40, 80);
  EXPECT_TRUE(WaitFor([&] { return window->progressBar1()->value() == 40; }));
  EXPECT_EQ(window->progressBar1()->maximum(), 80);
  run->ShowTaskRows();
  window->pushButtonAnalyse(13)->click();
  EXPECT_FALSE(run->goOn[TaskOfRow(13)].load());
  EXPECT_TRUE(run->goOn[TaskOfRow(14)].load());
  run->RefreshData(TaskOfRow(14), 30, 60);
  EXPECT_TRUE(WaitFor([&] { return window->progressBarAnalyse(14)->value() == 30; }));
  EXPECT_EQ(window->pagePanel1()->currentIndex(), 1);
  EXPECT_FALSE(window->rowMarked(13));
  EXPECT_TRUE(window->rowMarked(14));
  EXPECT_FALSE(window->pushButtonAnalyse(13)->font().bold());
  EXPECT_TRUE(window->pushButtonAnalyse(14)->font().bold());
  EXPECT_EQ(window->progressBarAnalyse(13)->value(), window->progressBarAnalyse(13)->maximum());
  window->pushButtonStopAll()->click();
  for (const auto& flag : run->goOn) EXPECT_FALSE(flag.load());

  // "?" shows the information window with that row's catalogue; the run goes on.
  QTest::mouseClick(window->infoButton(3), Qt::LeftButton);
  AnalysisInfoWindow* info = SingleWindow<AnalysisInfoWindow>::ifOpen();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->listbox1()->count(), 16);
  EXPECT_TRUE(guard);
  info->close();

  // The run has ended: its signal closes the window.
  run->Start();
  run->Wait();
  EXPECT_TRUE(WaitFor([&] { return !guard; }));

  // A window whose signals go (the results window closed) closes too.
  auto second = std::make_shared<AnalysisRun>(InputFrom(CurrentDocument()), RunConfig{}, std::make_shared<const TextList>(LanguageStrings()));
  auto secondSignals = std::make_unique<RunSignals>(second);
  QPointer<ProgressWindow> secondWindow(SingleWindow<ProgressWindow>::replace(nullptr, *secondSignals));
  QCoreApplication::processEvents();
  ASSERT_TRUE(secondWindow);
  secondSignals.reset();
  EXPECT_TRUE(WaitFor([&] { return !secondWindow; }));
}

// A bar of the progress window whose value changes asks for a paint, which comes with the
// window's other paints, instead of painting at once.
TEST_F(ResultsWindowTest, TheProgressBarsAskForTheirPaints) {
  auto run = std::make_shared<AnalysisRun>(InputFrom(CurrentDocument()), RunConfig{}, std::make_shared<const TextList>(LanguageStrings()));
  auto runSignals = std::make_unique<RunSignals>(run);
  ProgressWindow* window = SingleWindow<ProgressWindow>::replace(nullptr, *runSignals);
  QPointer<ProgressWindow> guard(window);
  ASSERT_TRUE(test::RunEventsUntil([&] { return guard && window->windowHandle() && window->windowHandle()->isExposed(); }));
  test::EventCounts count;
  count.watch(window->progressBar1());
  for (int row = 0; row < ProgressWindow::kRows; ++row) count.watch(window->progressBarAnalyse(row));
  const auto change = [&](const std::function<void()>& act, QProgressBar* bar) {
    QCoreApplication::processEvents();
    count.clear();
    act();
    window->showProgress(0);
    EXPECT_EQ(count.of(QEvent::Paint), 0) << "painted at once";
    EXPECT_TRUE(test::RunEventsUntil([&] { return count.of(QEvent::Paint) > 0; }));
    return bar->value();
  };
  EXPECT_EQ(change([&] { run->RefreshOverall(40, 80); }, window->progressBar1()), 40);
  run->ShowTaskRows();
  window->showProgress(0);
  EXPECT_EQ(change([&] { run->RefreshData(TaskOfRow(14), 30, 60); }, window->progressBarAnalyse(14)), 30);
  guard->close();
}

TEST_F(ResultsWindowTest, InformationWindowListsARowsCatalogue) {
  AnalysisInfoWindow* info = SingleWindow<AnalysisInfoWindow>::show();
  struct Case {
    int row;
    int entries;
  };
  for (const Case c : {Case{3, 16}, Case{21, 2}, Case{15, 26}, Case{2, 0}, Case{-1, 0}, Case{22, 0}}) {
    info->buildListBox(c.row);
    EXPECT_EQ(info->listbox1()->count(), c.entries) << c.row;
  }
  info->buildListBox(3);
  info->buildListBox(3);  // rebuilt, not extended
  ASSERT_EQ(info->listbox1()->count(), 16);
  EXPECT_EQ(info->listbox1()->item(11)->text().toStdString(), Text(566));
  info->buildListBox(21);
  EXPECT_EQ(info->listbox1()->item(1)->text(), "...");
  EXPECT_EQ(info->windowTitle(), "Info");
  info->close();
}

namespace {

// Two persons with a date that is no GEDCOM date (lines 7 and 11) and a tag of the user's (line 8).
const char* kHeldFixture =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 BIRT\n2 DATE 12.5.1900\n1 _XYZ mine\n"
    "0 @I2@ INDI\n1 BIRT\n2 DATE 12.5.1900\n0 TRLR\n";

// The row of the list that names `line`, or -1.
int RowOfLine(ResultsWindow* window, ResultListKind kind, long long line) {
  for (std::size_t row = 0; row < window->lists().rowCount(kind); ++row)
    if (window->lists().lineNumber(kind, row) == line) return static_cast<int>(row);
  return -1;
}

// The findings of the held run: a bad date at line `line`, a tag of the user's at line 8.
void DateFinding(const CheckContext& ctx, int line) { ctx.error("Fehler in INDI-Record @I1@", line - 1, 512); }
void TagFinding(const CheckContext& ctx) { ctx.quote(ctx.text(288), FindingCategory::Note, 7, ctx.line(7)); }

}  // namespace

// A repair while a run goes on writes the document and lets the run go on over the lines it
// started with, to its end and its full count; a command that would remove lines (and so move the
// lines the run's findings name) is refused with the beep meanwhile.
TEST_F(ResultsWindowTest, ARepairDuringARunLetsTheRunGoOnToItsEnd) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(kHeldFixture));
  test::HeldRun hold(
      [](const CheckContext& ctx) {
        DateFinding(ctx, 7);
        TagFinding(ctx);
      },
      [](const CheckContext& ctx) { DateFinding(ctx, 11); });
  int beeps = 0;
  test::ChangeServices([&beeps](Services& seam) { seam.beep = [&beeps] { ++beeps; }; });
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(window->running());
  const std::shared_ptr<AnalysisRun> run = window->run();
  ASSERT_TRUE(WaitFor([&] { return hold.held() && RowOfLine(window, ResultListKind::Errors, 7) >= 0 &&
                                   window->lists().rowCount(ResultListKind::Notes) == 1; }));

  const int dateRow = RowOfLine(window, ResultListKind::Errors, 7);
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), dateRow, Q(74)));
  EXPECT_EQ(CurrentDocument().lines()[6], "2 DATE 12 MAY 1900");
  EXPECT_EQ(window->analyseListbox()->model()->index(dateRow, kResultColumn).data().toString().toStdString(), Text(68));
  EXPECT_FALSE(run->StopRequested());
  EXPECT_TRUE(window->running());
  EXPECT_EQ(beeps, 0);

  QTabBar* tabs = window->tabPanel1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  ASSERT_TRUE(ChooseFromMenu(window->hinweiseListbox(), 0, QString::fromStdString(WithVars(Text(573), "_XYZ"))));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(CurrentDocument().lines().size(), 12u);
  EXPECT_EQ(CurrentDocument().lines()[7], "1 _XYZ mine");
  EXPECT_FALSE(run->StopRequested());

  hold.release();
  ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
  EXPECT_FALSE(hold.stoppedWhileHeld());
  EXPECT_GE(RowOfLine(window, ResultListKind::Errors, 11), 0);  // found after the repair
  EXPECT_EQ(CurrentDocument().lines()[10], "2 DATE 12.5.1900");
  EXPECT_EQ(window->label6()->text().toStdString(), WithVars(Text(454), std::to_string(run->errorCount.load())));
  EXPECT_EQ(window->lists().rowCount(ResultListKind::Errors), static_cast<std::size_t>(run->errorCount.load()));
}

namespace {
// Holds a worker inside a hand-over of findings into `target` once armed, until released; it gives
// up at last (a window that waited for the store would never release it), which fails the test.
struct AppendHold {
  std::mutex mutex;
  std::condition_variable changed;
  const FindingStore* target = nullptr;
  bool armed = false, inside = false, released = false, gaveUp = false;

  static void Hook(const FindingStore& into);
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  bool isInside() {
    std::lock_guard lock(mutex);
    return inside;
  }
};
AppendHold appendHold;

void AppendHold::Hook(const FindingStore& into) {
  AppendHold& hold = appendHold;
  std::unique_lock lock(hold.mutex);
  if (!hold.armed || &into != hold.target) return;
  hold.armed = false;
  hold.inside = true;
  hold.gaveUp = !hold.changed.wait_for(lock, std::chrono::minutes(2), [&hold] { return hold.released; });
  hold.inside = false;
}
}  // namespace

// While a task hands its findings over to the run (the store's lock taken), the result lists paint
// the findings already there and the window answers a click.
TEST_F(ResultsWindowTest, TheListsPaintWhileATaskHandsOverItsFindings) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(kHeldFixture));
  test::HeldRun run(
      [](const CheckContext& ctx) {
        DateFinding(ctx, 7);
        TagFinding(ctx);
      },
      [](const CheckContext& ctx) { DateFinding(ctx, 11); });  // handed over as the task ends
  {
    std::lock_guard lock(appendHold.mutex);
    appendHold.armed = appendHold.inside = appendHold.released = appendHold.gaveUp = false;
  }
  FindingStore::appendHook = &AppendHold::Hook;
  const std::shared_ptr<void> unhook(nullptr, [](void*) {
    appendHold.release();
    FindingStore::appendHook = nullptr;
  });
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  ASSERT_TRUE(test::ClickInActiveWindow(window->radioButton2(), window->radioButton2()->rect().center(),
                                        Qt::LeftButton));
  ASSERT_TRUE(window->running());
  ASSERT_TRUE(WaitFor([&] { return run.held() && RowOfLine(window, ResultListKind::Errors, 7) >= 0 &&
                                   window->lists().rowCount(ResultListKind::Notes) == 1; }));
  {
    std::lock_guard lock(appendHold.mutex);
    appendHold.target = &window->run()->findings;
    appendHold.armed = true;
  }
  run.release();
  ASSERT_TRUE(WaitFor([] { return appendHold.isInside(); }));

  const auto paints = [](RowListView* list, const QString& start) {
    test::PaintedTexts style;
    list->setStyle(&style);
    list->viewport()->update();
    const bool painted = test::RunEventsUntil([&] { return style.paintedStartOf(start); });
    list->setStyle(nullptr);
    return painted;
  };
  EXPECT_TRUE(paints(window->analyseListbox(), "Fehler in INDI-Record @I1@"));
  QTabBar* tabs = window->tabPanel1()->tabBar();
  ASSERT_TRUE(test::ClickInActiveWindow(tabs, tabs->tabRect(1).center(), Qt::LeftButton));
  ASSERT_TRUE(window->hinweiseListbox()->isVisible());
  EXPECT_TRUE(paints(window->hinweiseListbox(), "1 _XYZ mine"));
  EXPECT_TRUE(appendHold.isInside());  // all of it while the hand-over was held

  appendHold.release();
  ASSERT_TRUE(WaitFor([window] { return !window->running(); }));
  std::lock_guard lock(appendHold.mutex);
  EXPECT_FALSE(appendHold.gaveUp);
  EXPECT_GE(RowOfLine(window, ResultListKind::Errors, 11), 0);
}

// The note list on its tab out of sight takes the run's rows without a paint or a wake of the loop
// for them (the rows of a take after the first are watched); a click on its tab shows them all,
// its scroll bar reaching the last row.
TEST_F(ResultsWindowTest, AListOutOfSightTakesTheRowsForNothingAndShowsThemAllOnItsTab) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(kHeldFixture));
  constexpr int kNotes = 300;
  const auto notes = [](const CheckContext& ctx) {
    for (int k = 0; k < kNotes; ++k) TagFinding(ctx);
  };
  test::HeldRun run(notes, notes);
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  RowListView* list = window->hinweiseListbox();
  test::EventCounts wakes;
  ASSERT_TRUE(test::ClickInActiveWindow(window->radioButton2(), window->radioButton2()->rect().center(),
                                        Qt::LeftButton));
  ASSERT_TRUE(WaitFor([&] { return run.held() && window->lists().rowCount(ResultListKind::Notes) == kNotes; }));
  ASSERT_FALSE(list->isVisible());
  // From the rows of the run's first take on: the new run's empty lists were laid out before.
  for (QWidget* part : {static_cast<QWidget*>(list), list->viewport(), static_cast<QWidget*>(list->verticalScrollBar())})
    wakes.watch(part);
  run.release();
  ASSERT_TRUE(WaitFor([window] { return !window->running(); }));
  ASSERT_EQ(list->model()->rowCount(), 2 * kNotes);
  EXPECT_EQ(wakes.of(QEvent::Paint), 0);
  EXPECT_EQ(wakes.of(QEvent::Timer), 0);

  QTabBar* tabs = window->tabPanel1()->tabBar();
  ASSERT_TRUE(test::ClickInActiveWindow(tabs, tabs->tabRect(1).center(), Qt::LeftButton));
  ASSERT_TRUE(list->isVisible());
  EXPECT_TRUE(test::RunEventsUntil([&] { return wakes.of(QEvent::Paint) > 0; }));
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 2 * kNotes - list->pageRows());
  ClickCell(list, 0, kCheckColumn);
  QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(list->currentIndex().row(), 2 * kNotes - 1);
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->currentIndex())));
}

// A run that the program stops while its window stays (a language loaded over the document) ends
// under "Analyse abgebrochen", never under the text of a completed run.
TEST_F(ResultsWindowTest, ARunTheProgramStopsIsNotShownAsCompleted) {
  test::HeldRun hold;
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return hold.held(); }));
  stopResultsRun();
  ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
  EXPECT_TRUE(hold.stoppedWhileHeld());
  EXPECT_EQ(window->label6()->text().toStdString(), Text(305));
  EXPECT_EQ(window->staticText1()->text().toStdString(), Text(305));
  for (std::size_t row = 0; row < window->lists().rowCount(ResultListKind::Errors); ++row)
    EXPECT_NE(window->lists().cell(ResultListKind::Errors, row, kCommentColumn), Text(552)) << row;
  const std::size_t last = window->lists().rowCount(ResultListKind::Errors) - 1;
  EXPECT_EQ(window->lists().cell(ResultListKind::Errors, last, kCommentColumn), Text(305));
}

namespace {

// A date that is no GEDCOM date and a line ending in blanks for each of two persons (lines 7, 8
// and 11, 12).
const char* kWalkFixture =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 BIRT\n2 DATE 12.5.1900\n1 NOTE early  \n"
    "0 @I2@ INDI\n1 BIRT\n2 DATE 12.5.1900\n1 NOTE late  \n0 TRLR\n";

}  // namespace

// A walk over all rows chosen while the run goes on takes the rows the run reports after the
// click too, up to the run's end ("all" is every row of its kind); Escape stops it also while it
// waits for them, and the rows that come later are listed as usual, not repaired. A walk that
// starts after the run has recorded its end but before the window has heard of it takes that end.
TEST_F(ResultsWindowTest, AWalkDuringARunReachesTheRowsThatArriveAfterTheClick) {
  struct Case {
    int item;      // the menu item: correct all dates, remove trailing blanks everywhere
    int finding;   // the text of the findings it acts on
    int early, late;  // the lines of the findings before and after the click
    const char* earlyRepaired;
    const char* lateRepaired;
    bool escape;   // Escape while the walk waits for the run
    bool endedFirst = false;  // the run records its end while the question is open
  };
  for (const Case& c : {Case{75, 512, 7, 11, "2 DATE 12 MAY 1900", "2 DATE 12 MAY 1900", false},
                        Case{572, 567, 8, 12, "1 NOTE early", "1 NOTE late", false},
                        Case{75, 512, 7, 11, "2 DATE 12 MAY 1900", "2 DATE 12.5.1900", true},
                        Case{75, 512, 7, 11, "2 DATE 12 MAY 1900", "2 DATE 12 MAY 1900", false, true}}) {
    SCOPED_TRACE(c.item);
    SCOPED_TRACE(c.escape);
    SCOPED_TRACE(c.endedFirst);
    ASSERT_TRUE(CurrentDocument().setWelcomeText(kWalkFixture));
    CurrentDocument().setChanged(false);
    const std::string lateBefore(CurrentDocument().lines()[static_cast<std::size_t>(c.late - 1)]);
    const auto finding = [&c](int line) {
      return [&c, line](const CheckContext& ctx) { ctx.error("Fehler in INDI-Record @I1@", line - 1, c.finding); };
    };
    test::HeldRun hold(finding(c.early), finding(c.late));
    ResultsWindow* window = SingleWindow<ResultsWindow>::get();
    bool endUnseen = false;
    test::ChangeServices([&](Services& seam) {
      seam.confirmAll = [&](const std::string&, const std::string&) {
        if (c.endedFirst) {
          // The run's end is recorded; its signal waits for the events to run.
          hold.release();
          window->run()->Wait();
          endUnseen = window->running() && window->runSignals();
        }
        return true;
      };
    });
    QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return hold.held() && RowOfLine(window, ResultListKind::Errors, c.early) >= 0; }));
    ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), RowOfLine(window, ResultListKind::Errors, c.early), Q(c.item)));
    ASSERT_TRUE(window->walkRunning());
    EXPECT_EQ(endUnseen, c.endedFirst);
    ASSERT_TRUE(WaitFor([&] { return window->walkWaitsForRun() || !window->walkRunning(); }));
    if (c.escape) {
      QTest::keyClick(window->analyseListbox(), Qt::Key_Escape);
      ASSERT_TRUE(WaitFor([&] { return !window->walkRunning(); }));  // the run is still held
      EXPECT_TRUE(window->running());
    }
    hold.release();
    ASSERT_TRUE(WaitFor([&] { return !window->running() && !window->walkRunning(); }));
    EXPECT_FALSE(hold.stoppedWhileHeld());

    const LineTable& lines = CurrentDocument().lines();
    EXPECT_EQ(lines[static_cast<std::size_t>(c.early - 1)], c.earlyRepaired);
    EXPECT_EQ(lines[static_cast<std::size_t>(c.late - 1)], c.escape ? lateBefore : c.lateRepaired);
    EXPECT_TRUE(CurrentDocument().changed());
    const int lateRow = RowOfLine(window, ResultListKind::Errors, c.late);
    if (c.item == 572) {
      EXPECT_EQ(lateRow, -1);  // removed with its blanks
    } else {
      ASSERT_GE(lateRow, 0);
      EXPECT_EQ(window->analyseListbox()->model()->index(lateRow, kResultColumn).data().toString().toStdString(),
                Text(c.escape ? 63 : 68));
    }
    const int errors = window->run()->errorCount.load();
    EXPECT_EQ(window->tabPanel1()->tabText(0).toStdString(), Text(63) + " (" + std::to_string(errors) + ")");
    EXPECT_EQ(window->label6()->text().toStdString(), WithVars(Text(454), std::to_string(errors)));
    EXPECT_TRUE(window->tabPanel1()->isEnabled());
    window->closeByCode();
  }
}

// The real "correct all" question and a notice box, each asked while the progress window is the
// active one, stay open while the held run ends and its progress window goes: a window that
// deletes itself is no parent of a box. Their answer then changes nothing, and the window shows
// the completed run.
TEST_F(ResultsWindowTest, ABoxOutlivesTheProgressWindowOfARunThatEnds) {
  struct Case {
    const char* name;
    std::function<void(ResultsWindow*)> ask;  // its last event, with the progress window active
    int answer;                               // the caption of the button that answers it
  };
  const std::vector<Case> cases = {
      {"correct all",
       [](ResultsWindow* window) {
         ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), RowOfLine(window, ResultListKind::Errors, 7), Q(75)));
       },
       23},
      {"notice",
       [](ResultsWindow* window) {
         for (QPushButton* button : window->findChildren<QPushButton*>())
           if (button->text() == Q(497)) QTest::mouseClick(button, Qt::LeftButton);
       },
       22},
  };
  test::ChangeServices([](Services& seam) { seam.confirmAll = desktopServices().confirmAll; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CurrentDocument().setWelcomeText(kWalkFixture));
    CurrentDocument().setChanged(false);
    test::HeldRun hold([](const CheckContext& ctx) { ctx.error("Fehler in INDI-Record @I1@", 6, 512); });
    ResultsWindow* window = SingleWindow<ResultsWindow>::get();
    QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
    QPointer<ProgressWindow> progress;
    ASSERT_TRUE(WaitFor([&] {
      progress = SingleWindow<ProgressWindow>::ifOpen();
      return hold.held() && progress && RowOfLine(window, ResultListKind::Errors, 7) >= 0;
    }));
    if (c.answer == 22) {
      QTabBar* tabs = window->tabPanel1()->tabBar();
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    }
    ASSERT_TRUE(test::ActivateWindow(progress));

    bool outlived = false;
    QString asked;
    test::WhenModalShows([&](QWidget* modal) {
      QPointer<QMessageBox> box(qobject_cast<QMessageBox*>(modal));
      if (box) asked = box->text();
      hold.release();
      // The run's end closes the progress window, which is deleted while the box is open.
      test::RunEventsUntil([&] { return !progress; });
      outlived = box && !progress;
      if (box)
        for (QAbstractButton* button : box->buttons())
          if (button->text() == Q(c.answer)) button->click();
    });
    c.ask(window);
    EXPECT_EQ(asked, Q(c.answer == 23 ? 76 : 376));
    EXPECT_TRUE(outlived);
    EXPECT_FALSE(window->walkRunning());
    ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
    EXPECT_EQ(CurrentDocument().lines()[6], "2 DATE 12.5.1900");
    EXPECT_FALSE(CurrentDocument().changed());
    EXPECT_EQ(window->label6()->text().toStdString(), WithVars(Text(454), std::to_string(window->run()->errorCount.load())));
    window->closeByCode();
  }
}

// "Stop all" pressed before the first row: the run did not check the file, so it ends under
// "Analyse abgebrochen" in both status labels and without the no-errors row; a row found after
// the stop stays, with its count in the tab's title.
TEST_F(ResultsWindowTest, StopAllBeforeTheFirstRowEndsAsStopped) {
  std::string clean = kFixture;
  clean.replace(clean.find("12.5.2000"), 9, "12 MAY 2000");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(clean));
  for (const bool laterRow : {false, true}) {
    SCOPED_TRACE(laterRow);
    test::HeldRun hold({}, [laterRow](const CheckContext& ctx) {
      if (laterRow) ctx.error("Fehler in INDI-Record @I1@", 11, 512);
    });
    ResultsWindow* window = SingleWindow<ResultsWindow>::get();
    QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
    ProgressWindow* progress = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      progress = SingleWindow<ProgressWindow>::ifOpen();
      return hold.held() && progress && progress->isVisible() && progress->pagePanel1()->currentIndex() == 1;
    }));
    ASSERT_EQ(window->analyseListbox()->model()->rowCount(), 0);
    QTest::mouseClick(progress->pushButtonStopAll(), Qt::LeftButton);
    hold.release();
    ASSERT_TRUE(WaitFor([&] { return !window->running(); }));

    EXPECT_EQ(window->label6()->text().toStdString(), Text(305));
    EXPECT_EQ(window->staticText1()->text().toStdString(), Text(305));
    EXPECT_EQ(window->analyseListbox()->model()->rowCount(), laterRow ? 1 : 0);
    EXPECT_EQ(window->tabPanel1()->tabText(0).toStdString(), Text(63) + (laterRow ? " (1)" : " (0)"));
    EXPECT_EQ(window->tabPanel1()->tabText(1).toStdString(), Text(385) + " (0)");
  }
}

namespace {
// Every row of a list as its cells give it.
std::vector<std::string> ListRows(const ResultLists& lists, ResultListKind kind) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < lists.rowCount(kind); ++row)
    rows.push_back(lists.cell(kind, row, kLineColumn) + "|" + lists.cell(kind, row, kCheckColumn) + "|" +
                   lists.cell(kind, row, kResultColumn) + "|" + lists.cell(kind, row, kCommentColumn));
  return rows;
}

// The fixture with persons 2 to `persons` more, each with a bad date: a row each.
std::string WithBadDates(int persons) {
  std::string text = kFixture;
  text.erase(text.find("0 TRLR\n"));
  for (int k = 2; k <= persons; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\n1 BIRT\n2 DATE 12.5.1900\n";
  return text + "0 TRLR\n";
}

// Clicks the middle of a column's heading.
void ClickHeading(RowListView* view, int column) {
  QHeaderView* header = view->columnHeader();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}
}  // namespace

// The copy of a list is made on a worker and leaves the document free: the window answers while it
// is made (a key moves the current row), and its whole text lands on the clipboard at its end;
// Escape stops it, keeps the window and leaves the clipboard as it was.
TEST_F(ResultsWindowTest, ACopyIsMadeOnAWorkerWhileTheWindowAnswers) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(6)));
  ResultsWindow* window = RunToEnd();
  RowListView* view = window->analyseListbox();
  const std::string expected = window->lists().copyText(ResultListKind::Errors, CopyTitleLine());
  ASSERT_GE(window->lists().rowCount(ResultListKind::Errors), 6u);
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "to its end");
    QGuiApplication::clipboard()->clear();
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ASSERT_TRUE(ChooseFromMenu(view, 1, Q(69)));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    EXPECT_FALSE(CurrentDocument().jobRunning());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 2);
    if (escape) QTest::keyClick(view, Qt::Key_Escape);
    DocumentJobTestSeam::release();
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    QCoreApplication::processEvents();  // the copy's end, posted by its worker
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), escape ? "" : expected);
    EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), window);
  }
}

// A click on a column's heading sorts the list on a worker from its rows as they were: until the
// order is made the rows stay and the window answers (a key moves the current row); then the order
// lands in one step with the heading's mark. Rows the run records meanwhile come after the sorted
// ones. A second click sorts the other way; Escape stops a sort and keeps the rows and the window.
TEST_F(ResultsWindowTest, AClickOnAHeadingSortsOnAWorkerWhileTheWindowAnswers) {
  test::HeldRun hold(
      [](const CheckContext& ctx) {
        ctx.error("Fehler in INDI-Record @I3@", 9, 512);
        ctx.error("Fehler in INDI-Record @I1@", 10, 512);
        ctx.error("fehler in INDI-Record @I2@", 11, 512);
      },
      [](const CheckContext& ctx) { ctx.error("Fehler in INDI-Record @I0@", 8, 512); });
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  RowListView* view = window->analyseListbox();
  ASSERT_TRUE(WaitFor([&] {
    return hold.held() && RowOfLine(window, ResultListKind::Errors, 10) >= 0 &&
           RowOfLine(window, ResultListKind::Errors, 11) >= 0 && RowOfLine(window, ResultListKind::Errors, 12) >= 0;
  }));
  const std::vector<std::string> unsorted = ListRows(window->lists(), ResultListKind::Errors);
  ResultLists sorted = window->lists();
  sorted.sort(ResultListKind::Errors, kCheckColumn, true);
  ASSERT_NE(ListRows(sorted, ResultListKind::Errors), unsorted);
  QHeaderView* header = view->columnHeader();
  {
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ClickHeading(view, kCheckColumn);
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), unsorted);
    ClickCell(view, 0, kCheckColumn);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 1);
    // The run records its last row and ends while the sort is being made.
    hold.release();
    ASSERT_TRUE(WaitFor([&] { return !window->running(); }));
    ASSERT_EQ(RowOfLine(window, ResultListKind::Errors, 9), static_cast<int>(unsorted.size()));
    DocumentJobTestSeam::release();
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    QCoreApplication::processEvents();
  }
  std::vector<std::string> expected = ListRows(sorted, ResultListKind::Errors);
  expected.push_back(ListRows(window->lists(), ResultListKind::Errors).back());
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), expected);
  EXPECT_EQ(RowOfLine(window, ResultListKind::Errors, 9), static_cast<int>(unsorted.size()));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), kCheckColumn);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // The second click: the other way round, all rows.
  sorted = window->lists();
  sorted.sort(ResultListKind::Errors, kCheckColumn, false);
  {
    DocumentJobTestSeam watched(DocumentJobTestSeam::Mode::Watch);
    ClickHeading(view, kCheckColumn);
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), ListRows(sorted, ResultListKind::Errors));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

  // Escape stops the next one.
  const std::vector<std::string> before = ListRows(window->lists(), ResultListKind::Errors);
  {
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ClickHeading(view, kLineColumn);
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    QTest::keyClick(view, Qt::Key_Escape);
    DocumentJobTestSeam::release();
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), before);
  EXPECT_EQ(header->sortIndicatorSection(), kCheckColumn);
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), window);
}

// A row edited while a sort is being made changes the order it was made from: the sort is made
// again from the rows as they are now, and only that order lands.
TEST_F(ResultsWindowTest, ARowEditedDuringASortIsSortedAsItIsNow) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(4)));
  ResultsWindow* window = RunToEnd();
  RowListView* view = window->analyseListbox();
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
  ClickHeading(view, kCommentColumn);
  ASSERT_EQ(DocumentJobTestSeam::started(), 1);
  // The user writes a comment of the last row that sorts it first.
  const int last = view->model()->rowCount() - 1;
  ClickCell(view, last, kCommentColumn);
  QTest::keyClick(view, Qt::Key_F2);
  auto* editor = view->viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor && editor->isVisible());
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editor, "0 first");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the editor's text is taken after the key
  ASSERT_EQ(window->lists().cell(ResultListKind::Errors, static_cast<std::size_t>(last), kCommentColumn), "0 first");
  const std::vector<std::string> edited = ListRows(window->lists(), ResultListKind::Errors);
  ResultLists sorted = window->lists();
  sorted.sort(ResultListKind::Errors, kCommentColumn, true);
  DocumentJobTestSeam::allow(1);
  ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
  QCoreApplication::processEvents();
  // The order made from the rows before the edit does not land: the sort is made again.
  EXPECT_EQ(DocumentJobTestSeam::started(), 2);
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), edited);
  EXPECT_FALSE(view->columnHeader()->isSortIndicatorShown());
  DocumentJobTestSeam::release();
  ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), ListRows(sorted, ResultListKind::Errors));
  EXPECT_EQ(window->lists().cell(ResultListKind::Errors, 0, kCommentColumn), "0 first");
  EXPECT_TRUE(view->columnHeader()->isSortIndicatorShown());
}

// A new analysis lists its rows in the order of its run: the heading shows no mark, and the first
// click on the heading the rows of the run before were sorted by sorts ascending again.
TEST_F(ResultsWindowTest, ANewAnalysisForgetsTheOrderOfTheRowsBefore) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(4)));
  ResultsWindow* window = RunToEnd();
  RowListView* view = window->analyseListbox();
  QHeaderView* header = view->columnHeader();
  const auto clickAndWait = [view](int column) {
    DocumentJobTestSeam watched(DocumentJobTestSeam::Mode::Watch);
    ClickHeading(view, column);
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    QCoreApplication::processEvents();
  };
  clickAndWait(kLineColumn);
  ASSERT_TRUE(header->isSortIndicatorShown());
  ASSERT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  RunToEnd();
  EXPECT_FALSE(header->isSortIndicatorShown());
  ResultLists sorted = window->lists();
  sorted.sort(ResultListKind::Errors, kLineColumn, true);
  clickAndWait(kLineColumn);
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), ListRows(sorted, ResultListKind::Errors));
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), kLineColumn);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

// "Alle Datumsangaben korrigieren" chosen while a sort is being made: the walk works on the rows
// as they were, and at its end the sort is made again from the repaired rows, as after a single
// repair during a sort.
TEST_F(ResultsWindowTest, ARepairOfAllRowsDuringASortSortsAgainAtItsEnd) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(4)));
  ResultsWindow* window = RunToEnd();
  RowListView* view = window->analyseListbox();
  // The sort's worker goes on only at the "yes" to the question: the walk's start, which follows
  // at once, stops the sort and waits for its worker.
  test::ChangeServices([](Services& seam) {
    seam.confirmAll = [](const std::string&, const std::string&) {
      DocumentJobTestSeam::allow(1);
      return true;
    };
  });
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
  ClickHeading(view, kCommentColumn);
  ASSERT_EQ(DocumentJobTestSeam::started(), 1);
  ASSERT_TRUE(ChooseFromMenu(view, 0, Q(75)));
  ASSERT_TRUE(window->walkRunning());
  ASSERT_EQ(DocumentJobTestSeam::started(), 2);
  DocumentJobTestSeam::allow(2);
  ASSERT_TRUE(WaitFor([&] { return !window->walkRunning(); }));
  EXPECT_EQ(CurrentDocument().lines()[2], std::string("1 DATE 12 MAY 2000"));
  ASSERT_EQ(DocumentJobTestSeam::started(), 3);
  ResultLists sorted = window->lists();
  sorted.sort(ResultListKind::Errors, kCommentColumn, true);
  DocumentJobTestSeam::release();
  ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(3));
  QCoreApplication::processEvents();
  EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), ListRows(sorted, ResultListKind::Errors));
  QHeaderView* header = view->columnHeader();
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), kCommentColumn);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
}

namespace {
// A right press and release on a row of a result list, as the window system delivers them to its
// window: the list's context menu opens from there.
void RightClickRow(RowListView* view, int row) {
  const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
  EXPECT_TRUE(test::ClickInActiveWindow(view->viewport(), at));
}

// Selects `row` with a click and right-clicks it; once its menu shows, `underMenu` runs (what
// happens while the menu is open), then the item captioned `caption` is chosen with the keys.
// The chosen command has run when this returns. False when the menu had no such item.
bool ChooseAfter(RowListView* view, int row, const QString& caption, const std::function<void()>& underMenu) {
  ClickCell(view, row, 0);
  auto found = std::make_shared<bool>(false);
  EXPECT_TRUE(test::AnswerMenu([view, row] { RightClickRow(view, row); },
                               [caption, found, underMenu](QMenu* menu) {
                                 underMenu();
                                 for (QAction* action : menu->actions())
                                   if (action->text() == caption) {
                                     menu->setActiveAction(action);
                                     *found = true;
                                   }
                                 QTest::keyClick(menu, *found ? Qt::Key_Return : Qt::Key_Escape);
                               }));
  return *found;
}
}  // namespace

// A sort that lands while a row's menu is open moves the rows under it: the command chosen then
// acts on the finding the menu was opened on (line 15), not on the one that now stands where it
// stood (line 21).
TEST_F(ResultsWindowTest, AMenuCommandActsOnItsRowWhenASortLandsUnderTheMenu) {
  MainWindow* main = mainWindow();
  main->show();
  struct Case {
    const char* name;
    int item;
  };
  for (const Case& c : {Case{"jump", 73}, Case{"repair the date", 74}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(5)));  // dates at lines 3, 15, 18, 21, 24
    main->controller().rebuildTable();
    ResultsWindow* window = RunToEnd();
    RowListView* view = window->analyseListbox();
    QHeaderView* header = view->columnHeader();
    {
      DocumentJobTestSeam watched(DocumentJobTestSeam::Mode::Watch);
      ClickHeading(view, kLineColumn);  // ascending
      ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
      ASSERT_TRUE(WaitFor([&] { return !window->listJobRunning(); }));
    }
    const int row = RowOfLine(window, ResultListKind::Errors, 15);
    ASSERT_EQ(row, 1);
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ClickHeading(view, kLineColumn);  // descending, held on its worker
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    const QString caption = c.item == 73 ? Q(73) + " 15" : Q(c.item);
    ASSERT_TRUE(ChooseAfter(view, row, caption, [&] {
      DocumentJobTestSeam::release();
      ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
      ASSERT_TRUE(test::RunEventsUntil([&] { return !window->listJobRunning(); }));
      ASSERT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
      ASSERT_EQ(RowOfLine(window, ResultListKind::Errors, 21), row);
      main->controller().showLine(0, false);  // the jump has somewhere to go
    }));
    const int now = RowOfLine(window, ResultListKind::Errors, 15);
    EXPECT_EQ(view->currentIndex().row(), now);
    if (c.item == 73) {
      EXPECT_EQ(main->recordTable()->selectedLine(), 14);
    } else {
      EXPECT_EQ(CurrentDocument().lines()[14], "2 DATE 12 MAY 1900");
      EXPECT_EQ(CurrentDocument().lines()[20], "2 DATE 12.5.1900");
      EXPECT_EQ(window->lists().cell(ResultListKind::Errors, static_cast<std::size_t>(now), kResultColumn), Text(68));
      EXPECT_EQ(window->lists().cell(ResultListKind::Errors, static_cast<std::size_t>(row), kResultColumn), Text(63));
    }
    EXPECT_TRUE(test::TakeNotices().empty());
  }
}

// A command whose row has gone by the time it runs (the question before it let a new analysis
// replace the lists) changes nothing and says so.
TEST_F(ResultsWindowTest, AMenuCommandWhoseRowHasGoneChangesNothingAndSaysSo) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(3)));
  ResultsWindow* window = RunToEnd();
  test::ChangeServices([window](Services& seam) {
    seam.confirmAll = [window](const std::string&, const std::string&) {
      window->radioButton2Action();
      EXPECT_TRUE(test::RunEventsUntil([window] { return !window->running(); }));
      return true;
    };
  });
  const LineTable before = CurrentDocument().lines();
  ASSERT_TRUE(ChooseFromMenu(window->analyseListbox(), 1, Q(75)));
  EXPECT_FALSE(window->walkRunning());
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(683)});
  EXPECT_TRUE(CurrentDocument().lines().sharesDataWith(before));
  EXPECT_FALSE(CurrentDocument().changed());
  EXPECT_EQ(window->lists().cell(ResultListKind::Errors, 1, kResultColumn), Text(63));
}

// A descending sort that lands while the question of a repair of all rows is open keeps its mark
// through the repair: the order and the mark agree afterwards.
TEST_F(ResultsWindowTest, ASortThatLandsUnderTheRepairQuestionKeepsItsMark) {
  for (const int column : {kLineColumn, kCheckColumn}) {
    SCOPED_TRACE(column);
    ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(4)));
    ResultsWindow* window = RunToEnd();
    RowListView* view = window->analyseListbox();
    QHeaderView* header = view->columnHeader();
    {
      DocumentJobTestSeam watched(DocumentJobTestSeam::Mode::Watch);
      ClickHeading(view, column);  // ascending
      ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
      ASSERT_TRUE(WaitFor([&] { return !window->listJobRunning(); }));
    }
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ClickHeading(view, column);  // descending, held on its worker until the question is open
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    test::ChangeServices([window, header](Services& seam) {
      seam.confirmAll = [window, header](const std::string&, const std::string&) {
        DocumentJobTestSeam::release();
        EXPECT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
        EXPECT_TRUE(test::RunEventsUntil([window] { return !window->listJobRunning(); }));
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        return true;
      };
    });
    ASSERT_TRUE(ChooseFromMenu(view, 0, Q(75)));
    ASSERT_TRUE(WaitFor([&] { return !window->walkRunning() && !window->listJobRunning(); }));
    EXPECT_EQ(CurrentDocument().lines()[14], "2 DATE 12 MAY 1900");
    ResultLists sorted = window->lists();
    sorted.sort(ResultListKind::Errors, column, false);
    EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), ListRows(sorted, ResultListKind::Errors));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), column);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  }
}

// The copy key in a result list copies its selected row whole, as the list's own copy writes the
// row, whichever cell was clicked; the Edit menu's copy, which asks the focused control, the same.
TEST_F(ResultsWindowTest, TheCopyKeyCopiesTheSelectedRowWhole) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(4)));
  ResultsWindow* window = RunToEnd();
  RowListView* view = window->analyseListbox();
  const QStringList listed = QString::fromStdString(window->lists().copyText(ResultListKind::Errors, "title"))
                                 .split(QString::fromStdString(std::string(platform::LineEnd())));
  ASSERT_GT(listed.size(), 3);
  struct Case {
    int row;
    int column;
    Qt::Key pressed;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c : {Case{1, kCommentColumn, Qt::Key_C, Qt::ControlModifier},
                        Case{2, kCheckColumn, Qt::Key_Insert, Qt::ControlModifier}}) {
    SCOPED_TRACE(c.row);
    ClickCell(view, c.row, c.column);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(test::PressInActiveWindow(view, c.pressed, c.modifiers));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), listed[c.row + 1].toStdString());
    QGuiApplication::clipboard()->clear();
    view->setFocus();
    copyFrom(QApplication::focusWidget());
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), listed[c.row + 1].toStdString());
  }
}

// After a repair the rows of a list sorted by its comments read anew: the list is sorted again, so
// that it shows the order its heading's mark says, and the selection goes with its row.
TEST_F(ResultsWindowTest, ARepairAfterASortKeepsTheOrderItsMarkSays) {
  for (const int item : {75, 74}) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(4)));  // dates at lines 3, 15, 18, 21
    ResultsWindow* window = RunToEnd();
    RowListView* view = window->analyseListbox();
    QHeaderView* header = view->columnHeader();
    {
      DocumentJobTestSeam watched(DocumentJobTestSeam::Mode::Watch);
      ClickHeading(view, kCommentColumn);
      ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
      ASSERT_TRUE(WaitFor([&] { return !window->listJobRunning(); }));
    }
    ASSERT_TRUE(header->isSortIndicatorShown());
    // The header's transmission date sorts after the persons' dates; once repaired, before them. A
    // person's repaired row sorts after the rows still in error.
    ASSERT_EQ(RowOfLine(window, ResultListKind::Errors, 3), 3);
    ASSERT_EQ(RowOfLine(window, ResultListKind::Errors, 15), 0);
    test::ChangeServices([](Services& seam) { seam.confirmAll = [](const std::string&, const std::string&) { return true; }; });
    ASSERT_TRUE(ChooseFromMenu(view, 0, Q(item)));
    ASSERT_TRUE(WaitFor([&] { return !window->walkRunning() && !window->listJobRunning(); }));
    EXPECT_EQ(CurrentDocument().lines()[14], "2 DATE 12 MAY 1900");
    if (item == 75) {
      EXPECT_EQ(CurrentDocument().lines()[2], "1 DATE 12 MAY 2000");
      EXPECT_EQ(RowOfLine(window, ResultListKind::Errors, 3), 0);
    } else {
      EXPECT_EQ(RowOfLine(window, ResultListKind::Errors, 15), 3);
      EXPECT_EQ(view->currentIndex().row(), 3);
    }
    ResultLists sorted = window->lists();
    sorted.sort(ResultListKind::Errors, kCommentColumn, true);
    EXPECT_EQ(ListRows(window->lists(), ResultListKind::Errors), ListRows(sorted, ResultListKind::Errors));
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), kCommentColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  }
}

// The error list of a hundred thousand findings asks its model only for the rows in sight, and
// holds nothing per row, at each step: the run's rows coming in, a new run's reset, a resize, a
// sort's end.
TEST_F(ResultsWindowTest, AListOfManyFindingsIsNeverVisitedRowByRow) {
  constexpr int kPersons = 100000;
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(kPersons)));
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QAbstractItemView* view = window->analyseListbox();
  ASSERT_TRUE(test::ActivateWindow(window));
  test::DisplayReads* reads = test::CountDisplayReads(view);
  QHeaderView* headings = nullptr;
  for (QHeaderView* header : view->findChildren<QHeaderView*>())
    if (header->orientation() == Qt::Horizontal) headings = header;
  ASSERT_NE(headings, nullptr);
  const auto run = [window] {
    window->radioButton2Action();
    EXPECT_TRUE(test::RunEventsUntil([window] { return !window->running(); }));
  };
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Step> steps = {
      {"the run's rows", run},
      {"a new run", run},
      {"a click on a row", [window] { ClickCell(window->analyseListbox(), 3, kCommentColumn); }},
      {"a resize", [window] { window->resize(window->width() + 50, window->height() + 80); }},
      {"a sort's end",
       [window, headings] {
         ClickHeading(window->analyseListbox(), kLineColumn);
         EXPECT_TRUE(test::RunEventsUntil([window] { return !window->listJobRunning(); }));
         EXPECT_TRUE(headings->isSortIndicatorShown());
       }},
  };
  for (const Step& step : steps) {
    reads->questions = 0;
    step.act();
    QApplication::processEvents();
    window->grab();  // paints the rows in sight and the headings
    EXPECT_EQ(view->model()->rowCount(), kPersons) << step.name;
    EXPECT_LT(reads->questions, 20000) << step.name;
    for (const QHeaderView* header : view->findChildren<QHeaderView*>())
      EXPECT_LE(header->count(), 4) << step.name << ": a header of a section per row";
  }
}

// A hand-over that brings progress but no finding makes no take (a thread and a wake of the
// window's thread each); a finding recorded later is taken with the next one and shows.
TEST_F(ResultsWindowTest, AHandOverOfProgressAloneTakesNothing) {
  static std::atomic<int> collects{0};
  collects = 0;
  ResultLists::collectHook = [] { ++collects; };
  const std::shared_ptr<void> unhook(nullptr, [](void*) { ResultLists::collectHook = nullptr; });
  test::HeldRun hold;
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return hold.held(); }));
  const std::shared_ptr<AnalysisRun> run = window->run();
  // The driver's own findings, if any, are taken first.
  ASSERT_TRUE(WaitFor([&] { return window->lists().rowCount(ResultListKind::Errors) +
                                    window->lists().rowCount(ResultListKind::Notes) >= run->findings.size(); }));
  QCoreApplication::processEvents();
  const int before = collects.load();
  int handOvers = 0;
  const QMetaObject::Connection counting = QObject::connect(window->runSignals(), &RunSignals::changed, [&] {
    if (++handOvers < 4) run->RefreshData(Task::NoData, handOvers, 10);
  });
  run->RefreshData(Task::NoData, 0, 10);
  ASSERT_TRUE(WaitFor([&] { return handOvers >= 4; }));
  QObject::disconnect(counting);
  EXPECT_EQ(collects.load(), before);
  const std::size_t rows = window->lists().rowCount(ResultListKind::Errors);
  run->Record("Fehler in INDI-Record @I1@", FindingCategory::Error, 2, 512);
  ASSERT_TRUE(WaitFor([&] { return window->lists().rowCount(ResultListKind::Errors) == rows + 1; }));
  EXPECT_EQ(window->analyseListbox()->model()->rowCount(), static_cast<int>(rows + 1));
  hold.release();
  ASSERT_TRUE(WaitFor([window] { return !window->running(); }));
}

// While the run works, the rows of a take come with the run's next hand-over: the takes thread
// wakes the window's thread for nothing of its own. A take that no hand-over comes for in time is
// posted and shows all the same.
TEST_F(ResultsWindowTest, TakesComeWithTheRunsNextHandOverWithoutAWakeOfTheirOwn) {
  std::atomic<int>& pickUpMs = ResultsWindowTestSeam::takePickUpMs();
  const int savedPickUp = pickUpMs.load();
  const std::shared_ptr<void> restore(nullptr, [&](void*) { pickUpMs = savedPickUp; });
  pickUpMs = 3'600'000;  // a loaded machine may keep the next hand-over back for long
  test::HeldRun hold;
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return hold.held(); }));
  const std::shared_ptr<AnalysisRun> run = window->run();
  const auto shown = [&] {
    return window->lists().rowCount(ResultListKind::Errors) + window->lists().rowCount(ResultListKind::Notes);
  };
  const auto handOver = [&](int k) { run->RefreshData(Task::NoData, k % 10, 10); };
  // The driver's own findings, taken with the hand-overs that follow.
  int step = 0;
  ASSERT_TRUE(WaitFor([&] {
    handOver(++step);
    return shown() == run->findings.size();
  }));
  QCoreApplication::processEvents();
  test::EventCounts posts({window});
  int handOvers = 0;
  const QMetaObject::Connection counting = QObject::connect(window->runSignals(), &RunSignals::changed, [&] {
    if (++handOvers > 8) return;
    run->Record("Fehler in INDI-Record @I1@", FindingCategory::Error, 2, 512);
    handOver(handOvers);
  });
  handOver(0);
  ASSERT_TRUE(WaitFor([&] { return handOvers > 8; }));
  QObject::disconnect(counting);
  // What the last hand-overs brought comes with the ones that follow.
  ASSERT_TRUE(WaitFor([&] {
    handOver(++step);
    return shown() == run->findings.size();
  }));
  EXPECT_EQ(posts.of(QEvent::MetaCall), 0) << "a take woke the window on its own";
  EXPECT_EQ(window->analyseListbox()->model()->rowCount(),
            static_cast<int>(window->lists().rowCount(ResultListKind::Errors)));
  // No hand-over after this finding's own: its take is posted once its wait is over.
  pickUpMs = 0;
  const std::size_t before = shown();
  run->Record("Fehler in INDI-Record @I1@", FindingCategory::Error, 2, 512);
  ASSERT_TRUE(WaitFor([&] { return shown() == before + 1; }));
  EXPECT_GE(posts.of(QEvent::MetaCall), 1);
  hold.release();
  ASSERT_TRUE(WaitFor([window] { return !window->running(); }));
}

// A run's end shows its counts in the status row without widening the window: a window that
// widens is laid out and painted whole once more. The texts show whole, on both pages.
TEST_F(ResultsWindowTest, ARunsCountsShowWholeWithoutTheWindowWidening) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(100000)));
  ResultsWindow* window = SingleWindow<ResultsWindow>::get();
  ASSERT_TRUE(test::ActivateWindow(window));
  test::EventCounts count({window});
  const int width = window->width();
  QTest::mouseClick(window->radioButton2(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([window] { return !window->running(); }));
  window->removeEventFilter(&count);
  ASSERT_EQ(window->label6()->text().toStdString(), WithVars(Text(454), "100000"));
  EXPECT_EQ(count.of(QEvent::Resize), 0);
  EXPECT_EQ(window->width(), width);
  for (const QLabel* label : {window->label6(), window->staticText1()})
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
}

// The keys of a result list are a table's: Home and End go to the row's first or last column,
// with Ctrl to the first or last row, a page key a viewport's height of rows away; Shift keeps
// the one row selected that the current row stands on.
TEST_F(ResultsWindowTest, TheKeysOfAResultListAreATablesKeys) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(300)));
  ResultsWindow* window = RunToEnd();
  ASSERT_TRUE(test::ActivateWindow(window));
  RowListView* view = window->analyseListbox();
  ASSERT_EQ(view->model()->rowCount(), 300);
  ClickCell(view, 5, kResultColumn);
  const int page = view->viewport()->height() / view->rowHeight();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int row, column;  // the current cell after it
  };
  for (const Case& c : {Case{Qt::Key_End, {}, 5, kCommentColumn}, Case{Qt::Key_Home, {}, 5, kCheckColumn},
                        Case{Qt::Key_PageDown, {}, 5 + page, kCheckColumn},
                        Case{Qt::Key_PageUp, Qt::ShiftModifier, 5, kCheckColumn},
                        Case{Qt::Key_End, Qt::ControlModifier, 299, kCommentColumn},
                        Case{Qt::Key_Home, Qt::ControlModifier, 0, kCheckColumn},
                        Case{Qt::Key_Down, Qt::ShiftModifier, 1, kCheckColumn}}) {
    QTest::keyClick(view, c.key, c.modifiers);
    EXPECT_EQ(view->currentIndex().row(), c.row) << c.key;
    EXPECT_EQ(view->currentIndex().column(), c.column) << c.key;
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 1) << c.key;
    EXPECT_TRUE(view->selectionModel()->isRowSelected(c.row, {})) << c.key;
  }
}

// The rows of a result list stand as far apart as the rows of a table in its font (a page shows as
// many rows), at the end of a list its last row stands on the bottom edge, scrolling by rows and
// by pixels alike, and the headings are bold while a row is selected.
TEST_F(ResultsWindowTest, AResultListKeepsATablesRowsEndAndHeadings) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(WithBadDates(300)));
  ResultsWindow* window = RunToEnd();
  ASSERT_TRUE(test::ActivateWindow(window));
  RowListView* view = window->analyseListbox();
  ASSERT_EQ(view->model()->rowCount(), 300);
  QTableView table;
  table.setFont(view->font());
  table.verticalHeader()->hide();
  fitRowsToFont(&table, 18);
  QStandardItemModel rows(2, 1);
  table.setModel(&rows);
  EXPECT_EQ(view->rowTop(1) - view->rowTop(0), table.rowHeight(0));

  view->selectionModel()->clear();
  const QImage unselected = view->columnHeader()->grab().toImage();
  ClickCell(view, 5, kResultColumn);
  EXPECT_NE(view->columnHeader()->grab().toImage(), unselected);

  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
    SCOPED_TRACE(mode == QAbstractItemView::ScrollPerItem ? "by rows" : "by pixels");
    view->setVerticalScrollMode(mode);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(view->currentIndex().row(), 299);
    EXPECT_EQ(view->rowTop(299) + view->rowHeight(), view->viewport()->height());
    EXPECT_EQ(view->rowAt(view->viewport()->height() - 1), 299);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->rowTop(0), 0);
  }
}
