#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "TestServices.h"

#include "analysis/AnalysisRun.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

QString T(int n) { return QString::fromStdString(Text(n)); }

const char* kFamily =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Anna /Berg/\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Carl /Berg/\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n"
    "0 TRLR\n";

QWidget* TopLevel(const char* name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(name) && window->isVisible()) return window;
  return nullptr;
}

template <class W>
W* Child(QWidget* window, const char* name) {
  W* child = window ? window->findChild<W*>(QLatin1String(name)) : nullptr;
  EXPECT_NE(child, nullptr) << name;
  return child;
}

class SearchWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vnt::test::ResetProgramState();
    window_ = mainWindow();
    dir_ = std::make_unique<QTemporaryDir>();
    oldServices_ = test::ChangeServices([this](Services& recording) {
      recording.showNotice = [this](const std::string& text, const std::string&) { notices_.push_back(text); };
    });
  }
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != window_ && window->isVisible()) window->close();
    QApplication::processEvents();
    installServices(std::move(oldServices_));
    CurrentDocument().setChanged(false);
  }

  void Load(const std::string& text, const char* name = "family.ged") {
    const QString path = dir_->filePath(name);
    test::WriteTestFile(path, text);
    window_->controller().open(path);
    test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
    ASSERT_EQ(CurrentDocument().fileName(), name);
  }
  // The search window as the search tool button shows it.
  QWidget* OpenSearch() {
    SingleWindow<SearchWindow>::show();
    QWidget* search = TopLevel("Suchfenster");
    EXPECT_NE(search, nullptr);
    return search;
  }
  void SetSearch(QWidget* search, const QString& text, const QString& replacement, bool regex) {
    Child<QCheckBox>(search, "CheckBox1")->setChecked(regex);
    Child<QLineEdit>(search, "TextField1")->setText(text);
    Child<QLineEdit>(search, "TextField2")->setText(replacement);
  }
  static void Press(QWidget* search, const char* button) { Child<QPushButton>(search, button)->click(); }
  // Types `text` over the whole search field and clicks `button`, as a user does.
  static void TypeAndClick(QWidget* search, const QString& text, const char* button) {
    auto* field = Child<QLineEdit>(search, "TextField1");
    field->selectAll();
    QTest::keyClicks(field, text);
    auto* pushButton = Child<QPushButton>(search, button);
    QTest::mouseClick(pushButton, Qt::LeftButton, {}, pushButton->rect().center());
  }
  // Runs `answer` on the first modal message box that shows while `act` runs, however slow the
  // machine; a box that `answer` leaves open is then accepted.
  static void AnswerMessageBox(const std::function<void()>& act, const std::function<void(QMessageBox*)>& answer) {
    bool answered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || answered) return;
      answered = true;
      answer(box);
      if (box->isVisible()) box->accept();
    });
    poll.start(20);
    act();
    EXPECT_TRUE(answered);
  }
  static std::string Line(std::size_t index) { return std::string(CurrentDocument().lines()[index]); }

  MainWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> dir_;
  std::vector<std::string> notices_;
  Services oldServices_;
};

}  // namespace

// Show-all with an empty text leaves the search window open; its search button still searches.
TEST_F(SearchWindowsTest, SearchButtonStillSearchesAfterShowAllWasRefused) {
  Load(kFamily);
  QWidget* search = OpenSearch();
  SetSearch(search, QString(), QString(), false);
  Press(search, "PushButton2");
  EXPECT_EQ(notices_, std::vector<std::string>{Text(55)});
  ASSERT_TRUE(search->isVisible());

  SetSearch(search, "carl", QString(), false);
  Press(search, "PushButton1");
  EXPECT_EQ(window_->recordTable()->selectedLine(), 6);  // "1 NAME Carl /Berg/", case ignored
  EXPECT_EQ(Child<QPushButton>(search, "PushButton1")->text(), T(20));
  EXPECT_EQ(window_->controller().searchTerm(), "carl");
}

// The text area shows the current lines: blank lines of the file are gone and edited lines show
// their new text, so choosing a hit brings exactly its line to the top.
TEST_F(SearchWindowsTest, HitListScrollsTheTextAreaToTheHitsLine) {
  std::string text = "0 HEAD\n\n1 CHAR UTF-8\n\n\n";
  for (int i = 0; i < 300; ++i) {
    text += "0 @N" + std::to_string(i) + "@ NOTE filler\n";
    if (i % 7 == 0) text += "\n";
  }
  text += "0 TRLR\n";
  Load(text);
  LineTable& lines = CurrentDocument().mutableLines();
  ASSERT_EQ(Line(2), "0 @N0@ NOTE filler");  // the blank lines were dropped
  lines.set(120, "0 @N118@ NOTE needle, edited");
  lines.set(230, "0 @N228@ NOTE needle, edited too");

  QWidget* search = OpenSearch();
  SetSearch(search, "NEEDLE", QString(), false);
  Press(search, "PushButton2");
  EXPECT_FALSE(search->isVisible());  // a finished listing closes the search window
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<QListView>(list, "FundstellenListBox");
  auto* area = Child<QListView>(list, "TextArea1");
  ASSERT_EQ(hits->model()->rowCount(), 2);
  QApplication::processEvents();

  const auto topLine = [area] { return area->indexAt(QPoint(2, 2)); };
  EXPECT_EQ(topLine().row(), 120);
  EXPECT_EQ(topLine().data().toString(), "0 @N118@ NOTE needle, edited");
  hits->setCurrentIndex(hits->model()->index(1, 0));
  QApplication::processEvents();
  EXPECT_EQ(topLine().row(), 230);
  EXPECT_EQ(topLine().data().toString(), "0 @N228@ NOTE needle, edited too");
}

// A replace-all that changed lines first stops the analysis and waits for it, closes the person
// list, whose index no longer matches, and then rebuilds the dictionaries and the person table;
// one that changed nothing leaves everything alone.
TEST_F(SearchWindowsTest, ReplaceAllThatChangedLinesStopsTheWorkAndRebuildsTheTables) {
  Load(kFamily);
  showPersonList(window_);
  ASSERT_TRUE(PersonenlisteOffen);
  window_->controller().startAnalysis();
  ASSERT_NE(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
  const std::shared_ptr<AnalysisRun> run = SingleWindow<ResultsWindow>::ifOpen()->run();
  ASSERT_NE(run, nullptr);
  const auto indexBefore = CurrentDocument().recordIndex();
  notices_.clear();

  QWidget* search = OpenSearch();
  SetSearch(search, "nobody", "X", false);
  Press(search, "PushButton4");
  EXPECT_EQ(CurrentDocument().recordIndex(), indexBefore);
  EXPECT_FALSE(CurrentDocument().changed());
  EXPECT_TRUE(PersonenlisteOffen);
  EXPECT_FALSE(run->StopRequested());

  SetSearch(search, "@I1@", "@I9@", false);
  Press(search, "PushButton4");
  EXPECT_TRUE(run->StopRequested());
  // Told to stop, not joined: the run works on its own snapshot and ends by itself.
  EXPECT_TRUE(test::RunEventsUntil([&] { return run->Finished(); }));
  QApplication::processEvents();
  EXPECT_TRUE(notices_.empty());  // plain mode says nothing
  EXPECT_TRUE(CurrentDocument().changed());
  EXPECT_FALSE(PersonenlisteOffen);
  const auto index = CurrentDocument().recordIndex();
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->DictionaryINDI().contains("@I9@ INDI"));
  EXPECT_FALSE(index->DictionaryINDI().contains("@I1@ INDI"));
  const auto persons = CurrentDocument().persons();
  ASSERT_NE(persons, nullptr);
  EXPECT_EQ((*persons)[index->DictionaryINDI().person("@I9@ INDI")].Indexnummer, "@I9@");
  EXPECT_EQ(Line(10), "1 WIFE @I9@");
  EXPECT_TRUE(search->isVisible());  // the search window stays for the next run
}

// While a load holds the table (here: its question about the unsaved changes), replace-all is
// refused before it reads or writes anything.
TEST_F(SearchWindowsTest, ReplaceAllIsRefusedWhileALoadIsBusy) {
  Load(kFamily);
  CurrentDocument().setChanged(true);
  QWidget* search = OpenSearch();
  SetSearch(search, "Berg", "Brook", true);
  const QString other = dir_->filePath("other.ged");
  test::WriteTestFile(other, "0 HEAD\n0 @F1@ FAM\n0 TRLR\n");
  AnswerMessageBox([&] {
                     window_->controller().open(other);
                     test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
                   },
                   [&](QMessageBox* box) {
                     EXPECT_TRUE(window_->controller().busy());
                     Press(search, "PushButton4");
                     for (QAbstractButton* button : box->buttons())
                       if (button->text() == T(24)) button->click();  // "Cancel": keep the document
                   });
  EXPECT_EQ(Line(3), "1 NAME Anna /Berg/");
  EXPECT_TRUE(notices_.empty());  // not even the count notice of a regular expression
  EXPECT_EQ(CurrentDocument().fileName(), "family.ged");
}

// The field comes back with the term of the last search step, listing or replacement, not with
// the first one used.
TEST_F(SearchWindowsTest, SearchFieldComesBackWithTheLastTermUsed) {
  Load(kFamily);
  QWidget* search = OpenSearch();
  TypeAndClick(search, "anna", "PushButton1");
  EXPECT_EQ(window_->recordTable()->selectedLine(), 3);
  TypeAndClick(search, "carl", "PushButton2");  // a finished listing closes the window
  ASSERT_FALSE(search->isVisible());
  QApplication::processEvents();

  search = OpenSearch();
  auto* field = Child<QLineEdit>(search, "TextField1");
  EXPECT_EQ(field->text(), "carl");
  EXPECT_EQ(field->selectedText(), "carl");
  TypeAndClick(search, "dorn", "PushButton4");  // replace-all: no hit, the window stays
  QTest::keyClick(field, Qt::Key_Escape);
  ASSERT_FALSE(search->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(Child<QLineEdit>(OpenSearch(), "TextField1")->text(), "dorn");
}

// Find next and the list of all hits use one engine: a pattern over the engine's limits is
// reported as a limit by both, not as a bad pattern, and find next stays where it was.
TEST_F(SearchWindowsTest, FindNextAndShowAllReportALimitAlike) {
  Load(("0 HEAD\n1 CHAR UTF-8\n0 @N1@ NOTE " + std::string(40, 'a') + "!\n0 TRLR\n").c_str());
  QWidget* search = OpenSearch();
  Child<QCheckBox>(search, "CheckBox1")->setChecked(true);
  window_->controller().setFindPosition(0);
  QString findNext, showAll;
  AnswerMessageBox([&] { TypeAndClick(search, "(a+)+$", "PushButton1"); },
                   [&](QMessageBox* box) { findNext = box->text() + "|" + box->informativeText(); });
  EXPECT_EQ(window_->controller().findPosition(), 0);
  AnswerMessageBox([&] { TypeAndClick(search, "(a+)+$", "PushButton2"); },
                   [&](QMessageBox* box) { showAll = box->text() + "|" + box->informativeText(); });
  EXPECT_TRUE(findNext.startsWith(T(25) + "|")) << findNext.toStdString();
  EXPECT_FALSE(findNext.endsWith(T(26))) << findNext.toStdString();
  EXPECT_EQ(findNext, showAll);
  EXPECT_TRUE(search->isVisible());
}

// Extra height of the hit-list window goes to the list; the text area keeps its height.
TEST_F(SearchWindowsTest, HitListGivesExtraHeightToTheList) {
  Load(kFamily);
  TypeAndClick(OpenSearch(), "berg", "PushButton2");
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<QListView>(list, "FundstellenListBox");
  auto* area = Child<QListView>(list, "TextArea1");
  QApplication::processEvents();
  const int hitsHeight = hits->height(), areaHeight = area->height();
  list->resize(list->width(), list->height() + 200);
  QApplication::processEvents();
  EXPECT_EQ(area->height(), areaHeight);
  EXPECT_EQ(hits->height(), hitsHeight + 200);
  list->resize(list->width(), list->height() - 150);
  QApplication::processEvents();
  EXPECT_EQ(area->height(), areaHeight);
  EXPECT_EQ(hits->height(), hitsHeight + 50);
}

// An example of the help window can be tried: a typed change stays, coloured, until the next
// key, which acts on the example put back.
TEST_F(SearchWindowsTest, RegexHelpExampleKeepsATypedChangeUntilTheNextKey) {
  SingleWindow<RegexHelpWindow>::show();
  QWidget* help = TopLevel("RegExHinweise");
  ASSERT_NE(help, nullptr);
  auto* tabs = help->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(2);
  auto* field = Child<QLineEdit>(help, "Beispieltext0");
  const auto background = [field] { return field->palette().color(QPalette::Base); };
  ASSERT_EQ(field->text(), "Meier");
  EXPECT_EQ(background(), QColor(255, 255, 255));

  QTest::keyClick(field, '(');
  EXPECT_EQ(field->text(), "Meier(");
  QApplication::processEvents();
  EXPECT_EQ(field->text(), "Meier(");                 // it stays
  EXPECT_EQ(background(), QColor(255, 255, 180));     // coloured as a pattern
  QTest::keyClick(field, 'x');
  EXPECT_EQ(field->text(), "Meierx");                 // the key acted on the example
  EXPECT_EQ(background(), QColor(255, 255, 255));
  QTest::keyClick(field, Qt::Key_Home);
  EXPECT_EQ(field->text(), "Meier");
  EXPECT_EQ(field->cursorPosition(), 0);
  help->close();
}
