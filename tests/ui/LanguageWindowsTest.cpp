#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "TestApplication.h"
#include "TestServices.h"
#include "core/BuildDate.h"
#include "core/LanguageTestSupport.h"
#include "core/Settings.h"
#include "language/AboutText.h"
#include "language/WebAddresses.h"
#include "platform/Platform.h"
#include "ui/language/AboutWindow.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/language/LanguageChooser.h"
#include "ui/language/LinkText.h"

namespace vnt::ui {
namespace {

class LanguageWindows : public testing::LanguageFixture {
 protected:
  void SetUp() override {
    test::TestApplication();
    LanguageFixture::SetUp();
    // The fixture puts the services back.
    test::ChangeServices([this](Services& recording) {
      recording.openUrl = [this](const std::string& url) { opened.push_back(QString::fromStdString(url)); };
    });
  }
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
  }

  std::vector<QString> opened;
};

// The character format at `position` (of the character that follows it).
QTextCharFormat formatAt(QTextEdit* area, int position) {
  QTextCursor cursor(area->document());
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

bool isLink(QTextEdit* area, int position) {
  const QTextCharFormat format = formatAt(area, position);
  return format.fontUnderline() && format.foreground().color() == QColor(0, 0, 255);
}

TEST_F(LanguageWindows, ChooserListsSelectsAndCaptions) {
  QTemporaryDir folder;
  test::WriteTestFile(folder.path() + "/Klingon - language.txt",
                      "<Klingon>\nLanguageDate: 2024-01-02\n\nLanguageStrings(24)=\"mev\"\n");

  {
    LanguageChooser chooser(folder.path().toStdString());
    QTableWidget* list = chooser.listbox1();
    ASSERT_EQ(list->rowCount(), 11);
    EXPECT_EQ(list->item(2, 1)->text(), "EN (English)");
    EXPECT_EQ(list->item(0, 0)->text(), "");
    EXPECT_EQ(list->item(10, 1)->text(), "Klingon - language.txt");
    EXPECT_FALSE(list->item(10, 2)->text().isEmpty());  // the modification date
    // The current language stays selected beside listed translations.
    ASSERT_EQ(list->selectedItems().size(), 3);
    EXPECT_EQ(list->selectedItems().front()->row(), 2);
    EXPECT_EQ(chooser.pushButton1()->text(), "English");
    EXPECT_EQ(chooser.pushButton2()->text(), "Abbrechen");
    EXPECT_TRUE(chooser.pushButton1()->isDefault());
    list->selectRow(10);
    EXPECT_EQ(chooser.pushButton1()->text(), "Klingon");
  }

  AktuelleSprache() = "english";
  EXPECT_EQ(LanguageChooser(folder.path().toStdString()).pushButton1()->text(), "English");
  AktuelleSprache() = "Klingon";  // not a built-in name: nothing selected
  LanguageChooser unknown(folder.path().toStdString());
  EXPECT_TRUE(unknown.listbox1()->selectedItems().isEmpty());
  EXPECT_EQ(unknown.pushButton1()->text(), "?");
}

// At the first start no language is loaded and the built-in German texts are in force: the
// chooser preselects German, and Escape closes it with nothing changed and nothing stored.
TEST(FirstStartChooser, PreselectsTheLanguageInForceAndEscapeKeepsIt) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir config;
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QString caption;
  int selected = -1;
  QTimer poll;
  int polls = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* chooser = qobject_cast<LanguageChooser*>(QApplication::activeModalWidget());
    if (!chooser && ++polls > 250) {
      // Not modal after 5 s: end the chooser so that the test fails instead of hanging.
      ADD_FAILURE() << "the chooser is not shown modally";
      for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<LanguageChooser*>(window)) open->reject();
      poll.stop();
      return;
    }
    if (!chooser) return;
    poll.stop();
    caption = chooser->pushButton1()->text();
    if (!chooser->listbox1()->selectedItems().isEmpty()) selected = chooser->listbox1()->selectedItems().front()->row();
    QTest::keyClick(chooser, Qt::Key_Escape);
  });
  poll.start(20);
  showLanguageChooser(nullptr);
  EXPECT_EQ(caption, "Deutsch");
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(AktuelleSprache(), "Deutsch");
  EXPECT_EQ(Text(24), "Abbrechen");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(platform::SettingsFolder() + "/language.txt")));
  qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST_F(LanguageWindows, ChooserAppliesTheSelectedRowOrNothing) {
  int asked = 0;
  int closed = 0;
  test::ChangeServices([&](Services& steps) {
    steps.language.mayReplaceDocument = [&] { return ++asked > 1; };  // first answer: keep it
    steps.language.closeLanguageWindows = [&] { ++closed; };
  });
  QTemporaryDir folder;

  LanguageChooser chooser(folder.path().toStdString());
  chooser.listbox1()->selectRow(0);
  chooser.pushButton1Action();  // the changed document is kept: the chooser stays, nothing loads
  EXPECT_EQ(chooser.result(), QDialog::Rejected);
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_TRUE(welcome.empty());
  chooser.pushButton1Action();
  EXPECT_EQ(chooser.result(), QDialog::Accepted);
  EXPECT_EQ(AktuelleSprache(), "Deutsch");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(welcome.size(), 1u);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(settingsFolder() + "/language.txt")));

  LanguageChooser none(folder.path().toStdString());
  AktuelleSprache() = "Deutsch";
  none.listbox1()->clearSelection();
  none.pushButton1Action();  // no row: closes, nothing loaded
  EXPECT_EQ(none.result(), QDialog::Accepted);
  EXPECT_EQ(welcome.size(), 1u);
}

TEST_F(LanguageWindows, LinksAreHighlightedAndTheSelectionKept) {
  QTextEdit area;
  const QString text = "see <http://a.example/x>, then\nHTTPS://b.example/y";
  area.setPlainText(text);
  QTextCursor selection(area.document());
  selection.setPosition(2);
  selection.setPosition(9, QTextCursor::KeepAnchor);  // "e <http" - part of the first address
  area.setTextCursor(selection);
  const QColor plain = area.palette().text().color();

  for (int round = 0; round < 2; ++round) {  // twice gives the same styling
    highlightUri(&area);
    EXPECT_EQ(area.toPlainText(), text);
    EXPECT_EQ(area.textCursor().selectionStart(), 2);
    EXPECT_EQ(area.textCursor().selectionEnd(), 9);
    EXPECT_FALSE(isLink(&area, 7));   // inside the selection: its old colour, no underline
    EXPECT_EQ(formatAt(&area, 7).foreground().color(), plain);
    EXPECT_TRUE(isLink(&area, 9));
    EXPECT_TRUE(isLink(&area, 22));   // "x"
    EXPECT_FALSE(isLink(&area, 23));  // ">"
    EXPECT_FALSE(isLink(&area, 0));
    EXPECT_TRUE(isLink(&area, static_cast<int>(text.size()) - 1));
    EXPECT_EQ(formatAt(&area, 0).foreground().color(), plain);
  }
}

TEST_F(LanguageWindows, GetUrlOpensOnlyTheWebAddressAtTheCaret) {
  QTextEdit area;
  area.setPlainText("mail file:///etc/passwd or <https://a.example/p> here");
  auto caretAt = [&](int position) {
    QTextCursor cursor(area.document());
    cursor.setPosition(position);
    area.setTextCursor(cursor);
    return openLinkAtCaret(&area);
  };
  EXPECT_FALSE(caretAt(8));   // a file address is never handed on
  EXPECT_FALSE(caretAt(2));
  EXPECT_TRUE(caretAt(35));
  EXPECT_EQ(opened, (std::vector<QString>{"https://a.example/p"}));
  EXPECT_FALSE(openWebAddress("javascript:alert(1)"));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LanguageWindows, GedcomLNoteShowsItsTextListAndLinks) {
  GedcomLNoteWindow* window = SingleWindow<GedcomLNoteWindow>::get();
  QTextEdit* area = window->textArea1();
  EXPECT_EQ(window->info(), QString::fromStdString(WithLineBreaks(Text(499))));
  EXPECT_EQ(area->toPlainText(), window->info());
  const auto links = language::FindWebAddresses(window->info());
  ASSERT_EQ(links.size(), 2u);
  for (const language::TextRange& link : links) EXPECT_TRUE(isLink(area, static_cast<int>(link.start + 3)));

  // Text that reaches the area anyhow is undone at once.
  area->setPlainText("pasted");
  EXPECT_EQ(area->toPlainText(), window->info());
  EXPECT_TRUE(isLink(area, static_cast<int>(links[0].start)));

  QTableWidget* list = window->listbox1();
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Programmname");
  EXPECT_EQ(list->item(0, 0)->text(), "Acquisition programs:");
  int second = -1;
  for (int row = 0; row < list->rowCount(); ++row)
    if (list->item(row, 0)->text() == "Programs without own data acquisition:") second = row;
  ASSERT_GT(second, 1);
  for (int row : {0, second}) EXPECT_EQ(list->item(row, 1)->text() + list->item(row, 2)->text(), "");
  for (int row = 2; row < second; ++row)  // alphabetical, ignoring case
    EXPECT_LE(list->item(row - 1, 0)->text().compare(list->item(row, 0)->text(), Qt::CaseInsensitive), 0);

  // Link cells open with https:// in front; heading rows and other columns open nothing.
  window->listbox1CellClick(0, 2);
  window->listbox1CellClick(1, 0);
  EXPECT_TRUE(opened.empty());
  window->listbox1CellClick(1, 2);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://" + list->item(1, 2)->text());

  // Double clicks as the platform sends them: a click only counts; a double click on a link opens it.
  window->show();
  QTextCursor onLink(area->document());
  onLink.setPosition(static_cast<int>(links[1].start + 5));
  const QPoint at = area->cursorRect(onLink).center();
  EXPECT_FALSE(window->lastClickTicks.has_value());
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(window->lastClickTicks.has_value());
  window->lastClickTicks = platform::Ticks() - 600;  // ten seconds ago: the next press is a first click
  test::DoubleClick(area->viewport(), at);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], window->info().mid(links[1].start, links[1].length));

  ASSERT_TRUE(test::PressInActiveWindow(list, Qt::Key_W, Qt::ControlModifier));
  flushDeletes();
  EXPECT_EQ(SingleWindow<GedcomLNoteWindow>::ifOpen(), nullptr);
  SingleWindow<GedcomLNoteWindow>::get();
  press(SingleWindow<GedcomLNoteWindow>::ifOpen()->textArea1(), Qt::Key_Escape);
  flushDeletes();
  EXPECT_EQ(SingleWindow<GedcomLNoteWindow>::ifOpen(), nullptr);
}

TEST_F(LanguageWindows, AboutWindowTextsLinksAndKeys) {
  AboutWindow* window = SingleWindow<AboutWindow>::get();
  EXPECT_EQ(window->windowTitle(), QString::fromStdString(Text(388)));
  EXPECT_EQ(window->staticText(5)->text(), QString::fromStdString(WithLineBreaks(Text(390))));
  EXPECT_EQ(window->size(), QSize(335, 477));
  // The thanks line stays on one line above the address, whatever its length in a language.
  const QLabel* thanks = window->staticText(4);
  EXPECT_LE(QFontMetrics(thanks->font()).horizontalAdvance(thanks->text()), thanks->width());
  EXPECT_LE(thanks->geometry().bottom(), window->staticText(6)->geometry().top());
  QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Without a web site of the maker there is no link to a dead address.
  EXPECT_TRUE(window->staticText(8)->isHidden());
  QApplication::sendEvent(window->staticText(8), &click);
  QApplication::sendEvent(window->staticText(6), &click);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://" + window->staticText(6)->text());

  window->move(321, 123);
  press(window, Qt::Key_Return);
  flushDeletes();
  EXPECT_EQ(SingleWindow<AboutWindow>::ifOpen(), nullptr);
  EXPECT_EQ(Fensterleft[kSlotAbout], 321);
  press(SingleWindow<AboutWindow>::get(), Qt::Key_Escape);
  flushDeletes();
  EXPECT_EQ(SingleWindow<AboutWindow>::ifOpen(), nullptr);
}

// The thanks go to the one translator whom the next text speaks of, in every language.
TEST_F(LanguageWindows, AboutWindowThanksTheTranslatorInTheSingular) {
  const std::pair<const char*, const char*> thanks[] = {
      {"Deutsch", "Mein Dank geht an den Übersetzer der GEDCOM-Dokumentation."},
      {"English", "My thanks go to the translator of the GEDCOM documentation."},
  };
  for (const auto& [language, text] : thanks) {
    EditLanguageStrings() = *BuiltInLanguageTexts(language);
    AboutWindow* window = SingleWindow<AboutWindow>::show();
    EXPECT_EQ(window->staticText(4)->text(), QString::fromUtf8(text)) << language;
    QTest::keyClick(window, Qt::Key_Escape);
    flushDeletes();
  }
}

// The run log and the about window name the program's one build date, the same in every build:
// neither the clock's nor the last commit's.
TEST_F(LanguageWindows, RunLogAndAboutWindowNameTheOneBuildDate) {
  const QDate day(2023, 9, 25);
  const QTime time(6, 51, 56);
  EXPECT_EQ(ProgramBuildDate(), QDateTime(day, time));

  const QLocale system = QLocale::system();
  const QString shortForms = system.toString(day, QLocale::ShortFormat) + "   " + system.toString(time, QLocale::ShortFormat);
  EXPECT_EQ(RunLogHeaderLines().at(4), Text(47) + " " + shortForms.toStdString());

  AboutWindow* window = SingleWindow<AboutWindow>::show();
  const std::string longDate = QLocale().toString(day, QLocale::LongFormat).toStdString();
  EXPECT_EQ(window->staticText(7)->text().toStdString(), language::AuthorLine(longDate));
  QTest::keyClick(window, Qt::Key_Escape);
  flushDeletes();
}

}  // namespace
}  // namespace vnt::ui
