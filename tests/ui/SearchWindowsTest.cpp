#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "DisplayReads.h"
#include "DocumentJobSeam.h"
#include "PaintedTexts.h"
#include "RowEnds.h"
#include "TestApplication.h"
#include "TestFiles.h"
#include "TestServices.h"

#include "analysis/AnalysisRun.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "platform/Platform.h"
#include "tools/SearchReplace.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/RowListView.h"
#include "ui/tools/SearchWindows.h"
#include "ui/platform/UiText.h"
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

// A pattern that costs a few milliseconds on every line holding "#" but not ending in it, so a
// search over a few hundred such lines runs long enough to act on it meanwhile.
constexpr const char* kSlowPattern = "(.?){14}.{10}#$";
constexpr const char* kSlowHit = "0 @N0@ NOTE the very last note ends in #";
// `costly` such lines after the header, then (line costly + 2) the one line the pattern matches.
std::string SlowDocument(int costly) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= costly; ++k)
    text += "0 @N" + std::to_string(k) + "@ NOTE number #" + std::to_string(k) + " of the list of people here\n";
  return text + kSlowHit + "\n0 TRLR\n";
}

// `count` persons, each with a birth date in line 3 of the record (line 3k + 1 of person k), then
// the trailer.
std::string DatedPersons(int count) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= count; ++k)
    text += "0 @I" + std::to_string(k) + "@ INDI\n1 BIRT\n2 DATE " + std::to_string(k % 28 + 1) + ".5.19" +
            std::to_string(k % 100) + " \xC3\xBC\n";
  return text + "0 TRLR\n";
}

// Closes every modal window that shows while it lives, and counts them.
class ModalWatch {
 public:
  ModalWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++shown;
        modal->close();
      }
    });
    timer_.start(20);
  }
  int shown = 0;

 private:
  QTimer timer_;
};
// The mouse entering `widget`.
void Enter(QWidget* widget) {
  const QPointF at(5, 5);
  QEnterEvent enter(at, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &enter);
}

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
  }
  void TearDown() override {
    if (SearchRunning()) QTest::keyClick(window_, Qt::Key_Escape);  // a test that ended early
    WaitForSearch();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != window_ && window->isVisible()) window->close();
    QApplication::processEvents();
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
  // Clicks `button` and waits for the search it started.
  static void Press(QWidget* search, const char* button) {
    Child<QPushButton>(search, button)->click();
    WaitForSearch();
  }
  // Types `text` over the whole search field and clicks `button`, as a user does; the search it
  // started has ended when this returns.
  static void TypeAndClick(QWidget* search, const QString& text, const char* button) {
    auto* field = Child<QLineEdit>(search, "TextField1");
    field->selectAll();
    QTest::keyClicks(field, text);
    auto* pushButton = Child<QPushButton>(search, button);
    QTest::mouseClick(pushButton, Qt::LeftButton, {}, pushButton->rect().center());
    WaitForSearch();
  }
  // "Zeige alle" for "NOTE" in a file of three notes, once the hit list shows its three rows and
  // the text area beneath its six.
  void ListAllThreeNotes(RowListView*& hits, RowListView*& area) {
    TypeAndClick(OpenSearch(), "NOTE", "PushButton2");
    QWidget* list = nullptr;
    ASSERT_TRUE(test::RunEventsUntil([&] {
      list = TopLevel("ZeigeAlle");
      return list && Child<RowListView>(list, "FundstellenListBox")->model()->rowCount() == 3;
    }));
    hits = Child<RowListView>(list, "FundstellenListBox");
    area = Child<RowListView>(list, "TextArea1");
    ASSERT_TRUE(test::RunEventsUntil([area] { return area->model()->rowCount() == 6; }));
  }
  static bool SearchRunning() { return mainWindow()->controller().searchRunning(); }
  static void WaitForSearch() { ASSERT_TRUE(test::RunEventsUntil([] { return !SearchRunning(); })); }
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
  // The clipboard's text once the copy that `copy` starts has put it there: a copy is made on a
  // worker.
  static QString Copied(const std::function<void()>& copy) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    copy();
    EXPECT_TRUE(test::RunEventsUntil([clipboard] { return !clipboard->text().isEmpty(); }));
    return clipboard->text();
  }

  MainWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace

// Show-all with an empty text leaves the search window open; its search button still searches.
TEST_F(SearchWindowsTest, SearchButtonStillSearchesAfterShowAllWasRefused) {
  Load(kFamily);
  QWidget* search = OpenSearch();
  SetSearch(search, QString(), QString(), false);
  Press(search, "PushButton2");
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(55)});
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
  ASSERT_EQ(Line(2), "0 @N0@ NOTE filler");  // the blank lines were dropped, and the load says so
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 46 Leerzeilen entfernt."});
  lines.set(120, "0 @N118@ NOTE needle, edited");
  lines.set(230, "0 @N228@ NOTE needle, edited too");

  QWidget* search = OpenSearch();
  SetSearch(search, "NEEDLE", QString(), false);
  Press(search, "PushButton2");
  EXPECT_EQ(TopLevel("Suchfenster"), nullptr);  // a finished listing closes the search window
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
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

// A letter typed into the hit list or the text area below it goes to the next row that starts
// with it, and no row's text is asked of the model for it: the toolkit's own search asked every
// row, which froze the window on a million lines.
TEST_F(SearchWindowsTest, ATypedLetterInTheHitListFindsItsRowWithoutAskingEveryRowForItsText) {
  constexpr int kNotes = 3000;
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int i = 0; i < kNotes; ++i) text += "0 @N" + std::to_string(i) + "@ NOTE filler\n";
  text += "1 CONT filler, the last\n0 TRLR\n";
  Load(text);
  QWidget* search = OpenSearch();
  SetSearch(search, "filler", QString(), false);
  Press(search, "PushButton2");
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
  ASSERT_EQ(hits->model()->rowCount(), kNotes + 1);
  struct Interval {  // a key typed a few milliseconds after the last one starts a new search
    int kept = QApplication::keyboardInputInterval();
    Interval() { QApplication::setKeyboardInputInterval(1); }
    ~Interval() { QApplication::setKeyboardInputInterval(kept); }
  } interval;

  test::DisplayReads* hitReads = test::CountDisplayReads(hits);
  test::DisplayReads* areaReads = test::CountDisplayReads(area);

  struct Case {
    RowListView* view;
    int from;  // the current row before the key
    Qt::Key key;
    int row;   // and after it
  };
  for (const Case& c : {Case{hits, 0, Qt::Key_X, 0},           // no hit starts with x
                        Case{hits, 0, Qt::Key_1, kNotes},      // the last hit, "1 CONT ..."
                        Case{hits, kNotes, Qt::Key_0, 0},      // round to the first
                        Case{area, 0, Qt::Key_1, 1},           // "1 CHAR UTF-8"
                        Case{area, 0, Qt::Key_X, 0}}) {
    test::DisplayReads* reads = c.view == hits ? hitReads : areaReads;
    c.view->setCurrentIndex(c.view->model()->index(c.from, 0));
    QTest::qWait(5);
    reads->count = 0;
    QTest::keyClick(c.view, c.key);
    EXPECT_EQ(c.view->currentIndex().row(), c.row) << c.view->objectName().toStdString() << " " << c.key;
    EXPECT_LT(reads->count, 100) << c.view->objectName().toStdString() << ": the search asked the rows for their texts";
  }
}

// A replace-all that changed lines leaves a running analysis to go on to its end, closes the
// person list, whose index no longer matches, and rebuilds the dictionaries and the person table;
// one that changed nothing leaves everything alone.
TEST_F(SearchWindowsTest, ReplaceAllThatChangedLinesLetsTheRunGoOnAndRebuildsTheTables) {
  Load(kFamily);
  showPersonList(window_);
  ASSERT_TRUE(PersonenlisteOffen);
  window_->controller().startAnalysis();
  ASSERT_NE(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
  const std::shared_ptr<AnalysisRun> run = SingleWindow<ResultsWindow>::ifOpen()->run();
  ASSERT_NE(run, nullptr);
  const auto indexBefore = CurrentDocument().recordIndex();
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});

  QWidget* search = OpenSearch();
  SetSearch(search, "nobody", "X", false);
  Press(search, "PushButton4");
  EXPECT_EQ(CurrentDocument().recordIndex(), indexBefore);
  EXPECT_FALSE(CurrentDocument().changed());
  EXPECT_TRUE(PersonenlisteOffen);
  EXPECT_FALSE(run->StopRequested());

  SetSearch(search, "@I1@", "@I9@", false);
  Press(search, "PushButton4");
  // Replacing text moves no line: the run goes on over its own snapshot of the lines to its end.
  EXPECT_FALSE(run->StopRequested());
  EXPECT_TRUE(test::RunEventsUntil([&] { return run->Finished(); }));
  QApplication::processEvents();
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});  // plain mode says nothing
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

namespace {
// Gives the document the family's lines in a buffer that tells, when it is freed, whether the GUI
// thread freed it.
std::future<bool> LinesThatTellWhereTheyAreFreed() {
  auto freed = std::make_shared<std::promise<bool>>();
  std::future<bool> onGuiThread = freed->get_future();
  std::shared_ptr<const std::string> text(new std::string(kFamily), [freed](const std::string* buffer) {
    freed->set_value(platform::OnGuiThread());
    delete buffer;
  });
  CurrentDocument().mutableLines() = LineTable::FromText(std::move(text));
  return onGuiThread;
}
}  // namespace

// The lines a replace-all replaced are freed, and not on the GUI thread (on a large file after a
// few replace-alls that took it long): neither where the table it let go holds them alone, nor
// where the persons of the rebuild before it hold them too. A replace-all that leaves little of the
// old text writes every line anew, so the new table keeps none of them.
TEST_F(SearchWindowsTest, TheLinesAReplaceAllReplacedAreFreedOffTheGuiThread) {
  Load(kFamily);
  QWidget* search = OpenSearch();
  for (const bool rebuilt : {false, true}) {
    std::future<bool> onGuiThread = LinesThatTellWhereTheyAreFreed();
    if (rebuilt) {
      ASSERT_TRUE(window_->controller().rebuildTable());
      ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
      ASSERT_GT(CurrentDocument().personCount(), 0u);  // the persons hold these lines too
    }

    SetSearch(search, ".+", "x", true);
    Press(search, "PushButton4");
    ASSERT_TRUE(test::RunEventsUntil([&] {
      return !CurrentDocument().jobRunning() &&
             onGuiThread.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    })) << "the old lines were not freed; rebuilt before: " << rebuilt;
    EXPECT_FALSE(onGuiThread.get()) << "rebuilt before: " << rebuilt;
    EXPECT_EQ(Line(3), "x");
    EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 11 Zeilen verändert."});
  }
}

// The rows a listing hands its window hold the lines it searched: when the next listing replaces
// them, lines the document has let go of meanwhile are freed, and not on the GUI thread.
TEST_F(SearchWindowsTest, TheLinesAnEarlierListingHeldAreFreedOffTheGuiThread) {
  Load(kFamily);
  std::future<bool> onGuiThread = LinesThatTellWhereTheyAreFreed();
  QWidget* search = OpenSearch();
  SetSearch(search, "Berg", QString(), false);
  Press(search, "PushButton2");
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(Child<RowListView>(list, "FundstellenListBox")->model()->rowCount(), 2);

  CurrentDocument().mutableLines() = LineTable::FromText(std::make_shared<const std::string>(kFamily));
  search = OpenSearch();
  SetSearch(search, "Carl", QString(), false);
  Press(search, "PushButton2");
  ASSERT_TRUE(test::RunEventsUntil([&] { return onGuiThread.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the old lines were not freed";
  EXPECT_FALSE(onGuiThread.get());
  EXPECT_EQ(Child<RowListView>(list, "FundstellenListBox")->model()->rowCount(), 1);
}

// A line break pasted into the replacement field (the field keeps it) is replaced by a blank, as
// in the cell editor: the document keeps its lines, none is split in two. A NUL pasted there
// (kept too) never reaches a line.
TEST_F(SearchWindowsTest, ALineBreakPastedIntoTheReplacementBecomesABlankAndANulGoes) {
  Load(kFamily);
  const std::size_t lines = CurrentDocument().lines().size();
  QWidget* search = OpenSearch();
  auto* with = Child<QLineEdit>(search, "TextField2");
  const auto paste = [with](const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::mouseClick(with, Qt::LeftButton, {}, with->rect().center());
    with->selectAll();
    ASSERT_TRUE(test::PressInActiveWindow(with, Qt::Key_V, Qt::ControlModifier));
    ASSERT_EQ(with->text(), text);  // the field keeps what was pasted
  };
  paste("Ber\r\ng");
  TypeAndClick(search, "Berg", "PushButton4");
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 2 Zeilen verändert."});
  EXPECT_EQ(Line(3), "1 NAME Anna /Ber g/");
  EXPECT_EQ(Line(6), "1 NAME Carl /Ber g/");

  paste(QStringLiteral("K") + QChar(0) + QStringLiteral("arl"));
  TypeAndClick(search, "Carl", "PushButton4");
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 1 Zeilen verändert."});
  EXPECT_EQ(Line(6), "1 NAME Karl /Ber g/");
  EXPECT_EQ(CurrentDocument().lines().size(), lines);
  EXPECT_TRUE(CurrentDocument().changed());
}

// Three replace-alls in a row on a real file, the second emptying a line, all through the keys and
// clicks of the window: the third changes every line the first did, while the emptied line still
// reads from the second's text. The table takes all three and keeps every other line.
TEST_F(SearchWindowsTest, ThreeReplaceAllsInARowThatEmptyALineKeepEveryLine) {
  Load(test::ReadSample("royal92.ged"), "royal92.ged");
  std::vector<std::string> before;
  for (std::size_t i = 0; i < CurrentDocument().lines().size(); ++i) before.push_back(Line(i));
  test::TakeNotices();
  std::size_t captain = 0, nils = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == "1 TITL Captain") captain = i;
    if (before[i].starts_with("1 NAME Nils Magnus")) nils = i;
  }
  ASSERT_GT(captain, 0u);
  ASSERT_GT(nils, 0u);

  // The menu item shows the search window, as the program points it; a handler other tests left
  // on the item (with their gone locals) is cut first, and this one when the test ends.
  struct SearchItem {
    static void cut() { QObject::disconnect(menuItem("BearbeitenSuchen"), &QAction::triggered, nullptr, nullptr); }
    SearchItem() {
      cut();
      addMenuHandler("BearbeitenSuchen", [] {
        SingleWindow<SearchWindow>::show();
        return true;
      });
    }
    ~SearchItem() { cut(); }
  } searchItem;
  window_->show();
  ASSERT_TRUE(test::PressInActiveWindow(window_->recordTable(), Qt::Key_F, Qt::ControlModifier));
  ASSERT_TRUE(test::RunEventsUntil([] { return TopLevel("Suchfenster") != nullptr; }));
  QWidget* search = TopLevel("Suchfenster");
  ASSERT_TRUE(test::ActivateWindow(search));
  auto* regex = Child<QCheckBox>(search, "CheckBox1");
  if (!regex->isChecked()) QTest::mouseClick(regex, Qt::LeftButton, {}, QPoint(8, regex->height() / 2));
  ASSERT_TRUE(regex->isChecked());
  auto* with = Child<QLineEdit>(search, "TextField2");
  const auto replaceAll = [&](const QString& what, const QString& by) {
    ASSERT_TRUE(test::ActivateWindow(search));
    QTest::mouseClick(with, Qt::LeftButton, {}, with->rect().center());
    with->selectAll();
    QTest::keyClick(with, Qt::Key_Delete);
    QTest::keyClicks(with, by);
    ASSERT_EQ(with->text(), by);
    TypeAndClick(search, what, "PushButton4");
    EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 1 Zeilen verändert."}) << what.toStdString();
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  };
  replaceAll("Captain", "Kapitaen");
  replaceAll("^1 NAME Nils Magnus.*$", QString());
  replaceAll("Kapitaen", "Hauptmann");

  const LineTable& after = CurrentDocument().lines();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string expected = i == captain ? "1 TITL Hauptmann" : i == nils ? "" : before[i];
    ASSERT_EQ(after[i], expected) << "line " << i + 1;
  }
  EXPECT_TRUE(CurrentDocument().changed());
  ASSERT_NE(CurrentDocument().recordIndex(), nullptr);  // the tables were rebuilt from these lines
}

// A replace-all whose result would pass 4 GiB, a pasted replacement of the field's 32,767
// characters for every empty match or every "e" of a line of 140,000 letters, is refused with a
// notice that says why, before any line changes; the window stays for a next try.
TEST_F(SearchWindowsTest, AReplaceAllPastTheBoundIsRefusedAndChangesNothing) {
  const std::string note = "0 @N1@ NOTE " + std::string(140'000, 'e');
  Load("0 HEAD\n1 CHAR UTF-8\n" + note + "\n0 TRLR\n");
  QWidget* search = OpenSearch();
  QApplication::clipboard()->setText(QString(32'767, 'X'));
  auto* with = Child<QLineEdit>(search, "TextField2");
  QTest::mouseClick(with, Qt::LeftButton, {}, with->rect().center());
  ASSERT_TRUE(test::PressInActiveWindow(with, Qt::Key_V, Qt::ControlModifier));
  ASSERT_EQ(with->text().size(), 32'767);
  struct Case {
    const char* search;
    bool regex;
    std::vector<std::string> notices;
  };
  for (const Case& c : {Case{"x*", true, {Text(684), "Es wurden 0 Zeilen verändert."}}, Case{"e", false, {Text(684)}}}) {
    Child<QCheckBox>(search, "CheckBox1")->setChecked(c.regex);
    TypeAndClick(search, c.search, "PushButton4");
    EXPECT_EQ(test::WaitForNotices(c.notices.size()), c.notices) << c.search;
    EXPECT_EQ(Line(2), note) << c.search;
    EXPECT_FALSE(CurrentDocument().changed()) << c.search;
    EXPECT_TRUE(search->isVisible()) << c.search;
  }
}

// A pattern's \W takes an umlaut in every action of the window: find next selects its line,
// show-all lists it, replace-all replaces it.
TEST_F(SearchWindowsTest, APatternsClassFindsAnUmlautInEveryAction) {
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /M\xC3\xBCller/\n0 TRLR\n");
  QWidget* search = OpenSearch();
  Child<QCheckBox>(search, "CheckBox1")->setChecked(true);
  TypeAndClick(search, "M\\Wller", "PushButton1");
  EXPECT_EQ(window_->recordTable()->selectedLine(), 3);
  TypeAndClick(search, "M\\Sller", "PushButton2");  // a finished listing closes the window
  QWidget* hits = TopLevel("ZeigeAlle");
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ(Child<QLabel>(hits, "AnzahlFundstellen")->text(), "1 " + T(57));

  search = OpenSearch();
  auto* with = Child<QLineEdit>(search, "TextField2");
  with->selectAll();
  QTest::keyClicks(with, "<$0>");
  TypeAndClick(search, "M\\Dller", "PushButton4");
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 1 Zeilen verändert."});
  EXPECT_EQ(Line(3), "1 NAME Anna /<M\xC3\xBCller>/");
}

// A replacement that names a group no pattern can have is a faulty one, also where nothing
// matches: the two notices, and nothing changes.
TEST_F(SearchWindowsTest, AGroupNumberNoPatternCanHaveIsAFaultyReplacement) {
  Load(kFamily);
  QWidget* search = OpenSearch();
  Child<QCheckBox>(search, "CheckBox1")->setChecked(true);
  auto* with = Child<QLineEdit>(search, "TextField2");
  for (const char* replacement : {"X$3000000000", "X${99999999999}"}) {
    for (const char* text : {"Anna", "nobody"}) {
      with->selectAll();
      QTest::keyClicks(with, QString::fromLatin1(replacement));
      ASSERT_EQ(with->text(), QString::fromLatin1(replacement));
      TypeAndClick(search, QString::fromLatin1(text), "PushButton4");
      EXPECT_EQ(test::WaitForNotices(2), (std::vector<std::string>{Text(60), "Es wurden 0 Zeilen verändert."}))
          << replacement << " " << text;
      EXPECT_EQ(Line(3), "1 NAME Anna /Berg/");
      EXPECT_FALSE(CurrentDocument().changed());
    }
  }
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
                     EXPECT_TRUE(window_->controller().jobRunning());
                     Press(search, "PushButton4");
                     for (QAbstractButton* button : box->buttons())
                       if (button->text() == T(24)) button->click();  // "Cancel": keep the document
                   });
  EXPECT_EQ(Line(3), "1 NAME Anna /Berg/");
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});  // not even the count notice of a regular expression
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
  ASSERT_EQ(TopLevel("Suchfenster"), nullptr);
  QApplication::processEvents();

  search = OpenSearch();
  auto* field = Child<QLineEdit>(search, "TextField1");
  EXPECT_EQ(field->text(), "carl");
  EXPECT_EQ(field->selectedText(), "carl");
  TypeAndClick(search, "dorn", "PushButton4");  // replace-all: no hit, the window stays
  EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 0 Zeilen verändert."});
  QTest::keyClick(field, Qt::Key_Escape);
  ASSERT_EQ(TopLevel("Suchfenster"), nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Child<QLineEdit>(OpenSearch(), "TextField1")->text(), "dorn");
}

// Find next, the list of all hits and replace-all use one engine: a valid pattern over the
// engine's limits is reported as a search stopped at its limit (text 670), never as a bad
// pattern, and nothing moves or changes.
TEST_F(SearchWindowsTest, ALimitIsReportedAsAStoppedSearchByEveryAction) {
  const std::string costly = "0 @N1@ NOTE " + std::string(40, 'a') + "!";
  Load(("0 HEAD\n1 CHAR UTF-8\n" + costly + "\n0 TRLR\n").c_str());
  QWidget* search = OpenSearch();
  Child<QCheckBox>(search, "CheckBox1")->setChecked(true);
  window_->controller().setFindPosition(0);
  QString findNext, showAll;
  AnswerMessageBox([&] { TypeAndClick(search, "(a+)+$", "PushButton1"); },
                   [&](QMessageBox* box) { findNext = box->text() + "|" + box->informativeText(); });
  EXPECT_EQ(window_->controller().findPosition(), 0);
  AnswerMessageBox([&] { TypeAndClick(search, "(a+)+$", "PushButton2"); },
                   [&](QMessageBox* box) { showAll = box->text() + "|" + box->informativeText(); });
  EXPECT_EQ(findNext, T(670) + "|");
  EXPECT_EQ(showAll, findNext);
  EXPECT_TRUE(search->isVisible());

  TypeAndClick(search, "(a+)+$", "PushButton4");
  EXPECT_EQ(test::TakeNotices(), (std::vector<std::string>{Text(670), "Es wurden 0 Zeilen verändert."}));
  EXPECT_EQ(Line(2), costly);
  EXPECT_FALSE(CurrentDocument().changed());
}

// \C (one byte, whatever the character) would cut a character in two: it is a faulty pattern in
// every action, so find next and the listing say so and move nothing, and replace-all changes
// nothing.
TEST_F(SearchWindowsTest, APatternThatReachesInsideACharacterIsFaultyInEveryAction) {
  const std::string name = "1 NAME Anna /M\xC3\xBCller/";
  Load("0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n" + name + "\n0 TRLR\n");
  QWidget* search = OpenSearch();
  Child<QCheckBox>(search, "CheckBox1")->setChecked(true);
  window_->controller().setFindPosition(0);
  QString findNext, showAll;
  AnswerMessageBox([&] { TypeAndClick(search, "M\\C", "PushButton1"); },
                   [&](QMessageBox* box) { findNext = box->text() + "|" + box->informativeText(); });
  EXPECT_EQ(window_->controller().findPosition(), 0);
  AnswerMessageBox([&] { TypeAndClick(search, "M\\C", "PushButton2"); },
                   [&](QMessageBox* box) { showAll = box->text() + "|" + box->informativeText(); });
  EXPECT_EQ(findNext, T(25) + "|" + T(26));
  EXPECT_EQ(showAll, findNext);
  EXPECT_TRUE(search->isVisible());  // a listing that ended closes it

  auto* with = Child<QLineEdit>(search, "TextField2");
  with->selectAll();
  QTest::keyClicks(with, "X");
  TypeAndClick(search, "M\\C", "PushButton4");
  EXPECT_EQ(test::WaitForNotices(2), (std::vector<std::string>{Text(60), "Es wurden 0 Zeilen verändert."}));
  EXPECT_EQ(Line(3), name);
  EXPECT_FALSE(CurrentDocument().changed());
}

namespace {
// Holds a search job's work until the test releases it, or until the job is told to stop: what
// happens while a search runs is tried however fast the machine scans.
class SearchLatch {
 public:
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    opened_.notify_all();
  }
  // On the job's worker: true once released, false when the job was stopped first.
  bool wait(std::stop_token stop) {
    // The stop wakes the wait; taking the lock first means the wake cannot come between the
    // check and the sleep.
    std::stop_callback wake(stop, [this] {
      { std::lock_guard lock(mutex_); }
      opened_.notify_all();
    });
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return released_ || stop.stop_requested(); });
    return released_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool released_ = false;
};

// Waits for the end of the document's job that `ended` listens to, however loaded the machine.
void WaitForJobEnd(QSignalSpy& ended) {
  ASSERT_TRUE(ended.count() > 0 || ended.wait(120000)) << "the job did not end";
}
}  // namespace

// Find next scans on a worker: the window answers keys meanwhile, and opening another document
// (File → Open, a chosen file, Reload, a drop), Save and Analyse are refused while it runs; its
// hit then shows in the document it scanned. The scan waits for the test to let it go.
TEST_F(SearchWindowsTest, OpeningDuringARunningFindNextIsRefusedAndItsHitShowsInItsDocument) {
  Load(SlowDocument(3), "slow.ged");
  const QString slow = dir_->filePath("slow.ged");
  const QByteArray slowBytes = test::ReadTestFile(slow);
  const QString other = dir_->filePath("other.ged");
  test::WriteTestFile(other, "0 HEAD\n0 @F1@ FAM\n0 TRLR\n");
  ModalWatch dialogs;  // the open dialog of a command that was not refused

  QWidget* search = OpenSearch();
  auto* field = Child<QLineEdit>(search, "TextField1");
  field->clear();
  auto latch = std::make_shared<SearchLatch>();
  ASSERT_TRUE(window_->controller().startSearch(
      search, "Window1/Weitersuchen",
      [latch](const LineTable& lines, std::stop_token stop) -> DocumentController::SearchOutcome {
        if (!latch->wait(stop)) return {};
        const tools::LineHit hit = tools::FindNextHit(lines, tools::Matcher({kSlowPattern, true, false}), 0, stop);
        return [hit] { mainWindow()->controller().showLine(hit.line, true); };
      }));
  QSignalSpy ended(DocumentJob::running(), &DocumentJob::ended);
  ASSERT_TRUE(SearchRunning());
  field->setFocus();
  QTest::keyClick(field, 'x');  // shows at once, while the scan waits
  EXPECT_EQ(field->text(), "x");

  window_->controller().open();  // File → Open
  window_->controller().open(other);
  window_->controller().reload();
  EXPECT_TRUE(test::DropFile(window_, other));
  window_->controller().save();
  window_->controller().startAnalysis();
  QApplication::processEvents();  // a drop's load would start here
  EXPECT_TRUE(SearchRunning());
  latch->release();
  WaitForJobEnd(ended);
  QApplication::processEvents();

  EXPECT_EQ(dialogs.shown, 0);
  EXPECT_EQ(CurrentDocument().fileName(), "slow.ged");
  EXPECT_TRUE(window_->windowTitle().contains("slow.ged"));
  EXPECT_EQ(window_->recordTable()->selectedLine(), 5);
  EXPECT_EQ(Line(5), kSlowHit);
  EXPECT_EQ(test::ReadTestFile(slow), slowBytes);
  EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});
}

// Escape, pressed in the main window or in a window of the search, stops a running find next,
// listing or replacement long before its work limit; the stopped search shows nothing, lists
// nothing and replaces nothing.
TEST_F(SearchWindowsTest, EscapeStopsARunningSearchAndItsEndChangesNothing) {
  Load(SlowDocument(3000), "slow.ged");
  ModalWatch boxes;  // the limit's box, were the search not stopped
  DocumentJobTestSeam watched(DocumentJobTestSeam::Mode::Watch);
  struct Case {
    const char* name;
    const char* button;
    std::function<QWidget*(QWidget* search)> escapeIn;
  };
  const std::vector<Case> cases = {
      {"find next", "PushButton1", [this](QWidget*) -> QWidget* { return window_->recordTable(); }},
      {"show all", "PushButton2", [](QWidget*) { return TopLevel("ZeigeAlle"); }},
      {"replace all", "PushButton4", [](QWidget* search) -> QWidget* { return Child<QLineEdit>(search, "TextField2"); }},
  };
  for (const Case& c : cases) {
    QWidget* search = OpenSearch();
    SetSearch(search, kSlowPattern, "X", true);
    window_->controller().setFindPosition(0);
    const std::int64_t selected = window_->recordTable()->selectedLine();
    Child<QPushButton>(search, c.button)->click();
    ASSERT_TRUE(SearchRunning()) << c.name;
    // Escape comes once the search's worker is at its scan.
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilBegun(DocumentJobTestSeam::started())) << c.name;
    ASSERT_TRUE(SearchRunning()) << c.name;
    QWidget* target = c.escapeIn(search);
    ASSERT_NE(target, nullptr) << c.name;
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(test::RunEventsUntil([] { return !SearchRunning(); })) << c.name;
    WaitForSearch();
    QApplication::processEvents();

    EXPECT_EQ(boxes.shown, 0) << c.name;
    EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(window_->controller().findPosition(), 0) << c.name;
    EXPECT_EQ(window_->recordTable()->selectedLine(), selected) << c.name;
    EXPECT_EQ(TopLevel("ZeigeAlle"), nullptr) << c.name;  // no listing filled it again
    EXPECT_EQ(Line(3002), kSlowHit) << c.name;
    EXPECT_FALSE(CurrentDocument().changed()) << c.name;
    if (QWidget* open = TopLevel("Suchfenster")) open->close();
  }
}

// A cell edit while replace-all plans on its snapshot is refused, so the plan written at the end
// still fits the lines and no edit is lost under it. The plan waits for the test to let it go.
TEST_F(SearchWindowsTest, ACellEditWhileReplaceAllRunsIsRefused) {
  Load(SlowDocument(3), "slow.ged");
  QWidget* search = OpenSearch();
  auto latch = std::make_shared<SearchLatch>();
  ASSERT_TRUE(window_->controller().startSearch(
      search, "Suchfenster/Ersetze",
      [latch](const LineTable& lines, std::stop_token stop) -> DocumentController::SearchOutcome {
        if (!latch->wait(stop)) return {};
        auto plan = std::make_shared<tools::ReplaceResult>(
            tools::PlanReplaceAll(lines, {kSlowPattern, true, false}, "X", tools::kSearchWorkLimit, stop));
        return [plan] {
          tools::WriteReplacements(CurrentDocument().mutableLines(), *plan);
          CurrentDocument().setChanged(true);
        };
      }));
  QSignalSpy ended(DocumentJob::running(), &DocumentJob::ended);
  ASSERT_TRUE(SearchRunning());
  auto* model = window_->recordTable()->recordModel();
  const QModelIndex row = model->index(4, 0);
  ASSERT_EQ(model->lineOf(row), 5);
  model->setData(row, QString("0 @N0@ NOTE edited meanwhile, now ends in #"), Qt::EditRole);
  EXPECT_EQ(Line(5), kSlowHit);
  EXPECT_FALSE(CurrentDocument().changed());
  latch->release();
  WaitForJobEnd(ended);
  EXPECT_EQ(Line(5), "0 @N0@ NOTE theX");  // the match: 14 optional and 10 characters before "#"
  EXPECT_TRUE(CurrentDocument().changed());
}

// Replace-all writes its lines on the job's worker, into a copy, while the job holds the document:
// meanwhile the document keeps its lines, and Save, Analyse and a second replace-all are refused.
// The write waits for the test to let it go; an Escape while it waits changes nothing.
TEST_F(SearchWindowsTest, ReplaceAllWritesOnTheJobsWorkerAndAStopThereChangesNothing) {
  Load(kFamily);
  const QString file = dir_->filePath("family.ged");
  const QByteArray bytes = test::ReadTestFile(file);
  QWidget* search = OpenSearch();
  SetSearch(search, "Berg", "Brook", true);
  auto* button = Child<QPushButton>(search, "PushButton4");
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape during the write" : "the write let go");
    auto latch = std::make_shared<SearchLatch>();
    std::promise<bool> writing;
    std::future<bool> onGuiThread = writing.get_future();
    std::atomic<int> looks = 0;
    // The job's stop wakes the latch; the write then looks at that stop.
    std::stop_source jobStop;
    struct Reset {
      ~Reset() { ReplaceAllTestSeam::bounds() = {}; }
    } reset;
    ReplaceAllTestSeam::bounds().onWrite = [&] {
      if (looks++ > 0) return;
      const bool gui = platform::OnGuiThread();
      writing.set_value(gui);
      if (!gui) latch->wait(jobStop.get_token());  // a wait on the GUI thread would hang the test
    };
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(SearchRunning());
    QSignalSpy ended(DocumentJob::running(), &DocumentJob::ended);
    std::stop_callback stopLatch(DocumentJob::running()->stopToken(), [&] { jobStop.request_stop(); });
    ASSERT_TRUE(test::RunEventsUntil([&] {
      return onGuiThread.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    })) << "no write on the worker";
    EXPECT_FALSE(onGuiThread.get());
    EXPECT_EQ(Line(3), "1 NAME Anna /Berg/");  // the document keeps its lines until the job's end

    window_->controller().save();
    window_->controller().startAnalysis();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(SearchRunning());
    if (escape) QTest::keyClick(Child<QLineEdit>(search, "TextField2"), Qt::Key_Escape);
    latch->release();
    WaitForJobEnd(ended);
    QApplication::processEvents();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(test::ReadTestFile(file), bytes);
    EXPECT_EQ(SingleWindow<ResultsWindow>::ifOpen(), nullptr);
    if (escape) {
      EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});
      EXPECT_EQ(Line(3), "1 NAME Anna /Berg/");
      EXPECT_EQ(Line(6), "1 NAME Carl /Berg/");
      EXPECT_FALSE(CurrentDocument().changed());
    } else {
      EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 2 Zeilen verändert."});
      EXPECT_EQ(Line(3), "1 NAME Anna /Brook/");
      EXPECT_EQ(Line(6), "1 NAME Carl /Brook/");
      EXPECT_TRUE(CurrentDocument().changed());
      // Back to the old lines for the run with Escape, once the rebuild after the change is done.
      ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
      SetSearch(search, "Brook", "Berg", true);
      Press(search, "PushButton4");
      EXPECT_EQ(test::WaitForNotices(1), std::vector<std::string>{"Es wurden 2 Zeilen verändert."});
      ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
      CurrentDocument().setChanged(false);
      SetSearch(search, "Berg", "Brook", true);
    }
  }
}

// The text area and the list take the keys when the mouse enters them; their lines can be selected,
// several at once, and copied with the copy key or the context menu, top to bottom.
TEST_F(SearchWindowsTest, HitListLinesAreSelectedAndCopiedAndTakeTheKeysOnEnter) {
  Load(kFamily);
  TypeAndClick(OpenSearch(), "berg", "PushButton2");
  QWidget* list = nullptr;
  ASSERT_TRUE(test::RunEventsUntil([&] {
    list = TopLevel("ZeigeAlle");
    return list && Child<RowListView>(list, "FundstellenListBox")->model()->rowCount() == 2;
  }));
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
  ASSERT_TRUE(test::ActivateWindow(list));

  Enter(area);
  EXPECT_TRUE(area->hasFocus());
  Enter(hits);
  EXPECT_TRUE(hits->hasFocus());
  Enter(area);
  EXPECT_TRUE(area->hasFocus());

  const auto rowAt = [area](int row) { return area->visualRect(area->model()->index(row, 0)).center(); };
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, rowAt(4));
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowAt(2));
  QTest::mouseClick(area->viewport(), Qt::LeftButton, Qt::ControlModifier, rowAt(0));
  const QString expected = QString::fromStdString(Line(0) + "\n" + Line(2) + "\n" + Line(3) + "\n" + Line(4));
  EXPECT_EQ(Copied([area] { ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_C, Qt::ControlModifier)); }), expected);

  QString caption;
  test::WhenMenuShows([&caption](QMenu* menu) {
    caption = menu->actions().value(0)->text();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  const QPoint at = rowAt(3);  // a row of the selection: the selection stays
  EXPECT_EQ(Copied([&] {
              ASSERT_TRUE(test::InActiveWindow(area->viewport(), [&] {
                QTest::mousePress(area->viewport(), Qt::RightButton, {}, at);
                QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, area->viewport()->mapToGlobal(at));
                QApplication::sendEvent(area->viewport(), &menuEvent);
                QTest::mouseRelease(area->viewport(), Qt::RightButton, {}, at);
              }));
            }),
            expected);
  EXPECT_EQ(caption, QCoreApplication::translate("QWidgetTextControl", "&Copy"));

  QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualRect(hits->model()->index(0, 0)).center());
  QTest::keyClick(hits, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Copied([hits] { ASSERT_TRUE(test::PressInActiveWindow(hits, Qt::Key_C, Qt::ControlModifier)); }),
            "1 NAME Anna /Berg/\n1 NAME Carl /Berg/");
}

// A copy of hit list rows is made on a worker: while it is made the window answers (a key moves
// the current row) and the clipboard keeps what it had; its end puts the rows' text there in one
// step. Escape in the main window or in the hit list stops it and leaves the clipboard alone.
TEST_F(SearchWindowsTest, AHitListCopyIsMadeOnAWorkerWhileTheWindowAnswers) {
  Load(kFamily);
  QClipboard* clipboard = QGuiApplication::clipboard();
  const struct Case {
    const char* name;
    bool escapeInMain;
    bool escapeInList;
  } cases[] = {{"to its end", false, false}, {"Escape in the main window", true, false}, {"Escape in the hit list", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TypeAndClick(OpenSearch(), "berg", "PushButton2");
    QWidget* list = TopLevel("ZeigeAlle");
    ASSERT_NE(list, nullptr);
    auto* hits = Child<RowListView>(list, "FundstellenListBox");
    ASSERT_EQ(hits->model()->rowCount(), 2);
    ASSERT_TRUE(test::ActivateWindow(list));
    QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualRect(hits->model()->index(0, 0)).center());
    clipboard->setText("before");
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    ASSERT_TRUE(test::PressInActiveWindow(hits, Qt::Key_C, Qt::ControlModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    EXPECT_FALSE(CurrentDocument().jobRunning());
    QTest::keyClick(hits, Qt::Key_Down);
    EXPECT_EQ(hits->currentIndex().row(), 1);
    EXPECT_EQ(clipboard->text(), "before");
    if (c.escapeInMain) QTest::keyClick(window_->recordTable(), Qt::Key_Escape);
    if (c.escapeInList) QTest::keyClick(hits, Qt::Key_Escape);
    DocumentJobTestSeam::release();
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    QCoreApplication::processEvents();  // the copy's end, posted by its worker
    EXPECT_EQ(clipboard->text(), c.escapeInMain || c.escapeInList ? "before" : "1 NAME Anna /Berg/");
  }
}

// Ctrl+A and Ctrl+C in the hit list and in the text area below it copy every row, top to bottom,
// as the rows read, and neither key asks the rows one by one: the selection stays one range of
// rows and the copy reads the lines themselves on a worker. Walking every row froze the window on
// a million rows. Ctrl+A in the hit list brings the first hit's line to the top of the text area.
TEST_F(SearchWindowsTest, SelectingAndCopyingEveryRowAsksNoRowAboutItself) {
  constexpr int kPersons = 10000;
  Load(DatedPersons(kPersons));
  TypeAndClick(OpenSearch(), "DATE", "PushButton2");
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
  ASSERT_EQ(hits->model()->rowCount(), kPersons);
  std::string hitLines, allLines;
  for (std::size_t line = 0; line < CurrentDocument().lines().size(); ++line) {
    const std::string row = Line(line);
    allLines += (line > 0 ? "\n" : "") + row;
    if (row.find("DATE") != std::string::npos) hitLines += (hitLines.empty() ? "" : "\n") + row;
  }
  test::DisplayReads* hitReads = test::CountDisplayReads(hits);
  test::DisplayReads* areaReads = test::CountDisplayReads(area);
  hits->setCurrentIndex(hits->model()->index(3, 0));
  ASSERT_TRUE(test::ActivateWindow(list));

  struct Case {
    RowListView* view;
    test::DisplayReads* reads;
    const std::string& text;
  };
  for (const Case& c : {Case{hits, hitReads, hitLines}, Case{area, areaReads, allLines}}) {
    const std::string name = c.view->objectName().toStdString();
    c.reads->questions = 0;
    ASSERT_TRUE(test::PressInActiveWindow(c.view, Qt::Key_A, Qt::ControlModifier));
    EXPECT_LT(c.reads->questions, 100) << name << ": Ctrl+A asked every row";
    EXPECT_EQ(c.view->selectionModel()->selection().size(), 1) << name;
    c.reads->questions = 0;
    const std::string copied = Copied([&] {
                                 ASSERT_TRUE(test::PressInActiveWindow(c.view, Qt::Key_C, Qt::ControlModifier));
                                 EXPECT_LT(c.reads->questions, 100) << name << ": Ctrl+C asked every row";
                               }).toStdString();
    EXPECT_EQ(copied.size(), c.text.size()) << name;
    EXPECT_TRUE(copied == c.text) << name << ": the copy differs from the rows' lines";
  }
  // The first hit, "2 DATE 2.5.191 ü" in line 5, at the top of the text area.
  EXPECT_TRUE(test::RunEventsUntil([area] { return area->indexAt(QPoint(2, 2)).row() == 4; }));
}

// A listing of many hits fills the window without laying out its lines: the text area asks for
// far fewer rows than it holds, and a hit chosen right after the fill brings its line to the top.
// The layout of every line in one step froze the window on a million hits.
TEST_F(SearchWindowsTest, AListingOfManyLinesIsNotLaidOutAndAChosenHitComesToTheTop) {
  Load(DatedPersons(100000));
  QWidget* search = OpenSearch();
  SetSearch(search, "DATE", QString(), false);
  Child<QPushButton>(search, "PushButton2")->click();
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
  test::DisplayReads* areaReads = test::CountDisplayReads(area);
  // Right after the step that fills the list: how many questions the text area asked in it, and
  // a hit far below the first page chosen.
  constexpr int kChosen = 30000;
  int askedInTheFill = -1;
  QObject::connect(
      areaReads, &QAbstractItemModel::modelReset, list,
      [&] {
        askedInTheFill = areaReads->questions;
        hits->setCurrentIndex(hits->model()->index(kChosen, 0));
      },
      Qt::QueuedConnection);
  WaitForSearch();
  ASSERT_TRUE(test::RunEventsUntil([&] { return askedInTheFill >= 0; }));
  const int lines = static_cast<int>(CurrentDocument().lines().size());
  // Laying out a line asks for it about twice.
  EXPECT_LT(askedInTheFill, lines) << "the text area laid out every line in one step";
  const int chosenLine = 3 * kChosen + 4;
  ASSERT_EQ(Line(static_cast<std::size_t>(chosenLine)).substr(0, 6), "2 DATE");
  EXPECT_TRUE(test::RunEventsUntil([&] { return area->indexAt(QPoint(2, 2)).row() == chosenLine; }))
      << "the top row is " << area->indexAt(QPoint(2, 2)).row();
}

// The hit list and the text area beneath paint no more of a line than a row can show; their copy
// gives the line whole.
TEST_F(SearchWindowsTest, HitListPaintsALongLineCutAndCopiesItWhole) {
  std::string note = "0 @N1@ NOTE needle";
  while (note.size() < 1'000'000) note += " Stra\xC3\x9F" "e";
  Load("0 HEAD\n1 CHAR UTF-8\n" + note + "\n0 TRLR\n");
  TypeAndClick(OpenSearch(), "needle", "PushButton2");
  QWidget* list = nullptr;
  ASSERT_TRUE(test::RunEventsUntil([&] {
    list = TopLevel("ZeigeAlle");
    return list && Child<RowListView>(list, "FundstellenListBox")->model()->rowCount() == 1;
  }));
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
  ASSERT_TRUE(test::RunEventsUntil([area] { return area->model()->rowCount() == 4; }));
  const QString whole = QString::fromStdString(note);
  EXPECT_EQ(hits->model()->index(0, 0).data().toString(), whole);
  for (RowListView* view : {hits, area}) {
    test::PaintedTexts style;
    view->setStyle(&style);
    view->viewport()->update();
    const bool painted = test::RunEventsUntil([&] { return style.paintedStartOf("0 @N1@ NOTE needle"); });
    view->setStyle(nullptr);
    ASSERT_TRUE(painted) << view->objectName().toStdString();
    EXPECT_LE(style.longest(), kShownTextLength) << view->objectName().toStdString();
  }

  ASSERT_TRUE(test::ActivateWindow(list));
  QTest::mouseClick(hits->viewport(), Qt::LeftButton, {}, hits->visualRect(hits->model()->index(0, 0)).center());
  EXPECT_EQ(Copied([hits] { ASSERT_TRUE(test::PressInActiveWindow(hits, Qt::Key_C, Qt::ControlModifier)); }), whole);
  const QModelIndex row = area->model()->index(2, 0);
  QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->visualRect(row).center());
  EXPECT_EQ(Copied([area] { ASSERT_TRUE(test::PressInActiveWindow(area, Qt::Key_C, Qt::ControlModifier)); }), whole);
}

// The hit list and the text area beneath scroll sideways to the last character their widest row
// shows, however short their first row: a note of 1,800 characters, and one too long to show whole.
TEST_F(SearchWindowsTest, HitListAndTextAreaScrollToTheEndOfTheirWidestRow) {
  std::string note = "0 @N2@ NOTE";
  while (note.size() < 1'800) note += " W\xC3\xBCste";
  std::string longer = "0 @N3@ NOTE";
  while (longer.size() < 5'000) longer += " Wm\xE6\xB1\x89";
  Load("0 HEAD\n1 CHAR UTF-8\n0 @N1@ NOTE short\n" + note + "\n" + longer + "\n0 TRLR\n");
  RowListView* hits = nullptr;
  RowListView* area = nullptr;
  ASSERT_NO_FATAL_FAILURE(ListAllThreeNotes(hits, area));
  struct Case {
    RowListView* view;
    int first;  // the first long row
  };
  for (const Case& c : {Case{hits, 1}, Case{area, 3}}) {
    const std::string name = c.view->objectName().toStdString();
    ASSERT_TRUE(test::WheelToRightEnd(c.view)) << name;
    for (int row = c.first; row <= c.first + 1; ++row) {
      c.view->scrollTo(c.view->model()->index(row, 0));
      EXPECT_TRUE(test::ShowsRowEnd(c.view, c.view->model()->index(row, 0))) << name << " row " << row;
    }
  }
}

// Rows that the font kerns wider than their letters' advances, the widest of both lists, can be
// read to their ends in both: a note of 300 × "A" and one of names of kerned pairs. A row with
// line and paragraph separators shows on its one line, each as a blank, with no "…" at its end.
TEST_F(SearchWindowsTest, HitListAndTextAreaReachTheEndsOfKernedRows) {
  std::string names = "0 @N2@ NOTE";
  for (int i = 0; i < 6; ++i) names += " HAAS-OLSEN /AAGAARD/ AASEN MAAS";
  const std::string kerned = "0 @N1@ NOTE " + std::string(300, 'A') + "|END";
  const std::string separated = "0 @N3@ NOTE abc\xE2\x80\xA8" "def\xE2\x80\xA9" "ghi|END";
  Load("0 HEAD\n1 CHAR UTF-8\n" + kerned + "\n" + names + "|\n" + separated + "\n0 TRLR\n");
  RowListView* hits = nullptr;
  RowListView* area = nullptr;
  ASSERT_NO_FATAL_FAILURE(ListAllThreeNotes(hits, area));
  struct Case {
    RowListView* view;
    int first;  // the kerned row
  };
  for (const Case& c : {Case{hits, 0}, Case{area, 2}}) {
    const std::string name = c.view->objectName().toStdString();
    for (int row = c.first; row <= c.first + 1; ++row) {
      ASSERT_TRUE(test::WheelToRightEnd(c.view)) << name;
      c.view->scrollTo(c.view->model()->index(row, 0));
      EXPECT_TRUE(test::ShowsRowEnd(c.view, c.view->model()->index(row, 0))) << name << " row " << row;
    }
    test::PaintedTexts style;
    c.view->setStyle(&style);
    c.view->scrollTo(c.view->model()->index(c.first + 2, 0));
    c.view->viewport()->update();
    const bool painted = test::RunEventsUntil([&] { return style.paintedStartOf("0 @N3@"); });
    c.view->setStyle(nullptr);
    ASSERT_TRUE(painted) << name;
    for (const QString& text : style.texts) {
      if (text.startsWith("0 @N3@")) {
        EXPECT_EQ(text, QStringLiteral("0 @N3@ NOTE abc def ghi|END")) << name;
      }
    }
  }
}

// Extra height of the hit-list window goes to the list; the text area keeps its height.
TEST_F(SearchWindowsTest, HitListGivesExtraHeightToTheList) {
  Load(kFamily);
  TypeAndClick(OpenSearch(), "berg", "PushButton2");
  QWidget* list = TopLevel("ZeigeAlle");
  ASSERT_NE(list, nullptr);
  auto* hits = Child<RowListView>(list, "FundstellenListBox");
  auto* area = Child<RowListView>(list, "TextArea1");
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

// Closing the search window (Ctrl+W) stops the find next it started, as it stops its listing and
// replacement: no hit shows later and no limit's box comes with no search window open.
TEST_F(SearchWindowsTest, ClosingTheSearchWindowStopsItsFindNext) {
  Load(SlowDocument(3000), "slow.ged");
  ModalWatch boxes;
  QWidget* search = OpenSearch();
  SetSearch(search, kSlowPattern, QString(), true);
  window_->controller().setFindPosition(0);
  const std::int64_t selected = window_->recordTable()->selectedLine();
  auto* button = Child<QPushButton>(search, "PushButton1");
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(SearchRunning());
  ASSERT_TRUE(test::PressInActiveWindow(Child<QLineEdit>(search, "TextField1"), Qt::Key_W, Qt::ControlModifier));
  EXPECT_EQ(TopLevel("Suchfenster"), nullptr);
  WaitForSearch();
  QApplication::processEvents();

  EXPECT_EQ(boxes.shown, 0);
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{});
  EXPECT_EQ(window_->recordTable()->selectedLine(), selected);
  EXPECT_EQ(window_->controller().findPosition(), 0);
}

// Closing the hit list while its listing runs stops the listing, whichever way it is closed: no
// list comes back later and the search window stays. The listing waits until the window is closed.
TEST_F(SearchWindowsTest, ClosingTheHitListStopsItsListing) {
  Load(SlowDocument(30), "slow.ged");
  ModalWatch boxes;
  struct Case {
    const char* name;
    std::function<void(QWidget* list)> close;
  };
  const std::vector<Case> cases = {
      {"close box", [](QWidget* list) { test::ClickCloseBox(list); }},
      {"Ctrl+W",
       [](QWidget* list) {
         EXPECT_TRUE(test::PressInActiveWindow(Child<RowListView>(list, "FundstellenListBox"), Qt::Key_W, Qt::ControlModifier));
       }},
      {"Escape", [](QWidget* list) { QTest::keyClick(Child<RowListView>(list, "FundstellenListBox"), Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    QWidget* search = OpenSearch();
    SetSearch(search, "NOTE", QString(), false);
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    Child<QPushButton>(search, "PushButton2")->click();
    ASSERT_TRUE(SearchRunning()) << c.name;
    QWidget* list = TopLevel("ZeigeAlle");
    ASSERT_NE(list, nullptr) << c.name;
    c.close(list);
    EXPECT_EQ(TopLevel("ZeigeAlle"), nullptr) << c.name;
    DocumentJobTestSeam::release();
    WaitForSearch();
    QApplication::processEvents();
    EXPECT_EQ(TopLevel("ZeigeAlle"), nullptr) << c.name;  // the listing filled no new one
    EXPECT_NE(TopLevel("Suchfenster"), nullptr) << c.name;
    EXPECT_EQ(boxes.shown, 0) << c.name;
  }
}

// An Escape that closes a menu is the menu's: the running search goes on and shows its outcome.
TEST_F(SearchWindowsTest, AnEscapeThatClosesAMenuLeavesTheSearchRunning) {
  Load(kFamily);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool shown = false;
  ASSERT_TRUE(window_->controller().startSearch(
      window_, "Test/Suche", [released, &shown](const LineTable&, std::stop_token) -> DocumentController::SearchOutcome {
        released.wait();
        return [&shown] { shown = true; };
      }));
  QMenu menu;
  menu.addAction(QStringLiteral("Eintrag"));
  ASSERT_TRUE(test::InActiveWindow(window_, [&] { menu.popup(window_->mapToGlobal(QPoint(40, 40))); }));
  ASSERT_TRUE(test::RunEventsUntil([&] { return QApplication::activePopupWidget() == &menu; }));
  QTest::keyClick(&menu, Qt::Key_Escape);
  EXPECT_FALSE(menu.isVisible());

  release.set_value();
  WaitForSearch();
  EXPECT_TRUE(shown);
}

// A stopped listing leaves the hit list without the count of the listing before it.
TEST_F(SearchWindowsTest, AStoppedShowAllLeavesNoCountOfAnEarlierListing) {
  Load(SlowDocument(3000), "slow.ged");
  QWidget* search = OpenSearch();
  SetSearch(search, "NOTE", QString(), false);
  Press(search, "PushButton2");
  QWidget* list = TopLevel("ZeigeAlle");
  auto* count = Child<QLabel>(list, "AnzahlFundstellen");
  const QString listed = QString::number(Child<RowListView>(list, "FundstellenListBox")->model()->rowCount());
  ASSERT_EQ(count->text(), listed + " " + T(57));

  search = OpenSearch();
  SetSearch(search, kSlowPattern, QString(), true);
  Child<QPushButton>(search, "PushButton2")->click();
  ASSERT_TRUE(SearchRunning());
  QTest::keyClick(window_->recordTable(), Qt::Key_Escape);
  WaitForSearch();
  QApplication::processEvents();
  EXPECT_EQ(count->text(), T(57));
  EXPECT_EQ(Child<RowListView>(list, "FundstellenListBox")->model()->rowCount(), 0);
}
