#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DisplayReads.h"
#include "TestApplication.h"
#include "document/LineTable.h"
#include "tools/LineRows.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/SearchWindows.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// The hit-list window, shown with `rows` hits, one a line.
HitListWindow* ShowHits(int rows) {
  std::string text;
  text.reserve(static_cast<std::size_t>(rows) * 16);
  for (int i = 0; i < rows; ++i) text += "1 NAME a" + std::to_string(i) + "\n";
  const LineTable lines = LineTable::FromText(std::move(text));
  std::vector<LineIndex> hits(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) hits[static_cast<std::size_t>(i)] = i;
  HitListWindow* window = SingleWindow<HitListWindow>::get();
  window->show();
  window->fill(std::make_shared<const tools::LineRows>(tools::LineRows::Hits(lines, std::move(hits), "none")),
               std::make_shared<const tools::LineRows>(tools::LineRows::AllLines(lines)));
  return window;
}

// The selected rows of `list`, as "first-last" for each range.
std::string SelectedRows(const RowListView* list) {
  std::string rows;
  for (const QItemSelectionRange& range : list->selectionModel()->selection())
    rows += (rows.empty() ? "" : " ") + std::to_string(range.top()) + "-" + std::to_string(range.bottom());
  return rows;
}
std::string Rows(int first, int last) { return std::to_string(first) + "-" + std::to_string(last); }

// How many lines the clipboard holds once the copy that `copy` starts has put them there (a
// copy is made on a worker).
int CopiedLines(const std::function<void()>& copy) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  copy();
  if (!test::RunEventsUntil([clipboard] { return !clipboard->text().isEmpty(); })) return 0;
  return static_cast<int>(clipboard->text().count(QLatin1Char('\n'))) + 1;
}

class ListKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetProgramState(); }
  void TearDown() override {
    SingleWindow<HitListWindow>::close();
    QCoreApplication::processEvents();
  }
};

// The hit list and the text area beneath it hold millions of rows. Their keys move by rows wherever
// the current row is: a page key near the top and in the middle, End and Home. Each key asks the
// list about a handful of rows, never walks them. A key selects the row it goes to; with Shift,
// the rows from the one the selection started at, as a click with Shift does.
TEST_F(ListKeysTest, KeysMoveByRowsInAListOfMillions) {
  constexpr int kRows = 3000000;
  HitListWindow* window = ShowHits(kRows);
  ASSERT_TRUE(test::ActivateWindow(window));
  for (const char* name : {"FundstellenListBox", "TextArea1"}) {
    SCOPED_TRACE(name);
    auto* list = window->findChild<RowListView*>(name);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), kRows);
    test::DisplayReads* reads = test::CountDisplayReads(list);
    const auto row = [list](int n) { return list->model()->index(n, 0); };
    QCoreApplication::processEvents();
    const int far = kRows / 2;
    const int rowHeight = list->sizeHintForRow(0);
    ASSERT_GT(rowHeight, 0);
    const int page = list->viewport()->height() / rowHeight - 1;
    ASSERT_GT(page, 0);
    struct Case {
      int from;
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int to;
    };
    constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
    for (const Case& c : {Case{far, Qt::Key_PageDown, {}, far + page}, Case{far, Qt::Key_PageUp, {}, far - page},
                          Case{far, Qt::Key_End, {}, kRows - 1}, Case{kRows - 1, Qt::Key_Down, {}, kRows - 1},
                          Case{kRows - 1, Qt::Key_Home, {}, 0}, Case{100, Qt::Key_PageUp, {}, 100 - page},
                          Case{100, Qt::Key_PageDown, {}, 100 + page}, Case{far, Qt::Key_Down, kShift, far + 1},
                          Case{far, Qt::Key_PageUp, kShift, far - page}, Case{far, Qt::Key_End, kShift, kRows - 1},
                          Case{kRows - 1, Qt::Key_Home, kShift, 0}, Case{100, Qt::Key_End, kShift, kRows - 1},
                          Case{100, Qt::Key_PageDown, kShift, 100 + page}}) {
      const std::string what = "from row " + std::to_string(c.from) + ", key " + std::to_string(c.key) +
                               (c.modifiers ? " with Shift" : "");
      list->setCurrentIndex(row(c.from));  // the selection starts there too
      reads->questions = 0;
      QTest::keyClick(list, c.key, c.modifiers);
      QTest::keyRelease(list, Qt::Key_Shift, Qt::NoModifier);  // the click's release leaves Shift held
      EXPECT_EQ(list->currentIndex().row(), c.to) << what;
      EXPECT_LT(reads->questions, 1000) << what << ": the key walked the rows";
      EXPECT_EQ(SelectedRows(list), c.modifiers ? Rows(std::min(c.from, c.to), std::max(c.from, c.to)) : Rows(c.to, c.to))
          << what;
    }
    // A click with Shift selects from the row the selection starts at, here the last one.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_End);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, list->visualRect(row(3)).center());
    QTest::keyRelease(list, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(SelectedRows(list), Rows(3, kRows - 1)) << "a click with Shift";
  }
}

// Shift with a key that moves far selects the rows between as one range, counted from the row
// height, without gathering them one by one: a click on the first row of a list of millions,
// Home, Shift+End, Shift+Home back, Shift+End again and the copy key.
TEST_F(ListKeysTest, ShiftEndSelectsEveryRowAsOneRange) {
  constexpr int kRows = 2000000;
  {
    HitListWindow* window = ShowHits(kRows);
    ASSERT_TRUE(test::ActivateWindow(window));
    auto* list = window->findChild<RowListView*>("FundstellenListBox");
    test::DisplayReads* reads = test::CountDisplayReads(list);
    const auto row = [list](int n) { return list->model()->index(n, 0); };
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row(0)).center());
    QTest::keyClick(list, Qt::Key_Home);
    struct Case {
      Qt::Key key;
      int current;
      int first;  // the selected range
      int last;
    };
    for (const Case& c : {Case{Qt::Key_End, kRows - 1, 0, kRows - 1}, Case{Qt::Key_Home, 0, 0, 0},
                          Case{Qt::Key_End, kRows - 1, 0, kRows - 1}}) {
      reads->questions = 0;
      QTest::keyClick(list, c.key, Qt::ShiftModifier);
      EXPECT_LT(reads->questions, 1000) << c.key << ": the selection gathered the rows one by one";
      EXPECT_EQ(list->currentIndex().row(), c.current) << c.key;
      EXPECT_EQ(SelectedRows(list), Rows(c.first, c.last)) << c.key;
    }
    EXPECT_EQ(CopiedLines([list] { ASSERT_TRUE(test::PressInActiveWindow(list, Qt::Key_C, Qt::ControlModifier)); }),
              kRows);
    SingleWindow<HitListWindow>::close();
    QCoreApplication::processEvents();
  }
}

}  // namespace

namespace {

// Filling the hit-list window with millions of hits, resizing it and scrolling its lists ask the
// lists only for the rows in sight: neither list lays out or visits its rows.
TEST_F(ListKeysTest, FillingAListOfMillionsAsksOnlyForTheRowsInSight) {
  constexpr int kRows = 3000000;
  HitListWindow* window = ShowHits(10);
  ASSERT_TRUE(test::ActivateWindow(window));
  std::vector<test::DisplayReads*> reads;
  for (const char* name : {"FundstellenListBox", "TextArea1"})
    reads.push_back(test::CountDisplayReads(window->findChild<QAbstractItemView*>(name)));
  auto* text = window->findChild<QAbstractItemView*>("TextArea1");
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  for (const Step& step : std::vector<Step>{
           {"fill", [] { ShowHits(kRows); }},
           {"resize", [window] { window->resize(window->width() + 50, window->height() + 80); }},
           {"scroll", [text] { text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() / 2); }},
       }) {
    for (test::DisplayReads* counted : reads) counted->questions = 0;
    step.act();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    for (test::DisplayReads* counted : reads) EXPECT_LT(counted->questions, 1000) << step.name;
  }
  EXPECT_EQ(text->model()->rowCount(), kRows);
}

}  // namespace
