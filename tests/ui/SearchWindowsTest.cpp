#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestApplication.h"

#include "analysis/AnalysisRun.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowLinks.h"
#include "ui/persons/PersonListWindow.h"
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
    vnt::test::TestApplication();
    SetLanguages();
    VorgabenSetzen();
    Links() = WindowLinks();
    InstallToolWindows();
    InstallPersonWindows();
    window_ = Window1();
    dir_ = std::make_unique<QTemporaryDir>();
    UiHooks hooks = CurrentUiHooks();
    hooks.showNotice = [this](const std::string& text, const std::string&) { notices_.push_back(text); };
    oldHooks_ = SetUiHooks(hooks);
  }
  void TearDown() override {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != window_ && window->isVisible()) window->close();
    QApplication::processEvents();
    SetUiHooks(oldHooks_);
    CurrentDocument().setChanged(false);
  }

  void Load(const std::string& text, const char* name = "family.ged") {
    const QString path = dir_->filePath(name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    window_->Oeffnen(path);
    ASSERT_EQ(CurrentDocument().fileName(), name);
  }
  // The search window as the search tool button shows it.
  QWidget* OpenSearch() {
    Links().showSearchWindow();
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
  static std::string Line(std::size_t index) { return std::string(CurrentDocument().lines()[index]); }

  MainWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> dir_;
  std::vector<std::string> notices_;
  UiHooks oldHooks_;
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
  EXPECT_EQ(window_->Listbox1()->SelectedLine(), 6);  // "1 NAME Carl /Berg/", case ignored
  EXPECT_EQ(Child<QPushButton>(search, "PushButton1")->text(), T(20));
  EXPECT_EQ(window_->LetzterSuchbegriff, "carl");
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
  Links().showPersonList(window_);
  ASSERT_TRUE(PersonenlisteOffen);
  window_->athread.reset();
  window_->StartAnalyse();
  const std::shared_ptr<AnalysisRun> run = window_->athread;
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
  EXPECT_TRUE(run->Finished());  // joined before the press returned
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
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0 HEAD\n0 @F1@ FAM\n0 TRLR\n");
  }
  // Looks for the question until it shows, however slow the machine.
  bool asked = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || asked) return;
    asked = true;
    EXPECT_TRUE(window_->Busy());
    Press(search, "PushButton4");
    for (QAbstractButton* button : box->buttons())
      if (button->text() == T(24)) button->click();  // "Cancel": keep the document
  });
  poll.start(20);
  window_->Oeffnen(other);
  ASSERT_TRUE(asked);
  EXPECT_EQ(Line(3), "1 NAME Anna /Berg/");
  EXPECT_TRUE(notices_.empty());  // not even the count notice of a regular expression
  EXPECT_EQ(CurrentDocument().fileName(), "family.ged");
}
