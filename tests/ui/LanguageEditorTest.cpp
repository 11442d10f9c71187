#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QDialog>

#include <string>
#include <utility>
#include <vector>

#include "TestApplication.h"
#include "TestServices.h"
#include "ui/main/MenuBar.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/LanguageTestSupport.h"
#include "core/TextTable.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/LanguageLoad.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/CellEditor.h"

namespace vnt::ui {
namespace {

std::string readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

class LanguageEditorTest : public testing::LanguageFixture {
 protected:
  void SetUp() override {
    test::TestApplication();
    LanguageFixture::SetUp();
    // The editor follows every language load; the fixture puts the services back.
    test::ChangeServices(
        [](Services& windows) { windows.language.languageLoaded = languageLoadHooks().languageLoaded; });
    // English is running, with a flag of its own.
    EditLanguageStrings() = *BuiltInLanguageTexts("English");
    runningFlag = QImage(30, 20, QImage::Format_ARGB32);
    runningFlag.fill(QColor(0, 0, 200));
    LanguageFlag() = runningFlag;
  }
  void TearDown() override {
    if (LanguageEditor* editor = SingleWindow<LanguageEditor>::ifOpen()) {
      answer(615);
      editor->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LanguageFixture::TearDown();
  }

  // Answers the next question with the button captioned with text `button`.
  void answer(int button) {
    asked = false;
    QTimer::singleShot(0, test::TestScope(), [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      asked = true;
      for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == QString::fromStdString(Text(button))) candidate->click();
    });
  }

  LanguageEditor* openEditor() {
    LanguageEditor* editor = SingleWindow<LanguageEditor>::show();
    EXPECT_TRUE(test::ActivateWindow(editor));
    return editor;
  }

  // Clicks the translation of `row` and types `text` over it.
  static void editRow(LanguageEditor* editor, int row, const QString& text) {
    ASSERT_TRUE(test::ActivateWindow(editor));  // a question box may have had the focus
    QTableView* list = editor->list();
    const QModelIndex cell = list->model()->index(row, 1);
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->selectedText(), field->text());  // the whole text is selected
    field->insert(text);  // typed over the selection
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  // Presses `key` in `window` and answers its question with the button captioned with text
  // `button`. The window is active first: the press then runs no events before the question.
  void closeByKey(QWidget* window, int button, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    ASSERT_TRUE(test::ActivateWindow(window));
    answer(button);
    ASSERT_TRUE(test::PressInActiveWindow(window, key, modifiers));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QString settingsFile(const QString& name) const {
    return QDir(QString::fromStdString(settingsFolder())).filePath(name);
  }

  QImage runningFlag;
  bool asked = false;
};

TEST_F(LanguageEditorTest, OpensWithTheRunningLanguageAndClosesWithoutQuestionWhenUntouched) {
  LanguageEditor* editor = openEditor();
  EXPECT_EQ(SingleWindow<LanguageEditor>::show(), editor);  // one window
  EXPECT_TRUE(LanguageEditorOffen());
  EXPECT_EQ(editor->windowTitle().toStdString(), Text(623));
  ASSERT_EQ(editor->rows().size(), GermanOriginalTexts().size());
  EXPECT_EQ(editor->rows()[22], Text(22));
  EXPECT_EQ(editor->nameField()->text(), "English");
  EXPECT_TRUE(editor->flagText()->toPlainText().startsWith("<Beginn DATA>\nW:30\nH:20\n"));
  EXPECT_EQ(editor->canvas()->width(), 90);
  EXPECT_FALSE(editor->changed());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(settingsFolder())).isDir());  // the folder is made

  const TextList before = LanguageStrings();
  answer(615);
  QTest::keyClick(editor, Qt::Key_Escape);  // a question box would be answered inside the key press
  EXPECT_FALSE(asked);
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), nullptr);  // gone at once, before it is deleted
  EXPECT_FALSE(LanguageEditorOffen());
  EXPECT_EQ(LanguageStrings(), before);
  EXPECT_EQ(LanguageFlag(), runningFlag);

  // A new editor made before the old one is deleted keeps its open flag. No events may run before the
  // new one is made: they would delete the old one, and the new one could then take its address.
  const QPointer<LanguageEditor> closed = editor;
  ASSERT_FALSE(closed.isNull());
  LanguageEditor* next = openEditor();
  EXPECT_NE(next, editor);  // both were alive when the new one was made
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), next);
  EXPECT_TRUE(LanguageEditorOffen());
}

TEST_F(LanguageEditorTest, CloseQuestionCancelKeepsEditsDoNotApplyChangesNothing) {
  LanguageEditor* editor = openEditor();
  editRow(editor, 5, "Fünf");
  EXPECT_TRUE(editor->changed());
  EXPECT_EQ(editor->rows()[5], "Fünf");
  QTemporaryDir folder;
  const QString notAPicture = folder.filePath("flag.jpg");
  test::WriteTestFile(notAPicture, "not a picture");
  const QString flagBefore = editor->flagText()->toPlainText();
  editor->takePictureFile(notAPicture);  // nothing changes, nothing is shown
  EXPECT_EQ(editor->flagText()->toPlainText(), flagBefore);
  EXPECT_TRUE(shown.empty());

  closeByKey(editor, 24, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(asked);
  ASSERT_EQ(SingleWindow<LanguageEditor>::ifOpen(), editor);
  EXPECT_EQ(editor->rows()[5], "Fünf");

  const TextList before = LanguageStrings();
  closeByKey(editor, 615, Qt::Key_Escape);
  EXPECT_TRUE(asked);
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), nullptr);
  EXPECT_EQ(LanguageStrings(), before);
  EXPECT_EQ(LanguageFlag(), runningFlag);
  EXPECT_FALSE(QFileInfo::exists(settingsFile("language.txt")));
}

// A translation cell opened by a click and left with Return as it was changes nothing and marks
// nothing changed, so closing asks no question. A translation longer than the cell's editor holds is
// not opened, by a click or by the arrow key: a notice says so and the translation stays whole.
TEST_F(LanguageEditorTest, ACellLeftAsItWasMarksNothingAndALongTranslationIsNotOpened) {
  const std::string longText = std::string(100'000, 'x') + " end";
  EditLanguageStrings()[6] = longText;
  LanguageEditor* editor = openEditor();
  ASSERT_TRUE(editor->rows()[6] == longText);
  const language::Rows before = editor->rows();
  QTableView* list = editor->list();
  const auto click = [list](int row) {
    const QModelIndex cell = list->model()->index(row, 1);
    list->scrollTo(cell);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
  };
  const auto cellEditor = [list] {
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return field && field->parentWidget() == list->viewport() ? field : nullptr;
  };
  const auto refused = [this] {
    EXPECT_TRUE(test::RunEventsUntil([this] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Text(kTextTooLongToEdit));
    shown.clear();
  };

  click(5);
  QLineEdit* field = cellEditor();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toStdString(), editor->rows()[5]);
  QTest::keyClick(field, Qt::Key_Return);
  QCoreApplication::processEvents();  // the cell takes the editor's text after the key
  EXPECT_EQ(cellEditor(), nullptr);
  EXPECT_FALSE(editor->changed());

  click(5);
  ASSERT_NE(cellEditor(), nullptr);
  QTest::keyClick(cellEditor(), Qt::Key_Down);  // into the long translation
  EXPECT_EQ(list->currentIndex().row(), 6);
  EXPECT_EQ(cellEditor(), nullptr);
  refused();
  click(6);
  EXPECT_EQ(cellEditor(), nullptr);
  refused();
  EXPECT_TRUE(editor->rows() == before) << editor->rows()[6].size();  // not printed: 100,000 characters
  EXPECT_FALSE(editor->changed());

  answer(615);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(asked);
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), nullptr);
  EXPECT_TRUE(LanguageStrings()[6] == longText) << LanguageStrings()[6].size();
}

// Quit with unapplied edits asks the editor's question before the main window closes; its
// cancel keeps the program running with every window open.
TEST_F(LanguageEditorTest, QuitAsksAboutUnappliedEditsAndCancelKeepsTheProgram) {
  mainWindow();
  ASSERT_TRUE(Window1Open.load());
  CurrentDocument().setChanged(false);
  LanguageEditor* editor = openEditor();
  editRow(editor, 5, "Fünf");
  answer(24);
  quitItem()->trigger();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Window1Open.load());
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), editor);
  EXPECT_EQ(editor->rows()[5], "Fünf");

  // The quit that goes on: "do not apply" closes the editor, then the main window.
  answer(615);
  quitItem()->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), nullptr);
  EXPECT_FALSE(Window1Open.load());
}

TEST_F(LanguageEditorTest, ReturnAppliesAndStoresTheTranslationUnderItsName) {
  LanguageEditor* editor = openEditor();
  editRow(editor, 3, "three<CR>lines \"quoted\"");
  editor->nameField()->setText(" Klingon ");
  editor->flagText()->clear();  // no flag: the blank one is applied
  editor->list()->setFocus();
  QTest::keyClick(editor->list(), Qt::Key_Return);
  EXPECT_FALSE(editor->changed());
  const std::string current = readFile(settingsFile("language.txt"));
  EXPECT_EQ(current.rfind("<Klingon>\nLanguageDate: ", 0), 0u);
  EXPECT_NE(current.find("\nLanguageStrings(3)=\"three<CR>lines \"quoted\"\"\n"), std::string::npos);
  EXPECT_EQ(readFile(settingsFile("Klingon - language.txt")), current);
  EXPECT_EQ(LanguageStrings()[3], "three\nlines \"quoted\"");
  EXPECT_EQ(LanguageStrings().size(), GermanOriginalTexts().size());
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_FALSE(languageItem()->icon().isNull());

  // Nothing left to apply: a second Return writes nothing.
  QFile::remove(settingsFile("language.txt"));
  QTest::keyClick(editor->list(), Qt::Key_Return);
  EXPECT_FALSE(QFileInfo::exists(settingsFile("language.txt")));

  // A name that cannot name a file is refused before anything is written or applied.
  editRow(editor, 4, "vier");
  editor->nameField()->setText("../Klingon");
  QTest::keyClick(editor->list(), Qt::Key_Return);
  EXPECT_TRUE(editor->changed());
  EXPECT_FALSE(QFileInfo::exists(settingsFile("language.txt")));
  EXPECT_NE(LanguageStrings()[4], "vier");
  ASSERT_EQ(shown.size(), 1u);
}

TEST_F(LanguageEditorTest, NewAndOpenChangeOnlyTheListAndAskFirst) {
  LanguageEditor* editor = openEditor();
  editRow(editor, 7, "sieben");
  const TextList running = LanguageStrings();

  answer(24);
  editor->newCommand();
  EXPECT_TRUE(asked);
  EXPECT_EQ(editor->rows()[7], "sieben");

  answer(615);
  editor->newCommand();
  EXPECT_EQ(editor->rows(), GermanOriginalTexts());
  EXPECT_EQ(editor->nameField()->text(), "deutsch");
  EXPECT_TRUE(editor->flagText()->toPlainText().isEmpty());
  EXPECT_TRUE(editor->changed());
  EXPECT_EQ(LanguageStrings(), running);

  // Save as writes the file and applies; Open reads it back with its flag.
  QTemporaryDir folder;
  const QString saved = folder.filePath("mine.txt");
  editor->nameField()->setText("Mine");
  editRow(editor, 9, "neun \"x\" y");
  QImage picture(10, 10, QImage::Format_ARGB32);  // square: stretched to the flag's shape
  picture.fill(QColor(200, 0, 0));
  ASSERT_TRUE(picture.save(folder.filePath("flag.png")));
  editor->takePictureFile(folder.filePath("flag.png"));
  EXPECT_EQ(editor->canvas()->width(), 88);
  EXPECT_TRUE(editor->flagText()->toPlainText().startsWith("<Beginn DATA>\nW:22\nH:15\n"));
  editor->saveAs(saved);
  EXPECT_EQ(LanguageStrings()[9], "neun \"x\" y");
  EXPECT_TRUE(editor->changed());  // Save as leaves the mark

  answer(615);
  editor->newCommand();
  editor->openFile(saved);
  EXPECT_EQ(editor->nameField()->text(), "Mine");
  EXPECT_EQ(editor->rows()[9], "neun \"x\" y");
  EXPECT_TRUE(editor->flagText()->toPlainText().startsWith("<Beginn DATA>\nW:22\nH:15\n"));

  editor->openFile(folder.filePath("missing.txt"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, Text(611));
}

// The load-picture button takes a flag from a ".jpg" file only, whatever the case; another picture
// file, although the dialog offers it, is refused with a notice and changes nothing.
TEST_F(LanguageEditorTest, TheLoadButtonTakesAFlagFromAJpgFileOnly) {
  LanguageEditor* editor = openEditor();
  auto* tabs = editor->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  QPushButton* load = nullptr;
  for (QPushButton* button : editor->findChildren<QPushButton*>())
    if (button->text() == QString::fromStdString(Text(606))) load = button;
  ASSERT_TRUE(load && load->isVisible());

  QTemporaryDir folder;
  QImage picture(10, 10, QImage::Format_ARGB32);
  picture.fill(QColor(200, 0, 0));
  const auto choose = [&](const QString& name) {
    const QString path = folder.filePath(name);
    ASSERT_TRUE(picture.save(path, "PNG"));  // read by its content, whatever the name says
    // The dialog is answered when it shows, with the whole path in its name field: typed key by
    // key, the field's completer could take the keys while the folder is still being read, and
    // selectFile() leaves the field alone for a name the type filter hides.
    test::WhenModalShows([path](QWidget* modal) {
      auto* name = modal->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr) << modal->metaObject()->className();
      name->setText(path);
      static_cast<QDialog*>(modal)->accept();  // the dialog takes the named file as its answer
    });
    QTest::mouseClick(load, Qt::LeftButton);
  };
  const QString flag = editor->flagText()->toPlainText();
  for (const char* refused : {"flag.png", "flag.jpeg", "flag.jpg.tif"}) {
    shown.clear();
    choose(refused);
    ASSERT_EQ(shown.size(), 1u) << refused;
    EXPECT_EQ(shown[0].text, Text(600)) << refused;
    EXPECT_EQ(editor->flagText()->toPlainText(), flag) << refused;
    EXPECT_FALSE(editor->changed()) << refused;
  }
  shown.clear();
  choose("flag.JPG");
  EXPECT_TRUE(shown.empty());
  // Drawn into the flag picture the editor holds (the running language's).
  EXPECT_TRUE(editor->flagText()->toPlainText().startsWith("<Beginn DATA>\nW:30\nH:20\n"));
  EXPECT_NE(editor->flagText()->toPlainText(), flag);
  EXPECT_TRUE(editor->changed());
}

TEST_F(LanguageEditorTest, FollowsALanguageLoad) {
  LanguageEditor* editor = openEditor();
  LoadLanguageProperties({}, GermanLanguageText());
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->nameField()->text(), "Deutsch");
  EXPECT_EQ(editor->rows()[22], std::string(GermanText(22)));
  EXPECT_FALSE(editor->changed());

  // With changes not yet applied it closes, asking first.
  editRow(editor, 2, "zwei");
  LoadLanguageProperties({}, BuiltInLanguages()[2].text());
  answer(615);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(asked);
  EXPECT_EQ(SingleWindow<LanguageEditor>::ifOpen(), nullptr);
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_NE(LanguageStrings()[2], "zwei");
}

TEST_F(LanguageEditorTest, SearchAndArrowKeys) {
  LanguageEditor* editor = openEditor();
  const int last = static_cast<int>(editor->rows().size()) - 1;
  editRow(editor, 100, "unique-marker");
  editRow(editor, last, "unique-marker too");

  editor->searchField()->setText("UNIQUE-MARKER");
  editor->searchCommand();
  EXPECT_EQ(editor->list()->selectionModel()->selectedRows().front().row(), 100);
  EXPECT_EQ(editor->searchStart(), 101);
  EXPECT_EQ(editor->searchButton()->text().toStdString(), Text(20));
  editor->searchField()->setText("unique-marker t");  // a new text goes on below the hit
  EXPECT_EQ(editor->searchButton()->text().toStdString(), Text(19));
  editor->searchCommand();
  EXPECT_EQ(editor->list()->selectionModel()->selectedRows().front().row(), last);
  editor->searchCommand();  // after the last row: from the top again
  EXPECT_EQ(editor->list()->selectionModel()->selectedRows().front().row(), last);
  EXPECT_EQ(editor->searchStart(), last + 1);
  // German texts and numbers are not searched; without a hit the selection stays.
  editor->searchField()->setText(QString::fromStdString(std::string(GermanText(19))));
  editor->searchCommand();
  EXPECT_EQ(editor->searchStart(), 0);
  EXPECT_EQ(editor->list()->selectionModel()->selectedRows().front().row(), last);
  EXPECT_EQ(editor->searchButton()->text().toStdString(), Text(19));

  // The arrow keys move the edit; not beyond the last row.
  QTableView* list = editor->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(last - 1, 1)).center());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(list->currentIndex().row(), last);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(list->currentIndex().row(), last - 1);
}

// The editor's file dialogs are titled with its buttons' texts in the program's language, not with
// the toolkit's English.
TEST_F(LanguageEditorTest, TheFileDialogsAreTitledWithTheButtonsTexts) {
  EditLanguageStrings() = GermanOriginalTexts();  // the toolkit's English titles differ from it
  LanguageEditor* editor = openEditor();
  struct Case {
    const char* name;
    std::function<void()> open;
    int title;
    std::vector<std::string> notices;  // after the dialog is cancelled
  };
  const std::vector<Case> cases = {
      {"open", [editor] { editor->openCommand(); }, 409, {}},                 // "Öffnen"
      {"save as", [editor] { editor->saveAsCommand(); }, 411, {"Die veränderten Daten wurden nicht gesichert!"}},  // "Sichern als"
      {"flag picture", [editor] { editor->loadPictureCommand(); }, 606, {}},  // "Bild für Flagge laden"
  };
  for (const Case& c : cases) {
    QString title;
    test::WhenModalShows([&title](QWidget* modal) {
      title = modal->windowTitle();
      static_cast<QDialog*>(modal)->reject();
    });
    c.open();
    EXPECT_EQ(title, QString::fromUtf8(GermanText(c.title).data(), static_cast<qsizetype>(GermanText(c.title).size())))
        << c.name;
    std::vector<std::string> notices;
    for (const auto& notice : std::exchange(shown, {})) notices.push_back(notice.text);
    EXPECT_EQ(notices, c.notices) << c.name;
  }
}

}  // namespace
}  // namespace vnt::ui
