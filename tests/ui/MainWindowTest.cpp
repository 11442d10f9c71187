#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QScopeGuard>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QContextMenuEvent>
#include <QTimer>
#include <QAbstractButton>
#include <QAction>
#include <QUrl>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QComboBox>
#include <QDialog>
#include <QListView>
#include <QDialogButtonBox>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <algorithm>
#include <future>
#include <optional>
#include <gtest/gtest.h>

#include "DocumentJobSeam.h"
#include "FailureWatch.h"
#include "FileFaults.h"
#include "HeldRun.h"
#include "RowEnds.h"
#include "SaveEnd.h"
#include "QuestionWatch.h"
#include "TestApplication.h"
#include "TestServices.h"

#include "analysis/AnalysisRun.h"
#include "analysis/StartAnalysis.h"
#include "app/App.h"
#include "ui/platform/RowListView.h"
#include "ui/main/MenuBar.h"
#include "core/ErrorHandler.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/AboutWindow.h"
#include "ui/language/LanguageChooser.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/EncodingQuestionWindow.h"
#include "ui/platform/BusyBar.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordTableModel.h"
#include "ui/main/RecordTableView.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/ToolWindows.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

using namespace vnt;
using namespace vnt::ui;

namespace {


const char* kFixture =
    "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n3 _ADDENDUM\n4 VERS R2\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 BIRT\n2 DATE 1 JAN 1900\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n"
    "0 @I2@ INDI\n1 NAME Carl /Dorn/\n"
    "0 @F2@ FAM\n1 WIFE @I1@\n"
    "0 @I3@ INDI\n1 NAME Eva /Fink/\n2 NOTE birt here\n"
    "0 TRLR\n";

// The next file dialog gets `name` typed over its proposal, then Return.
void TypeTheNameToSaveAs(const char* name) {
  test::WhenModalShows([name](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    field->selectAll();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
  });
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vnt::test::ResetProgramState();
    window_ = mainWindow();
    dir_ = std::make_unique<QTemporaryDir>();
  }
  void TearDown() override { CurrentDocument().setChanged(false); }

  // Writes `text` as a file in the temporary folder and loads it through the window.
  void Load(const char* text, const char* name = "fixture.ged") {
    path_ = dir_->filePath(name);
    test::WriteTestFile(path_, text);
    window_->controller().open(path_);
    test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  }
  std::int64_t Selected() const { return window_->recordTable()->selectedLine(); }
  // One find-next step, to its end: the scan runs on a worker.
  // A find-next key pressed on `target`; returns when its search has ended.
  void PressFindNext(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    ASSERT_TRUE(test::PressInActiveWindow(target, key, modifiers));
    ASSERT_TRUE(test::RunEventsUntil([this] { return !window_->controller().searchRunning(); }));
  }

  MainWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> dir_;
  QString path_;
};

}  // namespace

TEST_F(MainWindowTest, OpensWithWelcomeTextAndDisabledButtons) {
  EXPECT_TRUE(Window1Open.load());
  EXPECT_EQ(window_->recordButton(0)->text(), "FAM (0)");
  EXPECT_FALSE(window_->recordButton(8)->isEnabled());
  EXPECT_EQ(window_->menuBar(), ui::programMenuBar());
}

TEST_F(MainWindowTest, LoadShowsRecordsAndButtonsStepThroughThem) {
  Load(kFixture);
  EXPECT_TRUE(window_->windowTitle().contains("fixture.ged"));
  EXPECT_EQ(window_->recordTable()->recordModel()->rowCount(), 7);
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (3)");
  EXPECT_EQ(window_->recordButton(0)->text(), "FAM (2)");
  EXPECT_TRUE(window_->recordButton(0)->isEnabled());
  EXPECT_FALSE(window_->recordButton(3)->isEnabled());

  // Nothing selected: the first INDI after line 0, then each next one, no wrap-around.
  const auto press = [&](int button) { QTest::mouseClick(window_->recordButton(button), Qt::LeftButton); };
  press(1);
  EXPECT_EQ(Selected(), 6);
  press(1);
  EXPECT_EQ(Selected(), 12);
  press(1);
  EXPECT_EQ(Selected(), 16);
  press(1);
  EXPECT_EQ(Selected(), 16);
  // From a line inside an INDI record, FAM goes to the first family after it.
  window_->goToLine("7");
  EXPECT_EQ(Selected(), 7);
  press(0);
  EXPECT_EQ(Selected(), 10);
}

TEST_F(MainWindowTest, RefusedFileKeepsTheDocument) {
  Load(kFixture);
  const std::size_t before = CurrentDocument().lines().size();
  Load("0 HEAD\n0 TRLR\n", "notes.txt");
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Die Dateiendung lautet nicht '.ged'."});
  EXPECT_EQ(CurrentDocument().lines().size(), before);
  EXPECT_TRUE(window_->windowTitle().contains("fixture.ged"));
  EXPECT_EQ(window_->pages()->currentIndex(), 0);
}

// Return, Enter and Ctrl+G in the record table find the next hit of the term. Ctrl+G is the
// shortcut of the Edit menu's find-next item, which the program points at the controller.
TEST_F(MainWindowTest, FindNextPlainAndRegex) {
  Load(kFixture);
  RecordTableView* table = window_->recordTable();
  int fromMenu = 0;
  const QMetaObject::Connection bound = ui::addMenuHandler("BearbeitenWeitersuchen", [&] {
    ++fromMenu;
    window_->controller().findNext();
    return true;
  });
  const auto unbind = qScopeGuard([&] { QObject::disconnect(bound); });
  window_->controller().setRegexSearch(false);
  window_->controller().setSearchTerm("birt");
  window_->controller().setFindPosition(0);
  PressFindNext(table, Qt::Key_Return);
  EXPECT_EQ(Selected(), 8);  // "1 BIRT", case ignored, inside a collapsed record
  auto* editor = table->lineEditor(table->selectedRow());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->selectedText(), "BIRT");
  PressFindNext(table, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Selected(), 18);
  PressFindNext(table, Qt::Key_G, Qt::ControlModifier);  // no further hit: start again from the top
  EXPECT_EQ(window_->controller().findPosition(), 0);

  window_->controller().setRegexSearch(true);
  window_->controller().setSearchTerm("^1 NAME .*/D");
  PressFindNext(table, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(Selected(), 13);
  EXPECT_EQ(fromMenu, 2);
}

TEST_F(MainWindowTest, FindNextGetsPastHitOnLastLine) {
  Load("0 HEAD\n1 CHAR UTF-8\n1 NOTE x\n0 @N1@ NOTE\n1 CONT needle\n");
  window_->controller().setRegexSearch(false);
  window_->controller().setSearchTerm("needle");
  window_->controller().setFindPosition(0);
  PressFindNext(window_->recordTable(), Qt::Key_Return);
  EXPECT_EQ(Selected(), 4);
  PressFindNext(window_->recordTable(), Qt::Key_Return);
  EXPECT_EQ(window_->controller().findPosition(), 0);  // passed the end: the next search starts at the top
}

TEST_F(MainWindowTest, StartAnalyseReadsVersionAndAddendum) {
  Load(kFixture);
  std::vector<AnalysisStart> started;
  test::ChangeServices([&](Services& seam) {
    seam.startAnalysis = [&](const AnalysisStart& start) { started.push_back(start); };
  });
  window_->controller().startAnalysis();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_FALSE(started[0].version55);
  EXPECT_TRUE(started[0].addendum);
  EXPECT_EQ(started[0].releaseRow, 2);
  EXPECT_EQ(started[0].checkAddendum, 2);
  EXPECT_NE(started[0].title.find("fixture.ged"), std::string::npos);
}

// A header that never ends (a file whose lines lost their levels) is read to the last line, on a
// large file by a worker: the click on Analyse returns at once, the document is held meanwhile,
// and the run starts with what the header says once it is read.
TEST_F(MainWindowTest, AHeaderThatNeverEndsIsReadOnAWorkerBeforeTheRunStarts) {
  std::string text = "0 HEAD\n1 GEDC\n2 VERS 5.5\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n";
  for (int i = 1; i <= 30000; ++i) text += "@I" + std::to_string(i) + "@ INDI\n";
  text += "0 TRLR\n";
  Load(text.c_str());
  std::vector<AnalysisStart> started;
  test::ChangeServices([&](Services& seam) {
    seam.startAnalysis = [&](const AnalysisStart& start) { started.push_back(start); };
  });
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
  QTest::mouseClick(window_->toolButton(3), Qt::LeftButton);  // Analyse
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(CurrentDocument().jobRunning());
  DocumentJobTestSeam::release();
  ASSERT_TRUE(test::RunEventsUntil([&] { return !started.empty(); }));
  EXPECT_TRUE(started[0].version55);
  ASSERT_NE(started[0].header, nullptr);
  EXPECT_EQ(started[0].header->endLine, 30005);
  EXPECT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
}

TEST_F(MainWindowTest, CellEditMarksChangedAndDictionariesAreRebuiltBeforeAnalysis) {
  Load(kFixture);
  test::ChangeServices([](Services& seam) { seam.startAnalysis = [](const AnalysisStart&) {}; });
  auto* model = window_->recordTable()->recordModel();
  const QModelIndex i3 = model->index(5, 0);
  ASSERT_EQ(model->lineOf(i3), 16);
  model->setData(i3, QString("0 @N9@ NOTE"), Qt::EditRole);
  EXPECT_TRUE(CurrentDocument().changed());
  EXPECT_EQ(CurrentDocument().lines()[16], "0 @N9@ NOTE");
  EXPECT_TRUE(window_->controller().dictionariesStale());
  window_->controller().startAnalysis();
  EXPECT_FALSE(window_->controller().dictionariesStale());
  EXPECT_EQ(CurrentDocument().recordIndex()->count(RecordType::NOTE), 1u);
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (2)");
}

TEST_F(MainWindowTest, SaveWritesUtf8CopyOverTheLoadedFile) {
  // The UTF-8 question needs a user; a header that declares UTF-8 is written without it.
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A /B/\n0 TRLR\n", "second.ged");
  CurrentDocument().setChanged(true);
  ASSERT_TRUE(test::SaveToEnd(window_->controller()));
  QFile file(path_);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "0 HEAD"));
  EXPECT_TRUE(bytes.contains("1 CHAR UTF-8"));
  EXPECT_FALSE(CurrentDocument().changed());
}

TEST_F(MainWindowTest, ToolButtonsRefuseWithoutDocumentAndCallTheirWindows) {
  const auto shown = [] { return int(SuchfensterOffen.load()) + int(SingleWindow<ConvertDialog>::isOpen()); };
  window_->controller().rebuildTable();
  CurrentDocument().setWelcomeText("a\nb\nc");
  window_->controller().rebuildTable();
  window_->toolButton(6)->click();  // three lines: notice 1, no window
  EXPECT_EQ(shown(), 0);
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{"Keine GEDCOM-Datei vorhanden."});
  window_->toolButton(4)->click();  // conversion works without a document
  EXPECT_EQ(shown(), 1);
  SingleWindow<ConvertDialog>::close();
}

TEST_F(MainWindowTest, LanguageLoadRecaptionsMenusAndShowsTheWelcomeText) {
  Load(kFixture);
  LoadLanguageProperties("", GermanLanguageText());
  EXPECT_EQ(ui::fileMenu()->text().toStdString(), Text(407));
  EXPECT_EQ(ui::saveAsItem()->text().toStdString(), Text(411));
  EXPECT_FALSE(CurrentDocument().hasLoadedFile());
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (0)");
  EXPECT_FALSE(test::SaveToEnd(window_->controller()));  // the welcome text is never written over a file
}

TEST_F(MainWindowTest, TheRunStartsInTheResultsWindowByTheHeadersVersion) {
  Load(kFixture);
  window_->controller().startAnalysis();
  ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_NE(results, nullptr);
  const std::shared_ptr<AnalysisRun> run = results->run();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->Config().CheckBy_5_5_1);
  EXPECT_EQ(run->Config().CheckAddendum, 2);
  run->Wait();
  EXPECT_TRUE(run->Finished());
  results->closeByCode();
}

TEST_F(MainWindowTest, TimerShowsQueuedNoticesAndNeverDividesByZero) {
  FehlerHinweis().enqueue("first");
  FehlerHinweis().enqueue("second");
  window_->pages()->setCurrentIndex(1);
  window_->loadProgressBar()->setRange(0, 100);
  window_->loadProgressBar()->setValue(5);
  window_->setLoadPosition(50, 0);
  window_->timerTick();
  EXPECT_TRUE(FehlerHinweis().empty());
  EXPECT_EQ(test::TakeNotices(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(window_->loadProgressBar()->value(), 5);
  window_->setLoadPosition(50, 10);  // the bar moves forward only
  window_->timerTick();
  EXPECT_EQ(window_->loadProgressBar()->value(), 5);
  window_->setLoadPosition(700, 10);
  window_->timerTick();
  EXPECT_EQ(window_->loadProgressBar()->value(), 70);
  window_->pages()->setCurrentIndex(0);
}

TEST_F(MainWindowTest, DropLoadsOnlyTheFirstFile) {
  const QString first = dir_->filePath("first.ged");
  const QString second = dir_->filePath("second.ged");
  test::WriteTestFile(first, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n0 TRLR\n");
  test::WriteTestFile(second, "0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n");
  window_->controller().openDropped({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(CurrentDocument().fileName(), "first.ged");
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (1)");
}

namespace {
// Presses the button captioned `caption` on the next modal box; records the box's text. Looks
// again until the box shows, so a slow machine does not leave it waiting.
void AnswerNextBox(const QString& caption, QString* seenText) {
  QTimer::singleShot(50, test::TestScope(), [caption, seenText] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      AnswerNextBox(caption, seenText);
      return;
    }
    if (seenText) *seenText = box->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text() == caption) {
        button->click();
        return;
      }
  });
}
}  // namespace

TEST_F(MainWindowTest, OpeningOverUnsavedChangesAsksFirst) {
  Load(kFixture);
  const QString other = dir_->filePath("other.ged");
  test::WriteTestFile(other, "0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n");
  CurrentDocument().setChanged(true);
  QString asked;
  AnswerNextBox(QString::fromStdString(Text(24)), &asked);  // "Cancel": keep the changed document
  window_->controller().open(other);
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(asked.toStdString(), Text(28));
  EXPECT_EQ(CurrentDocument().fileName(), "fixture.ged");
  EXPECT_TRUE(CurrentDocument().changed());

  // The button names what it does: "Don't save", not the quit text "End".
  AnswerNextBox(QString::fromStdString(Text(16)), nullptr);
  window_->controller().open(other);
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(CurrentDocument().fileName(), "other.ged");
  EXPECT_FALSE(CurrentDocument().changed());
}

// A UTF-8 file with a Latin-1 byte: one notice at the load; saving asks first, with Cancel as the
// default, and writes nothing when cancelled. Once the line is mended, saving asks nothing.
TEST_F(MainWindowTest, UndecodableBytesAreNoticedAndSavingThemIsAsked) {
  const char* bytes = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME J\xF6rg /Berg/\n0 TRLR\n";
  Load(bytes);
  ASSERT_EQ(CurrentDocument().fileName(), "fixture.ged");
  const std::vector<std::string> notices = test::WaitForNotices(1);
  ASSERT_EQ(notices, std::vector<std::string>{BadByteNotice({1, {3}})});
  EXPECT_NE(notices.front().find("(Zeile 4)"), std::string::npos) << notices.front();

  const auto fileBytes = [this] {
    QFile file(path_);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  };
  // Answers the next box with the button captioned `caption`; records its text and default button.
  QString asked, preset;
  // Looks every 20 ms until the box shows, so a slow machine does not leave it waiting.
  QTimer poll;
  int wanted = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    asked = box->text();
    if (box->defaultButton()) preset = box->defaultButton()->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text().toStdString() == Text(wanted)) button->click();
  });
  const auto answer = [&](int caption) {
    asked.clear();
    preset.clear();
    wanted = caption;
    poll.start(20);
  };
  answer(24);  // "Abbrechen"
  EXPECT_FALSE(test::SaveToEnd(window_->controller()));
  EXPECT_EQ(asked.toStdString(), BadByteSaveQuestion(1));
  EXPECT_EQ(preset.toStdString(), Text(24));
  EXPECT_EQ(fileBytes(), bytes);

  answer(15);  // "Speichern"
  EXPECT_TRUE(test::SaveToEnd(window_->controller()));
  EXPECT_EQ(asked.toStdString(), BadByteSaveQuestion(1));
  EXPECT_NE(fileBytes().find("1 NAME J\xEF\xBF\xBDrg /Berg/"), std::string::npos);

  CurrentDocument().mutableLines().set(3, "1 NAME J\xC3\xB6rg /Berg/");
  answer(24);  // would cancel a question that must not come
  EXPECT_TRUE(test::SaveToEnd(window_->controller()));
  EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
  EXPECT_NE(fileBytes().find("1 NAME J\xC3\xB6rg /Berg/"), std::string::npos);
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesCanBeCancelled) {
  Load(kFixture);
  CurrentDocument().setChanged(true);
  QString asked;
  AnswerNextBox(QString::fromStdString(Text(24)), &asked);
  EXPECT_FALSE(window_->close());
  EXPECT_EQ(asked.toStdString(), Text(28));
  EXPECT_TRUE(Window1Open.load());
}

namespace {
void Key(QWidget* widget, int key) {
  QTest::keyClick(widget, static_cast<Qt::Key>(key));
}
QLineEdit* OpenEditor(RecordTableView* table) {
  return table->lineEditor(table->selectedRow());
}
}  // namespace

// A main window destroyed with a cell editor open keeps the typed text: the editor commits it
// while the window's document controller still lives. What the document holds at the moment the
// controller goes shows the order (an edit committed later would reach a controller that is gone).
TEST_F(MainWindowTest, DestroyedWithAnOpenCellEditorKeepsTheEdit) {
  Load(kFixture);
  RecordTableView* table = window_->recordTable();
  table->selectRow(table->recordModel()->index(2, 0));  // 0 @F1@ FAM, line 10
  Key(table, Qt::Key_F2);
  QLineEdit* editor = OpenEditor(table);
  ASSERT_NE(editor, nullptr);
  editor->setText("0 @F9@ FAM");
  ASSERT_TRUE(test::ActivateWindow(window_));
  editor->setFocus();
  ASSERT_TRUE(editor->hasFocus());
  struct Seen {
    std::string line;
    bool changed = false;
  };
  std::optional<Seen> whenControllerWent;
  QObject::connect(&window_->controller(), &QObject::destroyed, [&] {
    whenControllerWent = Seen{std::string(CurrentDocument().lines()[10]), CurrentDocument().changed()};
  });
  delete window_;
  window_ = nullptr;
  ASSERT_TRUE(whenControllerWent.has_value());
  EXPECT_EQ(whenControllerWent->line, "0 @F9@ FAM") << "the edit came after the controller had gone";
  EXPECT_TRUE(whenControllerWent->changed);
  EXPECT_EQ(CurrentDocument().lines()[10], "0 @F9@ FAM");
  EXPECT_TRUE(CurrentDocument().changed());
}

// Return ends an edit and does nothing else (no find-next with the stored term, no second editor);
// Escape drops the edit; F2 and a double-click start one, a plain click only selects.
TEST_F(MainWindowTest, LineEditorStartsAndEndsAsInOtherPrograms) {
  Load(kFixture);
  RecordTableView* table = window_->recordTable();
  window_->controller().setRegexSearch(false);
  window_->controller().setSearchTerm("birt");
  window_->controller().setFindPosition(0);
  const QModelIndex fam = table->recordModel()->index(2, 0);  // 0 @F1@ FAM, line 10
  table->selectRow(fam);

  Key(table, Qt::Key_F2);
  QLineEdit* editor = OpenEditor(table);
  ASSERT_NE(editor, nullptr);
  editor->setText("0 @F7@ FAM");
  Key(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(CurrentDocument().lines()[10], "0 @F7@ FAM");
  EXPECT_EQ(Selected(), 10);
  EXPECT_EQ(window_->controller().findPosition(), 0);
  EXPECT_EQ(OpenEditor(table), nullptr);

  Key(table, Qt::Key_F2);
  editor = OpenEditor(table);
  ASSERT_NE(editor, nullptr);
  editor->setText("typed and dropped");
  Key(editor, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(CurrentDocument().lines()[10], "0 @F7@ FAM");
  EXPECT_EQ(OpenEditor(table), nullptr);

  // A plain click on another row selects it; a double-click edits it.
  const QModelIndex indi = table->recordModel()->index(3, 0);  // line 12
  const QPoint at = table->rowRect(indi).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(Selected(), 12);
  EXPECT_EQ(OpenEditor(table), nullptr);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_NE(OpenEditor(table), nullptr);
  Key(OpenEditor(table), Qt::Key_Escape);
  CurrentDocument().setChanged(false);
}

// The line editor holds a line whole or not at all: a line longer than it holds is refused by F2
// and the double-click with a notice and stays as it is; find next selects a hit in such a line
// without opening it and without a notice.
TEST_F(MainWindowTest, ALineTooLongForTheEditorIsNotOpenedAndStaysWhole) {
  const auto note = [](int id, int length, const std::string& end) {
    const std::string start = "0 @N" + std::to_string(id) + "@ NOTE ";
    return start + std::string(static_cast<std::size_t>(length) - start.size() - end.size(), 'x') + end;
  };
  const int holds = QLineEdit().maxLength();
  const std::string fits = note(1, holds, "end");
  const std::string tooLong = note(2, holds + 1, "needle");
  Load(("0 HEAD\n1 CHAR UTF-8\n" + fits + "\n" + tooLong + "\n0 TRLR\n").c_str());
  RecordTableView* table = window_->recordTable();
  const QModelIndex fitting = table->recordModel()->index(1, 0);  // line 2
  const QModelIndex longer = table->recordModel()->index(2, 0);   // line 3

  table->selectRow(fitting);
  Key(table, Qt::Key_F2);
  ASSERT_NE(OpenEditor(table), nullptr);
  EXPECT_EQ(OpenEditor(table)->text().toStdString(), fits);
  Key(OpenEditor(table), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(CurrentDocument().lines()[2], fits);
  EXPECT_FALSE(CurrentDocument().changed());

  table->selectRow(longer);
  Key(table, Qt::Key_F2);
  EXPECT_EQ(OpenEditor(table), nullptr);
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(676)});
  table->selectRow(fitting);
  test::DoubleClick(table->viewport(), table->rowRect(longer).center());
  EXPECT_EQ(OpenEditor(table), nullptr);
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(676)});
  EXPECT_EQ(CurrentDocument().lines()[3], tooLong);
  EXPECT_FALSE(CurrentDocument().changed());

  window_->controller().setRegexSearch(false);
  window_->controller().setSearchTerm("needle");
  window_->controller().setFindPosition(0);
  table->selectRow(fitting);
  PressFindNext(table, Qt::Key_Return);
  EXPECT_EQ(Selected(), 3);
  EXPECT_EQ(OpenEditor(table), nullptr);
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::TakeNotices().empty());
  EXPECT_EQ(CurrentDocument().lines()[3], tooLong);
}

TEST_F(MainWindowTest, TheWelcomeTextIsNotEditable) {
  CurrentDocument().setWelcomeText("Welcome\nto the program\nthird line");
  window_->controller().rebuildTable();
  RecordTableView* table = window_->recordTable();
  const QModelIndex first = table->recordModel()->index(0, 0);
  ASSERT_TRUE(first.isValid());
  EXPECT_FALSE(table->recordModel()->flags(first) & Qt::ItemIsEditable);
  table->selectRow(first);
  Key(table, Qt::Key_F2);
  EXPECT_EQ(OpenEditor(table), nullptr);
  EXPECT_FALSE(table->recordModel()->setData(first, QString("x"), Qt::EditRole));
  EXPECT_EQ(CurrentDocument().lines()[0], "Welcome");
}

// After a load and a reload the first row is selected and in view, and the table takes the keys.
TEST_F(MainWindowTest, LoadShowsTheFirstRowAndFocusesTheTable) {
  std::string many = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= 200; ++k) many += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME A /B/\n";
  many += "0 TRLR\n";
  Load(many.c_str());
  RecordTableView* table = window_->recordTable();
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(window_->focusWidget(), table);
  table->selectRow(table->recordModel()->index(150, 0));
  table->scrollToRow(table->recordModel()->index(150, 0));
  window_->toolButton(2)->setFocus();
  window_->controller().open(path_);  // reload
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(table->rowAt(QPoint(1, 1)), table->recordModel()->index(0, 0));
  EXPECT_EQ(window_->focusWidget(), table);

  // A record-type button brings its record to the top of the view, opened.
  table->selectRow(table->recordModel()->index(100, 0));
  QTest::mouseClick(window_->recordButton(1), Qt::LeftButton);
  const QModelIndex target = table->recordModel()->index(101, 0);
  EXPECT_EQ(table->selectedRow(), target);
  EXPECT_TRUE(table->isExpanded(target));
  EXPECT_EQ(table->rowAt(QPoint(1, 1)), target);
}

// Ctrl+C and "Bearbeiten" -> "Kopieren" copy what has the focus, in the whole window with its menu
// bar, whose Edit item takes Ctrl+C before the table: a row clicked in the table gives its whole
// line (not the part its row paints), as Ctrl+Insert, which reaches the table itself, does; the
// line's editor gives its selection.
TEST_F(MainWindowTest, TheCopyKeyAndTheEditMenuCopyFromTheFocusedTable) {
  const std::string note = "0 @N1@ NOTE " + std::string(3000, 'n') + " end";
  Load(("0 HEAD\n1 CHAR UTF-8\n" + note + "\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n").c_str());
  window_->show();
  RecordTableView* table = window_->recordTable();
  RecordTableModel* rows = table->recordModel();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const auto clickRow = [&](int row) {
    const QModelIndex index = rows->index(row, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->rowRect(index).center());
    EXPECT_EQ(table->selectedRow(), index);
  };
  ASSERT_TRUE(test::ActivateWindow(window_));

  struct Press {
    const char* name;
    Qt::Key key;
  };
  for (const Press& press : {Press{"Ctrl+C", Qt::Key_C}, Press{"Ctrl+Insert", Qt::Key_Insert}}) {
    SCOPED_TRACE(press.name);
    clickRow(0);
    clickRow(1);
    clipboard->setText("old");
    ASSERT_TRUE(test::PressInActiveWindow(table, press.key, Qt::ControlModifier));
    EXPECT_EQ(clipboard->text().toStdString(), note);
  }

  // The Edit menu opened on the menu bar, its copy item clicked.
  clickRow(2);
  clipboard->setText("old");
  QMenuBar* bar = window_->menuBar();
  bool chosen = false;
  test::WhenMenuShows([&chosen](QMenu* menu) {
    QAction* copy = ui::menuItem("EditCopy");
    ASSERT_TRUE(menu->actions().contains(copy));
    chosen = true;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
  });
  ASSERT_TRUE(test::InActiveWindow(
      bar, [bar] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(ui::menuItem("EditMenu")).center()); }));
  ASSERT_TRUE(test::RunEventsUntil([&] { return chosen && !QApplication::activePopupWidget(); }));
  EXPECT_EQ(clipboard->text().toStdString(), "0 @I1@ INDI");
  // The window system may give the window back its activation only after the menu has gone; the
  // table keeps its focus all the same.
  ASSERT_TRUE(test::ActivateWindow(window_));
  EXPECT_EQ(QApplication::focusWidget(), table);

  // In the line's editor the copy takes the editor's selection.
  table->expandRow(rows->index(2, 0));
  const QModelIndex name = rows->index(0, 0, rows->index(2, 0));
  table->editWithSelection(name, 2, 4);
  QLineEdit* editor = table->lineEditor(name);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(test::RunEventsUntil([editor] { return editor->hasFocus(); }));
  clipboard->setText("old");
  ASSERT_TRUE(test::PressInActiveWindow(editor, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(clipboard->text().toStdString(), "NAME");
  QTest::keyClick(editor, Qt::Key_Escape);
}

// The line jump opens every row it passes on its way down, not only the target's ancestors.
TEST_F(MainWindowTest, LineJumpOpensEveryRowItPasses) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME A /B/\n2 GIVN A\n1 BIRT\n2 DATE 1900\n2 PLAC X\n0 TRLR\n");
  RecordTableView* table = window_->recordTable();
  window_->goToLine("7");
  EXPECT_EQ(Selected(), 7);
  const QModelIndex record = table->recordModel()->index(1, 0);
  const QModelIndex name = table->recordModel()->index(0, 0, record);
  ASSERT_EQ(table->recordModel()->lineOf(name), 3);
  EXPECT_TRUE(table->isExpanded(record));
  EXPECT_TRUE(table->isExpanded(name));  // passed on the way to line 7
  // A finding without a line (-1) selects the first row and opens nothing.
  window_->goToLine("-1");
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(table->shownRowCount(), 3 + 2 + 1 + 2);
  EXPECT_EQ(table->shownRowNumber(table->recordModel()->index(1, 0, record)), 4);
}

// No maximise button; the content area, not the whole window, keeps at least 750 by 450.
TEST_F(MainWindowTest, WindowHasNoMaximiseButtonAndItsContentKeepsItsMinimum) {
  EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
  window_->show();
  window_->resize(100, 100);
  QCoreApplication::processEvents();
  EXPECT_GE(window_->pages()->width(), 750);
  EXPECT_GE(window_->pages()->height(), 450);
}

// While the encoding is asked the title already names the new file, the cancel hint (ANSEL
// conversions only) stays hidden and the load page's busy bars stand still; a cancelled question
// gives the previous title back.
TEST_F(MainWindowTest, TitleNamesTheFileFromTheStartOfItsLoad) {
  Load(kFixture);
  const QString before = window_->windowTitle();
  QString titleWhileAsked;
  bool hintShown = true;
  bool barsShown = false;
  bool barsTurned = true;
  // The question is cancelled as soon as it shows (however slow the machine), and the notice
  // that follows it is answered as it comes.
  QTimer answer;
  bool asked = false;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* question = EncodingQuestionWindow::current(); question && !asked) {
      asked = true;
      titleWhileAsked = window_->windowTitle();
      hintShown = window_->label(6)->isVisible();
      barsShown = window_->loadProgressBar()->isVisible();
      barsTurned = BusyBar::clock()->isActive();
      question->cancelButton()->click();
      return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      if (!box->buttons().isEmpty()) box->buttons().first()->click();
  });
  answer.start(20);
  Load("0 HEAD\n1 SOUR X\n1 NOTE y\n", "asked.ged");  // no CHAR and no second record: asked
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Abbruch durch Benutzer."});  // queued after the load's end
  answer.stop();
  EXPECT_TRUE(titleWhileAsked.contains("asked.ged"));
  EXPECT_FALSE(hintShown);
  EXPECT_TRUE(barsShown);
  EXPECT_FALSE(barsTurned);
  EXPECT_EQ(window_->windowTitle(), before);
}

// A file name as long as the system allows (250 of its 255 bytes): the main window's and the
// results window's titles hold a line's worth, a cut one ending in "…", from the load on and
// after a save.
TEST_F(MainWindowTest, ALongFileNameKeepsTheTitlesALinesWorth) {
  const std::string name = std::string(246, 'n') + ".ged";
  Load(kFixture, name.c_str());
  ASSERT_EQ(CurrentDocument().fileName(), name);
  window_->toolButton(3)->click();  // Analyse
  ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(test::RunEventsUntil([results] { return !results->running(); }));
  const auto expectCut = [&](const char* when) {
    for (const QWidget* window : {static_cast<QWidget*>(window_), static_cast<QWidget*>(results)}) {
      const std::string title = window->windowTitle().toStdString();
      EXPECT_EQ(window->windowTitle().size(), kShownTitleLength) << when << ": " << title;
      EXPECT_NE(title.find("nnnnnnnnnn"), std::string::npos) << when << ": " << title;
      EXPECT_TRUE(window->windowTitle().endsWith(QChar(0x2026))) << when << ": " << title;
    }
  };
  expectCut("loaded");
  CurrentDocument().setChanged(true);
  ASSERT_TRUE(test::SaveToEnd(window_->controller()));
  expectCut("saved");
  results->closeByCode();
}

TEST(FileDialogs, GedcomFilterFirstAllFilesSecondAndTheLastFolder) {
  vnt::test::TestApplication();
  const QStringList filters = gedcomFileFilters().split(";;");
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], "GEDCOM (*.ged)");
  EXPECT_TRUE(filters[1].endsWith("(*)"));
  rememberFileDialogFolder("/tmp/some/where/file.ged");
  EXPECT_EQ(fileDialogFolder(), "/tmp/some/where");
}

// The load runs on a worker: the call returns at once, the document is untouched until the load
// ends, Open and Analyse are refused meanwhile, and Escape asks text 603 and then stops the load,
// which leaves the previous document in place.
TEST_F(MainWindowTest, ALoadRunsOnAWorkerRefusesCommandsAndEscapeStopsIt) {
  Load(kFixture);
  std::string many = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= 20000; ++k) many += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME A /B/\n";
  many += "0 TRLR\n";
  const QString big = dir_->filePath("big.ged");
  test::WriteTestFile(big, many);

  window_->controller().open(big);
  EXPECT_TRUE(window_->controller().jobRunning());
  EXPECT_EQ(CurrentDocument().fileName(), "fixture.ged");
  window_->controller().open(path_);  // refused: the first load goes on
  window_->controller().startAnalysis();
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);

  QString asked;
  AnswerNextBox(QString::fromStdString(Text(22)), &asked);  // "OK": stop
  QTest::keyClick(window_->recordTable(), Qt::Key_Escape);
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(asked.toStdString(), Text(603));
  EXPECT_FALSE(window_->controller().jobRunning());
  EXPECT_EQ(CurrentDocument().fileName(), "fixture.ged");
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (3)");
  EXPECT_FALSE(UserStoppedWork.load());  // only until the stopped load has ended
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(14)});

  // Unstopped, the same file loads whole.
  window_->controller().open(big);
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(CurrentDocument().fileName(), "big.ged");
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (20000)");
}

namespace {
std::string ManyPersons(int count) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= count; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME A /B/\n";
  return text + "0 TRLR\n";
}
using test::WhenModalShows;
}  // namespace

// The record table's rebuild runs on a worker: Escape asks text 603 and stops it, and its end
// clears the stop mark, so that the error handler and the analysis start work again.
TEST_F(MainWindowTest, EscapeDuringARebuildStopsItAndItsEndClearsTheStopMark) {
  Load(ManyPersons(150000).c_str());
  QString asked;
  AnswerNextBox(QString::fromStdString(Text(22)), &asked);  // "OK": stop
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);  // the rebuild waits for the answer
  ASSERT_TRUE(window_->controller().rebuildTable());
  QTest::keyClick(window_->recordTable(), Qt::Key_Escape);
  DocumentJobTestSeam::release();
  EXPECT_TRUE(test::RunEventsUntil([&] { return !CurrentDocument().jobRunning() && !asked.isEmpty(); }));
  EXPECT_EQ(asked.toStdString(), Text(603));
  EXPECT_FALSE(UserStoppedWork.load());
  EXPECT_EQ(CurrentDocument().lines().size(), 300003u);  // the lines stay, stopped or not
}

// During the rebuild an Escape in another window is that window's: it closes the about window and
// asks nothing, and the build runs to its end.
TEST_F(MainWindowTest, AnEscapeInAnotherWindowDuringARebuildClosesThatWindowOnly) {
  Load(ManyPersons(150000).c_str());
  QString asked;
  AnswerNextBox(QString::fromStdString(Text(23)), &asked);  // were it asked: go on
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);  // the rebuild waits for the key
  ASSERT_TRUE(window_->controller().rebuildTable());
  AboutWindow* about = SingleWindow<AboutWindow>::show();
  QTest::keyClick(about, Qt::Key_Escape);
  EXPECT_FALSE(SingleWindow<AboutWindow>::isOpen());
  DocumentJobTestSeam::release();
  EXPECT_TRUE(test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); }));
  EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (150000)");
}

// Stop confirmed after the load's worker had finished: the previous document stays.
TEST_F(MainWindowTest, StoppingALoadThatFinishedMeanwhileKeepsThePreviousDocument) {
  Load(kFixture);
  const QString big = dir_->filePath("big.ged");
  test::WriteTestFile(big, ManyPersons(20000));
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
  window_->controller().open(big);
  // The read step goes; its end starts the decoding step, which waits for the question.
  DocumentJobTestSeam::allow(1);
  ASSERT_TRUE(test::RunEventsUntil([] { return DocumentJobTestSeam::started() == 2; }));
  bool finishedMeanwhile = false;
  WhenModalShows([&finishedMeanwhile](QWidget* modal) {
    // The decoding worker builds the whole document while the question is open; the answer
    // comes after.
    DocumentJobTestSeam::allow(2);
    finishedMeanwhile = DocumentJobTestSeam::waitUntilReturned(2);
    QCoreApplication::processEvents();  // its end arrives under the question
    for (QAbstractButton* button : static_cast<QMessageBox*>(modal)->buttons())
      if (button->text() == QString::fromStdString(Text(22))) button->click();
  });
  QTest::keyClick(window_->recordTable(), Qt::Key_Escape);
  EXPECT_TRUE(finishedMeanwhile);
  DocumentJobTestSeam::release();  // what follows the load runs freely
  EXPECT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_EQ(CurrentDocument().fileName(), "fixture.ged");
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (3)");
}

namespace {
// A dropped file, and the events that carry the drop's load.
void DropOn(QWidget* window, const QString& path) {
  EXPECT_TRUE(test::DropFile(window, path));
  for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
}
}  // namespace

// Escape and the close box answer the unsaved-changes question with "Abbrechen" wherever it
// guards the document: open, reload, drop, quit and a change of language.
TEST_F(MainWindowTest, EscapeOrTheCloseBoxOnEveryGuardingQuestionKeepsTheDocument) {
  Load(kFixture);
  const QString other = dir_->filePath("other.ged");
  test::WriteTestFile(other, "0 HEAD\n0 @F1@ FAM\n0 TRLR\n");
  LanguageChooser chooser(dir_->path().toStdString());
  chooser.show();
  const std::string language = AktuelleSprache();

  struct Guarded {
    const char* name;
    std::function<void()> act;
  };
  const std::vector<Guarded> guards = {
      {"open", [&] { window_->controller().open(other); }},
      {"reload", [&] { window_->controller().open(path_); }},
      {"drop", [&] { DropOn(window_, other); }},
      {"quit", [&] { ui::quitItem()->trigger(); }},
      {"language",
       [&] {
         chooser.listbox1()->selectRow(2);
         QTest::mouseClick(chooser.pushButton1(), Qt::LeftButton);
       }},
  };
  for (const bool closeBox : {false, true}) {
    for (const Guarded& guard : guards) {
      const std::string what = std::string(guard.name) + (closeBox ? " / close box" : " / Escape");
      CurrentDocument().mutableLines().set(7, "1 NAME Anna /Edited/");
      CurrentDocument().setChanged(true);
      QString asked;
      WhenModalShows([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) asked = box->text();
        if (closeBox)
          modal->close();
        else
          QTest::keyClick(modal, Qt::Key_Escape);
      });
      guard.act();
      test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
      EXPECT_EQ(asked.toStdString(), Text(28)) << what;
      EXPECT_EQ(CurrentDocument().fileName(), "fixture.ged") << what;
      EXPECT_EQ(CurrentDocument().lines()[7], "1 NAME Anna /Edited/") << what;
      EXPECT_TRUE(CurrentDocument().changed()) << what;
      EXPECT_TRUE(Window1Open.load()) << what;
      EXPECT_TRUE(window_->windowTitle().contains("fixture.ged")) << what;
    }
  }
  EXPECT_TRUE(chooser.isVisible());  // the user who keeps the document keeps the chooser too
  EXPECT_EQ(AktuelleSprache(), language);
}

// Quit asks before any window closes: "Abbrechen" leaves the others open; "Beenden" closes all.
TEST_F(MainWindowTest, QuitCancelledLeavesEveryWindowAsItWas) {
  Load(kFixture);
  ResultsWindow* results = SingleWindow<ResultsWindow>::get();
  ASSERT_TRUE(results->isVisible());
  CurrentDocument().setChanged(true);

  AnswerNextBox(QString::fromStdString(Text(24)), nullptr);
  ui::quitItem()->trigger();
  EXPECT_TRUE(Window1Open.load());
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), results);
  EXPECT_TRUE(results->isVisible());

  AnswerNextBox(QString::fromStdString(Text(27)), nullptr);
  ui::quitItem()->trigger();
  EXPECT_FALSE(Window1Open.load());
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
}

// The file dialogs are titled in the program's language, as its menu items ("Öffnen", "Sichern
// als"), not with the toolkit's English.
TEST_F(MainWindowTest, TheFileDialogsAreTitledWithTheProgramsTexts) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n", "original.ged");
  struct Case {
    const char* name;
    std::function<void()> open;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"open", [this] { window_->controller().open(QString()); }, "Öffnen"},
      {"save as", [this] { window_->controller().saveAs(); }, "Sichern als"},
  };
  for (const Case& c : cases) {
    QString title;
    WhenModalShows([&title](QWidget* modal) {
      title = modal->windowTitle();
      static_cast<QDialog*>(modal)->reject();
    });
    c.open();
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); })) << c.name;
    EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.name;
  }
  EXPECT_EQ(CurrentDocument().fileName(), "original.ged");
}

// After Save as the window works on the new file: the title names it and a later Save writes it,
// never the file the document came from.
TEST_F(MainWindowTest, SaveAsMovesTheWorkToTheChosenFile) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n", "original.ged");
  const QByteArray original = test::ReadTestFile(path_);
  CurrentDocument().mutableLines().set(3, "1 NAME Anna /First/");
  CurrentDocument().setChanged(true);

  QString proposedName, proposedFolder;
  WhenModalShows([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    proposedName = name->text();
    proposedFolder = dialog->directory().absolutePath();
    name->selectAll();
    QTest::keyClicks(name, "copy.ged");
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(test::SaveToEnd(window_->controller(), true));
  EXPECT_EQ(proposedName, "original.ged");
  EXPECT_EQ(proposedFolder, QDir(dir_->path()).absolutePath());
  const QString copy = dir_->filePath("copy.ged");
  EXPECT_EQ(CurrentDocument().file(), copy.toStdString());
  EXPECT_EQ(CurrentDocument().fileName(), "copy.ged");
  EXPECT_TRUE(window_->windowTitle().contains("copy.ged"));
  EXPECT_FALSE(CurrentDocument().changed());

  CurrentDocument().mutableLines().set(3, "1 NAME Anna /Second/");
  CurrentDocument().setChanged(true);
  ASSERT_TRUE(test::SaveToEnd(window_->controller()));  // Save, no dialog
  EXPECT_TRUE(test::ReadTestFile(copy).contains("1 NAME Anna /Second/"));
  EXPECT_EQ(test::ReadTestFile(path_), original);

  window_->controller().open(QString::fromStdString(CurrentDocument().file()));  // what Reload does
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  EXPECT_EQ(CurrentDocument().lines()[3], "1 NAME Anna /Second/");
}

// "Sichern als" gives a name typed without the extension ".ged" (any letter case) that extension,
// so that the program opens the file it wrote; a name typed with it stays as it is.
TEST_F(MainWindowTest, SaveAsAddsGedToANameTypedWithoutAnExtension) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n", "original.ged");
  const std::pair<const char*, const char*> cases[] = {
      {"family", "family.ged"},       {"copy.ged", "copy.ged"},   {"notes.txt", "notes.txt.ged"}, {"tree.", "tree.ged"},
      {"version.v2", "version.v2.ged"}, {"UPPER.GED", "UPPER.GED"}, {"mged", "mged.ged"},           {"a.gedx", "a.gedx.ged"}};
  for (const auto& [typed, written] : cases) {
    SCOPED_TRACE(typed);
    WhenModalShows([typed = QString::fromUtf8(typed)](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) return;
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      name->setCompleter(nullptr);  // a list of names that begin so would take the Return
      name->selectAll();
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_TRUE(test::SaveToEnd(window_->controller(), true));
    EXPECT_EQ(CurrentDocument().fileName(), written);
    EXPECT_TRUE(QFile::exists(dir_->filePath(QString::fromUtf8(written))));
  }
  for (const char* asTyped : {"family", "notes.txt", "tree.", "version.v2", "mged", "a.gedx"})
    EXPECT_FALSE(QFile::exists(dir_->filePath(asTyped))) << asTyped;

  window_->controller().open(dir_->filePath("notes.txt.ged"));
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_EQ(CurrentDocument().fileName(), "notes.txt.ged");
  window_->controller().open(dir_->filePath("family.ged"));
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_EQ(CurrentDocument().fileName(), "family.ged");
  EXPECT_EQ(CurrentDocument().lines()[3], "1 NAME Anna /Berg/");
}

// The question whether to replace a file names the file Save as writes: "family.txt", typed or
// chosen in the dialog's list under "All files", asks about "family.txt.ged" when that exists (and
// "No" writes nothing), and asks nothing about the "family.txt" beside it, which stays as it was.
// The list keeps the file chosen in it selected when the Save button, not the name field, has the
// focus: that file would be taken instead of the name in the field.
TEST_F(MainWindowTest, SaveAsAsksAboutReplacingTheFileItWrites) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n", "original.ged");
  const QString written = dir_->filePath("family.txt.ged");
  const QString typedFile = dir_->filePath("family.txt");
  test::WriteTestFile(typedFile, "other");

  enum class Way { TypedWithReturn, ChosenInTheListWithSave };
  for (const Way way : {Way::TypedWithReturn, Way::ChosenInTheListWithSave})
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(way == Way::TypedWithReturn ? "typed" : "chosen in the list") +
                   (replace ? ", replaced" : ", kept"));
      test::WriteTestFile(written, "old");
      QStringList questions;
      WhenModalShows([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) return;
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* list = dialog->findChild<QListView*>("listView");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && list && buttons);
        if (way == Way::TypedWithReturn) {
          name->setCompleter(nullptr);  // the list of the names that begin so would take the Return
          name->selectAll();
          QTest::keyClicks(name, "family.txt");
        } else {
          // "All files" shows the other files too; the folder is read on a thread of the dialog's,
          // and the file's row shows when it has been read.
          auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
          ASSERT_NE(types, nullptr);
          QTest::keyClick(types, Qt::Key_Down);
          ASSERT_EQ(dialog->selectedNameFilter(), gedcomFileFilters().split(";;").value(1));
          QModelIndex row;
          ASSERT_TRUE(test::RunEventsUntil([&] {
            for (int r = 0; r < list->model()->rowCount(list->rootIndex()) && !row.isValid(); ++r)
              if (list->model()->index(r, 0, list->rootIndex()).data().toString() == "family.txt")
                row = list->model()->index(r, 0, list->rootIndex());
            return row.isValid() && list->visualRect(row).isValid();
          }));
          // The file chosen in the list, the focus on the Save button, as the clicks on them leave
          // them: the list's choice fills the name field, which has no focus.
          buttons->button(QDialogButtonBox::Save)->setFocus();
          list->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
          ASSERT_EQ(name->text(), "family.txt");
          ASSERT_TRUE(list->selectionModel()->isRowSelected(row.row(), row.parent()));
        }
        // The question opens inside the dialog's accept; a "No" leaves the dialog open.
        WhenModalShows([&](QWidget* box) {
          auto* question = qobject_cast<QMessageBox*>(box);
          ASSERT_NE(question, nullptr) << box->metaObject()->className();
          questions << question->text();
          question->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        if (way == Way::TypedWithReturn)
          QTest::keyClick(name, Qt::Key_Return);
        else
          QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        if (dialog->isVisible()) dialog->reject();
      });
      EXPECT_EQ(test::SaveToEnd(window_->controller(), true), replace);
      ASSERT_EQ(questions.size(), 1);
      EXPECT_TRUE(questions.first().contains("family.txt.ged")) << questions.first().toStdString();
      EXPECT_EQ(test::ReadTestFile(written) == "old", !replace);
      EXPECT_EQ(test::ReadTestFile(typedFile), "other");
    }
  EXPECT_EQ(CurrentDocument().fileName(), "family.txt.ged");
}

// A language change during an analysis: before the new texts are in force the run is told to stop
// (it keeps the texts it was made with and ends by itself) and its results window is closed. Nothing loaded yet, German is in force: choosing English is a change.
TEST_F(MainWindowTest, LanguageChangeEndsTheRunAndClosesItsWindowsFirst) {
  QTemporaryDir config;
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  std::string many = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= 3000; ++k) many += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME A /B/\n1 FAMC @F9@\n";
  many += "0 TRLR\n";
  Load(many.c_str());
  window_->toolButton(3)->click();
  ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_NE(results, nullptr);
  const std::shared_ptr<AnalysisRun> run = results->run();
  ASSERT_NE(run, nullptr);

  bool resultsOpenAtChange = true, runStoppedAtChange = false;
  const Services saved = test::ChangeServices([&](Services& recording) {
    recording.language.languageApplied = [&] {
      resultsOpenAtChange = AnalysefensterOffen.load();
      runStoppedAtChange = run->StopRequested();
    };
  });
  LanguageChooser chooser(config.path().toStdString());
  chooser.show();
  EXPECT_EQ(chooser.pushButton1()->text(), "Deutsch");  // the language in force is preselected
  chooser.listbox1()->selectRow(2);
  QTest::mouseClick(chooser.pushButton1(), Qt::LeftButton);
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_FALSE(resultsOpenAtChange);
  EXPECT_TRUE(runStoppedAtChange);
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
  EXPECT_TRUE(test::RunEventsUntil([&] { return run->Finished(); }));
  installServices(saved);
  qputenv("XDG_CONFIG_HOME", savedConfig);
}

namespace {
// Records the text of every message box that shows while it lives and answers it with the button
// captioned `caption`; looks every 20 ms.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(int caption) {
    QObject::connect(&poll_, &QTimer::timeout, [this, caption] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) last_ = nullptr;
      if (!box || box == last_) return;
      last_ = box;
      seen_.push_back(box->text());
      for (QAbstractButton* button : box->buttons())
        if (button->text().toStdString() == Text(caption)) button->click();
    });
    poll_.start(20);
  }
  const QStringList& seen() const { return seen_; }

 private:
  QTimer poll_;
  QMessageBox* last_ = nullptr;
  QStringList seen_;
};

// Ctrl+S as the user presses it, on the main window in front; its menu item saves as the program
// binds it. Returns once the save has ended.
void PressSave(MainWindow* window) {
  bool began = false;
  bool ended = false;
  const QMetaObject::Connection bound =
      QObject::connect(ui::saveItem(), &QAction::triggered, [window, &began] { began = window->controller().save(); });
  const QMetaObject::Connection end =
      QObject::connect(&window->controller(), &DocumentController::saveEnded, [&ended] { ended = true; });
  window->show();
  EXPECT_TRUE(test::PressInActiveWindow(window, Qt::Key_S, Qt::ControlModifier));
  if (began) {
    EXPECT_TRUE(test::RunEventsUntil([&ended] { return ended; }));
  }
  QObject::disconnect(bound);
  QObject::disconnect(end);
}
}  // namespace

// A NUL pasted into the line editor (the editor keeps it) never reaches the line: Return writes the
// line without it, and the saved file holds no zero byte.
TEST_F(MainWindowTest, ANulPastedIntoTheLineEditorReachesNeitherTheLineNorTheFile) {
  Load(kFixture);
  RecordTableView* table = window_->recordTable();
  window_->goToLine("7");
  ASSERT_EQ(CurrentDocument().lines()[7], "1 NAME Anna /Berg/");
  ASSERT_TRUE(test::PressInActiveWindow(table, Qt::Key_F2));
  QLineEdit* editor = OpenEditor(table);
  ASSERT_NE(editor, nullptr);
  QApplication::clipboard()->setText(QStringLiteral(" sen.") + QChar(0));
  Key(editor, Qt::Key_End);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(editor->text(), QStringLiteral("1 NAME Anna /Berg/ sen.") + QChar(0));
  Key(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(OpenEditor(table), nullptr);
  EXPECT_EQ(CurrentDocument().lines()[7], "1 NAME Anna /Berg/ sen.");
  EXPECT_TRUE(CurrentDocument().changed());

  PressSave(window_);
  EXPECT_FALSE(CurrentDocument().changed());
  const QByteArray saved = test::ReadTestFile(path_);
  EXPECT_TRUE(saved.contains("\n1 NAME Anna /Berg/ sen.\n"));
  EXPECT_FALSE(saved.contains('\0'));
}

// A save that cannot be written is reported as a failure of Window1/Sichern, and the user is told
// which file was not written and the system's reason; the file stays whole.
TEST_F(MainWindowTest, AFailedSaveNamesTheFileAndTheReason) {
  enum class Fault { SizeLimit, WriteProtectedFile };
  struct Case {
    Fault fault;
    const char* reason;
  };
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 0; i < 40; ++i) text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Anna /Berg/\n";
  text += "0 TRLR\n";
  for (const Case& c : {Case{Fault::SizeLimit, "File too large"}, Case{Fault::WriteProtectedFile, "Permission denied"}}) {
    QDir(dir_->path()).mkpath("f");
    Load(text.c_str(), "f/doc.ged");
    CurrentDocument().mutableLines().set(3, "1 NAME Anna /Changed/");
    CurrentDocument().setChanged(true);
    ResetErrorHandlerState();
    test::FailureCollector failures;
    {
      std::optional<test::FileSizeLimit> limit;
      std::optional<test::WriteProtectedFile> writeProtected;
      if (c.fault == Fault::SizeLimit) limit.emplace(200);
      else writeProtected.emplace(dir_->path().toStdString(), dir_->filePath("f").toStdString(), path_.toStdString());
      PressSave(window_);
    }
    // The save's own notice and the error handler's report, in either order.
    std::vector<std::string> notices = test::TakeNotices();
    std::sort(notices.begin(), notices.end());
    const std::string file = QDir::toNativeSeparators(path_).toStdString();
    std::vector<std::string> expected{ErrorMessage("Window1/Sichern", "unkown error"), WithVars(Text(673), file, c.reason)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(notices, expected) << c.reason;
    const auto reports = CurrentErrorHandlerState().lastErrors;
    EXPECT_NE(std::find(reports.begin(), reports.end(), ErrorMessage("Window1/Sichern", "unkown error")), reports.end())
        << c.reason;
    EXPECT_EQ(failures.locations(), std::vector<std::string>{"Window1/Sichern"}) << c.reason;
    EXPECT_EQ(test::ReadTestFile(path_).toStdString(), text) << c.reason;
    EXPECT_TRUE(CurrentDocument().changed()) << c.reason;
    CurrentDocument().setChanged(false);
  }
}

namespace {
// Opens the header window; null when it does not show.
QWidget* ShowHeaderInfo() {
  showHeaderInfo();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "info" && window->isVisible()) return window;
  return nullptr;
}
}  // namespace

// After Save as the program knows the file it wrote: the header window and the results window show
// it, and Ctrl+S writes it again without the question about the change to UTF-8.
TEST_F(MainWindowTest, AfterSaveAsTheDocumentIsTheWrittenFile) {
  Load("0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 @I2@ INDI\n1 NAME Carl /Dorn/\n0 TRLR\n",
       "original.ged");
  window_->controller().startAnalysis();
  ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_NE(results, nullptr);
  QWidget* info = ShowHeaderInfo();
  ASSERT_NE(info, nullptr);
  auto* charset = qobject_cast<QLabel*>(info->childAt(QPoint(170, 24)));  // the file's character set
  ASSERT_NE(charset, nullptr);
  EXPECT_EQ(charset->text(), "ANSEL");

  TypeTheNameToSaveAs("copy.ged");
  {
    BoxAnswerer answer(15);  // "Speichern"
    ASSERT_TRUE(test::SaveToEnd(window_->controller(), true));
    EXPECT_EQ(answer.seen(), QStringList{QString::fromStdString(Text(17))});
  }
  const QString copy = dir_->filePath("copy.ged");
  EXPECT_TRUE(test::ReadTestFile(copy).contains("1 CHAR UTF-8"));
  EXPECT_EQ(charset->text(), "UTF-8");
  EXPECT_TRUE(results->windowTitle().contains("copy.ged")) << results->windowTitle().toStdString();
  EXPECT_TRUE(window_->windowTitle().contains("copy.ged"));

  CurrentDocument().mutableLines().set(3, "1 NAME Anna /Second/");
  CurrentDocument().setChanged(true);
  {
    BoxAnswerer answer(16);  // "Nicht sichern", were the question asked again
    PressSave(window_);
    EXPECT_TRUE(answer.seen().isEmpty()) << answer.seen().join("|").toStdString();
  }
  EXPECT_TRUE(test::ReadTestFile(copy).contains("1 NAME Anna /Second/"));
  EXPECT_FALSE(CurrentDocument().changed());
  info->close();
}

namespace {
// Right-clicks the error row `row` of the results window and chooses the item captioned `caption`
// from its context menu as soon as it shows; whether the menu offered it.
bool ChooseFromRowMenu(ResultsWindow* results, int row, const QString& caption) {
  RowListView* view = results->analyseListbox();
  const QPoint at = view->visualRect(view->model()->index(row, kCheckColumn)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  bool found = false;
  // The chosen command has run when the menu has gone.
  EXPECT_TRUE(test::AnswerMenu(
      [view, at] { EXPECT_TRUE(test::ContextMenuInActiveWindow(view->viewport(), at)); },
      [&found, caption](QMenu* menu) {
        for (QAction* action : menu->actions())
          if (action->text() == caption) {
            found = true;
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return;
          }
        menu->close();
      }));
  return found;
}
}  // namespace

// A save of a header without a CHAR line writes that line into the file only: every line number
// the results window holds still names the same line, so a row's jump and its date repair act on
// the row's own line, and the next save writes the repair where it belongs.
TEST_F(MainWindowTest, ASaveMovesNoLineUnderTheResultsWindow) {
  const std::string lines =
      "0 HEAD\n1 SOUR TEST\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 SUBM @U1@\n"
      "0 @U1@ SUBM\n1 NAME Tester\n"
      "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 BIRT\n2 DATE 3.4.1899\n1 DEAT\n2 DATE 5.6.1950\n"  // lines 12 and 14
      "0 TRLR\n";
  Load(lines.c_str(), "nochar.ged");
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Encoding nicht erkannt."});
  window_->toolButton(3)->click();
  ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(test::RunEventsUntil([&] { return !results->running(); }));
  QWidget* info = ShowHeaderInfo();
  ASSERT_NE(info, nullptr);
  auto* charset = qobject_cast<QLabel*>(info->childAt(QPoint(170, 24)));  // the file's character set
  ASSERT_NE(charset, nullptr);
  EXPECT_EQ(charset->text(), "-");
  {
    BoxAnswerer answer(15);  // "Speichern"
    PressSave(window_);
    EXPECT_EQ(answer.seen(), QStringList{QString::fromStdString(Text(17))});
  }
  ASSERT_FALSE(CurrentDocument().changed());
  // The file declares UTF-8, and so does the header window.
  EXPECT_TRUE(test::ReadTestFile(path_).startsWith("\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n1 SOUR TEST\n"));
  EXPECT_EQ(charset->text(), "UTF-8");
  info->close();

  int row = -1;
  for (int i = 0; i < results->analyseListbox()->model()->rowCount(); ++i)
    if (results->lists().lineNumber(ResultListKind::Errors, static_cast<std::size_t>(i)) == 14) row = i;
  ASSERT_GE(row, 0);
  window_->recordTable()->selectRow(window_->recordTable()->recordModel()->index(0, 0));
  ASSERT_TRUE(ChooseFromRowMenu(results, row, QString::fromStdString(Text(73) + " 14")));
  ASSERT_EQ(Selected(), 13);
  EXPECT_EQ(CurrentDocument().lines()[13], "2 DATE 5.6.1950");

  ASSERT_TRUE(ChooseFromRowMenu(results, row, QString::fromStdString(Text(74))));
  EXPECT_EQ(CurrentDocument().lines()[13], "2 DATE 05 JUN 1950");
  EXPECT_EQ(CurrentDocument().lines()[11], "2 DATE 3.4.1899");
  EXPECT_TRUE(results->lists().isCorrected(static_cast<std::size_t>(row)));

  {
    BoxAnswerer answer(16);  // "Nicht sichern", were the question asked again
    PressSave(window_);
    EXPECT_TRUE(answer.seen().isEmpty()) << answer.seen().join("|").toStdString();
  }
  std::string written = lines;
  written.insert(written.find("1 SOUR"), "1 CHAR UTF-8\n");
  written.replace(written.find("5.6.1950"), 8, "05 JUN 1950");
  EXPECT_EQ(test::ReadTestFile(path_).toStdString(), "\xEF\xBB\xBF" + written);
}

// A save that sets an existing CHAR line to UTF-8 rewrites it in place: the open header record in
// the main window shows the new text at once, not the old one until something else repaints it.
TEST_F(MainWindowTest, ASaveShowsTheRewrittenCharLineAtOnce) {
  Load("0 HEAD\n1 CHAR ANSEL\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n", "ansel.ged");
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  RecordTableView* table = window_->recordTable();
  const QRect charRow = table->rowRect(table->revealLine(1));
  ASSERT_TRUE(charRow.isValid());
  // What the screen shows of the row, and the row as it paints now.
  const QPoint topLeft = table->viewport()->mapTo(window_, charRow.topLeft());
  const auto shown = [&] {
    return window_->screen()->grabWindow(window_->winId(), topLeft.x(), topLeft.y(), charRow.width(), charRow.height()).toImage();
  };
  const auto painted = [&] { return table->viewport()->grab(charRow).toImage(); };
  ASSERT_TRUE(test::RunEventsUntil([&] { return shown() == painted(); }));
  {
    BoxAnswerer answer(15);  // "Speichern"
    PressSave(window_);
    EXPECT_EQ(answer.seen(), QStringList{QString::fromStdString(Text(17))});
  }
  ASSERT_EQ(CurrentDocument().lines()[1], "1 CHAR UTF-8");
  EXPECT_TRUE(test::RunEventsUntil([&] { return shown() == painted(); }));
}

namespace {
// Lets the events run until `done` holds, with a deadline for a large table on a loaded machine.
bool WaitLong(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return done();
}

// A tool window that refuses to close, as the language editor does with a cancel.
class KeepingWindow : public ToolWindow {
 public:
  KeepingWindow() : ToolWindow({"Test"}) { opened(); }
  bool mayClose(bool) override {
    ++asked;
    return false;
  }
  int asked = 0;
};
}  // namespace

// Ctrl+Shift+S writes on a worker. Held there, the window answers a key and refuses another save
// and Analyse with the beep; the file, the changed mark, the file name and the title change only
// when the save ends.
TEST_F(MainWindowTest, ASaveWritesOnItsWorkerWhileTheWindowAnswers) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 @I2@ INDI\n0 TRLR\n", "original.ged");
  CurrentDocument().mutableLines().set(3, "1 NAME Anna /Dorn/");
  CurrentDocument().setChanged(true);
  int beeps = 0;
  test::ChangeServices([&beeps](Services& seam) { seam.beep = [&beeps] { ++beeps; }; });
  const QMetaObject::Connection bound[] = {
      QObject::connect(ui::saveItem(), &QAction::triggered, [this] { window_->controller().save(); }),
      QObject::connect(ui::saveAsItem(), &QAction::triggered, [this] { window_->controller().saveAs(); })};
  TypeTheNameToSaveAs("copy.ged");
  const QString copy = dir_->filePath("copy.ged");
  {
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    window_->show();
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);  // the write, held on its worker
    RecordTableView* table = window_->recordTable();
    table->selectRow(table->recordModel()->index(0, 0));
    table->setFocus();
    ASSERT_TRUE(test::PressInActiveWindow(table, Qt::Key_Down));
    EXPECT_GT(Selected(), 0);
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier));
    window_->toolButton(3)->click();  // Analyse
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(DocumentJobTestSeam::started(), 1);
    EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(CurrentDocument().changed());
    EXPECT_EQ(CurrentDocument().fileName(), "original.ged");
    EXPECT_TRUE(window_->windowTitle().contains("original.ged"));
  }
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  for (const QMetaObject::Connection& connection : bound) QObject::disconnect(connection);
  EXPECT_TRUE(test::ReadTestFile(copy).contains("1 NAME Anna /Dorn/"));
  EXPECT_FALSE(CurrentDocument().changed());
  EXPECT_EQ(CurrentDocument().fileName(), "copy.ged");
  EXPECT_TRUE(window_->windowTitle().contains("copy.ged"));
}

// A header that never ends (a file whose lines lost their levels) is read on the save's worker too:
// the question about UTF-8 comes once it is read, and the write follows on the worker; "Nicht
// speichern" ends the save there with nothing written.
TEST_F(MainWindowTest, ASaveReadsAHeaderThatNeverEndsOnItsWorkerBeforeItsQuestion) {
  std::string text = "0 HEAD\n1 SOUR X\n";
  for (int i = 1; i <= 30000; ++i) text += "@I" + std::to_string(i) + "@ INDI\n";
  text += "0 TRLR\n";
  Load(text.c_str());
  test::TakeNotices();  // the encoding the header does not name
  const QByteArray before = test::ReadTestFile(path_);
  const QMetaObject::Connection bound =
      QObject::connect(ui::saveItem(), &QAction::triggered, [this] { window_->controller().save(); });
  for (const int answer : {16, 15}) {  // "Nicht speichern", "Speichern"
    SCOPED_TRACE(answer);
    CurrentDocument().setChanged(true);
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    BoxAnswerer answers(answer);
    window_->show();
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);  // the header's read, held
    EXPECT_TRUE(answers.seen().isEmpty());
    DocumentJobTestSeam::allow(1);
    ASSERT_TRUE(test::RunEventsUntil(
        [] { return !CurrentDocument().jobRunning() || DocumentJobTestSeam::started() == 2; }));
    EXPECT_EQ(answers.seen(), QStringList{QString::fromStdString(Text(17))});
    EXPECT_EQ(test::ReadTestFile(path_), before);
    EXPECT_EQ(DocumentJobTestSeam::started(), answer == 15 ? 2 : 1);  // the write, held
    held.release();
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    EXPECT_EQ(CurrentDocument().changed(), answer == 16);
  }
  QObject::disconnect(bound);
  EXPECT_TRUE(test::ReadTestFile(path_).startsWith("\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n1 SOUR X\n@I1@ INDI\n"));
}

namespace {
// A document of 40 persons, loaded and changed, whose file a save under a file size limit of 200
// bytes cannot write.
std::string ChangedFortyPersons(const std::function<void(const char*)>& load) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 0; i < 40; ++i) text += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Anna /Berg/\n";
  text += "0 TRLR\n";
  load(text.c_str());
  CurrentDocument().mutableLines().set(3, "1 NAME Anna /Changed/");
  CurrentDocument().setChanged(true);
  return text;
}
}  // namespace

// A save that fails on its worker tells nothing while it is held there, and reports at its end as
// a save always did: the notice and the error handler's report, the old file whole, the document
// still changed.
TEST_F(MainWindowTest, AFailedSaveHeldOnItsWorkerReportsAtItsEndAndKeepsTheChanges) {
  const std::string text = ChangedFortyPersons([this](const char* file) { Load(file); });
  ResetErrorHandlerState();
  test::FailureCollector failures;
  const QMetaObject::Connection bound =
      QObject::connect(ui::saveItem(), &QAction::triggered, [this] { window_->controller().save(); });
  {
    test::FileSizeLimit limit(200);
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    window_->show();
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    RecordTableView* table = window_->recordTable();
    table->selectRow(table->recordModel()->index(0, 0));
    table->setFocus();
    ASSERT_TRUE(test::PressInActiveWindow(table, Qt::Key_Down));
    EXPECT_GT(Selected(), 0);
    EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});
    EXPECT_EQ(failures.locations(), std::vector<std::string>{});
    held.release();
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  }
  QObject::disconnect(bound);
  std::vector<std::string> notices = test::TakeNotices();
  std::sort(notices.begin(), notices.end());
  std::vector<std::string> expected{ErrorMessage("Window1/Sichern", "unkown error"),
                                    WithVars(Text(673), QDir::toNativeSeparators(path_).toStdString(), "File too large")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(notices, expected);
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"Window1/Sichern"});
  EXPECT_EQ(test::ReadTestFile(path_).toStdString(), text);
  EXPECT_TRUE(CurrentDocument().changed());
}

// A quit while a save runs waits for the save's end and asks nothing meanwhile: a failed save ends
// the quit there and the program keeps the changed document; a written one lets the quit end the
// program without a question.
TEST_F(MainWindowTest, AQuitDuringASaveWaitsForItsEnd) {
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failed" : "written");
    ChangedFortyPersons([this](const char* file) { Load(file); });
    test::QuestionWatch questions(QString::fromStdString(Text(24)));  // "Abbrechen"
    test::FailureCollector failures;
    const QMetaObject::Connection bound =
        QObject::connect(ui::saveItem(), &QAction::triggered, [this] { window_->controller().save(); });
    {
      std::optional<test::FileSizeLimit> limit;
      if (fails) limit.emplace(200);
      DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
      window_->show();
      ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier));
      ASSERT_EQ(DocumentJobTestSeam::started(), 1);
      ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
      EXPECT_TRUE(Window1Open.load());
      held.release();
      ASSERT_TRUE(WaitLong([] { return !CurrentDocument().jobRunning(); }));
      for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();  // the quit goes on after the save's end
    }
    QObject::disconnect(bound);
    EXPECT_EQ(questions.asked, 0);
    EXPECT_EQ(Window1Open.load(), fails);
    EXPECT_EQ(CurrentDocument().changed(), fails);
    EXPECT_EQ(test::TakeNotices().size(), fails ? 2u : 0u);  // the failure's notice and report
    EXPECT_EQ(failures.locations().size(), fails ? 1u : 0u);
    CurrentDocument().setChanged(false);  // the next load asks nothing
  }
}

// Quit pressed twice while the record table is built asks its question once, before anything
// stops; "Abbrechen" leaves the build running to its end.
TEST_F(MainWindowTest, QuitTwiceDuringARebuildAsksOnceAndCancelKeepsTheBuild) {
  Load(ManyPersons(150000).c_str());
  CurrentDocument().setChanged(true);
  test::QuestionWatch questions(QString::fromStdString(Text(24)));  // "Abbrechen"
  ASSERT_TRUE(test::ActivateWindow(window_));  // before the build: the first press runs no events
  ASSERT_TRUE(window_->controller().rebuildTable());
  // The second press comes as soon as events run again: while the first question is open, or
  // while the first quit waits.
  QTimer::singleShot(0, test::TestScope(),
                     [this] { EXPECT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier)); });
  ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
  ASSERT_TRUE(WaitLong([] { return !CurrentDocument().jobRunning(); }));
  for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();  // a quit queued at the job's end
  EXPECT_EQ(questions.asked, 1);
  EXPECT_TRUE(Window1Open.load());
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (150000)");
}

// Quit during a walk over all rows of an unchanged document asks nothing at first; the walk it
// stops applies the rows it has done, and then the question comes, once. "Abbrechen" keeps the
// program with the repairs. The walk is held after its work and before its end, so that the quit's
// stop reaches it with every row done.
TEST_F(MainWindowTest, AQuitWhoseStoppedWalkChangedTheDocumentAsksOnceAndCancelKeepsTheRepairs) {
  Load("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @I1@ INDI\n1 BIRT\n2 DATE 12.5.1900\n0 TRLR\n");
  ASSERT_FALSE(CurrentDocument().changed());
  window_->controller().startAnalysis();
  ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(WaitLong([results] { return !results->running(); }));
  std::size_t row = 0;
  while (row < results->lists().rowCount(ResultListKind::Errors) && !results->lists().isDateFinding(row)) ++row;
  ASSERT_LT(row, results->lists().rowCount(ResultListKind::Errors));
  test::ChangeServices([](Services& seam) { seam.confirmAll = [](const std::string&, const std::string&) { return true; }; });
  test::QuestionWatch questions(QString::fromStdString(Text(24)));  // "Abbrechen"

  DocumentJobTestSeam watch(DocumentJobTestSeam::Mode::Watch);
  RowListView* list = results->analyseListbox();
  const QPoint at = list->visualRect(list->model()->index(static_cast<int>(row), 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  const QString correctAll = QString::fromStdString(Text(75));
  ASSERT_TRUE(test::AnswerMenu(
      [list, at] { EXPECT_TRUE(test::ContextMenuInActiveWindow(list->viewport(), at)); },
      [correctAll](QMenu* menu) {
        for (QAction* action : menu->actions())
          if (action->text() == correctAll) menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
      }));
  ASSERT_NE(DocumentJob::running(), nullptr);  // the walk
  ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
  // The menu has closed, and its window may take the activation still: the quit's shortcut is the
  // main window's.
  ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
  ASSERT_TRUE(WaitLong([&] { return questions.asked > 0 || !Window1Open.load(); }));
  ASSERT_TRUE(WaitLong([] { return !CurrentDocument().jobRunning(); }));
  for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();  // a quit queued at a job's end
  EXPECT_EQ(questions.asked, 1);
  EXPECT_TRUE(Window1Open.load());
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), results);
  EXPECT_EQ(CurrentDocument().lines()[6], "2 DATE 12 MAY 1900");
  EXPECT_TRUE(CurrentDocument().changed());
}

// A quit that stopped the record table build and was then refused by a window builds the table
// again: the program is as it was before the quit.
TEST_F(MainWindowTest, AQuitRefusedByAWindowBuildsTheStoppedTableAgain) {
  Load(ManyPersons(150000).c_str());
  auto* keeping = new KeepingWindow;  // goes with the test's other windows
  keeping->show();
  ASSERT_TRUE(test::ActivateWindow(window_));  // before the build: the press runs no events
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);  // the build waits for the quit's stop
  ASSERT_TRUE(window_->controller().rebuildTable());
  QString stoppedTable;  // the buttons as the stopped build left them
  QObject::connect(DocumentJob::running(), &DocumentJob::ended, test::TestScope(),
                   [&] { stoppedTable = window_->recordButton(1)->text(); });
  ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
  held.release();
  EXPECT_TRUE(WaitLong([&] { return keeping->asked > 0; }));
  EXPECT_EQ(stoppedTable, "INDI (0)");
  // The refused quit's rebuild, to its end.
  EXPECT_TRUE(WaitLong([&] { return window_->recordButton(1)->text() == "INDI (150000)"; }))
      << window_->recordButton(1)->text().toStdString();
  EXPECT_TRUE(Window1Open.load());
  EXPECT_TRUE(keeping->isVisible());
}

namespace {
// Answers every question box while it lives: "Nicht speichern" where the box has it (Open's
// unsaved-changes question), else "Abbrechen"; counts the unsaved-changes questions and the
// language editor's.
class DroppingAnswers {
 public:
  DroppingAnswers() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      if (box->text() == QString::fromStdString(Text(28))) ++unsaved;
      if (box->text() == QString::fromStdString(WithLineBreaks(Text(613)))) ++editor;
      QAbstractButton* cancel = nullptr;
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QString::fromStdString(Text(16))) {
          button->click();
          return;
        }
        if (button->text() == QString::fromStdString(Text(24))) cancel = button;
      }
      if (cancel) cancel->click();
    });
    timer_.start(20);
  }
  int unsaved = 0;
  int editor = 0;

 private:
  QTimer timer_;
};
}  // namespace

// Open over a changed document, "Nicht speichern", then Quit while the next file loads: the
// dropped changes ask nothing more. The quit stops the load and ends the program; a language
// editor with unapplied edits, which Open's closing of the windows kept, still asks and keeps it.
class QuitDuringTheNextLoad : public MainWindowTest {
 protected:
  // The fixture loaded with File → Open as the app's handler, and a language editor with
  // unapplied edits when `editorKept`.
  void LoadWithOpenHandler(bool editorKept) {
    Load(kFixture);
    addMenuHandler("Ablageoeffnen", [this] {
      window_->controller().open();
      return true;
    });
    if (editorKept) {
      LanguageEditor* editor = SingleWindow<LanguageEditor>::show();
      ASSERT_TRUE(test::ActivateWindow(editor));
      QTest::keyClicks(editor->nameField(), "x");
      ASSERT_TRUE(editor->changed());
    }
    window_->show();
  }

  // A cell edit that changes the document.
  void EditACell() {
    ASSERT_TRUE(test::ActivateWindow(window_));
    RecordTableView* table = window_->recordTable();
    table->selectRow(table->recordModel()->index(2, 0));  // 0 @F1@ FAM, line 10
    QTest::keyClick(table, Qt::Key_F2);
    QLineEdit* cell = table->lineEditor(table->selectedRow());
    ASSERT_NE(cell, nullptr);
    cell->selectAll();
    QTest::keyClicks(cell, "0 @F7@ FAM");
    QTest::keyClick(cell, Qt::Key_Return);
    ASSERT_TRUE(CurrentDocument().changed());
  }

  // Ctrl+O, and `file` taken in the file dialog.
  void OpenInTheDialog(const QString& file) {
    WhenModalShows([file](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(file);
      static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_O, Qt::ControlModifier));
  }

  // Returns once the quit has run to its end (the program ended, or a window kept it).
  void OpenOverAnEditThenQuit(bool editorKept) {
    LoadWithOpenHandler(editorKept);
    const QString other = dir_->filePath("other.ged");
    test::WriteTestFile(other, "0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n");
    EditACell();

    DroppingAnswers answers;
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);  // the load waits for the quit
    OpenInTheDialog(other);
    ASSERT_EQ(answers.unsaved, 1);
    ASSERT_EQ(answers.editor, editorKept ? 1 : 0);
    ASSERT_NE(DocumentJob::running(), nullptr);  // the load, held
    EXPECT_EQ(SingleWindow<LanguageEditor>::isOpen(), editorKept);

    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
    DocumentJobTestSeam::release();
    // The end: the program ended, a window kept it, or the quit asked about the document.
    const bool ended = WaitLong([&] {
      return !CurrentDocument().jobRunning() && (!Window1Open.load() || answers.editor == 2 || answers.unsaved > 1);
    });
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();  // a quit queued at a job's end
    unsaved_ = answers.unsaved;
    editorAsked_ = answers.editor;
    ASSERT_TRUE(ended);
    EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Abbruch durch Benutzer."});  // the load the quit stopped
  }
  int unsaved_ = 0;
  int editorAsked_ = 0;
};

TEST_F(QuitDuringTheNextLoad, AsksNothingAboutTheDroppedChangesAndEndsTheProgram) {
  OpenOverAnEditThenQuit(false);
  EXPECT_EQ(unsaved_, 1);  // Open's question only
  EXPECT_FALSE(Window1Open.load());
}

TEST_F(QuitDuringTheNextLoad, AnEditorWithUnappliedEditsStillAsksAndKeepsTheProgram) {
  OpenOverAnEditThenQuit(true);
  EXPECT_EQ(unsaved_, 1);
  EXPECT_EQ(editorAsked_, 2);  // at Open's closing of the windows, and at the quit
  EXPECT_TRUE(Window1Open.load());
  EXPECT_TRUE(SingleWindow<LanguageEditor>::isOpen());
}

// "Nicht speichern", then a load that leaves the document in place (its encoding question
// cancelled): the changes are still there and still unsaved, and a quit asks about them.
TEST_F(QuitDuringTheNextLoad, ALoadThatKeepsTheChangedDocumentLeavesItsChangesForTheQuitToAsk) {
  LoadWithOpenHandler(false);
  const QString asked = dir_->filePath("asked.ged");
  test::WriteTestFile(asked, "0 HEAD\n1 SOUR X\n1 NOTE y\n");  // no CHAR and no second record: asked
  EditACell();

  DroppingAnswers answers;
  // The encoding question that follows the file dialog is cancelled.
  QTimer cancelQuestion;
  QObject::connect(&cancelQuestion, &QTimer::timeout, [] {
    if (auto* question = EncodingQuestionWindow::current()) question->cancelButton()->click();
  });
  cancelQuestion.start(20);
  OpenInTheDialog(asked);
  ASSERT_TRUE(WaitLong([] { return !CurrentDocument().jobRunning(); }));
  cancelQuestion.stop();
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Abbruch durch Benutzer."});
  ASSERT_EQ(answers.unsaved, 1);
  EXPECT_TRUE(CurrentDocument().changed());
  EXPECT_EQ(CurrentDocument().lines()[10], "0 @F7@ FAM");

  ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
  ASSERT_TRUE(WaitLong([&] { return answers.unsaved == 2; }));  // answered with its "Abbrechen"
  EXPECT_TRUE(Window1Open.load());
  EXPECT_TRUE(CurrentDocument().changed());
}

// A refused find next changes nothing and beeps: its keys do not move the selection or reset the
// find position, and no cell editor opens while a job holds the document.
TEST_F(MainWindowTest, FindNextKeysAndCellEditsDuringAJobChangeNothingAndBeep) {
  Load(kFixture);
  int beeps = 0;
  const Services saved = test::ChangeServices([&beeps](Services& recording) { recording.beep = [&beeps] { ++beeps; }; });
  window_->controller().setSearchTerm("Anna");
  SingleWindow<SearchWindow>::show();
  auto* field = SingleWindow<SearchWindow>::ifOpen()->findChild<QLineEdit*>("TextField1");
  ASSERT_NE(field, nullptr);
  field->setText("Carl");  // a changed term would start from the top
  window_->controller().setFindPosition(9);
  window_->controller().showLine(13, true);  // "1 NAME Carl /Dorn/"
  RecordTableView* table = window_->recordTable();
  const std::int64_t selected = Selected();

  // A job that holds the document until the test lets it go.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(window_->controller().startSearch(
      window_, "Test/Suche", [released](const LineTable&, std::stop_token) -> DocumentController::SearchOutcome {
        released.wait();
        return {};
      }));
  QTest::keyClick(table, Qt::Key_Return);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(Selected(), selected);
  EXPECT_EQ(window_->controller().findPosition(), 9);

  // F2 and a double-click on the selected row.
  QTest::keyClick(table, Qt::Key_F2);
  EXPECT_EQ(OpenEditor(table), nullptr);
  EXPECT_EQ(beeps, 2);
  const QPoint at = table->rowRect(table->selectedRow()).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(OpenEditor(table), nullptr);
  EXPECT_EQ(beeps, 3);

  release.set_value();
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  installServices(saved);
}

// Every way out of a load but a failure or a stop runs the closing steps: with the automatic
// analysis set, a cancelled open dialog and a dropped folder start the analysis of the document
// in place.
TEST_F(MainWindowTest, ACancelledOpenOrADroppedFolderStillStartsTheAutomaticAnalysis) {
  Load(kFixture);
  AnalyseAutostart = true;
  std::vector<std::string> analysed;
  const Services saved = test::ChangeServices([&](Services& recording) {
    recording.startAnalysis = [&analysed](const AnalysisStart& start) { analysed.push_back(start.title); };
  });
  WhenModalShows([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  window_->controller().open();  // File → Open
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_EQ(analysed.size(), 1u);

  DropOn(window_, dir_->path());
  ASSERT_TRUE(test::RunEventsUntil([&] { return analysed.size() == 2u; }));
  EXPECT_EQ(CurrentDocument().fileName(), "fixture.ged");
  for (const std::string& title : analysed) EXPECT_NE(title.find("fixture.ged"), std::string::npos) << title;
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{Text(553)});
  installServices(saved);
  AnalyseAutostart = false;
}

// The Analyse button while a run goes on only brings the results window to the front: the same
// window, the same run, which goes on to its end.
TEST_F(MainWindowTest, AnalyseDuringARunBringsItsWindowToTheFront) {
  Load(kFixture);
  test::HeldRun hold;
  QTest::mouseClick(window_->toolButton(3), Qt::LeftButton);
  QPointer<ResultsWindow> results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_TRUE(results);
  ASSERT_TRUE(test::RunEventsUntil([&] { return hold.held(); }));
  const std::shared_ptr<AnalysisRun> run = results->run();
  ASSERT_TRUE(results->running());

  // The user comes back to the main window and clicks Analyse again.
  showInFront(window_);
  ASSERT_TRUE(test::WaitUntilActive(window_));
  QTest::mouseClick(window_->toolButton(3), Qt::LeftButton);
  ASSERT_TRUE(results);
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), results.data());
  EXPECT_EQ(results->run(), run);
  EXPECT_FALSE(run->StopRequested());
  EXPECT_TRUE(test::WaitUntilActive(results.data()));

  hold.release();
  ASSERT_TRUE(test::RunEventsUntil([&] { return !results->running(); }));
  EXPECT_FALSE(hold.stoppedWhileHeld());
  EXPECT_TRUE(run->Finished());
  results->closeByCode();
}

// Rows that the font kerns wider than their letters' advances can be read to their ends: a
// top-level note of 300 × "A", and the names of kerned pairs in a record opened.
TEST_F(MainWindowTest, RecordTableReachesTheEndsOfKernedRows) {
  const std::string kerned = "0 @N1@ NOTE " + std::string(300, 'A') + "|END";
  std::string names = "1 NOTE";
  for (int i = 0; i < 8; ++i) names += " HAAS-OLSEN /AAGAARD/ AASEN MAAS";
  names += "|";
  Load(("0 HEAD\n1 CHAR UTF-8\n" + kerned + "\n0 @I1@ INDI\n" + names + "\n0 TRLR\n").c_str());
  RecordTableView* table = window_->recordTable();
  ASSERT_EQ(table->model()->rowCount(), 4);
  const int indent = table->style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, table);
  ASSERT_TRUE(test::SettleScrollBars(table));
  ASSERT_TRUE(test::WheelToRightEnd(table));
  EXPECT_TRUE(test::ShowsRowEnd(table, table->model()->index(1, 0), indent));

  ASSERT_TRUE(test::ActivateWindow(window_));
  const QModelIndex person = table->recordModel()->index(2, 0);
  table->selectRow(person);
  QTest::keyClick(table, Qt::Key_Right);
  ASSERT_TRUE(table->isExpanded(person));
  const QModelIndex inner = table->model()->index(3, 0);
  ASSERT_EQ(inner.data().toString().toStdString(), names);
  ASSERT_TRUE(test::SettleScrollBars(table));
  ASSERT_TRUE(test::WheelToRightEnd(table));
  EXPECT_TRUE(test::ShowsRowEnd(table, inner, 2 * indent));
}

// The record table scrolls sideways to the last character of its widest row, and not much
// further: a note of 1,800 characters, a note whose 150 tabs reach 12,000 pixels, an opened
// record's wider line; the range follows a record's opening and closing. Each range is read once
// the scroll bars have settled.
TEST_F(MainWindowTest, RecordTableScrollsToTheEndOfItsWidestRow) {
  std::string note = "0 @N1@ NOTE";
  while (note.size() < 1'800) note += " W\xC3\xBCste";
  std::string tabs = "0 @N2@ NOTE";
  for (int i = 0; i < 150; ++i) tabs += "a\t";
  tabs += "|ENDTAB";
  std::string inner = "1 NOTE";
  while (inner.size() < 2'400) inner += " Wm";
  const std::string text = "0 HEAD\n1 CHAR UTF-8\n" + note + "\n" + tabs + "\n0 @I1@ INDI\n" + inner + "\n0 TRLR\n";
  Load(text.c_str());
  RecordTableView* table = window_->recordTable();
  ASSERT_EQ(table->model()->rowCount(), 5);
  const int indent = table->style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, table);
  ASSERT_TRUE(test::SettleScrollBars(table));
  ASSERT_TRUE(test::WheelToRightEnd(table));
  for (int row : {1, 2}) EXPECT_TRUE(test::ShowsRowEnd(table, table->model()->index(row, 0), indent)) << row;
  const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
  const double drawn = indent + test::LaidWidth(QString::fromStdString(tabs), table->font()) + 2 * margin;
  EXPECT_LE(table->horizontalScrollBar()->maximum() + table->viewport()->width(), drawn * 1.1 + 8);
  const int loadedWidth = table->horizontalScrollBar()->maximum();

  ASSERT_TRUE(test::ActivateWindow(window_));
  const QModelIndex person = table->recordModel()->index(3, 0);
  table->selectRow(person);
  QTest::keyClick(table, Qt::Key_Right);
  ASSERT_TRUE(table->isExpanded(person));
  const QModelIndex innerRow = table->model()->index(4, 0);
  ASSERT_EQ(innerRow.data().toString().toStdString(), inner);
  ASSERT_TRUE(test::SettleScrollBars(table));
  ASSERT_TRUE(test::WheelToRightEnd(table));
  EXPECT_TRUE(test::ShowsRowEnd(table, innerRow, 2 * indent));
  EXPECT_GT(table->horizontalScrollBar()->maximum(), loadedWidth);

  QTest::keyClick(table, Qt::Key_Left);
  ASSERT_FALSE(table->isExpanded(person));
  ASSERT_TRUE(test::SettleScrollBars(table));
  EXPECT_EQ(table->horizontalScrollBar()->maximum(), loadedWidth);
}
