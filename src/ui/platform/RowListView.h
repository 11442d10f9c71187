#pragma once
// A list of rows of one height, for lists of millions of rows. Every row is as high as the first
// (for the font and style as they are), so a row's place is its number times that height and the
// row at a point is the point's height divided by it, both counted in 64 bits from the first row in
// sight; the scroll range is the number of rows (or their height, scrolling by pixels, where the
// bar stands for the place in proportion once the height passes its range, so that lists of up to
// 2^31-1 rows are reached whole). Only the rows in sight are asked of the model and painted:
// no model reset, change of rows, resize, scroll, key, selection or font change lays out, visits
// or keeps anything per row, where the toolkit's list and table views keep a place or a size for
// each row. A selection is the selection model's ranges: Shift with End, or Ctrl+A, is one range.
//
// Without a header the view shows the model's column 0 across its width (as wide as the widest
// row that whoever made the rows measured, setContentWidth, or the first row, when wider); with a horizontal header (setColumnHeader) it shows the header's
// sections as columns, their widths and order the header's, and sorts the model by a click on a
// section when sorting is on; it may draw grid lines between the cells. Rows added to a list out of
// sight lay out nothing until it shows; its scroll bars repaint only when they would look otherwise.
// GUI thread only.
#include <QAbstractItemView>
#include <unordered_map>
#include <utility>
#include <vector>

class QHeaderView;

namespace vnt::ui {

class RowListView : public QAbstractItemView {
  Q_OBJECT
 public:
  explicit RowListView(QWidget* parent = nullptr);
  // Cuts the header's and the model's connections first: the base destructors hide the header,
  // whose signals would otherwise reach this view when it is only a QWidget.
  ~RowListView() override;

  void setModel(QAbstractItemModel* model) override;
  // The header shares it, so that its sections show the selection (setHighlightSections).
  void setSelectionModel(QItemSelectionModel* selectionModel) override;

  // The height of every row: the one set, else the first row's size hint (the widest of its
  // columns), or the font's line when there is no row.
  int rowHeight() const;
  // Every row `height` pixels high, whatever the rows hold; 0 goes back to the first row's.
  void setRowHeight(int height);
  // The row at height `y` of the viewport, or -1 where there is none.
  int rowAt(int y) const;
  // The top of `row` in the viewport (outside it for a row out of sight).
  int rowTop(int row) const;
  // At the end of a list scrolled by rows, the last row stands on the bottom edge (the first row in
  // sight may be cut), as a table puts it; else the first row stands whole at the top.
  void setLastRowOnBottomEdge(bool on);
  // The first row in sight (-1 without rows) and the number of rows the viewport shows whole
  // (at least 1).
  int firstShownRow() const;
  int pageRows() const;

  // The width of the widest row without a header, measured where the rows were made: the view
  // scrolls sideways to its end and never visits its rows for it. 0 takes the first row's. A row
  // that its delegate (a ShownTextDelegate) lays out wider when it shows widens it.
  void setContentWidth(int width);

  // Columns under a horizontal header, which the view takes; null goes back to one column.
  void setColumnHeader(QHeaderView* header);
  QHeaderView* columnHeader() const { return header_; }
  // A click on a header's section sorts the model by that column, as the sort indicator shows.
  void setSortingEnabled(bool enable);
  bool isSortingEnabled() const { return sorting_; }
  void sortByColumn(int column, Qt::SortOrder order);
  // Lines between the cells, as a table draws them: each cell gives its right and bottom pixel.
  void setShowGrid(bool show);
  bool showGrid() const { return grid_; }

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void reset() override;
  void doItemsLayout() override;
  // Measured over the rows in sight only.
  int sizeHintForColumn(int column) const override;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  // Counted from a place near the top at the last mouse press: the base view keeps a pressed point
  // in content coordinates of int, which the place of a row far down a long list would pass.
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex& index) const override;
  // Remembers the row a selection starts at: one that Shift extends reaches from there.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  // The rows from the top of `rect` to its bottom as one range, counted from the row height;
  // extending a selection, the rows from its start to the current row.
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int rowCount() const;
  // The first row's size hint, measured once until the rows, the font or the style change.
  QSize firstRowSize() const;
  void forgetRowSize();
  // The width from the row's start that `delegate` lays out the row at `option` to (0 for a
  // delegate that is no ShownTextDelegate), kept until the rows change.
  int laidRowWidth(const QStyleOptionViewItem& option, const QModelIndex& index, const QAbstractItemDelegate* delegate);
  // The width of the rows' content: the header's sections, or column 0 as wide as the widest row
  // set, or the first row, and at least as the viewport.
  int contentWidth() const;
  // The left and width of `column` in the viewport; width 0 for a hidden one.
  std::pair<int, int> columnSpan(int column) const;
  // The logical columns in sight, left to right.
  std::vector<int> shownColumns() const;
  // The scroll value that puts content height `top` at the top of the viewport.
  int scrollValueFor(long long top) const;
  // The content height at the top of the viewport where it stands furthest down.
  long long maxTop() const;
  // The last scroll value scrolling by rows.
  int maxRowValue() const;
  // Scrolling by pixels where they pass the scroll bar's range: its value stands for the place in
  // proportion.
  bool proportional() const;
  // The scroll value for content height `top` at the top, and the top a scroll value stands for.
  int barValueFor(long long top) const;
  long long topForBarValue(int value) const;
  // Scrolling by pixels: puts content height `top` at the top of the viewport.
  void setTop(long long top);
  void rowsChanged();
  // The vertical scroll bar's range, steps and value for the rows and the place in the list.
  void updateVerticalBar();
  // Lays out what rows added out of sight left undone.
  void catchUpGeometries();

  QHeaderView* header_ = nullptr;
  bool sorting_ = false;
  bool grid_ = false;
  int fixedRowHeight_ = 0;
  int contentWidth_ = 0;
  int laidWidth_ = 0;  // of the widest row shown since the rows came, as its delegate laid it out
  std::unordered_map<int, int> laidWidths_;  // of the rows shown since they last changed
  bool widening_ = false;  // a wider row was laid out: the range grows once the paint is done
  mutable QSize firstRowSize_;
  bool inGeometries_ = false;  // setting the margins for the header resizes the viewport
  bool geometriesStale_ = false;  // rows came while the list was out of sight
  long long top_ = 0;          // the content height at the top of the viewport
  long long pressTop_ = 0;     // where verticalOffset counts from
  bool syncingBar_ = false;    // the scroll bar follows top_, not top_ the bar
  bool lastRowOnBottomEdge_ = false;
  double wheelRest_ = 0;       // pixels of wheel turns not yet scrolled
  mutable int selectionStart_ = -1;  // the row a selection with Shift extends from
  std::vector<QMetaObject::Connection> modelConnections_;
};

}  // namespace vnt::ui
