// A paste whose source offers no formats (on X11 a clipboard or selection that no program owns)
// changes no text area of the windows and does not end the program; a paste with text still pastes.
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
#include "ui/tools/ConvertDialog.h"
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
      {"the conversion log", ConversionLog},
      {"the address window's CONT", AddressContinuation},
      {"a text in the language editor", LanguageText},
      {"the language editor's flag text", LanguageFlagText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* area = c.open();
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->isVisible());
    ASSERT_TRUE(test::ActivateWindow(area));
    if (qobject_cast<QAbstractScrollArea*>(area)) QTest::mouseClick(Surface(area), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_EQ(QApplication::focusWidget(), area);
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

}  // namespace
}  // namespace vnt::ui
