// The results window acting on the open document in the main window, driven by real events:
// repairs chosen from a row's context menu and a run started from the version options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "DocumentJobSeam.h"
#include "TestApplication.h"
#include "analysis/AnalysisRun.h"
#include "analysis/ResultLists.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "ui/platform/RowListView.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/jobs/OpenEdits.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/main/RecordTableView.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// Two free-text ages: "abt. 3" (line 14) has no repair, "3 years" (line 18) becomes "3y".
const char* kFixture =
    "0 HEAD\n1 SOUR TEST\n1 DATE 12 MAY 2000\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    "1 SUBM @U1@\n0 @U1@ SUBM\n1 NAME Tester\n"
    "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 DEAT\n2 AGE abt. 3\n"
    "0 @I2@ INDI\n1 NAME Carl /Dorn/\n1 DEAT\n2 AGE 3 years\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n0 TRLR\n";

// Opens the context menu of `view` at `at` and chooses the item captioned `caption` from it as
// soon as it shows; the chosen command has run when this returns.
void ChooseFromNextMenu(RowListView* view, QPoint at, const QString& caption, bool* found) {
  EXPECT_TRUE(test::AnswerMenu(
      [view, at] { EXPECT_TRUE(test::ContextMenuInActiveWindow(view->viewport(), at)); },
      [caption, found](QMenu* menu) {
        for (QAction* action : menu->actions())
          if (action->text() == caption) {
            *found = true;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return;
          }
        menu->close();
      }));
}

// Clicks the button captioned `caption` of the next message box as soon as it shows.
void ClickInNextQuestion(const QString& caption, bool* clicked) {
  test::WhenModalShows([caption, clicked](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      ClickInNextQuestion(caption, clicked);
      return;
    }
    for (QAbstractButton* button : box->buttons())
      if (button->text() == caption) {
        *clicked = true;
        QTest::mouseClick(button, Qt::LeftButton);
        return;
      }
    box->reject();
  });
}

class ResultsAndDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    main_ = mainWindow();
    main_->show();
    path_ = dir_.filePath("ages.ged");
    test::WriteTestFile(path_, kFixture);
    main_->controller().open(path_);
    test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
    ASSERT_EQ(CurrentDocument().fileName(), "ages.ged");
  }
  void TearDown() override {
    if (ResultsWindow* window = SingleWindow<ResultsWindow>::ifOpen()) window->closeByCode();
    QCoreApplication::processEvents();
    CurrentDocument().setChanged(false);
  }

  // The analysis tool button, then the events until the run's display has ended.
  ResultsWindow* AnalyseToEnd() {
    main_->toolButton(3)->click();
    ResultsWindow* window = SingleWindow<ResultsWindow>::ifOpen();
    EXPECT_NE(window, nullptr);
    if (!window) return nullptr;
    EXPECT_TRUE(test::RunEventsUntil([window] { return !window->running(); }));
    return window;
  }
  // The error row that names `lineNumber`, or -1.
  static int ErrorRowOfLine(ResultsWindow* window, long long lineNumber) {
    const int rows = window->analyseListbox()->model()->rowCount();
    for (int row = 0; row < rows; ++row)
      if (window->lists().lineNumber(ResultListKind::Errors, static_cast<std::size_t>(row)) == lineNumber) return row;
    return -1;
  }
  // Clicks an error row (which selects its line in the main window), then chooses `caption` from
  // the row's context menu.
  static bool RepairRow(ResultsWindow* window, int row, int caption) {
    RowListView* view = window->analyseListbox();
    const QPoint at = view->visualRect(view->model()->index(row, kCheckColumn)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    bool found = false;
    ChooseFromNextMenu(view, at, QString::fromStdString(Text(caption)), &found);
    return found;
  }
  // Analyses the file, clicks the error row of line 18's age (at `at` in the results window's list:
  // it selects the line in the main window and becomes the list's current row), then opens that
  // line's editor with F2 in the main window and types a new age.
  void TypeIntoTheEditorOfARepairableAge(ResultsWindow*& window, QPoint& at, QLineEdit*& editor) {
    window = AnalyseToEnd();
    ASSERT_NE(window, nullptr);
    const int repairable = ErrorRowOfLine(window, 18);
    ASSERT_GE(repairable, 0);
    RowListView* view = window->analyseListbox();
    at = view->visualRect(view->model()->index(repairable, kCheckColumn)).center();
    ASSERT_TRUE(test::ClickInActiveWindow(view->viewport(), at, Qt::LeftButton));
    RecordTableView* table = main_->recordTable();
    ASSERT_TRUE(test::RunEventsUntil([table] { return table->selectedLine() == 17; }));
    ASSERT_TRUE(test::PressInActiveWindow(table, Qt::Key_F2));
    editor = table->lineEditor(table->selectedRow());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "2 AGE 4 years");
  }
  bool RecordOpen(LineIndex line) const {
    return main_->recordTable()->isExpanded(main_->recordTable()->recordModel()->topRowOfLine(line));
  }

  MainWindow* main_ = nullptr;
  QTemporaryDir dir_;
  QString path_;
};

}  // namespace

// The age repair on "abt. 3" finds no value: the line, the changed mark and the user's open
// records in the main window stay as they were. A repair that does change a line rebuilds.
TEST_F(ResultsAndDocumentTest, ARepairThatChangesNothingRebuildsNothing) {
  ResultsWindow* window = AnalyseToEnd();
  ASSERT_NE(window, nullptr);
  const int noRepair = ErrorRowOfLine(window, 14);
  ASSERT_GE(noRepair, 0);
  ASSERT_TRUE(RepairRow(window, noRepair, 502));
  EXPECT_EQ(CurrentDocument().lines()[13], "2 AGE abt. 3");
  EXPECT_FALSE(CurrentDocument().changed());
  EXPECT_TRUE(RecordOpen(10));  // opened by the click on the row, still open

  const int repairable = ErrorRowOfLine(window, 18);
  ASSERT_GE(repairable, 0);
  ASSERT_TRUE(RepairRow(window, repairable, 502));
  EXPECT_EQ(CurrentDocument().lines()[17], "2 AGE 3y");
  EXPECT_TRUE(CurrentDocument().changed());
  EXPECT_FALSE(RecordOpen(10));  // the table was rebuilt
}

// The user opens the editor of a line in the main window, types a new age, and turns to the results
// window to repair that line's age: leaving the main window writes the typed text and closes the
// editor, so the repair mends the age as typed, and what the editor held never comes back over it.
TEST_F(ResultsAndDocumentTest, AnEditOpenWhenARepairIsChosenIsWrittenBeforeTheRepair) {
  ResultsWindow* window = nullptr;
  QPoint at;
  QLineEdit* editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheEditorOfARepairableAge(window, at, editor));
  RowListView* view = window->analyseListbox();
  RecordTableView* table = main_->recordTable();
  bool found = false;
  ChooseFromNextMenu(view, at, QString::fromStdString(Text(502)), &found);
  ASSERT_TRUE(found);
  QCoreApplication::processEvents();
  EXPECT_EQ(table->lineEditor(table->selectedRow()), nullptr);
  EXPECT_EQ(CurrentDocument().lines()[17], "2 AGE 4y");
  EXPECT_TRUE(CurrentDocument().changed());
}

// A right-click in a window that is not active opens its menu without activating it (macOS does,
// and so do window managers that move no focus on a click): the main window stays the active one,
// its editor open with the typed age, while the user repairs that line's age in the results
// window. The repair writes the typed text first and mends it; what the editor held is neither
// lost with the rebuilt table nor written back over the repair.
TEST_F(ResultsAndDocumentTest, AnEditOpenInTheActiveMainWindowIsWrittenBeforeARepairFromTheResultsWindow) {
  ResultsWindow* window = nullptr;
  QPoint at;
  QLineEdit* editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheEditorOfARepairableAge(window, at, editor));
  RowListView* view = window->analyseListbox();
  RecordTableView* table = main_->recordTable();

  // The right press and release reach the results window as the window system delivers them to a
  // window it does not activate; the press opens the row's menu.
  const QPointer<QWindow> results = window->windowHandle();
  ASSERT_NE(results, nullptr);
  const QPoint inWindow = view->viewport()->mapTo(window, at);
  QWidget* activeAtChoice = nullptr;
  bool editorOpenAtChoice = false;
  std::string lineAtChoice;
  bool found = false;
  ASSERT_TRUE(test::AnswerMenu(
      [&] {
        QTest::mousePress(results, Qt::RightButton, {}, inWindow);
        if (results) QTest::mouseRelease(results, Qt::RightButton, {}, inWindow);
      },
      [&](QMenu* menu) {
        activeAtChoice = QApplication::activeWindow();
        editorOpenAtChoice = table->lineEditor(table->selectedRow()) == editor && editor->text() == "2 AGE 4 years";
        lineAtChoice = std::string(CurrentDocument().lines()[17]);
        for (QAction* action : menu->actions())
          if (action->text() == QString::fromStdString(Text(502))) {
            found = true;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return;
          }
        menu->close();
      }));
  ASSERT_TRUE(found);
  // The path this test holds: nothing had written or closed the editor when the repair was chosen.
  ASSERT_EQ(activeAtChoice, main_);
  ASSERT_TRUE(editorOpenAtChoice);
  ASSERT_EQ(lineAtChoice, "2 AGE 3 years");

  EXPECT_EQ(CurrentDocument().lines()[17], "2 AGE 4y");
  EXPECT_EQ(table->lineEditor(table->selectedRow()), nullptr);
  // An editor left open would write its text at the next job's begin or its own end.
  EXPECT_TRUE(commitOpenEdits());
  QCoreApplication::processEvents();
  EXPECT_EQ(CurrentDocument().lines()[17], "2 AGE 4y");
  EXPECT_TRUE(CurrentDocument().changed());
}

// A cell edit renames an individual; a run started from the results window's options must see
// the renamed record, as a run started from the main window does.
TEST_F(ResultsAndDocumentTest, ARunStartedFromTheOptionsSeesEditedIdentifiers) {
  ResultsWindow* window = AnalyseToEnd();
  ASSERT_NE(window, nullptr);
  RecordTableView* table = main_->recordTable();
  table->selectRow(table->recordModel()->topRowOfLine(14));
  QTest::keyClick(table, Qt::Key_F2);
  auto* editor = table->lineEditor(table->selectedRow());
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "0 @I7@ INDI");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  ASSERT_EQ(CurrentDocument().lines()[14], "0 @I7@ INDI");
  ASSERT_TRUE(main_->controller().dictionariesStale());

  QTest::mouseClick(window->checkBox1(), Qt::LeftButton);  // the addendum option starts a new run
  EXPECT_FALSE(main_->controller().dictionariesStale());
  const RecordDictionary& individuals = CurrentDocument().recordIndex()->dictionary(RecordType::INDI);
  EXPECT_TRUE(individuals.contains("@I7@ INDI"));
  EXPECT_FALSE(individuals.contains("@I2@ INDI"));
}

// A re-run from the options reads a header that never ends (a file whose lines lost their levels)
// as the first run does: on a worker, the document held and the window answering meanwhile; the
// run starts with the header read once the worker is done.
TEST_F(ResultsAndDocumentTest, AReRunReadsAHeaderThatNeverEndsOnAWorker) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
  for (int i = 1; i <= 30000; ++i) text += "@I" + std::to_string(i) + "@ INDI\n";
  text += "0 TRLR\n";
  const QString levelless = dir_.filePath("levelless.ged");
  test::WriteTestFile(levelless, text.c_str());
  main_->controller().open(levelless);
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  main_->toolButton(3)->click();  // the first run reads the header on a worker too
  ResultsWindow* window = nullptr;
  ASSERT_TRUE(test::RunEventsUntil([&] {
    window = SingleWindow<ResultsWindow>::ifOpen();
    return window && window->run() && !window->running();
  }));
  const std::shared_ptr<AnalysisRun> first = window->run();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Config().CheckAddendum, 0);  // as the header declares

  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
  QTest::mouseClick(window->checkBox1(), Qt::LeftButton);  // the addendum
  EXPECT_EQ(DocumentJobTestSeam::started(), 1);
  EXPECT_TRUE(CurrentDocument().jobRunning());
  EXPECT_EQ(window->run().get(), first.get());  // no run before the header is read
  QTabBar* tabs = window->tabPanel1()->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(window->tabPanel1()->currentIndex(), 1);

  DocumentJobTestSeam::release();
  ASSERT_TRUE(test::RunEventsUntil([&] { return window->run() != first; }));
  ASSERT_TRUE(test::RunEventsUntil([&] { return !window->running(); }));
  EXPECT_GT(window->run()->Config().CheckAddendum, 0);
  EXPECT_EQ(window->run()->Header().endLine, 30005);
  EXPECT_EQ(DocumentJobTestSeam::started(), 1);
}

// A click on a finding selects its line in the main window; the row's jump item selects it again
// after the user has moved elsewhere.
TEST_F(ResultsAndDocumentTest, AFindingsRowAndItsJumpSelectItsLineInTheMainWindow) {
  ResultsWindow* window = AnalyseToEnd();
  ASSERT_NE(window, nullptr);
  const int row = ErrorRowOfLine(window, 18);
  ASSERT_GE(row, 0);
  RowListView* view = window->analyseListbox();
  const QPoint at = view->visualRect(view->model()->index(row, kCheckColumn)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  RecordTableView* table = main_->recordTable();
  EXPECT_EQ(table->selectedLine(), 17);

  table->selectRow(table->recordModel()->index(0, 0));
  ASSERT_EQ(table->selectedLine(), 0);
  bool found = false;
  ChooseFromNextMenu(view, at, QString::fromStdString(Text(73) + " 18"), &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(table->selectedLine(), 17);
}

// Cancel in the unsaved-changes question of File → Open keeps everything: the load never began,
// so no closing steps run, and the automatic analysis starts no run over the repaired rows.
TEST_F(ResultsAndDocumentTest, CancelInTheQuestionOfOpenKeepsTheResultsAndStartsNoRun) {
  ResultsWindow* window = AnalyseToEnd();
  ASSERT_NE(window, nullptr);
  const int row = ErrorRowOfLine(window, 18);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(RepairRow(window, row, 502));
  ASSERT_TRUE(CurrentDocument().changed());
  const QPointer<ResultsWindow> results(window);
  const std::shared_ptr<AnalysisRun> run = window->run();
  AnalyseAutostart = true;

  const QString other = dir_.filePath("other.ged");
  test::WriteTestFile(other, kFixture);
  addMenuHandler("Ablageoeffnen", [this] {
    main_->controller().open();
    return true;
  });
  bool asked = false;
  test::WhenModalShows([other, &asked](QWidget* dialog) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr) << dialog->metaObject()->className();
    name->setText(other);
    static_cast<QDialog*>(dialog)->accept();
    // Then the question whether to lose the changes.
    ClickInNextQuestion(QString::fromStdString(Text(24)), &asked);  // "Abbrechen"
  });
  ASSERT_TRUE(test::PressInActiveWindow(main_, Qt::Key_O, Qt::ControlModifier));
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  QCoreApplication::processEvents();
  AnalyseAutostart = false;

  EXPECT_TRUE(asked);
  ASSERT_TRUE(results);
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), results.data());
  EXPECT_EQ(results->run(), run);
  EXPECT_FALSE(results->running());
  EXPECT_EQ(results->analyseListbox()->model()->index(row, kResultColumn).data().toString().toStdString(), Text(68));
  EXPECT_EQ(CurrentDocument().fileName(), "ages.ged");
  EXPECT_EQ(CurrentDocument().lines()[17], "2 AGE 3y");
  EXPECT_TRUE(CurrentDocument().changed());
}
