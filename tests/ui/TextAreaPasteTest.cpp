// A paste that brings no text (no formats at all, as on X11 a clipboard or selection that no
// program owns; only a picture; only HTML; an empty text) changes no field of the windows and does
// not end the program; a paste with text still pastes. A paste takes at most what its field holds,
// whichever way it comes (keys, Edit menu, the field's own right-click menu, a drop), cut on a whole
// character, and says when it had to cut; areas that only show text take no typing and no paste,
// and still copy.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QImage>
#include <QMessageBox>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest/QTest>

#include <functional>
#include <vector>

#include "TestApplication.h"
#include "TestServices.h"
#include "analysis/ResultLists.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/platform/RowListView.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/main/RecordTableView.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/tools/AnonymiserWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/PatternField.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"

namespace vnt::ui {
namespace {

QWidget* VisibleTopLevel(const char* name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == name && window->isVisible()) return window;
  return nullptr;
}

QWidget* ConversionLog() { return SingleWindow<ConvertDialog>::show()->log(); }

// The CONT area of the sending system's address, opened with "mehr" in the header window.
QWidget* AddressContinuation() {
  EXPECT_TRUE(CurrentDocument().setWelcomeText("0 HEAD\n1 SOUR PROG\n2 CORP Firma\n3 ADDR Street 1\n4 CONT Line 2\n0 TRLR\n"));
  showHeaderInfo();
  QWidget* info = VisibleTopLevel("info");
  auto* more = info ? info->findChild<QPushButton*>("mehr") : nullptr;
  if (!more) return nullptr;
  QTest::mouseClick(more, Qt::LeftButton);
  QWidget* address = VisibleTopLevel("AdressStructure");
  return address ? address->findChild<QPlainTextEdit*>("TextArea1") : nullptr;
}

// The flag's text on the language editor's second page, opened by a click on its tab.
QWidget* LanguageFlagText() {
  LanguageEditor* editor = SingleWindow<LanguageEditor>::show();
  EXPECT_TRUE(test::ActivateWindow(editor));
  auto* tabs = editor->findChild<QTabWidget*>();
  QTabBar* bar = tabs->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(editor->flagText()->parentWidget())).center());
  return editor->flagText();
}

// The editor of a translation in the language editor's list, opened by a click on the cell.
QWidget* LanguageText() {
  CopyToGermanOriginalTexts();  // as the program's start does: the list's rows
  LanguageEditor* editor = SingleWindow<LanguageEditor>::show();
  EXPECT_TRUE(test::ActivateWindow(editor));
  QTableView* list = editor->list();
  const QModelIndex cell = list->model()->index(3, 1);
  list->scrollTo(cell);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
  return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

// The main window with a small file loaded: its line 11 is "1 NAME Anna /Alt/", and its header's
// date is no GEDCOM date (one finding for the results window).
MainWindow* LoadedMainWindow() {
  MainWindow* main = mainWindow();
  main->show();
  QTemporaryDir folder;
  const QString file = folder.filePath("cut.ged");
  test::WriteTestFile(file,
                      "0 HEAD\n1 SOUR TEST\n1 DATE 12.5.2000\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n"
                      "1 CHAR UTF-8\n1 SUBM @U1@\n0 @U1@ SUBM\n1 NAME Tester\n0 @I1@ INDI\n1 NAME Anna /Alt/\n0 TRLR\n");
  main->controller().open(file);
  EXPECT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_EQ(CurrentDocument().lines()[11], "1 NAME Anna /Alt/");
  return main;
}

// The main table's line editor on line 11 of the loaded file, opened by F2.
QLineEdit* LineEditorOn(MainWindow* main) {
  RecordTableView* table = main->recordTable();
  main->goToLine("11");
  if (!test::PressInActiveWindow(table, Qt::Key_F2)) return nullptr;
  return table->lineEditor(table->selectedRow());
}

QWidget* LineEditor() { return LineEditorOn(LoadedMainWindow()); }

// The search window's search field.
QWidget* SearchField() { return SingleWindow<SearchWindow>::show()->field; }

// The text area beneath the header window's values (the header's NOTE).
QWidget* HeaderNote() {
  EXPECT_TRUE(CurrentDocument().setWelcomeText("0 HEAD\n1 CHAR UTF-8\n1 NOTE Eine Notiz\n0 TRLR\n"));
  showHeaderInfo();
  QWidget* info = VisibleTopLevel("info");
  return info ? info->findChild<QPlainTextEdit*>("TextArea1") : nullptr;
}

// The address window's ADDR field.
QWidget* AddressField() {
  if (!AddressContinuation()) return nullptr;
  QWidget* address = VisibleTopLevel("AdressStructure");
  return address ? address->findChild<QLineEdit*>("TextField1") : nullptr;
}

// Closes the language editor, dropping what the earlier pastes changed in it.
void CloseLanguageEditor() {
  LanguageEditor* editor = SingleWindow<LanguageEditor>::ifOpen();
  if (!editor) return;
  test::WhenModalShows([](QWidget* box) {
    for (QAbstractButton* button : static_cast<QMessageBox*>(box)->buttons())
      if (button->text() == QString::fromStdString(Text(615))) button->click();
  });
  editor->close();
}

// The anonymiser's year, which takes only digits.
QWidget* AnonymiserYear() {
  AnonymiserWindow* window = SingleWindow<AnonymiserWindow>::show();
  return window ? window->yearField() : nullptr;
}

QString TextOf(QWidget* area) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(area)) return plain->toPlainText();
  return qobject_cast<QLineEdit*>(area)->text();
}

// Where a click lands: the text of a scrolling area is drawn on its viewport.
QWidget* Surface(QWidget* area) {
  auto* scrolling = qobject_cast<QAbstractScrollArea*>(area);
  return scrolling ? scrolling->viewport() : area;
}

// The paste item of a field's or an area's own menu.
QAction* PasteItem(QMenu* menu) {
  if (auto* named = menu->findChild<QAction*>("edit-paste")) return named;
  const QString field = QCoreApplication::translate("QLineEdit", "&Paste");
  for (QAction* action : menu->actions())
    if (action->text().section(QLatin1Char('\t'), 0, 0) == field) return action;
  return nullptr;
}

// A right-click on `area` and a click on the paste item of the toolkit's menu that opens; a menu
// without a paste item, or whose paste item is off, is closed.
void RightClickPaste(QWidget* area) {
  ASSERT_TRUE(test::AnswerMenu([area] { EXPECT_TRUE(test::ClickInActiveWindow(Surface(area), QPoint(8, 8))); },
                               [](QMenu* menu) {
                                 QAction* paste = PasteItem(menu);
                                 if (paste && paste->isEnabled())
                                   QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
                                 else
                                   menu->close();
                               }));
}

// `text` dragged from elsewhere onto `area` and dropped there, as a real drag once its window is
// active: entered, moved over, dropped.
void DropText(QWidget* area, const QString& text) {
  QWidget* surface = Surface(area);
  ASSERT_TRUE(test::InActiveWindow(surface, [surface, &text] {
    QMimeData source;
    source.setText(text);
    const QPoint at(8, surface->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &source, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &drop);
    EXPECT_TRUE(drop.isAccepted());
  }));
}

// Ctrl+V, Shift+Insert, a middle click (which pastes the selection where the platform has one),
// the Edit menu and the right-click menu.
// The field stays open through every way: a cell's editor that closed on one would lose the paste.
void PasteEveryWay(QWidget* field) {
  const QPointer<QWidget> area(field);
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
  ASSERT_TRUE(area) << "closed by Ctrl+V";
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_Insert, Qt::ShiftModifier));
  ASSERT_TRUE(area) << "closed by Shift+Insert";
  QTest::mouseClick(Surface(area), Qt::MiddleButton, {}, QPoint(8, 8));
  ASSERT_TRUE(area) << "closed by the middle button";
  menuItem("EditPaste")->trigger();
  ASSERT_TRUE(area) << "closed by the Edit menu";
  ASSERT_NO_FATAL_FAILURE(RightClickPaste(area));
  ASSERT_TRUE(area) << "closed by the right-click menu";
}

// Puts `source` on the clipboard and, where the platform has one, on the selection; nullptr
// empties both.
void Offer(const std::function<QMimeData*()>& source) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setMimeData(source());
  if (clipboard->supportsSelection()) clipboard->setMimeData(source(), QClipboard::Selection);
}

void OfferText(const QString& text) {
  Offer([&text] {
    auto* source = new QMimeData;
    source->setText(text);
    return source;
  });
}

// Gives `area` the keys by a click.
void Focus(QWidget* area) {
  ASSERT_TRUE(test::ActivateWindow(area));
  QTest::mouseClick(Surface(area), Qt::LeftButton, {}, QPoint(8, 8));
  ASSERT_EQ(QApplication::focusWidget(), area);
}

// Selects all of `area` by the keys.
void SelectAll(QWidget* area) { ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_A, Qt::ControlModifier)); }

class TextAreaPasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    german_ = GermanOriginalTexts();
  }
  void TearDown() override {
    CloseLanguageEditor();
    QGuiApplication::clipboard()->clear();
    CurrentDocument().clear();
    GermanOriginalTexts() = german_;
  }
  TextList german_;
};

// The fields every way of pasting is tried on: a line field, a cell's editor of each kind and a
// text area.
struct Field {
  const char* name;
  std::function<QWidget*()> open;
};
const Field kTextFields[] = {
    {"the search field", SearchField},
    {"a text in the language editor", LanguageText},
    {"the main table's line editor", LineEditor},
    {"the language editor's flag text", LanguageFlagText},
};

// Whatever is selected stays when the paste brings no text, by every way it comes.
TEST_F(TextAreaPasteTest, APasteThatBringsNoTextChangesNothingAndTextStillPastes) {
  struct Source {
    const char* name;
    std::function<QMimeData*()> make;
  };
  const Source sources[] = {
      {"no formats", [] { return new QMimeData; }},
      {"only a picture",
       [] {
         auto* source = new QMimeData;
         source->setImageData(QImage(4, 4, QImage::Format_RGB32));
         return source;
       }},
      {"only HTML",
       [] {
         auto* source = new QMimeData;
         source->setHtml("<b>Anna</b>");
         return source;
       }},
      {"an empty text",
       [] {
         auto* source = new QMimeData;
         source->setText("");
         return source;
       }},
  };
  for (const Field& field : kTextFields) {
    SCOPED_TRACE(field.name);
    const QPointer<QWidget> area = field.open();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isVisible());
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    SelectAll(area);
    QTest::keyClicks(area, "abc");
    for (const Source& source : sources) {
      SCOPED_TRACE(source.name);
      Offer(source.make);
      SelectAll(area);
      ASSERT_NO_FATAL_FAILURE(PasteEveryWay(area));
      EXPECT_EQ(TextOf(area), "abc");
    }

    OfferText("Anna");
    ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
    EXPECT_TRUE(TextOf(area).contains("Anna")) << TextOf(area).toStdString();
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::TakeNotices().empty());
}

// A text offered only under the UTF-8 name (as `xclip -t 'text/plain;charset=utf-8'` offers it),
// which the toolkit's own line field pastes, pastes by every way, and the right-click menu's paste
// item is on for it.
TEST_F(TextAreaPasteTest, ATextOfferedOnlyUnderTheUtf8NamePastesEveryWay) {
  struct Way {
    const char* name;
    std::function<void(QWidget*)> paste;
  };
  std::vector<Way> ways = {
      {"Ctrl+V", [](QWidget* area) { ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier)); }},
      {"Shift+Insert", [](QWidget* area) { ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_Insert, Qt::ShiftModifier)); }},
      {"the Edit menu", [](QWidget*) { menuItem("EditPaste")->trigger(); }},
      {"the right-click menu", [](QWidget* area) { ASSERT_NO_FATAL_FAILURE(RightClickPaste(area)); }},
  };
  if (QGuiApplication::clipboard()->supportsSelection())
    ways.push_back({"the middle button", [](QWidget* area) { QTest::mouseClick(Surface(area), Qt::MiddleButton, {}, QPoint(8, 8)); }});
  const QString text = QString::fromUtf8("Anna M\xC3\xBCller");
  for (const Field& field : kTextFields) {
    SCOPED_TRACE(field.name);
    const QPointer<QWidget> area = field.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      SelectAll(area);
      QTest::keyClick(area, Qt::Key_Delete);
      ASSERT_EQ(TextOf(area), "");
      // After the selecting, which on X11 makes the field's text the selection.
      Offer([&text] {
        auto* source = new QMimeData;
        source->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
        return source;
      });
      ASSERT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain;charset=utf-8"});
      ASSERT_NO_FATAL_FAILURE(way.paste(area));
      ASSERT_TRUE(area) << "closed by the paste";
      EXPECT_EQ(TextOf(area).toStdString(), text.toStdString());
    }
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::TakeNotices().empty());
}

// The toolkit's warnings that a view was handed an editor that is not its own, gathered while this
// lives; every message goes on to the handler before.
class ForeignEditorWarnings {
 public:
  ForeignEditorWarnings() { previous_ = qInstallMessageHandler(&ForeignEditorWarnings::take); }
  ~ForeignEditorWarnings() { qInstallMessageHandler(previous_); }
  QStringList taken() const { return seen_; }

 private:
  static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("editor that does not belong"))) seen_ << message;
    previous_(type, context, message);
  }
  static inline QtMessageHandler previous_ = nullptr;
  static inline QStringList seen_;
};

// A cell's editor with what it edits: how the user opens it, and the value of its cell.
struct CellEdit {
  const char* name;
  std::function<QLineEdit*()> open;
  std::function<QString()> value;
};

// A notice never ends an edit: a paste that had to be cut leaves the cell's editor open with the cut
// text while the notice shows and after it closes (by Escape). Escape then drops the whole edit,
// Return keeps the cut text, and neither Escape closes the editor's window.
TEST_F(TextAreaPasteTest, ANoticeOfACutPasteLeavesTheCellsEditOpenForEscapeOrReturn) {
  const Services before = test::ChangeServices([](Services& seam) {
    seam.showNotice = [](const std::string& text, const std::string& button) {
      test::KeepNotice(text, button);
      desktopServices().showNotice(text, button);
    };
  });
  struct PutBack {
    Services services;
    ~PutBack() { installServices(std::move(services)); }
  } putBack{before};
  const ForeignEditorWarnings warnings;

  MainWindow* main = LoadedMainWindow();

  const CellEdit cells[] = {
      {"the main table's line, by F2",
       [main] { return LineEditorOn(main); },
       [] { return QString::fromStdString(std::string(CurrentDocument().lines()[11])); }},
      {"a finding's comment",
       []() -> QLineEdit* {
         ResultsWindow* results = SingleWindow<ResultsWindow>::get();
         if (!results->isVisible() || results->analyseListbox()->model()->rowCount() == 0) {
           results->radioButton2Action();
           if (!test::RunEventsUntil([results] { return !results->running(); })) return nullptr;
         }
         RowListView* list = results->analyseListbox();
         if (!test::ActivateWindow(list)) return nullptr;
         test::DoubleClick(list->viewport(), list->visualRect(list->model()->index(0, kCommentColumn)).center());
         return qobject_cast<QLineEdit*>(QApplication::focusWidget());
       },
       [] {
         RowListView* list = SingleWindow<ResultsWindow>::get()->analyseListbox();
         return list->model()->index(0, kCommentColumn).data(Qt::EditRole).toString();
       }},
      {"a translation in the language editor", [] { return qobject_cast<QLineEdit*>(LanguageText()); },
       [] {
         QTableView* list = SingleWindow<LanguageEditor>::get()->list();
         return list->model()->index(3, 1).data(Qt::EditRole).toString();
       }},
  };
  const QString pasted(100'000, QLatin1Char('x'));
  for (const CellEdit& cell : cells) {
    for (const Qt::Key end : {Qt::Key_Escape, Qt::Key_Return}) {
      SCOPED_TRACE(std::string(cell.name) + (end == Qt::Key_Escape ? ", Escape" : ", Return"));
      const QPointer<QLineEdit> editor = cell.open();
      ASSERT_NE(editor, nullptr);
      const QPointer<QWidget> window = editor->window();
      const QString old = cell.value();
      const QString cut = pasted.left(editor->maxLength());

      // The notice takes the keys, as a box does, and Escape closes it.
      auto closed = std::make_shared<bool>(false);
      test::WhenModalShows([closed](QWidget* box) {
        EXPECT_TRUE(test::ActivateWindow(box));
        QTest::keyClick(box, Qt::Key_Escape);
        *closed = true;
      });
      OfferText(pasted);
      SelectAll(editor);
      ASSERT_TRUE(test::PressInActiveWindow(editor, Qt::Key_V, Qt::ControlModifier));
      ASSERT_TRUE(test::RunEventsUntil([closed] { return *closed && !QApplication::activeModalWidget(); }));
      EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{WithVars(Text(681), std::to_string(cut.size()))});
      if (!editor) {
        ADD_FAILURE() << "the notice ended the edit";
        continue;
      }
      EXPECT_TRUE(editor->isVisible());
      EXPECT_TRUE(editor->text() == cut) << editor->text().size();
      EXPECT_EQ(cell.value(), old);

      ASSERT_TRUE(test::PressInActiveWindow(editor, end));
      EXPECT_TRUE(test::RunEventsUntil([editor] { return !editor || !editor->isVisible(); }));
      const QString now = cell.value();
      EXPECT_TRUE(now == (end == Qt::Key_Escape ? old : cut)) << now.size() << " characters";
      ASSERT_TRUE(window);
      EXPECT_TRUE(window->isVisible()) << "the key closed the window";
    }
  }
  EXPECT_TRUE(warnings.taken().isEmpty()) << warnings.taken().join('\n').toStdString();
  if (ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen()) results->closeByCode();
  CurrentDocument().setChanged(false);
}

// The areas and fields that show what the file or a run says take no key and no paste, by any
// way; they still select all and copy.
TEST_F(TextAreaPasteTest, AreasThatOnlyShowTextTakeNoTypingAndNoPasteAndStillCopy) {
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"the conversion log", ConversionLog},
      {"the address window's CONT", AddressContinuation},
      {"the address window's ADDR", AddressField},
      {"the header window's note", HeaderNote},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    const QString before = TextOf(area);

    QTest::keyClicks(area, "xyz");
    OfferText("Anna");
    PasteEveryWay(area);
    menuItem("EditPaste")->trigger();
    EXPECT_EQ(TextOf(area), before);

    if (before.isEmpty()) continue;
    OfferText("Anna");
    SelectAll(area);
    ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), before);
  }
}

// A paste longer than the field holds takes what it holds in place of the selection, never half a
// character, and says how much it took; one that fits pastes whole and says nothing. Line fields
// and cell editors hold their maxLength, text areas kTextAreaLength.
TEST_F(TextAreaPasteTest, APasteTakesAtMostWhatTheFieldHoldsAndSaysWhenItCut) {
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
    int holds;
  };
  const int line = QLineEdit().maxLength();
  const Case cases[] = {
      {"the search field", SearchField, line},
      {"a text in the language editor", LanguageText, line},
      {"the language editor's flag text", LanguageFlagText, kTextAreaLength},
  };
  // What the user sees as one character, what comes before it, and how many of its UTF-16 units
  // would fit.
  struct Character {
    QString before;
    QString whole;
    qsizetype fits;
  };
  const Character characters[] = {
      {"", QString::fromUtf8("\xF0\x9F\x98\x80"), 1},  // a smile: two units
      {"", QString::fromUtf8("e\xCC\x81"), 1},          // e and a combining acute
      // The flag of France after that of Germany: four units each, two to a letter.
      {QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"), QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"), 2},
      {"", QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"), 3},  // woman, joiner, computer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    SelectAll(area);
    QTest::keyClicks(area, "abc");
    ASSERT_EQ(TextOf(area), "abc");

    const auto selectB = [area] {
      if (auto* field = qobject_cast<QLineEdit*>(area)) {
        field->setSelection(1, 1);
      } else {
        auto* plain = qobject_cast<QPlainTextEdit*>(area);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        plain->setTextCursor(cursor);
      }
    };
    // Twenty times what it holds, by the keys: the selected "b" gives way, "a" and "c" stay. The
    // cut comes inside a character, and the paste stops before it: never half of what the user
    // sees as one.
    const qsizetype room = c.holds - 2;
    for (const Character& straddling : characters) {
      SCOPED_TRACE(straddling.whole.toStdString());
      selectB();
      const QString kept = QString(room - straddling.fits - straddling.before.size(), QLatin1Char('y')) + straddling.before;
      OfferText(kept + straddling.whole + QString(20 * c.holds, QLatin1Char('z')));
      ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
      EXPECT_EQ(TextOf(area), "a" + kept + "c");
      EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{WithVars(Text(681), std::to_string(kept.size()))});
      SelectAll(area);
      QTest::keyClicks(area, "abc");
    }

    // The Edit menu's item and Shift+Insert cut the same way; a field that is full takes nothing.
    SelectAll(area);
    OfferText(QString(c.holds + 1, QLatin1Char('m')));
    menuItem("EditPaste")->trigger();
    EXPECT_EQ(TextOf(area), QString(c.holds, QLatin1Char('m')));
    EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{WithVars(Text(681), std::to_string(c.holds))});
    ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_Insert, Qt::ShiftModifier));
    EXPECT_EQ(TextOf(area), QString(c.holds, QLatin1Char('m')));
    EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{WithVars(Text(681), "0")});

    // What fits pastes whole, without a word.
    SelectAll(area);
    OfferText(QString(c.holds, QLatin1Char('w')));
    ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(TextOf(area), QString(c.holds, QLatin1Char('w')));
    QCoreApplication::processEvents();
    EXPECT_TRUE(test::TakeNotices().empty());
  }
}

// 20 MB by the field's own right-click menu or dropped on it: each kind of field takes what it holds
// and says so, and its window lays out no more than that.
TEST_F(TextAreaPasteTest, ARightClickPasteOrADropOfMegabytesTakesWhatTheFieldHolds) {
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
    int holds;
  };
  const int line = QLineEdit().maxLength();
  const Case cases[] = {
      {"the search field", SearchField, line},
      {"a text in the language editor", LanguageText, line},
      {"the main table's line editor", LineEditor, line},
      {"the language editor's flag text", LanguageFlagText, kTextAreaLength},
  };
  const QString huge(20'000'000, QLatin1Char('x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cell's editor that closed on the way would have written the cut text into its cell.
    const QPointer<QWidget> area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    const std::vector<std::string> said{WithVars(Text(681), std::to_string(c.holds))};

    SelectAll(area);
    QTest::keyClick(area, Qt::Key_Delete);
    OfferText(huge);
    ASSERT_NO_FATAL_FAILURE(RightClickPaste(area));
    ASSERT_TRUE(area) << "closed by the right-click menu";
    EXPECT_TRUE(TextOf(area) == huge.left(c.holds)) << TextOf(area).size();
    EXPECT_EQ(test::WaitForNotices(1), said);

    SelectAll(area);
    QTest::keyClick(area, Qt::Key_Delete);
    ASSERT_NO_FATAL_FAILURE(DropText(area, huge));
    ASSERT_TRUE(area) << "closed by the drop";
    EXPECT_TRUE(TextOf(area) == huge.left(c.holds)) << TextOf(area).size();
    EXPECT_EQ(test::WaitForNotices(1), said);
  }
}

// A source that counts how often its text is read.
class CountingSource : public QMimeData {
 public:
  mutable int reads = 0;
  mutable int asCharacters = 0;  // of those, how many asked for the whole text as characters

 protected:
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    QVariant data = QMimeData::retrieveData(format, type);
    if (data.isValid() && format.startsWith(QStringLiteral("text/plain"))) {
      ++reads;
      if (type.id() == QMetaType::QString) ++asCharacters;
    }
    return data;
  }
};

// A clipboard of 20 MB is read once for each paste, whichever way it comes, and not at all to open
// a field's own menu: on X11 every read fetches the whole text from its owner again.
TEST_F(TextAreaPasteTest, APasteReadsTheClipboardOnceAndOpeningAMenuReadsNothing) {
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"the search field", SearchField},
      {"the language editor's flag text", LanguageFlagText},
  };
  const QString huge(20'000'000, QLatin1Char('x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointer<QWidget> area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    auto* source = new CountingSource;
    source->setText(huge);
    QGuiApplication::clipboard()->setMimeData(source);
    ASSERT_EQ(QGuiApplication::clipboard()->mimeData(), source);
    const QPointer<CountingSource> counted(source);

    struct Way {
      const char* name;
      std::function<void()> paste;
    };
    const Way ways[] = {
        {"Ctrl+V", [&] { ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier)); }},
        {"the Edit menu", [] { menuItem("EditPaste")->trigger(); }},
        {"the right-click menu", [&] { ASSERT_NO_FATAL_FAILURE(RightClickPaste(area)); }},
    };
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      ASSERT_TRUE(area);
      SelectAll(area);
      QTest::keyClick(area, Qt::Key_Delete);
      ASSERT_TRUE(counted);
      counted->reads = 0;
      way.paste();
      ASSERT_TRUE(counted);
      EXPECT_EQ(counted->reads, 1);
      EXPECT_EQ(test::WaitForNotices(1).size(), 1u);
    }
    // A menu opened and closed without a choice reads nothing.
    counted->reads = 0;
    ASSERT_TRUE(test::AnswerMenu([&] { EXPECT_TRUE(test::ClickInActiveWindow(Surface(area), QPoint(8, 8))); }, [](QMenu* menu) {
      QAction* paste = PasteItem(menu);
      EXPECT_TRUE(paste && paste->isEnabled());
      menu->close();
    }));
    EXPECT_EQ(counted->reads, 0);
  }
}

// 20 MB handed over as UTF-8 bytes (as GTK programs offer their text) is read once and turned
// into characters only as far as the field holds: the cut falls before the character that does not
// fit, and the field says so.
TEST_F(TextAreaPasteTest, TwentyMegabytesOfUtf8BecomeCharactersOnlyAsFarAsTheFieldHolds) {
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
    int holds;
  };
  const Case cases[] = {
      {"the search field", SearchField, QLineEdit().maxLength()},
      {"the language editor's flag text", LanguageFlagText, kTextAreaLength},
  };
  // Under both names, or (as `xclip -t`) under the UTF-8 name alone.
  const bool alsoPlain[] = {true, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QPointer<QWidget> area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    for (const bool plain : alsoPlain) {
      SCOPED_TRACE(plain ? "under both names" : "only under the UTF-8 name");
      SelectAll(area);
      QTest::keyClick(area, Qt::Key_Delete);
      // The last character that fits is an "é" of two bytes; a smile of four bytes (two units)
      // would straddle the end.
      const QByteArray kept = QByteArray(c.holds - 2, 'y') + "\xC3\xA9";
      const QByteArray bytes = kept + "\xF0\x9F\x98\x80" + QByteArray(20'000'000, 'z');
      auto* source = new CountingSource;
      source->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
      if (plain) source->setData(QStringLiteral("text/plain"), bytes);
      QGuiApplication::clipboard()->setMimeData(source);
      const QPointer<CountingSource> counted(source);

      ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
      ASSERT_TRUE(area && counted);
      ASSERT_TRUE(TextOf(area) == QString::fromUtf8(kept)) << TextOf(area).size();
      EXPECT_EQ(counted->reads, 1);
      EXPECT_EQ(counted->asCharacters, 0);
      EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{WithVars(Text(681), std::to_string(c.holds - 1))});
    }
  }
}

// A field that refuses what is pasted (the anonymiser's year takes four digits) changes nothing and
// says nothing of a cut.
TEST_F(TextAreaPasteTest, AFieldThatRefusesThePasteSaysNothingOfACut) {
  QWidget* year = AnonymiserYear();
  ASSERT_NE(year, nullptr);
  ASSERT_NO_FATAL_FAILURE(Focus(year));
  SelectAll(year);
  OfferText("19455");
  ASSERT_TRUE(test::PressInActiveWindow(year, Qt::Key_V, Qt::ControlModifier));
  EXPECT_EQ(TextOf(year), "1945");
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{WithVars(Text(681), "4")});

  SelectAll(year);
  OfferText("x1950");
  ASSERT_TRUE(test::PressInActiveWindow(year, Qt::Key_V, Qt::ControlModifier));
  EXPECT_EQ(TextOf(year), "1945");
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::TakeNotices().empty());
}

// The name field of the toolkit's own file dialog (the platform offers none of its own here) takes
// a paste and a drop by the same rule: what it holds, and a word that it cut.
TEST_F(TextAreaPasteTest, TheFileDialogsNameFieldTakesWhatItHoldsAndSaysSo) {
  LanguageFlagText();  // the editor's second page, with its load-picture button
  LanguageEditor* editor = SingleWindow<LanguageEditor>::ifOpen();
  ASSERT_NE(editor, nullptr);
  QPushButton* load = nullptr;
  for (QPushButton* button : editor->findChildren<QPushButton*>())
    if (button->text() == QString::fromStdString(Text(606))) load = button;
  ASSERT_TRUE(load && load->isVisible());

  const int holds = QLineEdit().maxLength();
  const QString long100k(100'000, QLatin1Char('n'));
  qsizetype pasted = -1, dropped = -1;
  bool seen = false;
  test::WhenModalShows([&](QWidget* modal) {
    seen = true;
    auto* name = modal->findChild<QLineEdit*>("fileNameEdit");
    if (name) {
      OfferText(long100k);
      QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
      pasted = name->text().size();
      name->clear();
      DropText(name, long100k);
      dropped = name->text().size();
    }
    static_cast<QDialog*>(modal)->reject();
  });
  QTest::mouseClick(load, Qt::LeftButton);
  ASSERT_TRUE(seen);
  EXPECT_EQ(pasted, holds);
  EXPECT_EQ(dropped, holds);
  const std::string said = WithVars(Text(681), std::to_string(holds));
  EXPECT_EQ(test::WaitForNotices(2), (std::vector<std::string>{said, said}));
}

}  // namespace
}  // namespace vnt::ui
