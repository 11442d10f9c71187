#include "ui/platform/RowListView.h"

#include "ui/platform/ShownText.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace vnt::ui {

namespace {

// Places far out of sight are kept well inside int, so that a rectangle's bottom never overflows.
constexpr long long kFar = std::numeric_limits<int>::max() / 4;

int clampedInt(long long value) { return static_cast<int>(std::clamp(value, -kFar, kFar)); }

// The scroll bar's range where the pixels pass it.
constexpr long long kBarRange = kFar;

// a * b / c, rounded down or up, for a, b >= 0 and c > 0, without overflow.
long long scaledDown(long long a, long long b, long long c) {
  return static_cast<long long>(static_cast<__int128>(a) * b / c);
}
long long scaledUp(long long a, long long b, long long c) {
  return static_cast<long long>((static_cast<__int128>(a) * b + c - 1) / c);
}

enum class RowStep { Up, Down, PageUp, PageDown, First, Last };

// The row `step` moves the current row to in a list of `rowCount` rows whose view shows
// `pageRows` rows whole, counted from the row numbers alone.
int steppedRow(RowStep step, int current, int rowCount, int pageRows) {
  // A page key keeps one row of the old page in sight.
  const long long page = std::max(1, pageRows - 1);
  long long row = current;
  switch (step) {
    case RowStep::Up: row -= 1; break;
    case RowStep::Down: row += 1; break;
    case RowStep::PageUp: row -= page; break;
    case RowStep::PageDown: row += page; break;
    case RowStep::First: row = 0; break;
    case RowStep::Last: row = rowCount - 1; break;
  }
  return static_cast<int>(std::clamp<long long>(row, 0, rowCount - 1));
}

// A scroll bar that repaints for a change of its range, steps or value only where the change
// shows: the handle of a long list stands at its least length, and rows coming in at the end of
// the list change no pixel of it (a run hands its rows over many times a second).
class SteadyScrollBar : public QScrollBar {
 public:
  SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

 protected:
  void sliderChange(SliderChange change) override {
    if (painted_ && *painted_ == look()) return;
    QScrollBar::sliderChange(change);
  }
  void paintEvent(QPaintEvent* event) override {
    painted_ = look();
    QScrollBar::paintEvent(event);
  }

 private:
  // What the bar's range, steps and value change of its painting: the handle's place and length,
  // and whether it stands at an end.
  struct Look {
    QRect handle;
    bool atStart = false;
    bool atEnd = false;
    bool operator==(const Look&) const = default;
  };
  Look look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            option.sliderPosition <= option.minimum, option.sliderPosition >= option.maximum};
  }

  std::optional<Look> painted_;  // as last painted
};

// Sets the bar's range. A bar that keeps a range and its value tells no one: the scroll area
// would lay out its bars anew on every change of the range (and repaint them whole), only to
// find them still needed where they are.
void setBarRange(QScrollBar* bar, int maximum) {
  const bool keeps = bar->minimum() == 0 && bar->maximum() > 0 && maximum > 0 && bar->value() <= maximum;
  const QSignalBlocker quiet(keeps ? bar : nullptr);
  bar->setRange(0, maximum);
}

}  // namespace

RowListView::RowListView(QWidget* parent) : QAbstractItemView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // The new bars take the view's own connections to the bars they replace.
  setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
  setHorizontalScrollBar(new SteadyScrollBar(Qt::Horizontal, this));
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &RowListView::verticalScrollbarAction);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &RowListView::verticalScrollbarValueChanged);
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &RowListView::horizontalScrollbarAction);
  connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &RowListView::horizontalScrollbarValueChanged);
  // Where the bar stands for the place in proportion, its arrows and its trough move by a row or
  // a page of pixels all the same; the position this sets is the one the bar then takes.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
    if (!proportional()) return;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: setTop(top_ + rowHeight()); break;
      case QAbstractSlider::SliderSingleStepSub: setTop(top_ - rowHeight()); break;
      case QAbstractSlider::SliderPageStepAdd: setTop(top_ + viewport()->height()); break;
      case QAbstractSlider::SliderPageStepSub: setTop(top_ - viewport()->height()); break;
      default: break;
    }
  });
}

RowListView::~RowListView() {
  if (header_) disconnect(header_, nullptr, this, nullptr);
  for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
}

void RowListView::setModel(QAbstractItemModel* model) {
  for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
  modelConnections_.clear();
  QAbstractItemView::setModel(model);
  if (header_) {
    header_->setModel(model);
    if (selectionModel()) header_->setSelectionModel(selectionModel());
  }
  if (model) {
    // Rows inserted come through rowsInserted; the others have no hook of the base view.
    const auto changed = [this](const QModelIndex& parent) {
      if (parent == rootIndex()) rowsChanged();
    };
    modelConnections_ = {connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
                         connect(model, &QAbstractItemModel::columnsInserted, this, changed),
                         connect(model, &QAbstractItemModel::columnsRemoved, this, changed)};
  }
  forgetRowSize();
  updateGeometries();
}

void RowListView::setSelectionModel(QItemSelectionModel* selectionModel) {
  QAbstractItemView::setSelectionModel(selectionModel);
  if (header_ && selectionModel && header_->model() == selectionModel->model()) header_->setSelectionModel(selectionModel);
}

int RowListView::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QSize RowListView::firstRowSize() const {
  if (firstRowSize_.isValid()) return firstRowSize_;
  int height = 0;
  int width = 0;
  if (rowCount() > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int columns = header_ ? header_->count() : std::min(1, model()->columnCount(rootIndex()));
    for (int column = 0; column < columns; ++column) {
      if (header_ && header_->isSectionHidden(column)) continue;
      const QModelIndex index = model()->index(0, column, rootIndex());
      if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index)) {
        const QSize hint = delegate->sizeHint(option, index);
        height = std::max(height, hint.height());
        width = std::max(width, hint.width());
      }
    }
  }
  if (height <= 0) height = fontMetrics().height();
  firstRowSize_ = QSize(std::max(0, width), std::max(1, height));
  return firstRowSize_;
}

void RowListView::forgetRowSize() {
  firstRowSize_ = QSize();
  laidWidths_.clear();
}

int RowListView::laidRowWidth(const QStyleOptionViewItem& option, const QModelIndex& index, const QAbstractItemDelegate* delegate) {
  const auto* shown = dynamic_cast<const ShownTextDelegate*>(delegate);
  if (!shown) return 0;
  const int row = index.row();
  if (const auto known = laidWidths_.find(row); known != laidWidths_.end()) return known->second;
  // Kept for the rows in sight and a few pages about them: scrolling sideways lays out nothing anew.
  if (laidWidths_.size() >= 4096) laidWidths_.clear();
  const int width = option.rect.left() + horizontalOffset() + shown->laidRowWidth(option, index);
  laidWidths_.emplace(row, width);
  return width;
}

int RowListView::rowHeight() const { return fixedRowHeight_ > 0 ? fixedRowHeight_ : firstRowSize().height(); }

void RowListView::setRowHeight(int height) {
  fixedRowHeight_ = std::max(0, height);
  rowsChanged();
}

int RowListView::verticalOffset() const { return clampedInt(top_ - pressTop_); }

long long RowListView::maxTop() const {
  return std::max<long long>(0, static_cast<long long>(rowCount()) * rowHeight() - viewport()->height());
}

int RowListView::maxRowValue() const { return std::max(0, rowCount() - pageRows()); }

bool RowListView::proportional() const { return verticalScrollMode() == ScrollPerPixel && maxTop() > kBarRange; }

int RowListView::barValueFor(long long top) const {
  if (verticalScrollMode() == ScrollPerItem) {
    const int last = maxRowValue();
    if (lastRowOnBottomEdge_ && last > 0 && top >= maxTop()) return last;
    return static_cast<int>(std::clamp<long long>(top / rowHeight(), 0, last));
  }
  const long long most = maxTop();
  top = std::clamp<long long>(top, 0, most);
  return static_cast<int>(most > kBarRange ? scaledDown(top, kBarRange, most) : top);
}

long long RowListView::topForBarValue(int value) const {
  if (verticalScrollMode() == ScrollPerItem) {
    if (lastRowOnBottomEdge_ && value > 0 && value >= maxRowValue()) return maxTop();
    return static_cast<long long>(std::max(0, value)) * rowHeight();
  }
  const long long most = maxTop();
  value = std::max(0, value);
  return std::min(most, most > kBarRange ? scaledUp(value, most, kBarRange) : value);
}

void RowListView::setTop(long long top) {
  catchUpGeometries();
  top = std::clamp<long long>(top, 0, maxTop());
  if (top == top_) return;
  top_ = top;
  syncingBar_ = true;
  verticalScrollBar()->setValue(barValueFor(top));
  syncingBar_ = false;
  updateEditorGeometries();
  viewport()->update();
}

void RowListView::setLastRowOnBottomEdge(bool on) {
  lastRowOnBottomEdge_ = on;
  updateGeometries();
}

int RowListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int RowListView::rowTop(int row) const { return clampedInt(static_cast<long long>(row) * rowHeight() - top_); }

int RowListView::rowAt(int y) const {
  const long long at = static_cast<long long>(y) + top_;
  if (at < 0) return -1;
  const long long row = at / rowHeight();
  return row < rowCount() ? static_cast<int>(row) : -1;
}

int RowListView::firstShownRow() const {
  const int rows = rowCount();
  return rows > 0 ? static_cast<int>(std::min<long long>(top_ / rowHeight(), rows - 1)) : -1;
}

int RowListView::pageRows() const { return std::max(1, viewport()->height() / rowHeight()); }

int RowListView::contentWidth() const {
  if (header_) return header_->length();
  return std::max({contentWidth_, laidWidth_, firstRowSize().width(), viewport()->width()});
}

void RowListView::setContentWidth(int width) {
  if (width == contentWidth_) return;
  contentWidth_ = std::max(0, width);
  updateGeometries();
  viewport()->update();
}

std::pair<int, int> RowListView::columnSpan(int column) const {
  if (header_) {
    if (column < 0 || column >= header_->count() || header_->isSectionHidden(column)) return {0, 0};
    return {header_->sectionViewportPosition(column), header_->sectionSize(column)};
  }
  return column == 0 ? std::pair{-horizontalOffset(), contentWidth()} : std::pair{0, 0};
}

std::vector<int> RowListView::shownColumns() const {
  std::vector<int> columns;
  if (!model()) return columns;
  if (!header_) {
    if (model()->columnCount(rootIndex()) > 0) columns.push_back(0);
    return columns;
  }
  if (header_->count() == 0) return columns;
  int first = header_->visualIndexAt(0);
  int last = header_->visualIndexAt(viewport()->width() - 1);
  if (first < 0) first = 0;
  if (last < 0) last = header_->count() - 1;
  for (int visual = first; visual <= last; ++visual) {
    const int logical = header_->logicalIndex(visual);
    if (!header_->isSectionHidden(logical)) columns.push_back(logical);
  }
  return columns;
}

QRect RowListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return {};
  const auto [left, width] = columnSpan(index.column());
  if (width <= 0) return {};
  const int line = grid_ ? 1 : 0;
  return {left, rowTop(index.row()), width - line, rowHeight() - line};
}

QModelIndex RowListView::indexAt(const QPoint& point) const {
  const int row = rowAt(point.y());
  if (row < 0) return {};
  int column = 0;
  if (header_) {
    column = header_->logicalIndexAt(point.x());
    if (column < 0) return {};
  } else {
    const auto [left, width] = columnSpan(0);
    if (point.x() < left || point.x() >= left + width) return {};
  }
  return model()->index(row, column, rootIndex());
}

bool RowListView::isIndexHidden(const QModelIndex& index) const {
  return header_ && header_->isSectionHidden(index.column());
}

int RowListView::scrollValueFor(long long top) const {
  const long long height = rowHeight();
  top = top >= 0 ? (top + height - 1) / height : 0;  // the first row whole from `top` on
  return static_cast<int>(std::clamp<long long>(top, 0, std::numeric_limits<int>::max()));
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()) return;
  catchUpGeometries();
  const long long height = rowHeight();
  const long long top = index.row() * height;
  const long long shown = viewport()->height();
  const long long offset = top_;
  std::optional<long long> to;
  switch (hint) {
    case EnsureVisible:
      if (top < offset)
        to = top;
      else if (top + height > offset + shown)
        to = top + height - shown;
      break;
    case PositionAtTop: to = top; break;
    case PositionAtBottom: to = top + height - shown; break;
    case PositionAtCenter: to = top + height / 2 - shown / 2; break;
  }
  if (to) {
    if (verticalScrollMode() == ScrollPerItem)
      verticalScrollBar()->setValue(scrollValueFor(*to));
    else
      setTop(*to);
  }
  if (!header_) return;
  // A column out of sight comes in, its left first.
  const auto [left, width] = columnSpan(index.column());
  if (width <= 0) return;
  if (left + width > viewport()->width()) horizontalScrollBar()->setValue(horizontalOffset() + left + width - viewport()->width());
  const int leftNow = columnSpan(index.column()).first;
  if (leftNow < 0) horizontalScrollBar()->setValue(horizontalOffset() + leftNow);
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = rowCount();
  if (rows <= 0) return {};
  const QModelIndex current = currentIndex();
  const std::vector<int> columns = shownColumns();
  if (!current.isValid()) return model()->index(0, columns.empty() ? 0 : columns.front(), rootIndex());
  std::optional<RowStep> step;
  switch (action) {
    case MoveUp:
    case MovePrevious: step = RowStep::Up; break;
    case MoveDown:
    case MoveNext: step = RowStep::Down; break;
    case MovePageUp: step = RowStep::PageUp; break;
    case MovePageDown: step = RowStep::PageDown; break;
    case MoveHome: step = RowStep::First; break;
    case MoveEnd: step = RowStep::Last; break;
    default: break;
  }
  if (step)
    return model()->index(steppedRow(*step, current.row(), rows, pageRows()), current.column(), rootIndex());
  if (header_ && (action == MoveLeft || action == MoveRight)) {
    const int by = action == MoveLeft ? -1 : 1;
    for (int visual = header_->visualIndex(current.column()) + by; visual >= 0 && visual < header_->count(); visual += by) {
      const int logical = header_->logicalIndex(visual);
      if (!header_->isSectionHidden(logical)) return current.sibling(current.row(), logical);
    }
  }
  return current;
}

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const int rows = rowCount();
  if (rows <= 0 || !selectionModel()) return;
  const QRect area = rect.normalized();
  const long long height = rowHeight();
  const long long top = static_cast<long long>(area.top()) + top_;
  const long long bottom = static_cast<long long>(area.bottom()) + top_;
  long long first = std::max<long long>(0, top < 0 ? 0 : top / height);
  long long last = bottom < 0 ? -1 : std::min<long long>(rows - 1, bottom / height);
  // A selection from the row it started at to the current one (Shift with a key or a click): by
  // the rows themselves, whose places may lie beyond the reach of a rectangle's coordinates.
  const QModelIndex current = currentIndex();
  if ((command & QItemSelectionModel::Current) && state() != DragSelectingState && current.isValid() &&
      selectionStart_ >= 0 && selectionStart_ < rows) {
    first = std::min(selectionStart_, current.row());
    last = std::max(selectionStart_, current.row());
  }
  if (first > last) {
    selectionModel()->select(QItemSelection(), command);
    return;
  }
  int left = 0;
  int right = 0;
  if (header_ && header_->count() > 0) {
    int from = header_->visualIndexAt(std::max(0, area.left()));
    int to = header_->visualIndexAt(area.right());
    if (from < 0) from = 0;
    if (to < 0) to = header_->count() - 1;
    left = header_->count();
    right = -1;
    for (int visual = std::min(from, to); visual <= std::max(from, to); ++visual) {
      left = std::min(left, header_->logicalIndex(visual));
      right = std::max(right, header_->logicalIndex(visual));
    }
  }
  const QModelIndex topLeft = model()->index(static_cast<int>(first), left, rootIndex());
  const QModelIndex bottomRight = model()->index(static_cast<int>(last), right, rootIndex());
  selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const int rows = rowCount();
  if (rows <= 0) return region;
  const int firstShown = firstShownRow();
  const int lastShown = static_cast<int>(std::min<long long>(rows - 1, static_cast<long long>(firstShown) + pageRows() + 1));
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex()) continue;
    const int first = std::max(range.top(), firstShown);
    const int last = std::min(range.bottom(), lastShown);
    if (first > last) continue;
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (int column = range.left(); column <= range.right(); ++column) {
      const auto [x, width] = columnSpan(column);
      if (width <= 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + width);
    }
    if (left >= right) continue;
    region += QRect(left, rowTop(first), right - left, (last - first + 1) * rowHeight());
  }
  return region;
}

int RowListView::sizeHintForColumn(int column) const {
  if (!model() || rowCount() <= 0) return -1;
  ensurePolished();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  int width = 0;
  const int first = firstShownRow();
  const int last = std::min(rowCount() - 1, first + pageRows());
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model()->index(row, column, rootIndex());
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index))
      width = std::max(width, delegate->sizeHint(option, index).width());
  }
  return width;
}

void RowListView::paintEvent(QPaintEvent* event) {
  const int rows = rowCount();
  if (rows <= 0) return;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QRect area = event->rect();
  const long long height = rowHeight();
  const long long offset = top_;
  const long long first = std::max<long long>(0, (area.top() + offset) / height);
  const long long last = std::min<long long>(rows - 1, (area.bottom() + offset) / height);
  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const QModelIndex hover =
      viewport()->underMouse() ? indexAt(viewport()->mapFromGlobal(QCursor::pos())) : QModelIndex();
  const QItemSelectionModel* selection = selectionModel();
  const QStyle::State state = option.state;
  const bool enabled = state & QStyle::State_Enabled;
  const std::vector<int> columns = shownColumns();
  const QColor gridColour = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
  int laid = 0;
  for (long long row = first; row <= last; ++row) {
    for (const int column : columns) {
      const QModelIndex index = model()->index(static_cast<int>(row), column, rootIndex());
      option.rect = visualRect(index);
      if (!option.rect.intersects(area)) continue;
      option.state = state;
      if (selection && selection->isSelected(index)) option.state |= QStyle::State_Selected;
      if (enabled) {
        const bool itemEnabled = model()->flags(index) & Qt::ItemIsEnabled;
        if (!itemEnabled) option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
      }
      if (focus && index == current) {
        option.state |= QStyle::State_HasFocus;
        if (this->state() == EditingState) option.state |= QStyle::State_Editing;
      }
      option.state.setFlag(QStyle::State_MouseOver, index == hover);
      option.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && row % 2 == 1);
      if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index)) {
        delegate->paint(&painter, option, index);
        // A row that the measure where rows are made took narrower than it lays out (a font
        // that draws it otherwise) widens the list, so that its end can be scrolled to.
        if (!header_) laid = std::max(laid, laidRowWidth(option, index, delegate));
      }
      if (grid_) {
        const QRect cell = option.rect.adjusted(0, 0, 1, 1);
        painter.save();
        painter.setPen(gridColour);
        painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
        painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter.restore();
      }
    }
  }
  if (laid > contentWidth() && !widening_) {
    laidWidth_ = laid;
    widening_ = true;
    // The range changes after the paint: the bar's new range repaints what it moves.
    QMetaObject::invokeMethod(
        this,
        [this] {
          widening_ = false;
          updateGeometries();
          viewport()->update();
        },
        Qt::QueuedConnection);
  } else if (laid > laidWidth_) {
    laidWidth_ = laid;
  }
}

void RowListView::updateGeometries() {
  if (inGeometries_) return;
  inGeometries_ = true;
  geometriesStale_ = false;
  if (header_) {
    const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
    // The same margins again would lay the bars out anew and repaint them.
    if (viewportMargins() != QMargins(0, headerHeight, 0, 0)) setViewportMargins(0, headerHeight, 0, 0);
    const QRect shown = viewport()->geometry();
    header_->setGeometry(shown.left(), shown.top() - headerHeight, shown.width(), headerHeight);
  }
  updateVerticalBar();
  QScrollBar* horizontal = horizontalScrollBar();
  setBarRange(horizontal, std::max(0, contentWidth() - viewport()->width()));
  horizontal->setPageStep(viewport()->width());
  horizontal->setSingleStep(rowHeight());
  if (header_) header_->setOffset(horizontalOffset());
  QAbstractItemView::updateGeometries();
  inGeometries_ = false;
}

void RowListView::updateVerticalBar() {
  const int height = rowHeight();
  const int shown = viewport()->height();
  QScrollBar* vertical = verticalScrollBar();
  // The bar follows the place: the top stays where it is unless the content no longer reaches it.
  syncingBar_ = true;
  long long top = 0;
  if (verticalScrollMode() == ScrollPerItem) {
    setBarRange(vertical, maxRowValue());
    vertical->setPageStep(pageRows());
    vertical->setSingleStep(1);
    top = topForBarValue(vertical->value());
  } else {
    const long long most = maxTop();
    if (most > kBarRange) {
      setBarRange(vertical, static_cast<int>(kBarRange));
      vertical->setPageStep(static_cast<int>(std::max<long long>(1, scaledDown(shown, kBarRange, most))));
      vertical->setSingleStep(static_cast<int>(std::max<long long>(1, scaledDown(height, kBarRange, most))));
    } else {
      setBarRange(vertical, static_cast<int>(most));
      vertical->setPageStep(shown);
      vertical->setSingleStep(height);
    }
    top = std::clamp<long long>(top_, 0, most);
    vertical->setValue(barValueFor(top));
  }
  syncingBar_ = false;
  if (top != top_) {
    top_ = top;
    viewport()->update();
  }
}

void RowListView::catchUpGeometries() {
  if (geometriesStale_) updateGeometries();
}

void RowListView::showEvent(QShowEvent* event) {
  catchUpGeometries();
  QAbstractItemView::showEvent(event);
}

void RowListView::scrollContentsBy(int dx, int dy) {
  if (header_ && dx != 0) header_->setOffset(horizontalOffset());
  // The bar was moved (dragged, clicked, set): the top is the one its value stands for, unless
  // the top already set stands for that value.
  if (dy != 0 && !syncingBar_) {
    const int value = verticalScrollBar()->value();
    if (barValueFor(top_) != value) top_ = topForBarValue(value);
  }
  // The rows in sight are painted anew: a page of rows costs less than keeping the view's pending
  // updates in step with a scroll.
  updateEditorGeometries();
  viewport()->update();
}

void RowListView::reset() {
  QAbstractItemView::reset();
  rowsChanged();
}

void RowListView::doItemsLayout() {
  forgetRowSize();
  QAbstractItemView::doItemsLayout();
}

void RowListView::rowsChanged() {
  forgetRowSize();
  laidWidth_ = 0;  // the rows in sight widen it again as they are laid out
  updateGeometries();
  viewport()->update();
}

void RowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  if (parent != rootIndex()) {
    QAbstractItemView::rowsInserted(parent, start, end);
    return;
  }
  if (start <= 0) forgetRowSize();  // a new first row: its size may be another
  laidWidths_.clear();  // the rows below have moved
  // Out of sight nothing is laid out or painted (the base view would only wake the loop to fetch
  // more): it shows with its rows laid out.
  if (!isVisible()) {
    geometriesStale_ = true;
    return;
  }
  QAbstractItemView::rowsInserted(parent, start, end);
  if (start <= 0) {
    rowsChanged();
    return;
  }
  // Rows that come below the rows in sight change the scroll bar only; the rows from the first
  // one inserted down are painted anew where they show. Nothing else of the layout depends on
  // rows added after the first.
  const long long topBefore = top_;
  updateVerticalBar();
  if (top_ != topBefore) {  // painted anew whole
    updateEditorGeometries();
    return;
  }
  const long long from = static_cast<long long>(start) * rowHeight() - top_;
  const int shown = viewport()->height();
  if (from < shown) {
    const int y = static_cast<int>(std::max<long long>(0, from));
    viewport()->update(QRect(0, y, viewport()->width(), shown - y));
  }
}

void RowListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  laidWidths_.clear();
  if (topLeft.isValid() && topLeft.row() == 0 && topLeft.parent() == rootIndex()) {
    const QSize before = firstRowSize();
    forgetRowSize();
    if (firstRowSize() != before) updateGeometries();
  }
  QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

void RowListView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    forgetRowSize();
    laidWidth_ = 0;
    updateGeometries();
  }
  QAbstractItemView::changeEvent(event);
}

QItemSelectionModel::SelectionFlags RowListView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QAbstractItemView::selectionCommand(index, event);
  // A key or a press that does not extend the selection starts it where it goes.
  if (!(command & QItemSelectionModel::Current) &&
      (!event || event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
    selectionStart_ = index.isValid() && index.parent() == rootIndex() ? index.row() : -1;
  return command;
}

void RowListView::mousePressEvent(QMouseEvent* event) {
  // Offsets count from a place near the top: kept while it is near, so that a press with Shift
  // (which keeps the point of the press before) still finds that point.
  if (std::abs(top_ - pressTop_) > kFar / 2) pressTop_ = top_;
  QAbstractItemView::mousePressEvent(event);
}

void RowListView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (!proportional() || delta.y() == 0 || std::abs(delta.x()) > std::abs(delta.y())) {
    QAbstractItemView::wheelEvent(event);
    return;
  }
  // The bar's units are many pixels here: a turn scrolls the pixels it scrolls on a shorter list,
  // the wheel's lines of rows (a page with Ctrl or Shift), at most a page.
  const double turns = (event->inverted() ? -delta.y() : delta.y()) / 120.0;
  const double page = viewport()->height();
  double by = 0;
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
    by = std::clamp(turns * page, -page, page);
    wheelRest_ = 0;
  } else {
    if (wheelRest_ * turns < 0) wheelRest_ = 0;  // the wheel turned back
    wheelRest_ += turns * QApplication::wheelScrollLines() * rowHeight();
    by = std::clamp(std::trunc(wheelRest_), -page, page);
    wheelRest_ -= std::trunc(wheelRest_);
  }
  setTop(top_ - static_cast<long long>(by));
  event->accept();
}

void RowListView::setColumnHeader(QHeaderView* header) {
  if (header == header_) return;
  delete header_;
  header_ = header;
  if (!header_) {
    setViewportMargins(0, 0, 0, 0);
    rowsChanged();
    return;
  }
  header_->setParent(this);
  header_->setModel(model());
  if (selectionModel()) header_->setSelectionModel(selectionModel());
  const auto relaid = [this] {
    forgetRowSize();
    updateGeometries();
    viewport()->update();
  };
  connect(header_, &QHeaderView::sectionResized, this, relaid);
  connect(header_, &QHeaderView::sectionMoved, this, relaid);
  connect(header_, &QHeaderView::sectionCountChanged, this, relaid);
  connect(header_, &QHeaderView::geometriesChanged, this, relaid);
  connect(header_, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
    if (sorting_ && model()) model()->sort(column, order);
  });
  header_->setSortIndicatorShown(sorting_);
  header_->setSectionsClickable(sorting_);
  header_->show();
  relaid();
}

void RowListView::setSortingEnabled(bool enable) {
  sorting_ = enable;
  if (!header_) return;
  header_->setSortIndicatorShown(enable);
  header_->setSectionsClickable(enable);
  if (enable && model()) model()->sort(header_->sortIndicatorSection(), header_->sortIndicatorOrder());
}

void RowListView::setShowGrid(bool show) {
  grid_ = show;
  updateEditorGeometries();
  viewport()->update();
}

void RowListView::sortByColumn(int column, Qt::SortOrder order) {
  if (column < -1) return;
  // With sorting on, a new indicator sorts the model through its signal.
  const bool sortsOnSignal = sorting_ && header_ &&
                             (header_->sortIndicatorSection() != column || header_->sortIndicatorOrder() != order);
  if (header_) header_->setSortIndicator(column, order);
  if (!sortsOnSignal && model()) model()->sort(column, order);
}

}  // namespace vnt::ui
