// The header information window and the address window of the sending system.
#include <gtest/gtest.h>

#include <QLabel>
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

const char* kHeader =
    "0 HEAD\n1 SOUR PROG\n2 VERS 1.0\n2 CORP Firma\n3 ADDR Street 1\n4 CONT Line 2\n4 CITY Town\n3 PHON 123\n"
    "1 GEDC\n2 VERS 5.5.1\n1 CHAR FOO\n0 TRLR\n";

class HeaderWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
  }
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "info" || window->objectName() == "AdressStructure") window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CurrentDocument().clear();
  }
  static QWidget* TopLevel(const char* name) {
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
  auto* charset = qobject_cast<QLabel*>(window->childAt(QPoint(170, 24)));
  ASSERT_TRUE(charset);
  EXPECT_EQ(charset->text(), "FOO");
  EXPECT_TRUE(charset->toolTip().contains(QString::fromStdString(Text(10)).toHtmlEscaped()));
  EXPECT_FALSE(charset->styleSheet().isEmpty());

  std::string mended = kHeader;
  mended.replace(mended.find("CHAR FOO"), 8, "CHAR UTF-8");
  ASSERT_TRUE(CurrentDocument().setWelcomeText(mended));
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
  EXPECT_EQ(QApplication::focusWidget(), address);

  QStringList expected;
  for (int n = 1; n <= 10; ++n) expected << QStringLiteral("TextField%1").arg(n);
  expected << "TextArea1";
  for (int n = 11; n <= 20; ++n) expected << QStringLiteral("TextField%1").arg(n);
  QStringList order;
  auto* cont = address->findChild<QPlainTextEdit*>("TextArea1");
  ASSERT_TRUE(cont);
  const QString contText = cont->toPlainText();
  EXPECT_TRUE(contText.startsWith("Line 2"));
  for (int i = 0; i < expected.size(); ++i) {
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

// A header whose values are far longer than the windows show: the labels, their tips, the fields
// and the text areas get no more than they show.
TEST_F(HeaderWindowsTest, LongValuesAreGivenNoMoreThanTheWindowsShow) {
  const std::string many(1'000'000, 'x');
  const std::string header = "0 HEAD\n1 SOUR PROG\n2 NAME " + many + "\n2 VERS 1.0\n2 CORP Firma\n3 ADDR " + many +
                             "\n4 CONT " + many + "\n1 FILE " + many + "\n1 NOTE " + many +
                             "\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 TRLR\n";
  ASSERT_TRUE(CurrentDocument().setWelcomeText(header));
  showHeaderInfo();
  QWidget* info = TopLevel("info");
  ASSERT_TRUE(info);
  for (const QLabel* label : info->findChildren<QLabel*>()) {
    EXPECT_LE(label->text().size(), kShownTextLength);
    EXPECT_LE(label->toolTip().size(), 3 * kShownTextLength + 1000);
  }
  EXPECT_EQ(info->findChild<QPlainTextEdit*>("TextArea1")->toPlainText().size(), kShownAreaLength + 1);

  auto* more = info->findChild<QPushButton*>("mehr");
  ASSERT_TRUE(more && more->isVisible());
  QTest::mouseClick(more, Qt::LeftButton);
  QWidget* address = TopLevel("AdressStructure");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->findChild<QLineEdit*>("TextField1")->text().size(), kShownTextLength);
  EXPECT_EQ(address->findChild<QPlainTextEdit*>("TextArea1")->toPlainText().size(), kShownAreaLength + 1);
}
