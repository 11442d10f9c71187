#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EventCounts.h"
#include "RowEnds.h"
#include "TestApplication.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/ShownText.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// Rows "row N" in `columns` columns that cost nothing to hold, counting what a view asks of them:
// every index, every data of a row, and the rows whose data was asked.
class CountingModel : public QAbstractTableModel {
 public:
  CountingModel(int rows, int columns = 1) : rows_(rows), columns_(columns) {}

  int indexes = 0;
  std::vector<int> dataRows;
  int sortedColumn = -2;
  Qt::SortOrder sortedOrder = Qt::AscendingOrder;

  void forget() {
    indexes = 0;
    dataRows.clear();
  }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    ++const_cast<CountingModel*>(this)->indexes;
    return QAbstractTableModel::index(row, column, parent);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const_cast<CountingModel*>(this)->dataRows.push_back(index.row());
    if (role == Qt::DisplayRole) return QStringLiteral("row %1.%2").arg(index.row()).arg(index.column());
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return QStringLiteral("column %1").arg(section);
    return {};
  }
  void sort(int column, Qt::SortOrder order) override {
    sortedColumn = column;
    sortedOrder = order;
  }
  void setRows(int rows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
  }
  void addRows(int count) {
    beginInsertRows({}, rows_, rows_ + count - 1);
    rows_ += count;
    endInsertRows();
  }
  void removeRows(int count) {
    beginRemoveRows({}, rows_ - count, rows_ - 1);
    rows_ -= count;
    endRemoveRows();
  }
  void relayout() {
    emit layoutAboutToBeChanged();
    emit layoutChanged();
  }

 private:
  int rows_;
  int columns_;
};

std::string Ranges(const QItemSelectionModel* selection) {
  std::string text;
  for (const QItemSelectionRange& range : selection->selection())
    text += (text.empty() ? "" : " ") + std::to_string(range.top()) + "-" + std::to_string(range.bottom());
  return text;
}

std::string Rows(long long first, long long last) { return std::to_string(first) + "-" + std::to_string(last); }

void Wheel(QWidget* viewport, int notches) {
  const QPointF at(10, 10);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

// Shows `view` over `model` in `mode`, 300 × 400, rows selectable in ranges, and activates it.
::testing::AssertionResult ShowActiveOver(RowListView& view, CountingModel& model, QAbstractItemView::ScrollMode mode) {
  view.setVerticalScrollMode(mode);
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.setModel(&model);
  view.resize(300, 400);
  view.show();
  return test::ActivateWindow(&view);
}

}  // namespace

// A view over ten million rows asks the model only for the rows it shows, whatever it does: no
// step lays out or visits the rows. Each step leaves the view painted; the rows whose data it
// asked for are those in sight (and the first row, whose height every row takes).
TEST(RowListView, AsksOnlyForTheRowsInSight) {
  test::TestApplication();
  constexpr int kRows = 10000000;
  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
    SCOPED_TRACE(mode == QAbstractItemView::ScrollPerItem ? "by rows" : "by pixels");
    CountingModel model(kRows);
    RowListView view;
    ASSERT_TRUE(ShowActiveOver(view, model, mode));
    const auto row = [&](int n) { return model.index(n, 0); };
    struct Step {
      const char* name;
      std::function<void()> act;
      int current;           // the current row after it, -1 for any
      std::string selected;  // the selected ranges after it, "" for any
    };
    QFont bigger = view.font();
    bigger.setPointSize(bigger.pointSize() + 6);
    const std::vector<Step> steps = {
        {"reset", [&] { model.setRows(kRows); }, -1, ""},
        {"resize", [&] { view.resize(500, 700); }, -1, ""},
        {"click", [&] { QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(row(2)).center()); }, 2, "2-2"},
        {"wheel", [&] { Wheel(view.viewport(), 5); }, -1, ""},
        {"layout changed", [&] { model.relayout(); }, -1, ""},
        {"scroll bar", [&] { view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2); }, -1, ""},
        {"End", [&] { QTest::keyClick(&view, Qt::Key_End); }, kRows - 1, std::to_string(kRows - 1) + "-" + std::to_string(kRows - 1)},
        {"Shift+Home", [&] { QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier); }, 0, "0-" + std::to_string(kRows - 1)},
        {"Page Down", [&] { QTest::keyClick(&view, Qt::Key_PageDown); }, -1, ""},
        {"Shift+End", [&] { QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier); }, kRows - 1, ""},
        {"Shift+click", [&] { QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, view.visualRect(row(kRows - 5)).center()); },
         kRows - 5, ""},
        {"Ctrl+A", [&] { QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier); }, -1, "0-" + std::to_string(kRows - 1)},
        {"font", [&] { view.setFont(bigger); }, -1, ""},
        {"rows added", [&] { model.addRows(1000); }, -1, ""},
        {"rows removed", [&] { model.removeRows(1000); }, -1, ""},
        {"scroll to the middle", [&] { view.scrollTo(row(kRows / 2), QAbstractItemView::PositionAtTop); }, -1, ""},
    };
    for (const Step& step : steps) {
      model.forget();
      step.act();
      QTest::keyRelease(&view, Qt::Key_Shift);
      QApplication::processEvents();
      QApplication::processEvents();
      view.viewport()->grab();  // paints every row in sight
      const int first = view.firstShownRow();
      const int bottom = view.rowAt(view.viewport()->height() - 1);
      const int last = bottom >= 0 ? bottom : model.rowCount() - 1;
      EXPECT_LT(model.indexes, 2000) << step.name;
      EXPECT_FALSE(model.dataRows.empty()) << step.name << ": nothing painted";
      for (const int asked : model.dataRows)
        if (asked != 0 && (asked < first || asked > last)) {
          ADD_FAILURE() << step.name << ": asked for row " << asked << ", shows " << first << " to " << last;
          break;
        }
      if (step.current >= 0) {
        EXPECT_EQ(view.currentIndex().row(), step.current) << step.name;
        EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.currentIndex()))) << step.name;
      }
      if (!step.selected.empty()) {
        EXPECT_EQ(Ranges(view.selectionModel()), step.selected) << step.name;
      }
    }
  }
}

// A row's place is its number times the row height, in both scroll modes; the scroll range is the
// rows (or their pixels) past the last page; scrolling to a row puts it where it is asked to be.
TEST(RowListView, PlacesRowsByTheirNumbers) {
  test::TestApplication();
  constexpr int kRows = 5000000;
  CountingModel model(kRows);
  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
    SCOPED_TRACE(mode == QAbstractItemView::ScrollPerItem ? "by rows" : "by pixels");
    RowListView view;
    view.setVerticalScrollMode(mode);
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    QApplication::processEvents();
    const int h = view.rowHeight();
    ASSERT_GT(h, 0);
    const int page = view.viewport()->height() / h;
    EXPECT_EQ(view.pageRows(), page);
    EXPECT_EQ(view.verticalScrollBar()->maximum(),
              mode == QAbstractItemView::ScrollPerItem ? kRows - page : kRows * h - view.viewport()->height());
    struct Case {
      int row;
      QAbstractItemView::ScrollHint hint;
      int top;  // the row at the top after it
    };
    for (const Case& c : {Case{4000000, QAbstractItemView::PositionAtTop, 4000000},
                          Case{10, QAbstractItemView::EnsureVisible, 10},
                          Case{10 + page + 3, QAbstractItemView::EnsureVisible, 10 + 4},
                          Case{kRows - 1, QAbstractItemView::PositionAtTop, kRows - page},
                          Case{2000000, QAbstractItemView::PositionAtBottom, 2000000 - page + 1}}) {
      view.scrollTo(model.index(c.row, 0), c.hint);
      EXPECT_EQ(view.rowAt(mode == QAbstractItemView::ScrollPerItem ? 0 : h - 1), c.top) << c.row;
      const QRect rect = view.visualRect(model.index(c.row, 0));
      EXPECT_EQ(rect.height(), h);
      EXPECT_TRUE(view.viewport()->rect().contains(rect)) << c.row;
      EXPECT_EQ(view.indexAt(rect.center()), model.index(c.row, 0)) << c.row;
      EXPECT_EQ(view.rowAt(view.rowTop(c.row + 1)), c.row + 1 < kRows ? c.row + 1 : -1) << c.row;
    }
    EXPECT_EQ(view.rowAt(view.rowTop(0) - 1), -1);
    EXPECT_EQ(view.rowAt(view.rowTop(kRows - 1) + h), -1);
    // A row height set holds whatever the rows hold, and the scroll range follows it, until it
    // is let go.
    view.setRowHeight(h + 7);
    view.scrollTo(model.index(1000, 0), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(view.rowTop(1001) - view.rowTop(1000), h + 7);
    EXPECT_EQ(view.indexAt(QPoint(5, view.rowTop(1001) + h + 3)), model.index(1001, 0));
    EXPECT_EQ(view.pageRows(), view.viewport()->height() / (h + 7));
    view.setRowHeight(0);
    EXPECT_EQ(view.rowHeight(), h);
  }
}

// With a header the view shows the header's sections as columns, their widths and places the
// header's; a click on a section sorts the model by its column, and another turns the order; grid
// lines part the cells.
TEST(RowListView, ColumnsFollowTheHeaderAndSortOnAClick) {
  test::TestApplication();
  CountingModel model(1000, 3);
  RowListView view;
  view.setModel(&model);
  view.setColumnHeader(new QHeaderView(Qt::Horizontal));
  view.setSortingEnabled(true);
  QHeaderView* header = view.columnHeader();
  header->resizeSection(0, 80);
  header->resizeSection(1, 120);
  view.resize(400, 300);
  view.show();
  ASSERT_TRUE(test::ActivateWindow(&view));
  ASSERT_EQ(header->count(), 3);
  EXPECT_EQ(view.visualRect(model.index(5, 1)).left(), 80);
  EXPECT_EQ(view.visualRect(model.index(5, 1)).width(), 120);
  EXPECT_EQ(view.indexAt(QPoint(210, view.rowTop(5) + 1)), model.index(5, 2));
  header->resizeSection(0, 50);
  EXPECT_EQ(view.visualRect(model.index(5, 2)).left(), 170);
  EXPECT_GT(header->geometry().bottom(), 0);
  EXPECT_LE(header->geometry().bottom(), view.viewport()->geometry().top());

  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
  EXPECT_EQ(model.sortedColumn, 1);
  const Qt::SortOrder first = model.sortedOrder;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 10, 5));
  EXPECT_NE(model.sortedOrder, first);
  EXPECT_EQ(header->sortIndicatorSection(), 1);

  // Keys move across the columns too; a header-sized content scrolls sideways.
  // Grid lines take the right and bottom pixel of every cell.
  view.setShowGrid(true);
  const QRect cell = view.visualRect(model.index(5, 1));
  EXPECT_EQ(cell.width(), header->sectionSize(1) - 1);
  EXPECT_EQ(cell.height(), view.rowHeight() - 1);
  QStyleOptionViewItem option;
  const QColor grid = QColor::fromRgba(static_cast<QRgb>(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view)));
  const QImage image = view.viewport()->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(cell.right() + 1, cell.center().y())), QColor(grid.rgb()));
  EXPECT_EQ(QColor(image.pixel(cell.center().x(), cell.bottom() + 1)), QColor(grid.rgb()));

  view.setCurrentIndex(model.index(3, 0));
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(view.currentIndex(), model.index(3, 1));
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(view.currentIndex(), model.index(4, 1));
  header->resizeSection(2, 1000);
  view.scrollTo(model.index(4, 2));
  EXPECT_LE(view.visualRect(model.index(4, 2)).left(), 0);
  EXPECT_EQ(header->offset(), view.horizontalScrollBar()->value());
}

// Lists far taller than a scroll bar's range in pixels (30 and 200 million rows) show, hit and
// reach every row where it is, scrolling by rows and by pixels: a row scrolled to near the end is
// the one at the top left point and the one painted there, a click on the third row in sight
// makes that row current, the wheel and Page Down move from there, End shows the last row, and
// Shift with End or a click selects from a row far out of sight. The scroll bar stands for the
// place in proportion.
TEST(RowListView, ReachesEveryRowOfAListTallerThanItsScrollRange) {
  test::TestApplication();
  for (const int rows : {30000000, 200000000})
    for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
      SCOPED_TRACE(std::to_string(rows) + (mode == QAbstractItemView::ScrollPerItem ? " by rows" : " by pixels"));
      CountingModel model(rows);
      RowListView view;
      ASSERT_TRUE(ShowActiveOver(view, model, mode));
      const int h = view.rowHeight();
      const int page = view.pageRows();
      const int shown = view.viewport()->height();
      // The rows painted (but the first, which gives the height), as "first-last".
      const auto painted = [&] {
        model.forget();
        view.viewport()->grab();
        int first = rows;
        int last = -1;
        for (const int row : model.dataRows)
          if (row != 0) {
            first = std::min(first, row);
            last = std::max(last, row);
          }
        return std::to_string(first) + "-" + std::to_string(last);
      };
      const int lastInSight = (shown - 1) / h;

      const int near = rows - 1000;
      view.scrollTo(model.index(near, 0), QAbstractItemView::PositionAtTop);
      EXPECT_EQ(view.firstShownRow(), near);
      EXPECT_EQ(view.indexAt(QPoint(0, 0)), model.index(near, 0));
      EXPECT_EQ(view.rowAt(shown - 1), near + lastInSight);
      EXPECT_EQ(view.visualRect(model.index(near + 1, 0)).top(), h);
      EXPECT_EQ(painted(), Rows(near, near + lastInSight));

      QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(5, 2 * h + h / 2));
      EXPECT_EQ(view.currentIndex().row(), near + 2);
      Wheel(view.viewport(), 1);
      EXPECT_EQ(view.firstShownRow(), near + QApplication::wheelScrollLines());
      QTest::keyClick(&view, Qt::Key_PageDown);
      EXPECT_EQ(view.currentIndex().row(), near + 2 + page - 1);
      EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));

      QTest::keyClick(&view, Qt::Key_End);
      EXPECT_EQ(view.currentIndex().row(), rows - 1);
      const QRect last = view.visualRect(model.index(rows - 1, 0));
      EXPECT_TRUE(view.viewport()->rect().contains(last));
      EXPECT_EQ(view.indexAt(last.center()), model.index(rows - 1, 0));
      EXPECT_EQ(painted(), Rows(view.firstShownRow(), rows - 1));

      // Shift+Home and Shift+End select from the row the selection started at, wherever it is.
      QTest::keyClick(&view, Qt::Key_Home, Qt::ShiftModifier);
      EXPECT_EQ(Ranges(view.selectionModel()), Rows(0, rows - 1));
      QTest::keyClick(&view, Qt::Key_Down);
      QTest::keyClick(&view, Qt::Key_Home);
      QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
      EXPECT_EQ(Ranges(view.selectionModel()), Rows(0, rows - 1));
      QTest::keyClick(&view, Qt::Key_Home);
      view.scrollTo(model.index(near, 0), QAbstractItemView::PositionAtTop);
      QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 2 * h + h / 2));
      EXPECT_EQ(Ranges(view.selectionModel()), Rows(0, near + 2));
      EXPECT_EQ(view.currentIndex().row(), near + 2);

      // The scroll bar's end is the list's end, its middle the list's middle.
      QScrollBar* bar = view.verticalScrollBar();
      EXPECT_LT(bar->maximum(), std::numeric_limits<int>::max() / 2);
      bar->setValue(bar->maximum());
      EXPECT_EQ(view.rowAt(view.rowTop(rows - 1) + h - 1), rows - 1);
      EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(model.index(rows - 1, 0))));
      bar->setValue(bar->maximum() / 2);
      EXPECT_NEAR(view.firstShownRow(), rows / 2, rows / 1000);
    }
}

// Rows added below the rows in sight change the scroll bar only: nothing of the list is painted
// anew. Rows added where they show are painted.
TEST(RowListView, RowsAddedOutOfSightPaintNothing) {
  test::TestApplication();
  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
    SCOPED_TRACE(mode == QAbstractItemView::ScrollPerItem ? "by rows" : "by pixels");
    CountingModel model(3);
    RowListView view;
    view.setVerticalScrollMode(mode);
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    ASSERT_TRUE(test::ActivateWindow(&view));
    // The region painted after `act`: a paint of one pixel is asked for after it, and the
    // region of the paint that comes is what `act` asked for besides.
    struct PaintWatch : QObject {
      QRegion painted;
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
      }
    } watch;
    view.viewport()->installEventFilter(&watch);
    const auto paintedBy = [&](const std::function<void()>& act) {
      ASSERT_TRUE(test::RunEventsUntil([&] { return !view.viewport()->visibleRegion().isEmpty(); }));
      QApplication::processEvents();
      watch.painted = QRegion();
      act();
      view.viewport()->update(QRect(0, 0, 1, 1));
      EXPECT_TRUE(test::RunEventsUntil([&] { return !watch.painted.isEmpty(); }));
    };
    const QRect dot(0, 0, 1, 1);
    const int h = view.rowHeight();
    paintedBy([&] { model.addRows(2); });
    EXPECT_TRUE(watch.painted.contains(QRect(0, 3 * h, 10, 2 * h))) << "rows added in sight";
    model.addRows(100000);  // the scroll bar shows: the viewport narrows
    paintedBy([&] { model.addRows(100000); });
    EXPECT_EQ(watch.painted, QRegion(dot)) << "rows added below the rows in sight";
    const int maximum = view.verticalScrollBar()->maximum();
    EXPECT_GT(maximum, 0);
    paintedBy([&] { model.addRows(100000); });
    EXPECT_EQ(watch.painted, QRegion(dot));
    EXPECT_GT(view.verticalScrollBar()->maximum(), maximum);
    // At the end of the list, scrolled by pixels, the rows come below the last row in sight.
    if (mode == QAbstractItemView::ScrollPerPixel) {
      view.scrollTo(model.index(model.rowCount() - 1, 0));
      paintedBy([&] { model.addRows(1000); });
      EXPECT_EQ(watch.painted, QRegion(dot)) << "rows added below the end";
    }
  }
}

namespace {

// What the screen shows of `widget` (the window's pixels as last painted and flushed), against
// what `widget` paints now.
bool ShowsAsPaintedNow(QWidget* widget) {
  const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
  const QImage shown = widget->screen()
                           ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage now = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  return !shown.isNull() && shown == now;
}

}  // namespace

// Rows added to a long list whose handle neither moves nor shrinks repaint no scroll bar, and the
// bar the screen shows is the bar as it now is; rows added to a short list, or to a list shown at
// its end, move the handle, which shows at once. The selection and the place in the list stay.
TEST(RowListView, RowsAddedRepaintTheScrollBarOnlyWhereItsHandleMoves) {
  test::TestApplication();
  struct Case {
    const char* name;
    int rows;       // before
    int add;        // at each of three takes
    int at;         // the row current and in sight (at the top of the view where the list allows)
    bool atEnd;     // the list shows its last row
    bool repaints;  // the bar changes its look
  };
  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel})
    for (const Case& c : {Case{"a long list at its top", 100000, 500, 0, false, false},
                          Case{"a long list in its middle", 100000, 3, 50000, false, false},
                          Case{"a long list in its middle, many rows", 100000, 5000, 50000, false, true},
                          Case{"a short list", 30, 10, 5, false, true},
                          Case{"a long list at its end", 100000, 500, 99999, true, true}}) {
      SCOPED_TRACE(std::string(c.name) + (mode == QAbstractItemView::ScrollPerItem ? ", by rows" : ", by pixels"));
      CountingModel model(c.rows);
      RowListView view;
      ASSERT_TRUE(ShowActiveOver(view, model, mode));
      QScrollBar* bar = view.verticalScrollBar();
      const int row = c.at;
      QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model.index(0, 0)).center());
      view.scrollTo(model.index(row, 0), c.atEnd ? QAbstractItemView::PositionAtBottom : QAbstractItemView::PositionAtTop);
      view.setCurrentIndex(model.index(row, 0));
      const int first = view.firstShownRow();
      test::EventCounts count({bar});
      ASSERT_TRUE(test::RunEventsUntil([&] { return ShowsAsPaintedNow(bar); }));
      count.clear();
      for (int take = 0; take < 3; ++take) {
        model.addRows(c.add);
        QApplication::processEvents();
        QApplication::processEvents();
        if (!c.repaints) continue;
        EXPECT_TRUE(test::RunEventsUntil([&] { return ShowsAsPaintedNow(bar); })) << "take " << take;
      }
      if (c.repaints) {
        EXPECT_GE(count.of(QEvent::Paint), 1);
      } else {
        EXPECT_EQ(count.of(QEvent::Paint), 0);
      }
      EXPECT_TRUE(ShowsAsPaintedNow(bar));
      const int rows = model.rowCount();
      EXPECT_EQ(bar->maximum(), mode == QAbstractItemView::ScrollPerItem ? rows - view.pageRows()
                                                                          : rows * view.rowHeight() - view.viewport()->height());
      EXPECT_EQ(view.currentIndex().row(), row);
      EXPECT_EQ(Ranges(view.selectionModel()), Rows(row, row));
      if (!c.atEnd) {
        EXPECT_EQ(view.firstShownRow(), first);
      }
    }
}

// A list out of sight (on a tab not shown) takes rows without laying anything out, painting or
// waking the loop; when its tab is clicked it shows them all, its scroll bar reaching the last.
TEST(RowListView, AListOutOfSightTakesRowsForNothingAndShowsThemWhenItsTabIsClicked) {
  test::TestApplication();
  struct Layouts : RowListView {
    int laidOut = 0;
    void updateGeometries() override {
      ++laidOut;
      RowListView::updateGeometries();
    }
  };
  for (const auto mode : {QAbstractItemView::ScrollPerItem, QAbstractItemView::ScrollPerPixel}) {
    SCOPED_TRACE(mode == QAbstractItemView::ScrollPerItem ? "by rows" : "by pixels");
    QTabWidget tabs;
    auto* shown = new QWidget;
    auto* hidden = new Layouts;
    tabs.addTab(shown, "shown");
    tabs.addTab(hidden, "hidden");
    CountingModel model(2);
    hidden->setVerticalScrollMode(mode);
    hidden->setModel(&model);
    tabs.resize(300, 400);
    tabs.show();
    ASSERT_TRUE(test::ActivateWindow(&tabs));
    ASSERT_FALSE(hidden->isVisible());
    test::EventCounts count;
    for (QWidget* part : {static_cast<QWidget*>(hidden), hidden->viewport(), static_cast<QWidget*>(hidden->verticalScrollBar())})
      count.watch(part);
    hidden->laidOut = 0;
    for (int take = 0; take < 20; ++take) {
      model.addRows(5000);
      QApplication::processEvents();
    }
    EXPECT_EQ(hidden->laidOut, 0);
    EXPECT_EQ(count.of(QEvent::Paint), 0);
    EXPECT_EQ(count.of(QEvent::Timer), 0);

    QTabBar* bar = tabs.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_TRUE(hidden->isVisible());
    ASSERT_TRUE(test::RunEventsUntil([&] { return count.of(QEvent::Paint) > 0; }));
    const int rows = model.rowCount();
    EXPECT_EQ(hidden->verticalScrollBar()->maximum(),
              mode == QAbstractItemView::ScrollPerItem ? rows - hidden->pageRows()
                                                       : rows * hidden->rowHeight() - hidden->viewport()->height());
    hidden->setFocus();
    QTest::keyClick(hidden, Qt::Key_Down);
    QTest::keyClick(hidden, Qt::Key_End);
    EXPECT_EQ(hidden->currentIndex().row(), rows - 1);
    EXPECT_TRUE(hidden->viewport()->rect().contains(hidden->visualRect(model.index(rows - 1, 0))));
    EXPECT_TRUE(test::RunEventsUntil([&] { return ShowsAsPaintedNow(hidden->verticalScrollBar()); }));
  }
}

// A row that the list's delegate lays out wider than the width its rows' maker measured (a font
// that draws it otherwise) widens the list once it shows: its end can be scrolled to.
TEST(RowListView, ARowLaidOutWiderThanMeasuredWidensTheList) {
  test::TestApplication();
  QStandardItemModel model;
  model.appendRow(new QStandardItem(QStringLiteral("0 HEAD")));
  const QString wide = QStringLiteral("0 @N1@ NOTE ") + QString(300, QLatin1Char('A')) + QStringLiteral("|END");
  model.appendRow(new QStandardItem(wide));
  RowListView view;
  view.setItemDelegate(new ShownTextDelegate(&view));
  view.setModel(&model);
  view.setContentWidth(400);  // measured short
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(test::ActivateWindow(&view));
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  const int drawn = static_cast<int>(std::ceil(test::LaidWidth(wide, view.font()))) + 2 * margin;
  QScrollBar* bar = view.horizontalScrollBar();
  EXPECT_TRUE(test::RunEventsUntil([&] { return bar->maximum() + view.viewport()->width() >= drawn; }))
      << bar->maximum() << " + " << view.viewport()->width() << " < " << drawn;
  ASSERT_TRUE(test::SettleScrollBars(&view));
  ASSERT_TRUE(test::WheelToRightEnd(&view));
  EXPECT_TRUE(test::ShowsRowEnd(&view, model.index(1, 0)));
  // New rows measure anew.
  model.removeRows(0, 2);
  model.appendRow(new QStandardItem(QStringLiteral("short")));
  view.setContentWidth(0);
  EXPECT_TRUE(test::RunEventsUntil([&] { return bar->maximum() == 0; }));
}
