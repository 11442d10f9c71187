// The header information window and the address window of the sending system.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "TestApplication.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/platform/UiText.h"
#include "ui/tools/ToolWindows.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// CHAR FOO is a character set the window marks as wrong, and the ADDR lines under CORP give the
// address window its content.
const char* kHeader =
    "0 HEAD\n1 SOUR PROG\n2 VERS 1.0\n2 CORP Firma\n3 ADDR Street 1\n4 CONT Line 2\n4 CITY Town\n3 PHON 123\n"
    "1 GEDC\n2 VERS 5.5.1\n1 CHAR FOO\n0 TRLR\n";

// The windows are found among the application's top-level widgets by object name, as
// showHeaderInfo hands none back to the tests.
class HeaderWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
  }
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "info" || window->objectName() == "AdressStructure") window->close();
    // Deferred deletions wait for an event loop. Sending them here removes the closed windows
    // before the document is cleared and before the next test looks for its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CurrentDocument().clear();
  }
  static QWidget* TopLevel(const char* name) {
    // A closed window stays in this list until it is deleted, so only a visible one counts.
    // Without one the result is null.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == name && window->isVisible()) return window;
    return nullptr;
  }
};

TEST_F(HeaderWindowsTest, ASecondPressAfterTheCharsetWasMendedDropsTheRedAndItsTip) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(kHeader));
  showHeaderInfo();
  QWidget* window = TopLevel("info");
  ASSERT_TRUE(window);
  // The label is found by its position, so moving it in the window's layout breaks this lookup.
  auto* charset = qobject_cast<QLabel*>(window->childAt(QPoint(170, 24)));
  ASSERT_TRUE(charset);
  EXPECT_EQ(charset->text(), "FOO");
  // The tip holds the text HTML-escaped, so the expected text is escaped as well before the
  // search.
  EXPECT_TRUE(charset->toolTip().contains(QString::fromStdString(Text(10)).toHtmlEscaped()));
  EXPECT_FALSE(charset->styleSheet().isEmpty());

  std::string mended = kHeader;
  // 8 is the length of "CHAR FOO"; the replacement has 10 characters, so the header grows by two.
  mended.replace(mended.find("CHAR FOO"), 8, "CHAR UTF-8");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(mended));
  // The second call must refresh the window already open: `charset` still points to the label
  // found before it.
  showHeaderInfo();
  EXPECT_EQ(charset->text(), "UTF-8");
  EXPECT_FALSE(charset->toolTip().contains(QString::fromStdString(Text(10)).toHtmlEscaped()));
  EXPECT_TRUE(charset->styleSheet().isEmpty());
}

TEST_F(HeaderWindowsTest, AddressWindowHasTheKeysAndTabsThroughItsFieldsByNumber) {
  ASSERT_TRUE(CurrentDocument().setWelcomeText(kHeader));
  showHeaderInfo();
  QWidget* info = TopLevel("info");
  ASSERT_TRUE(info);
  auto* more = info->findChild<QPushButton*>("mehr");
  ASSERT_TRUE(more && more->isVisible());
  QTest::mouseClick(more, Qt::LeftButton);
  QWidget* address = TopLevel("AdressStructure");
  ASSERT_TRUE(address);
  ASSERT_TRUE(test::WaitUntilActive(address));
  // The focus starts on the window itself, so the first Tab leads to the first field.
  EXPECT_EQ(QApplication::focusWidget(), address);

  QStringList expected;
  // The text area comes between fields 10 and 11, which makes 21 stops, and the loop below presses
  // Tab once for each.
  for (int n = 1; n <= 10; ++n) expected << QStringLiteral("TextField%1").arg(n);
  expected << "TextArea1";
  for (int n = 11; n <= 20; ++n) expected << QStringLiteral("TextField%1").arg(n);
  QStringList order;
  auto* cont = address->findChild<QPlainTextEdit*>("TextArea1");
  ASSERT_TRUE(cont);
  const QString contText = cont->toPlainText();
  EXPECT_TRUE(contText.startsWith("Line 2"));
  for (int i = 0; i < expected.size(); ++i) {
    // Each Tab goes to whatever has the focus now, so the presses follow the chain. A plain text
    // edit would by default insert the Tab and end the walk at TextArea1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(cont->toPlainText(), contText);  // Tab moved on, it wrote nothing
  // The CONT area, as the fields, shows the file's value: typing changes nothing.
  cont->setFocus();
  QTest::keyClicks(cont, "x");
  EXPECT_EQ(cont->toPlainText(), contText);
}

}  // namespace

// A header whose values are far longer than the windows show: the windows open at their usual
// size, the labels show what fits ending in "…", a title holds a line's worth, and the fields and
// text areas, which show a cut value ending in "…", copy it whole.
TEST_F(HeaderWindowsTest, LongValuesKeepTheWindowsTheirSizeAndAreCopiedWhole) {
  // 100,004 characters; the " end" shows whether a copy reached the end of the value.
  const std::string many = std::string(100'000, 'x') + " end";
  const std::string header = "0 HEAD\n1 SOUR PROG\n2 NAME " + many + "\n2 VERS 1.0\n2 CORP Firma\n3 ADDR " + many +
                             "\n4 CONT " + many + "\n1 FILE " + many + "\n1 NOTE " + many +
                             "\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 TRLR\n";
  const QString whole = QString::fromStdString(many);
  ASSERT_TRUE(CurrentDocument().setWelcomeText(header));
  showHeaderInfo();
  QWidget* info = TopLevel("info");
  ASSERT_TRUE(info);
  // At its minimum size the window has not grown with the long values.
  EXPECT_EQ(info->size(), info->minimumSize());
  int cut = 0;
  for (const QLabel* label : info->findChildren<QLabel*>()) {
    EXPECT_LE(label->text().size(), kShownTextLength);
    EXPECT_LE(label->toolTip().size(), 3 * kShownTitleLength + 1000);
    // Counting the cut labels makes sure that the checks in this block ran at all.
    if (label->text().startsWith("xxx")) {
      ++cut;
      EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    }
  }
  EXPECT_EQ(cut, 1);  // FILE
  auto* note = info->findChild<QPlainTextEdit*>("TextArea1");
  // The shown part plus one character for the "…".
  EXPECT_EQ(note->toPlainText().size(), kShownAreaLength + 1);
  EXPECT_TRUE(note->toPlainText().endsWith(QChar(0x2026)));
  // Emptied before each copy, so that an earlier copy cannot pass for this one.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(test::PressInActiveWindow(note, Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(test::PressInActiveWindow(note, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);

  auto* more = info->findChild<QPushButton*>("mehr");
  ASSERT_TRUE(more && more->isVisible());
  QTest::mouseClick(more, Qt::LeftButton);
  QWidget* address = TopLevel("AdressStructure");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->size(), address->minimumSize());
  // In a title the "…" counts towards the limit, while a field shows its full length and the "…"
  // after it.
  EXPECT_LE(address->windowTitle().size(), kShownTitleLength);
  EXPECT_TRUE(address->windowTitle().endsWith(QChar(0x2026)));

  auto* field = address->findChild<QLineEdit*>("TextField1");
  EXPECT_EQ(field->text().size(), kShownTextLength + 1);
  EXPECT_TRUE(field->text().endsWith(QChar(0x2026)));
  // The field opens at the value's start, its cursor (and so its view) not at the "…".
  EXPECT_EQ(field->cursorPosition(), 0);
  // The cursor position alone would not show a scrolled view; the cursor drawn in the left half
  // does.
  EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), field->width() / 2);
  // The copy key, the whole field and a part of it before the "…"; then the field's menu.
  struct Case {
    int start, length;
    QString copied;
  };
  // A selection before the "…" copies just what it shows. One that includes the "…" copies the
  // rest of the value too: the last case selects two letters and the "…" and gets everything from
  // kShownTextLength - 2 on.
  const Case cases[] = {{0, static_cast<int>(field->text().size()), whole},
                        {2, 3, "xxx"},
                        {static_cast<int>(kShownTextLength) - 2, 3, whole.mid(kShownTextLength - 2)}};
  for (const Case& c : cases) {
    field->setSelection(c.start, c.length);
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(test::PressInActiveWindow(field, Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied) << c.start;
  }
  field->selectAll();
  QGuiApplication::clipboard()->clear();
  // Shared with the menu callback, so the flag stays valid even if the test has already returned
  // when the callback runs.
  auto chosen = std::make_shared<bool>(false);
  // Set up before the menu is opened, because an open menu may block until it is answered.
  test::WhenMenuShows([chosen](QMenu* menu) {
    // The toolkit's copy item, named with its key.
    const QString key = QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions())
      if (action->text().endsWith("\t" + key)) {
        // Return then triggers the active item. If no copy item is found, Escape closes the menu,
        // so the test fails rather than hangs.
        menu->setActiveAction(action);
        *chosen = true;
      }
    QTest::keyClick(menu, *chosen ? Qt::Key_Return : Qt::Key_Escape);
  });
  ASSERT_TRUE(test::ContextMenuInActiveWindow(field, QPoint(5, 5)));
  // Waits for both the choice and its effect, as the menu may be handled after the call that
  // opened it.
  ASSERT_TRUE(test::RunEventsUntil([&] { return *chosen && !QGuiApplication::clipboard()->text().isEmpty(); }));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);

  auto* cont = address->findChild<QPlainTextEdit*>("TextArea1");
  EXPECT_TRUE(cont->toPlainText().endsWith(QChar(0x2026)));
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(test::PressInActiveWindow(cont, Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(test::PressInActiveWindow(cont, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), whole + "\n");  // the CONT lines, each with its line end
}
