#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "TestApplication.h"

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
    if (PersonListWindow* list = OpenPersonenliste()) list->close();
    if (PersonDetailsWindow* details = OpenInfoPerson()) details->close();
    QApplication::processEvents();
    CurrentDocument().clear();
  }
  static void Load(const char* text) {
    ASSERT_EQ(CurrentDocument().loadBytes(text, "family.ged").outcome, LoadOutcome::Loaded);
  }
  static bool WaitForIndex(PersonListWindow* list) {
    QElapsedTimer timer;
    timer.start();
    while (list->building() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::processEvents();
    return !list->building();
  }
};

TEST_F(PersonWindowsTest, DocumentWithoutPersonsLeavesTheStoredPlaceAlone) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @F1@ FAM\n0 TRLR\n");
  Fensterleft[kSlotPersonList] = 321;
  Fensterwidth[kSlotPersonList] = 654;
  PersonListWindow* list = Personenliste();
  EXPECT_FALSE(list->isOpen());
  list->close();
  EXPECT_FALSE(PersonenlisteOffen);
  EXPECT_EQ(Fensterleft[kSlotPersonList], 321);
  EXPECT_EQ(Fensterwidth[kSlotPersonList], 654);
  EXPECT_EQ(OpenPersonenliste(), nullptr);
}

TEST_F(PersonWindowsTest, BuildsOffTheGuiThreadAndLocksAllAndSearchMeanwhile) {
  Load(kFamily);
  PersonListWindow* list = Personenliste();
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
  PersonListWindow* list = Personenliste();
  ASSERT_TRUE(WaitForIndex(list));
  const int h = list->rowHeight();
  // The first surname can be chosen at once ("no choice" is -1, not 0).
  list->VornamenAufbauen(1);
  EXPECT_EQ(list->chosenSurname(), 0);
  // "?" holds one person: the details window shows her at once.
  ASSERT_NE(OpenInfoPerson(), nullptr);
  EXPECT_EQ(OpenInfoPerson()->shownPerson(), 4);
  EXPECT_EQ(list->shownPerson(), 4);
  // A click below the last surname chooses nothing.
  list->VornamenAufbauen(h * 10);
  EXPECT_EQ(list->chosenSurname(), 0);
  list->VornamenAufbauen(h + 1);  // Berg: Anna, Karl
  ASSERT_EQ(list->shownPersons().size(), 2u);
  EXPECT_EQ(list->shownPersons()[1].givenNames, "Anna ");  // "<" sorts before letters
  list->clickPerson(3, h + 3);  // no press recorded here: a release far from (0, 0) is no click
  EXPECT_EQ(list->shownPerson(), 4);
}

TEST_F(PersonWindowsTest, FilterAndAllRebuildTheLists) {
  Load(kFamily);
  PersonListWindow* list = Personenliste();
  ASSERT_TRUE(WaitForIndex(list));
  list->findChild<QLineEdit*>("TextField1")->setText("ANN");
  list->suchen();
  ASSERT_EQ(list->index()->groups.size(), 1u);
  EXPECT_EQ(list->index()->groups[0].surname, "Berg");
  EXPECT_FALSE(list->findChild<QToolButton*>("Buchstaben27")->isEnabled());  // Z
  list->AufbauUmlaut();
  list->suchen();  // ignored while the build runs
  ASSERT_TRUE(WaitForIndex(list));
  EXPECT_EQ(list->index()->groups.size(), 3u);
  EXPECT_TRUE(list->findChild<QToolButton*>("Buchstaben27")->isEnabled());
}

TEST_F(PersonWindowsTest, ClosingDuringTheBuildCancelsItWithoutANewWindow) {
  Load(kFamily);
  PersonListWindow* list = Personenliste();
  list->close();
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(OpenPersonenliste(), nullptr);
  EXPECT_FALSE(PersonenlisteOffen);
}

TEST_F(PersonWindowsTest, DetailsShowTheWholeRecordAsPlainTextAndNavigate) {
  Load(kFamily);
  PersonDetailsWindow* details = InfoPerson();
  details->Aufbauen(1);
  auto text = [details](const char* name) { return details->findChild<QLabel*>(name)->text(); };
  EXPECT_EQ(details->windowTitle(), "Individual Record  (INDI): @I1@");
  EXPECT_EQ(text("StaticText12"), "<i>Karl&amp; /Berg/");
  EXPECT_EQ(details->findChild<QLabel*>("StaticText12")->textFormat(), Qt::PlainText);
  // The birth place stands above the last NAME line and is still read.
  EXPECT_EQ(text("StaticText1"), QString::fromStdString("* 1 JAN 1900 " + Text(138) + " Bonn"));
  EXPECT_EQ(text("StaticText13"), " (@I3@) Otto /Zeh/");
  EXPECT_EQ(text("StaticText14"), " (@I2@) Anna /Berg/");
  details->PersonWechseln(text("StaticText13"));
  EXPECT_EQ(details->shownPerson(), 3);
  auto* list = details->findChild<QListWidget*>("Listbox1");
  ASSERT_EQ(list->count(), 5);
  EXPECT_EQ(list->item(1)->text(), "(@I2@) Anna /Berg/");
  EXPECT_EQ(list->item(4)->text(), "(@I1@) <i>Karl&amp; /Berg/");
  // Fields are read afresh: Otto has no parents and no birth place.
  EXPECT_EQ(text("StaticText13"), QString::fromStdString(Text(147)));
  EXPECT_EQ(text("StaticText1"), "*");
  details->PersonWechseln(list->item(0)->text());  // a heading row leads nowhere
  EXPECT_EQ(details->shownPerson(), 3);
  details->Aufbauen(0);  // names no person: nothing changes
  details->Aufbauen(99);
  EXPECT_EQ(details->shownPerson(), 3);
  details->close();
  EXPECT_FALSE(InfoPersonOffen);
}

}  // namespace
