#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "FailureWatch.h"
#include "PaintedTexts.h"
#include "TestApplication.h"
#include "ui/platform/UiText.h"

#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/persons/PersonDetailsWindow.h"
#include "ui/persons/PersonListWindow.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

const char* kFamily =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 BIRT\n2 PLAC Bonn\n1 FAMC @F1@\n1 NAME <i>Karl&amp; /Berg/\n1 SEX M\n1 BIRT\n2 DATE 1 JAN 1900\n"
    "0 @I2@ INDI\n1 NAME Anna /Berg/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Otto /Zeh/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I4@ INDI\n1 NAME Ida\n"
    "0 @F1@ FAM\n1 HUSB @I3@\n1 WIFE @I2@\n1 CHIL @I1@\n"
    "0 TRLR\n";

class PersonWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vnt::test::TestApplication();
    SetLanguages();
    VorgabenSetzen();
  }
  void TearDown() override {
    if (PersonListWindow* list = SingleWindow<PersonListWindow>::ifOpen()) list->close();
    if (PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::ifOpen()) details->close();
    QApplication::processEvents();
    CurrentDocument().clear();
  }
  static void Load(const char* text) {
    ASSERT_EQ(CurrentDocument().loadBytes(text, "family.ged").outcome, LoadOutcome::Loaded);
  }
  static bool WaitForIndex(PersonListWindow* list) {
    test::RunEventsUntil([list] { return !list->building(); });
    QApplication::processEvents();
    return !list->building();
  }
};

TEST_F(PersonWindowsTest, DocumentWithoutPersonsLeavesTheStoredPlaceAlone) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n");
  Fensterleft[kSlotPersonList] = 321;
  Fensterwidth[kSlotPersonList] = 654;
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  EXPECT_FALSE(list->isOpen());
  list->close();
  EXPECT_FALSE(PersonenlisteOffen);
  EXPECT_EQ(Fensterleft[kSlotPersonList], 321);
  EXPECT_EQ(Fensterwidth[kSlotPersonList], 654);
  EXPECT_EQ(SingleWindow<PersonListWindow>::ifOpen(), nullptr);
}

TEST_F(PersonWindowsTest, BuildsOffTheGuiThreadAndLocksAllAndSearchMeanwhile) {
  Load(kFamily);
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  ASSERT_TRUE(list->isOpen());
  EXPECT_TRUE(PersonenlisteOffen);
  auto* alle = list->findChild<QToolButton*>("alle");
  auto* search = list->findChild<QLineEdit*>("TextField1");
  ASSERT_TRUE(alle && search);
  if (list->building()) {
    EXPECT_FALSE(alle->isEnabled());
    EXPECT_FALSE(search->isEnabled());
  }
  ASSERT_TRUE(WaitForIndex(list));
  EXPECT_TRUE(alle->isEnabled());
  ASSERT_TRUE(list->index());
  ASSERT_EQ(list->index()->groups.size(), 3u);
  EXPECT_EQ(list->index()->groups[0].surname, "?");
  EXPECT_EQ(list->chosenSurname(), -1);
  EXPECT_TRUE(list->findChild<QToolButton*>("Buchstaben2")->isEnabled());   // B
  EXPECT_FALSE(list->findChild<QToolButton*>("Buchstaben3")->isEnabled());  // C
}

TEST_F(PersonWindowsTest, ChoosingSurnamesAndClickingPersons) {
  Load(kFamily);
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  ASSERT_TRUE(WaitForIndex(list));
  const int h = list->rowHeight();
  auto* surnames = list->findChild<QWidget*>("Canvas1");
  auto* persons = list->findChild<QWidget*>("Canvas2");
  ASSERT_NE(surnames, nullptr);
  ASSERT_NE(persons, nullptr);
  const auto click = [](QWidget* pane, int y) { QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(3, y)); };
  // The first surname can be chosen at once ("no choice" is -1, not 0).
  click(surnames, 1);
  EXPECT_EQ(list->chosenSurname(), 0);
  // "?" holds one person: the details window shows her at once.
  ASSERT_NE(SingleWindow<PersonDetailsWindow>::ifOpen(), nullptr);
  EXPECT_EQ(SingleWindow<PersonDetailsWindow>::ifOpen()->shownPerson(), 4);
  EXPECT_EQ(list->shownPerson(), 4);
  // A click below the last surname chooses nothing.
  click(surnames, h * 10);
  EXPECT_EQ(list->chosenSurname(), 0);
  click(surnames, h + 1);  // Berg: Anna, Karl
  ASSERT_EQ(list->shownPersons().size(), 2u);
  EXPECT_EQ(list->shownPersons()[1].givenNames, "Anna ");  // "<" sorts before letters
  // A press released a row further down is a drag, no click.
  QTest::mousePress(persons, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(persons, Qt::LeftButton, {}, QPoint(3, h + 3));
  EXPECT_EQ(list->shownPerson(), 4);
  click(persons, h + 3);
  EXPECT_EQ(list->shownPerson(), list->shownPersons()[1].person);
  EXPECT_EQ(SingleWindow<PersonDetailsWindow>::ifOpen()->shownPerson(), list->shownPersons()[1].person);
}

TEST_F(PersonWindowsTest, FilterAndAllRebuildTheLists) {
  Load(kFamily);
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  ASSERT_TRUE(WaitForIndex(list));
  list->findChild<QLineEdit*>("TextField1")->setText("ANN");
  list->suchen();
  ASSERT_EQ(list->index()->groups.size(), 1u);
  EXPECT_EQ(list->index()->groups[0].surname, "Berg");
  EXPECT_FALSE(list->findChild<QToolButton*>("Buchstaben27")->isEnabled());  // Z
  list->buildIndex();
  list->suchen();  // ignored while the build runs
  ASSERT_TRUE(WaitForIndex(list));
  EXPECT_EQ(list->index()->groups.size(), 3u);
  EXPECT_TRUE(list->findChild<QToolButton*>("Buchstaben27")->isEnabled());
}

TEST_F(PersonWindowsTest, ClosingDuringTheBuildCancelsItWithoutANewWindow) {
  Load(kFamily);
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  const QPointer<PersonListWindow> closed(list);
  list->close();
  // Until the cancelled build has ended (with the window, when the window goes) and what it
  // posted has arrived.
  ASSERT_TRUE(test::RunEventsUntil([&closed] { return !closed || !closed->building(); }));
  QApplication::processEvents();
  EXPECT_EQ(SingleWindow<PersonListWindow>::ifOpen(), nullptr);
  EXPECT_FALSE(PersonenlisteOffen);
}

// Sixty surnames, and one surname of many persons.
std::string ManySurnames() {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  int n = 0;
  for (int s = 0; s < 60; ++s)
    text += "0 @I" + std::to_string(++n) + "@ INDI\n1 NAME Eva /Name" + std::to_string(100 + s) + "/\n";
  for (int p = 0; p < 3000; ++p)
    text += "0 @I" + std::to_string(++n) + "@ INDI\n1 NAME Kind" + std::to_string(p % 997) + " /Aaa/\n";
  return text + "0 TRLR\n";
}

void Wheel(QWidget* target, int angle) {
  const QPointF at(10, 10);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

TEST_F(PersonWindowsTest, SmallWheelStepsAddUpToRows) {
  const std::string text = ManySurnames();
  ASSERT_EQ(CurrentDocument().loadBytes(text, "many.ged").outcome, LoadOutcome::Loaded);
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  ASSERT_TRUE(WaitForIndex(list));
  auto* surnames = list->findChild<QWidget*>("Canvas1");
  auto* bar = list->findChild<QScrollBar*>("ScrollBar1");
  ASSERT_GT(bar->maximum(), 10);
  struct Case {
    int angle;
    int events;
  };
  const int lines = QApplication::wheelScrollLines();
  for (const Case c : {Case{-120, 1}, Case{-40, 3}, Case{-15, 8}}) {
    bar->setValue(0);
    for (int i = 0; i < c.events; ++i) Wheel(surnames, c.angle);
    EXPECT_EQ(bar->value(), lines) << c.angle;
    for (int i = 0; i < c.events; ++i) Wheel(surnames, -c.angle);  // and back
    EXPECT_EQ(bar->value(), 0) << c.angle;
  }
}

TEST_F(PersonWindowsTest, ASurnameOfManyPersonsIsListedInPaneOrderAndAllKeepsTheSearchFocus) {
  const std::string text = ManySurnames();
  ASSERT_EQ(CurrentDocument().loadBytes(text, "many.ged").outcome, LoadOutcome::Loaded);
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  ASSERT_TRUE(WaitForIndex(list));
  list->show();
  ASSERT_TRUE(test::ActivateWindow(list));
  // "Aaa" is the first surname: a click on the first row of the surname pane chooses it.
  QTest::mouseClick(list->findChild<QWidget*>("Canvas1"), Qt::LeftButton, {}, QPoint(20, 3));
  ASSERT_EQ(list->shownPersons().size(), 3000u);
  const std::vector<persons::IndexEntry> expected = persons::SortedForPane(*list->index(), list->index()->groups[0]);
  for (std::size_t row = 0; row < expected.size(); ++row)
    ASSERT_EQ(list->shownPersons()[row].person, expected[row].person) << row;

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(list, &enter);
  auto* search = list->findChild<QLineEdit*>("TextField1");
  QTest::mouseClick(search, Qt::LeftButton);
  ASSERT_TRUE(search->hasFocus());
  QTest::mouseClick(list->findChild<QToolButton*>("alle"), Qt::LeftButton);
  ASSERT_TRUE(WaitForIndex(list));
  EXPECT_TRUE(search->hasFocus());
  QTest::keyClicks(search, "Kind1");
  EXPECT_EQ(search->text(), "Kind1");
}

// The search field's right-click menu takes the mouse as it opens, which the window hears as the
// mouse leaving it: the field stays on under its menu, and the menu's paste pastes.
TEST_F(PersonWindowsTest, TheSearchFieldStaysOnUnderItsOwnMenuAndItsPastePastes) {
  Load(kFamily);
  PersonListWindow* list = SingleWindow<PersonListWindow>::show();
  ASSERT_TRUE(WaitForIndex(list));
  ASSERT_TRUE(test::ActivateWindow(list));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(list, &enter);
  auto* search = list->findChild<QLineEdit*>("TextField1");
  ASSERT_TRUE(search->isEnabled());
  QGuiApplication::clipboard()->setText("Anna");
  bool onUnderMenu = false;
  bool pasteItem = false;
  ASSERT_TRUE(test::AnswerMenu(
      [search] {
        const QPoint at(5, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, search->mapToGlobal(at));
        QApplication::sendEvent(search, &event);
      },
      [&](QMenu* menu) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list, &leave);
        onUnderMenu = search->isEnabled() && menu->isEnabled();
        for (QAction* action : menu->actions())
          if (action->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) {
            pasteItem = action->isEnabled();
            menu->setActiveAction(action);
          }
        QTest::keyClick(menu, pasteItem ? Qt::Key_Return : Qt::Key_Escape);
      }));
  EXPECT_TRUE(onUnderMenu);
  EXPECT_TRUE(pasteItem);
  EXPECT_EQ(search->text(), "Anna");
  // Away from its menu, the mouse leaving the window turns the field off as before.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(list, &leave);
  EXPECT_FALSE(search->isEnabled());
}

TEST_F(PersonWindowsTest, DetailsNotesAreReadOnlyAndTheWindowHasNoMaximiseButton) {
  Load(kFamily);
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::get();
  details->showPerson(1);
  auto* notes = details->findChild<QTextEdit*>("TextArea1");
  const QString before = notes->toPlainText();
  QTest::keyClicks(notes, "typed");
  QTest::keyClick(notes, Qt::Key_Backspace);
  EXPECT_EQ(notes->toPlainText(), before);
  for (QWidget* window : {static_cast<QWidget*>(details), static_cast<QWidget*>(SingleWindow<PersonListWindow>::get())}) {
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::CustomizeWindowHint);
  }
}

TEST_F(PersonWindowsTest, DetailsShowTheWholeRecordAsPlainTextAndNavigate) {
  Load(kFamily);
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::get();
  details->showPerson(1);
  auto text = [details](const char* name) { return details->findChild<QLabel*>(name)->text(); };
  EXPECT_EQ(details->windowTitle(), "Individual Record  (INDI): @I1@");
  EXPECT_EQ(text("StaticText12"), "<i>Karl&amp; /Berg/");
  EXPECT_EQ(details->findChild<QLabel*>("StaticText12")->textFormat(), Qt::PlainText);
  // The birth place stands above the last NAME line and is still read.
  EXPECT_EQ(text("StaticText1"), QString::fromStdString("* 1 JAN 1900 " + Text(138) + " Bonn"));
  EXPECT_EQ(text("StaticText13"), " (@I3@) Otto /Zeh/");
  EXPECT_EQ(text("StaticText14"), " (@I2@) Anna /Berg/");
  details->showPersonNamedIn(text("StaticText13"));
  EXPECT_EQ(details->shownPerson(), 3);
  auto* list = details->findChild<QListWidget*>("Listbox1");
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->item(1)->text(), "(@I2@) Anna /Berg/");
  EXPECT_EQ(list->item(4)->text(), "(@I1@) <i>Karl&amp; /Berg/");
  // Fields are read afresh: Otto has no parents and no birth place.
  EXPECT_EQ(text("StaticText13"), QString::fromStdString(Text(147)));
  EXPECT_EQ(text("StaticText1"), "*");
  details->showPersonNamedIn(list->item(0)->text());  // a heading row leads nowhere
  EXPECT_EQ(details->shownPerson(), 3);
  {
    test::FailureCollector failures;
    details->showPerson(0);  // names no person: reported, nothing changes
    details->showPerson(99);
    EXPECT_EQ(failures.locations(), std::vector<std::string>(2, "InfoPerson/Aufbauen"));
  }
  EXPECT_EQ(details->shownPerson(), 3);
  details->close();
  EXPECT_FALSE(InfoPersonOffen);
}

// A parent's label shows no more than a row paints of the entry it links to, its identifier first,
// then the name: a click on it follows the whole entry, also where the identifier runs past what
// the label shows (a father's and a mother's name of 3,000 and an identifier of 2,100 characters).
TEST_F(PersonWindowsTest, AParentsLinkFollowsTheWholeEntryPastWhatItsLabelShows) {
  const std::string father = "F" + std::string(2'100, 'f');
  const std::string mother = "M" + std::string(2'100, 'm');
  const std::string text = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Kind /Berg/\n1 FAMC @F1@\n0 @" + father +
                           "@ INDI\n1 NAME Karl" + std::string(3'000, 'k') + " /Berg/\n1 FAMS @F1@\n0 @" + mother +
                           "@ INDI\n1 NAME Anna" + std::string(3'000, 'a') + " /Berg/\n1 FAMS @F1@\n0 @F1@ FAM\n1 HUSB @" +
                           father + "@\n1 WIFE @" + mother + "@\n1 CHIL @I1@\n0 TRLR\n";
  Load(text.c_str());
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::show();
  const struct {
    const char* label;
    long long person;
  } parents[] = {{"StaticText13", 2}, {"StaticText14", 3}};
  for (const auto& parent : parents) {
    SCOPED_TRACE(parent.label);
    details->showPerson(1);
    auto* label = details->findChild<QLabel*>(parent.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().size(), kShownTextLength);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(details->shownPerson(), parent.person);
  }
}

// A person whose lines are far longer than the window can show: the labels and the list paint no
// more than a row shows, the notes no more than the area lays out, ending in "…"; a copy of the
// notes gives them whole, and the links work, also a parent's whose name the label cuts.
TEST_F(PersonWindowsTest, DetailsGetNoMoreOfALongLineThanTheyShow) {
  const std::string many(1'000'000, 'x');
  const std::string note = std::string(100'000, 'n') + " end";
  const std::string text = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Karl" + many + " /Berg/\n1 OCCU " + many +
                           "\n1 NOTE " + note + "\n1 FAMC @F1@\n0 @I2@ INDI\n1 NAME Anna" + many +
                           " /Berg/\n1 FAMS @F1@\n1 BIRT\n2 NOTE short\n0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I1@\n0 TRLR\n";
  Load(text.c_str());
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::show();
  details->showPerson(1);
  for (const char* name : {"StaticText12", "StaticText5"}) {
    const QString shown = details->findChild<QLabel*>(name)->text();
    EXPECT_EQ(shown.size(), kShownTextLength) << name;
    EXPECT_TRUE(shown.endsWith("xxx")) << name;
  }
  // The occupation paints what fits of it, ending in "…".
  auto* occupation = details->findChild<QLabel*>("StaticText5");
  test::PaintedTexts labelStyle;
  occupation->setStyle(&labelStyle);
  occupation->update();
  const bool labelPainted = test::RunEventsUntil([&] { return labelStyle.paintedStartOf("xxx"); });
  occupation->setStyle(nullptr);
  ASSERT_TRUE(labelPainted);
  EXPECT_TRUE(labelStyle.texts.back().endsWith(QChar(0x2026)));
  EXPECT_LE(occupation->fontMetrics().horizontalAdvance(labelStyle.texts.back()), occupation->width());
  auto* area = details->findChild<QTextEdit*>("TextArea1");
  const QString notes = area->toPlainText();
  EXPECT_LE(notes.size(), kShownAreaLength + 30);
  EXPECT_TRUE(notes.endsWith(QChar(0x2026)));
  const QString heading = QString::fromStdString(Text(141));
  ASSERT_TRUE(test::ActivateWindow(area));
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), heading + "\n" + QString::fromStdString(note));
  // A selection short of the "…" gives what it shows.
  QTextCursor part(area->document());
  part.setPosition(static_cast<int>(heading.size()) + 1);
  part.setPosition(static_cast<int>(heading.size()) + 4, QTextCursor::KeepAnchor);
  area->setTextCursor(part);
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "nnn");
  // The mother's name is cut in her label; her link is followed all the same.
  auto* mother = details->findChild<QLabel*>("StaticText14");
  EXPECT_EQ(mother->text().size(), kShownTextLength);
  QTest::mouseClick(mother, Qt::LeftButton);
  ASSERT_EQ(details->shownPerson(), 2);

  // Her notes are short and not cut: a copy of all of them gives what the area shows.
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), area->toPlainText());
  EXPECT_TRUE(area->toPlainText().endsWith("short"));

  auto* list = details->findChild<QListWidget*>("Listbox1");
  ASSERT_EQ(list->count(), 4);
  test::PaintedTexts style;
  list->setStyle(&style);
  list->viewport()->update();
  const bool painted = test::RunEventsUntil([&] { return style.longest() > 1000; });  // the child's row
  list->setStyle(nullptr);
  ASSERT_TRUE(painted);
  EXPECT_LE(style.longest(), kShownTextLength);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
  EXPECT_EQ(details->shownPerson(), 1);
}

// A click on the surname already chosen leaves the list as it is: the highlight stays, the
// given-name pane keeps its scroll position, and the details window of a one-person surname does
// not open again.
TEST_F(PersonWindowsTest, ClickingTheChosenSurnameAgainChangesNothing) {
  const std::string text = ManySurnames();
  ASSERT_EQ(CurrentDocument().loadBytes(text, "many.ged").outcome, LoadOutcome::Loaded);
  PersonListWindow* list = SingleWindow<PersonListWindow>::show();
  ASSERT_TRUE(WaitForIndex(list));
  auto* surnames = list->findChild<QWidget*>("Canvas1");
  auto* bar = list->findChild<QScrollBar*>("ScrollBar2");
  const int h = list->rowHeight();
  const QColor highlight = list->palette().color(QPalette::Highlight);
  const auto highlighted = [&](int row) { return surnames->grab().toImage().pixelColor(1, row * h + 1) == highlight; };

  QTest::mouseClick(surnames, Qt::LeftButton, {}, QPoint(20, 3));  // "Aaa", 3000 persons
  ASSERT_EQ(list->shownPersons().size(), 3000u);
  Wheel(list->findChild<QWidget*>("Canvas2"), -360);
  const int scrolled = bar->value();
  ASSERT_GT(scrolled, 0);
  for (int click = 0; click < 2; ++click) {
    QTest::mouseClick(surnames, Qt::LeftButton, {}, QPoint(20, 3));
    EXPECT_EQ(list->chosenSurname(), 0) << click;
    EXPECT_TRUE(highlighted(0)) << click;
    EXPECT_EQ(bar->value(), scrolled) << click;
  }

  QTest::mouseClick(surnames, Qt::LeftButton, {}, QPoint(20, h + 3));  // "Name100", one person
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::ifOpen();
  ASSERT_NE(details, nullptr);
  details->close();
  for (int click = 0; click < 2; ++click) {
    QTest::mouseClick(surnames, Qt::LeftButton, {}, QPoint(20, h + 3));
    EXPECT_EQ(SingleWindow<PersonDetailsWindow>::ifOpen(), nullptr) << click;
    EXPECT_TRUE(highlighted(1)) << click;
  }
}

// Each person shown has only the remark headings bold, also after a person whose heading held the
// caret: the next person is reached by a click on the father's name.
TEST_F(PersonWindowsTest, OnlyTheRemarkHeadingsAreBoldForEveryPersonShown) {
  Load("0 HEAD\n1 CHAR UTF-8\n"
       "0 @I1@ INDI\n1 NAME Karl /Berg/\n1 FAMC @F1@\n1 NOTE Lived in X.\n2 CONT Always.\n"
       "0 @I2@ INDI\n1 NAME Otto /Berg/\n1 FAMS @F1@\n1 NOTE Lived in Y.\n1 DEAT\n2 NOTE Died at home.\n"
       "0 @F1@ FAM\n1 HUSB @I2@\n1 CHIL @I1@\n0 TRLR\n");
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::show();
  details->showPerson(1);
  auto* notes = details->findChild<QTextEdit*>("TextArea1");
  const auto bold = [notes](int position) {
    QTextCursor cursor(notes->document());
    cursor.setPosition(position + 1);  // the format of the character before the cursor
    return cursor.charFormat().fontWeight() >= QFont::Bold;
  };
  // Bold exactly on the headings, character by character (line breaks aside).
  const auto checkHeadings = [&](const QStringList& headings) {
    const QString text = notes->toPlainText();
    std::vector<bool> expected(static_cast<std::size_t>(text.size()), false);
    for (const QString& heading : headings) {
      const qsizetype at = text.indexOf(heading);
      ASSERT_GE(at, 0) << heading.toStdString();
      for (qsizetype i = at; i < at + heading.size(); ++i) expected[static_cast<std::size_t>(i)] = true;
    }
    for (int i = 0; i < text.size(); ++i) {
      if (text[i] == QLatin1Char('\n')) continue;
      EXPECT_EQ(bold(i), expected[static_cast<std::size_t>(i)]) << i;
    }
  };
  const QString person = QString::fromStdString(Text(141)), death = QString::fromStdString(Text(145));
  checkHeadings({person});

  auto* father = details->findChild<QLabel*>("StaticText13");
  QTest::mouseClick(father, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(details->shownPerson(), 2);
  EXPECT_EQ(notes->toPlainText(), person + "\nLived in Y.\n" + death + "\nDied at home.");
  checkHeadings({person, death});
}

// The closing keys close each window also while its text field has the keys; the list's flag
// and stored rectangle follow.
TEST_F(PersonWindowsTest, ClosingKeysWorkFromTheTextFields) {
  Load(kFamily);
  PersonListWindow* list = SingleWindow<PersonListWindow>::show();
  ASSERT_TRUE(WaitForIndex(list));
  list->move(230, 170);
  auto* search = list->findChild<QLineEdit*>("TextField1");
  search->setEnabled(true);
  QTest::keyClick(search, Qt::Key_Escape);
  EXPECT_FALSE(list->isOpen());
  EXPECT_FALSE(PersonenlisteOffen);
  EXPECT_EQ(Fensterleft[kSlotPersonList], 230);
  EXPECT_EQ(SingleWindow<PersonListWindow>::ifOpen(), nullptr);

  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::show();
  details->showPerson(1);
  ASSERT_TRUE(test::PressInActiveWindow(details->findChild<QTextEdit*>("TextArea1"), Qt::Key_W, Qt::ControlModifier));
  EXPECT_FALSE(details->isOpen());
  EXPECT_FALSE(InfoPersonOffen);
}

}  // namespace
