// A paste whose source offers no formats (on X11 a clipboard or selection that no program owns)
// changes no text area of the windows and does not end the program; a paste with text still pastes.
// A paste takes at most what its field holds and says when it had to cut; areas that only show
// text take no typing and no paste, and still copy.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QTest>

#include <functional>

#include "TestApplication.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MenuBar.h"
#include "ui/platform/PasteGuard.h"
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

QString TextOf(QWidget* area) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(area)) return plain->toPlainText();
  return qobject_cast<QLineEdit*>(area)->text();
}

// Where a click lands: the text of a scrolling area is drawn on its viewport.
QWidget* Surface(QWidget* area) {
  auto* scrolling = qobject_cast<QAbstractScrollArea*>(area);
  return scrolling ? scrolling->viewport() : area;
}

// Ctrl+V, Shift+Insert and a middle click (which pastes the selection where the platform has one).
void PasteEveryWay(QWidget* area) {
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_Insert, Qt::ShiftModifier));
  QTest::mouseClick(Surface(area), Qt::MiddleButton, {}, QPoint(8, 8));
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
    QGuiApplication::clipboard()->clear();
    CurrentDocument().clear();
    GermanOriginalTexts() = german_;
  }
  TextList german_;
};

TEST_F(TextAreaPasteTest, APasteOfNoFormatsChangesNoTextAreaAndTextStillPastes) {
  struct Case {
    const char* name;
    std::function<QWidget*()> open;
  };
  const Case cases[] = {
      {"the search field", SearchField},
      {"a text in the language editor", LanguageText},
      {"the language editor's flag text", LanguageFlagText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isVisible());
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    const QString before = TextOf(area);

    Offer([] { return new QMimeData; });
    PasteEveryWay(area);
    EXPECT_EQ(TextOf(area), before);

    Offer([] {
      auto* text = new QMimeData;
      text->setText("Anna");
      return text;
    });
    ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
    EXPECT_TRUE(TextOf(area).contains("Anna")) << TextOf(area).toStdString();
  }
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
  const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_NO_FATAL_FAILURE(Focus(area));
    SelectAll(area);
    QTest::keyClicks(area, "abc");
    ASSERT_EQ(TextOf(area), "abc");

    // Twenty times what it holds, by the keys: the selected "b" gives way, "a" and "c" stay.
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
    selectB();
    const qsizetype room = c.holds - 2;
    OfferText(QString(room - 1, QLatin1Char('y')) + smile + QString(20 * c.holds, QLatin1Char('z')));
    ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(TextOf(area), "a" + QString(room - 1, QLatin1Char('y')) + "c");
    EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{WithVars(Text(681), std::to_string(room - 1))});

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

}  // namespace
}  // namespace vnt::ui
