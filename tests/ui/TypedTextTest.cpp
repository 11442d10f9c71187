// What is typed into the record table's line editor is never dropped: a save, a reload or a quit
// that comes while the editor is open writes it or asks about it first, and an edit ended while a
// job holds the document stays in its editor.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "DocumentJobSeam.h"
#include "TestApplication.h"
#include "TestServices.h"

#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/main/DocumentController.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/main/RecordTableModel.h"
#include "ui/main/RecordTableView.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

constexpr int kSaveAsUtf8Question = 17;  // its buttons: 15 "Speichern", 16 "Nicht speichern"
constexpr int kUnsavedChangesQuestion = 28;
constexpr int kSave = 15;
constexpr int kCancel = 24;  // "Abbrechen"

const char* kFixture =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Anna /Berg/\n"
    "0 @I2@ INDI\n1 NAME Carl /Dorn/\n"
    "0 TRLR\n";

// Answers every message box of text `question` that shows while it lives with its button of text
// `button`, and counts them.
class Boxes {
 public:
  Boxes(int question, int button) : answers_{{question, button}} {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box == last_) return;
      for (const auto& [question, button] : answers_) {
        if (box->text() != QString::fromStdString(Text(question))) continue;
        last_ = box;
        ++asked_[question];
        for (QAbstractButton* candidate : box->buttons())
          if (candidate->text() == QString::fromStdString(Text(button))) candidate->click();
      }
    });
    poll_.start(20);
  }
  int asked(int question) const {
    const auto found = asked_.find(question);
    return found == asked_.end() ? 0 : found->second;
  }

 private:
  std::map<int, int> answers_;
  std::map<int, int> asked_;
  QTimer poll_;
  QMessageBox* last_ = nullptr;
};

class TypedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    window_ = mainWindow();
    dir_ = std::make_unique<QTemporaryDir>();
    test::ChangeServices([this](Services& seam) { seam.beep = [this] { ++beeps_; }; });
    // The menu's Save as the program binds it.
    bound_ = QObject::connect(saveItem(), &QAction::triggered, [this] { window_->controller().save(); });
    ended_ = QObject::connect(&window_->controller(), &DocumentController::saveEnded,
                              [this](bool written) { saved_ = written; });
  }
  void TearDown() override {
    // The document held by a test in place of a job is free again.
    if (CurrentDocument().jobRunning() && !DocumentJob::running()) CurrentDocument().endJob();
    QObject::disconnect(bound_);
    QObject::disconnect(ended_);
    if (Window1Open.load()) {
      CurrentDocument().setChanged(false);
      // An editor left open would write into the next test's document.
      if (QLineEdit* editor = Editor()) QTest::keyClick(editor, Qt::Key_Escape);
    }
  }

  // Loads `bytes` as a file of the temporary folder through the window.
  void Load(const QByteArray& bytes, const char* name = "typed.ged") {
    path_ = dir_->filePath(name);
    test::WriteTestFile(path_, bytes);
    window_->controller().open(path_);
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    window_->show();
  }
  RecordTableView* Table() const { return window_->recordTable(); }
  QLineEdit* Editor() const { return Table()->lineEditor(Table()->selectedRow()); }
  // Down to the second row, F2, End and `typed`, as the user does: the editor stays open.
  void TypeIntoSecondRow(const char* typed) {
    ASSERT_TRUE(test::PressInActiveWindow(Table(), Qt::Key_Down));
    ASSERT_TRUE(test::PressInActiveWindow(Table(), Qt::Key_F2));
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, typed);
    line_ = Table()->selectedLine();
    ASSERT_GT(line_, 0);
  }
  std::string Line() const { return std::string(CurrentDocument().lines()[static_cast<std::size_t>(line_)]); }

  MainWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> dir_;
  QString path_;
  std::int64_t line_ = -1;
  int beeps_ = 0;
  std::optional<bool> saved_;
  QMetaObject::Connection bound_;
  QMetaObject::Connection ended_;
};

}  // namespace

// An ANSEL file asks before it is written as UTF-8. The edit open when Ctrl+S is pressed is in the
// file that save writes, and the document counts as saved only with it.
TEST_F(TypedTextTest, AnEditOpenWhenASaveBeginsIsInTheSavedFile) {
  QFile sample(QStringLiteral(VNT_SAMPLES_DIR "/TGC55CLF.ged"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  Load(sample.readAll());
  Boxes boxes(kSaveAsUtf8Question, kSave);
  TypeIntoSecondRow(" EDITED");
  const std::string typed = Editor()->text().toStdString();
  ASSERT_TRUE(test::PressInActiveWindow(Editor(), Qt::Key_S, Qt::ControlModifier));
  ASSERT_TRUE(test::RunEventsUntil([this] { return saved_.has_value(); }));
  EXPECT_EQ(boxes.asked(kSaveAsUtf8Question), 1);
  EXPECT_TRUE(*saved_);
  EXPECT_EQ(Line(), typed);
  EXPECT_TRUE(test::ReadTestFile(path_).contains(QByteArray::fromStdString("\n" + typed + "\n")))
      << "the typed text is not in the saved file";
  EXPECT_FALSE(CurrentDocument().changed());
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(beeps_, 0);
}

// The user goes on typing while the save writes (held on its worker here) and ends the edit with
// Return: the text is in the file the save wrote, or the document still counts as changed and the
// quit asks about it.
TEST_F(TypedTextTest, ReturnDuringAHeldSaveKeepsTheText) {
  Load(kFixture);
  Boxes boxes(kUnsavedChangesQuestion, kCancel);
  TypeIntoSecondRow(" EDITED");
  const std::string typed = Editor()->text().toStdString();
  {
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ASSERT_TRUE(test::PressInActiveWindow(Editor() ? static_cast<QWidget*>(Editor()) : Table(), Qt::Key_S,
                                          Qt::ControlModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);  // the write, held
    ASSERT_TRUE(CurrentDocument().jobRunning());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
    held.release();
    ASSERT_TRUE(test::RunEventsUntil([this] { return saved_.has_value(); }));
  }
  ASSERT_TRUE(*saved_);
  const bool inFile = test::ReadTestFile(path_).contains(QByteArray::fromStdString("\n" + typed + "\n"));
  const bool kept = Line() == typed || (Editor() && Editor()->text().toStdString() == typed);
  EXPECT_TRUE(inFile || kept) << "the typed text is gone";
  ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
  ASSERT_TRUE(test::RunEventsUntil([&] { return boxes.asked(kUnsavedChangesQuestion) > 0 || !Window1Open.load(); }));
  EXPECT_TRUE(inFile || boxes.asked(kUnsavedChangesQuestion) == 1) << "the quit went without asking";
}

// An edit ended while a job holds the document (one that took it with the editor open; every job's
// begin writes the editor first now) is not written and not dropped: the beep says "not now" and
// the editor keeps the text, through Return and a click elsewhere; a quit asks about it. Once the
// document is free, Return writes it; Escape drops an edit as always.
TEST_F(TypedTextTest, AnEditEndedWhileAJobHoldsTheDocumentStaysInItsEditor) {
  Load(kFixture);
  TypeIntoSecondRow(" EDITED");
  QLineEdit* editor = Editor();
  const QString typed = editor->text();
  const std::string before = Line();
  ASSERT_TRUE(CurrentDocument().beginJob());
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(beeps_, 1);
  ASSERT_EQ(Editor(), editor);
  EXPECT_EQ(editor->text(), typed);
  EXPECT_EQ(Line(), before);
  // The focus goes elsewhere (a click on another window): the editor stays open.
  Table()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(Editor(), editor);
  EXPECT_EQ(editor->text(), typed);
  {
    Boxes boxes(kUnsavedChangesQuestion, kCancel);
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
    EXPECT_EQ(boxes.asked(kUnsavedChangesQuestion), 1);
    EXPECT_TRUE(Window1Open.load());
  }
  EXPECT_EQ(Editor(), editor);
  CurrentDocument().endJob();
  ASSERT_TRUE(test::ActivateWindow(window_));
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(Line(), typed.toStdString());
  EXPECT_TRUE(CurrentDocument().changed());

  // Escape drops the text, also while the document is held.
  ASSERT_TRUE(test::PressInActiveWindow(Table(), Qt::Key_F2));
  ASSERT_NE(Editor(), nullptr);
  QTest::keyClicks(Editor(), " AGAIN");
  ASSERT_TRUE(CurrentDocument().beginJob());
  QTest::keyClick(Editor(), Qt::Key_Return);
  ASSERT_NE(Editor(), nullptr);
  QTest::keyClick(Editor(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(Editor(), nullptr);
  CurrentDocument().endJob();
  EXPECT_EQ(Line(), typed.toStdString());
}

// A write into the table refused while a job held the document, made by another caller than the
// editor (as a write during a replace-all is), is not taken for the refusal of the next edit:
// Return writes that edit and closes its editor.
TEST_F(TypedTextTest, AWriteRefusedEarlierDoesNotKeepTheNextEditOpen) {
  Load(kFixture);
  RecordTableModel* model = Table()->recordModel();
  ASSERT_TRUE(CurrentDocument().beginJob());
  EXPECT_FALSE(model->setData(model->index(1, 0), QString("0 @I9@ INDI"), Qt::EditRole));
  CurrentDocument().endJob();
  ASSERT_EQ(beeps_, 1);
  TypeIntoSecondRow(" EDITED");
  const QString typed = Editor()->text();
  QTest::keyClick(Editor(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(Editor(), nullptr) << "the edit was written but its editor kept open";
  EXPECT_EQ(Line(), typed.toStdString());
  EXPECT_EQ(beeps_, 1);
}

// While a save holds the document (its write held here), F2 and a double-click open no editor,
// only the beep, and the keys that follow act on the table: End goes to the last row, a typed
// character to the next row that begins with it.
TEST_F(TypedTextTest, F2OrADoubleClickWhileASaveRunsOpensNoEditor) {
  Load(kFixture);
  QAbstractItemModel* rows = Table()->model();
  ASSERT_EQ(rows->rowCount(), 4);  // the four records
  {
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ASSERT_TRUE(test::PressInActiveWindow(Table(), Qt::Key_S, Qt::ControlModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    ASSERT_TRUE(CurrentDocument().jobRunning());
    ASSERT_TRUE(test::PressInActiveWindow(Table(), Qt::Key_F2));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(beeps_, 1);
    test::DoubleClick(Table()->viewport(), Table()->visualRect(rows->index(1, 0)).center());
    EXPECT_EQ(Table()->currentIndex().row(), 1);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_GE(beeps_, 2);
    ASSERT_TRUE(test::PressInActiveWindow(Table(), Qt::Key_End));
    EXPECT_EQ(Table()->currentIndex().row(), 3);
    QTest::keyClicks(Table(), "0");
    EXPECT_EQ(Table()->currentIndex().row(), 0);
    EXPECT_EQ(Editor(), nullptr);
    held.release();
    ASSERT_TRUE(test::RunEventsUntil([this] { return saved_.has_value(); }));
  }
  EXPECT_TRUE(*saved_);
}

// A reload and a quit, pressed with the editor open on an unchanged document, ask about the typed
// text ("Abbrechen" keeps it, written into the document) instead of going on without it.
TEST_F(TypedTextTest, AReloadOrQuitWithAnOpenEditAsksAboutIt) {
  // The menu's Reload as the program binds it.
  const QMetaObject::Connection reload =
      QObject::connect(menuItem("AblageNeuladen"), &QAction::triggered, [this] { window_->controller().reload(); });
  for (const Qt::Key key : {Qt::Key_R, Qt::Key_Q}) {
    SCOPED_TRACE(key == Qt::Key_R ? "reload" : "quit");
    Load(kFixture);
    ASSERT_FALSE(CurrentDocument().changed());
    TypeIntoSecondRow(" EDITED");
    const std::string typed = Editor()->text().toStdString();
    Boxes boxes(kUnsavedChangesQuestion, kCancel);
    ASSERT_TRUE(test::PressInActiveWindow(Editor(), key, Qt::ControlModifier));
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    EXPECT_EQ(boxes.asked(kUnsavedChangesQuestion), 1);
    EXPECT_TRUE(Window1Open.load());
    EXPECT_EQ(Line(), typed);
    EXPECT_TRUE(CurrentDocument().changed());
    CurrentDocument().setChanged(false);
  }
  QObject::disconnect(reload);
}
