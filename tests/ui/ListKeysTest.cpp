#include <QItemSelectionModel>
#include <QListView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayReads.h"
#include "TestApplication.h"
#include "document/LineTable.h"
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
  window->fill(lines, std::move(hits));
  return window;
}

class ListKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { test::ResetProgramState(); }
  void TearDown() override {
    SingleWindow<HitListWindow>::close();
    QCoreApplication::processEvents();
  }
};

// The hit list and the text area beneath it hold millions of rows, laid out in batches between
// events. Their keys move by rows wherever the current row is and however far the layout has come:
// a page key from a row laid out while the layout goes on, a page key and End from a row past it.
// Each key asks the list about a handful of rows, never walks them.
TEST_F(ListKeysTest, KeysMoveByRowsInAListOfMillionsWhileItIsLaidOut) {
  constexpr int kRows = 3000000;
  HitListWindow* window = ShowHits(kRows);
  ASSERT_TRUE(test::ActivateWindow(window));
  for (const char* name : {"FundstellenListBox", "TextArea1"}) {
    SCOPED_TRACE(name);
    auto* list = window->findChild<QListView*>(name);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), kRows);
    test::DisplayReads* reads = test::CountDisplayReads(list);
    // The layout starts again with the new model: its first batches come, and no events run
    // after them, so it stays far from the middle.
    const auto row = [list](int n) { return list->model()->index(n, 0); };
    ASSERT_TRUE(test::RunEventsUntil([&] { return list->visualRect(row(100)).isValid(); }));
    const int far = kRows / 2;
    ASSERT_FALSE(list->visualRect(row(far)).isValid()) << "the layout has reached the middle";
    const int rowHeight = list->sizeHintForRow(0);
    ASSERT_GT(rowHeight, 0);
    const int page = list->viewport()->height() / rowHeight - 1;
    ASSERT_GT(page, 0);
    struct Case {
      int from;
      Qt::Key key;
      int to;
    };
    for (const Case& c : {Case{far, Qt::Key_PageDown, far + page}, Case{far, Qt::Key_PageUp, far - page},
                          Case{far, Qt::Key_End, kRows - 1}, Case{kRows - 1, Qt::Key_Down, kRows - 1},
                          Case{kRows - 1, Qt::Key_Home, 0}, Case{100, Qt::Key_PageUp, 100 - page},
                          Case{100, Qt::Key_PageDown, 100 + page}}) {
      list->setCurrentIndex(row(c.from));
      reads->questions = 0;
      QTest::keyClick(list, c.key);
      EXPECT_EQ(list->currentIndex().row(), c.to) << "from row " << c.from << ", key " << c.key;
      EXPECT_LT(reads->questions, 1000) << "from row " << c.from << ", key " << c.key << ": the key walked the rows";
    }
  }
}

// Shift with a key that moves far selects the rows between as one range, counted from the row
// height, without gathering them one by one: Shift+End from the first row of a laid-out list of
// millions, and Shift+Home back.
TEST_F(ListKeysTest, ShiftEndSelectsEveryRowAsOneRange) {
  constexpr int kRows = 2000000;
  HitListWindow* window = ShowHits(kRows);
  ASSERT_TRUE(test::ActivateWindow(window));
  auto* list = window->findChild<QListView*>("FundstellenListBox");
  test::DisplayReads* reads = test::CountDisplayReads(list);
  const auto row = [list](int n) { return list->model()->index(n, 0); };
  ASSERT_TRUE(test::RunEventsUntil([&] { return list->visualRect(row(kRows - 1)).isValid(); }));
  list->setCurrentIndex(row(0));
  struct Case {
    Qt::Key key;
    int current;
    int first;  // the selected range
    int last;
  };
  for (const Case& c : {Case{Qt::Key_End, kRows - 1, 0, kRows - 1}, Case{Qt::Key_Home, 0, 0, 0}}) {
    reads->questions = 0;
    QTest::keyClick(list, c.key, Qt::ShiftModifier);
    EXPECT_LT(reads->questions, 1000) << c.key << ": the selection gathered the rows one by one";
    EXPECT_EQ(list->currentIndex().row(), c.current) << c.key;
    const QItemSelection selected = list->selectionModel()->selection();
    ASSERT_EQ(selected.size(), 1) << c.key;
    EXPECT_EQ(selected.front().top(), c.first) << c.key;
    EXPECT_EQ(selected.front().bottom(), c.last) << c.key;
  }
}

}  // namespace
