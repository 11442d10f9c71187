/*
 * Presents the source tree as a single list of rows by counting rather than by storing every row.
 * Calls that change or report open rows work on open_, the marks by line; rebuild then turns the
 * marks into opened_, and recount turns that into the running sums in shownBefore_. Both
 * directions of index mapping do binary searches over these sums. Changes in the source arrive in
 * two steps: the "about to" slot announces the flat range and notes it in pending_, and the slot
 * after the change rebuilds and ends what was begun.
 */
#include "ui/main/FlatRowsProxy.h"

#include <algorithm>
#include <utility>

namespace vnt::ui {

// shownBefore_ starts with its single zero entry, so rowCount may read back() before any row has
// been opened.
FlatRowsProxy::FlatRowsProxy(RecordTableModel* source, QObject* parent)
    : QAbstractProxyModel(parent), source_(source), shownBefore_{0} {
  QAbstractProxyModel::setSourceModel(source);
  connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
  // The kept indexes and line marks belong to the old rows, so both are dropped before views hear
  // that the reset has ended. After a reset every row is closed.
  connect(source, &QAbstractItemModel::modelReset, this, [this] {
    opened_.clear();
    open_.clear();
    recount();
    endResetModel();
  });
  connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, &FlatRowsProxy::sourceRowsAboutToBeInserted);
  connect(source, &QAbstractItemModel::rowsInserted, this, &FlatRowsProxy::sourceRowsChanged);
  connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FlatRowsProxy::sourceRowsAboutToBeRemoved);
  connect(source, &QAbstractItemModel::rowsRemoved, this, &FlatRowsProxy::sourceRowsChanged);
  connect(source, &QAbstractItemModel::dataChanged, this, &FlatRowsProxy::sourceDataChanged);
}

int FlatRowsProxy::depth(const QModelIndex& source) {
  int d = 0;
  for (QModelIndex at = source.parent(); at.isValid(); at = at.parent()) ++d;
  return d;
}

int FlatRowsProxy::topRowOf(const QModelIndex& source) {
  QModelIndex at = source;
  while (at.parent().isValid()) at = at.parent();
  return at.row();
}

bool FlatRowsProxy::isOpen(const QModelIndex& source) const {
  if (!source.isValid()) return false;
  const LineIndex line = source_->lineOf(source);
  return line >= 0 && open_.count(line) > 0;
}

bool FlatRowsProxy::isExpanded(const QModelIndex& source) const { return isOpen(source); }

// Looks only at the rows above, so a closed row can itself be shown. A top-level row has none
// above it and always passes.
bool FlatRowsProxy::isShown(const QModelIndex& source) const {
  if (!source.isValid()) return false;
  for (QModelIndex at = source.parent(); at.isValid(); at = at.parent())
    if (!isOpen(at)) return false;
  return true;
}

std::vector<FlatRowsProxy::Opened>::const_iterator FlatRowsProxy::openedOf(int top) const {
  auto it = std::lower_bound(opened_.begin(), opened_.end(), top, [](const Opened& o, int t) { return o.top < t; });
  return it != opened_.end() && it->top == top ? it : opened_.end();
}

// Adds to the top-level row number the rows shown beneath earlier opened rows. With 3 rows shown
// under top row 2 and 2 under top row 5, shownBefore_ is {0, 3, 5}: top row 5 starts at 5 + 3 = 8
// and top row 6 at 6 + 5 = 11.
std::int64_t FlatRowsProxy::flatRowOfTop(int top) const {
  auto it = std::lower_bound(opened_.begin(), opened_.end(), top, [](const Opened& o, int t) { return o.top < t; });
  return top + shownBefore_[static_cast<std::size_t>(it - opened_.begin())];
}

int FlatRowsProxy::flatRow(const QModelIndex& source) const {
  if (!source.isValid() || source.model() != source_) return -1;
  const int top = topRowOf(source);
  const auto start = static_cast<int>(flatRowOfTop(top));
  if (!source.parent().isValid()) return start;
  const auto opened = openedOf(top);
  if (opened == opened_.end()) return -1;
  // The shown rows follow the lines of the file, so a row is found by its line.
  const LineIndex line = source_->lineOf(source);
  const auto& shown = opened->shown;
  // The search needs `shown` in ascending line order. It may stop at a different row when `source`
  // is hidden beneath a closed one, hence the comparison with the row found.
  auto it = std::lower_bound(shown.begin(), shown.end(), line,
                             [this](const QModelIndex& row, LineIndex l) { return source_->lineOf(row) < l; });
  if (it == shown.end() || *it != source) return -1;
  return start + 1 + static_cast<int>(it - shown.begin());
}

std::vector<QModelIndex> FlatRowsProxy::shownBeneath(const QModelIndex& source) const {
  std::vector<QModelIndex> rows;
  if (!isOpen(source)) return rows;
  // Depth first without recursion: a file may nest lines very deep.
  std::vector<std::pair<QModelIndex, int>> path{{source, 0}};
  while (!path.empty()) {
    // These references point into `path`, so they must not be used after emplace_back, which can
    // move its storage. The position is advanced before descending, so the walk resumes at the
    // next sibling.
    auto& [parent, next] = path.back();
    if (next >= source_->rowCount(parent)) {
      path.pop_back();
      continue;
    }
    const QModelIndex child = source_->index(next++, 0, parent);
    rows.push_back(child);
    if (isOpen(child)) path.emplace_back(child, 0);
  }
  return rows;
}

// Visits closed rows too, because a row beneath a closed one can carry an open mark. The mark of
// `source` itself is left to the caller.
void FlatRowsProxy::forgetOpenRowsBeneath(const QModelIndex& source) {
  std::vector<QModelIndex> pending{source};
  while (!pending.empty()) {
    const QModelIndex at = pending.back();
    pending.pop_back();
    const int rows = source_->rowCount(at);
    for (int r = 0; r < rows; ++r) {
      const QModelIndex child = source_->index(r, 0, at);
      open_.erase(source_->lineOf(child));
      pending.push_back(child);
    }
  }
}

// Call it after open_ has been changed, since the list is made from the marks. Inserting at the
// lower bound keeps opened_ sorted by top row, which the binary searches rely on.
void FlatRowsProxy::rebuild(int top) {
  auto it = std::lower_bound(opened_.begin(), opened_.end(), top, [](const Opened& o, int t) { return o.top < t; });
  const QModelIndex row = source_->index(top, 0);
  if (!isOpen(row)) {
    if (it != opened_.end() && it->top == top) opened_.erase(it);
  } else {
    if (it == opened_.end() || it->top != top) it = opened_.insert(it, Opened{top, {}});
    it->shown = shownBeneath(row);
  }
  recount();
}

void FlatRowsProxy::recount() {
  shownBefore_.assign(opened_.size() + 1, 0);
  for (std::size_t i = 0; i < opened_.size(); ++i)
    shownBefore_[i + 1] = shownBefore_[i] + static_cast<std::int64_t>(opened_[i].shown.size());
}

bool FlatRowsProxy::setExpanded(const QModelIndex& source, bool open) {
  if (!source.isValid() || source.model() != source_) return false;
  if (open == isOpen(source)) return false;
  if (open && !source_->isExpandable(source)) return false;
  const int top = topRowOf(source);
  const int at = flatRow(source);
  if (at < 0) {
    // Hidden beneath a closed row: only the mark changes.
    if (open) {
      open_.insert(source_->lineOf(source));
    } else {
      forgetOpenRowsBeneath(source);
      open_.erase(source_->lineOf(source));
    }
    return true;
  }
  // The mark comes first because shownBeneath gives nothing for a closed row. The count is needed
  // before beginInsertRows, and the list must change only after it. A row at 4 that reveals 3 rows
  // announces 5 to 7; with nothing to reveal there is no range to announce.
  if (open) {
    open_.insert(source_->lineOf(source));
    const auto count = static_cast<int>(shownBeneath(source).size());
    if (count > 0) beginInsertRows({}, at + 1, at + count);
    rebuild(top);
    if (count > 0) endInsertRows();
  } else {
    // Counted while the row is still open; once the mark is gone the count would be 0. Marks
    // beneath are dropped too, so opening the row again shows only its direct children.
    const auto count = static_cast<int>(shownBeneath(source).size());
    if (count > 0) beginRemoveRows({}, at + 1, at + count);
    forgetOpenRowsBeneath(source);
    open_.erase(source_->lineOf(source));
    rebuild(top);
    if (count > 0) endRemoveRows();
  }
  // The row's triangle turns.
  const QModelIndex shown = createIndex(at, 0);
  emit dataChanged(shown, shown);
  return true;
}

QModelIndex FlatRowsProxy::mapToSource(const QModelIndex& proxy) const {
  if (!proxy.isValid() || proxy.model() != this) return {};
  const std::int64_t row = proxy.row();
  // The last opened row that starts at or before `row`.
  const auto after = std::partition_point(opened_.begin(), opened_.end(), [&](const Opened& o) {
    return o.top + shownBefore_[static_cast<std::size_t>(&o - opened_.data())] <= row;
  });
  if (after == opened_.begin()) return source_->index(static_cast<int>(row), 0);
  const auto i = static_cast<std::size_t>(after - opened_.begin()) - 1;
  const Opened& o = opened_[i];
  // With 3 rows shown under top row 2, which starts at flat row 2, flat row 4 has offset 2 and is
  // shown[1]. Flat row 7 has offset 5, past the 3 shown rows, and is the closed top row 2 + 5 - 3
  // = 4.
  const std::int64_t offset = row - (o.top + shownBefore_[i]);
  const auto shown = static_cast<std::int64_t>(o.shown.size());
  if (offset == 0) return source_->index(o.top, 0);
  if (offset <= shown) return o.shown[static_cast<std::size_t>(offset - 1)];
  return source_->index(static_cast<int>(o.top + offset - shown), 0);
}

int FlatRowsProxy::findShownRow(int first, int end,
                                const std::function<bool(const QModelIndex& source)>& matches) const {
  end = std::min(end, rowCount());
  for (int row = std::max(first, 0); row < end; ++row)
    if (matches(mapToSource(createIndex(row, 0)))) return row;
  return -1;
}

QModelIndex FlatRowsProxy::mapFromSource(const QModelIndex& source) const {
  const int row = flatRow(source);
  return row < 0 ? QModelIndex() : createIndex(row, 0);
}

QModelIndex FlatRowsProxy::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || column != 0 || row < 0 || row >= rowCount()) return {};
  return createIndex(row, 0);
}

QModelIndex FlatRowsProxy::parent(const QModelIndex&) const { return {}; }

QModelIndex FlatRowsProxy::sibling(int row, int column, const QModelIndex& index) const {
  return index.isValid() ? this->index(row, column) : QModelIndex();
}

int FlatRowsProxy::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return static_cast<int>(source_->rowCount() + shownBefore_.back());
}

int FlatRowsProxy::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

bool FlatRowsProxy::hasChildren(const QModelIndex& parent) const { return !parent.isValid() && rowCount() > 0; }

void FlatRowsProxy::sourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last) {
  if (!parent.isValid()) {
    // Top-level rows come and go only with a new document; start over.
    pending_ = Pending::Reset;
    beginResetModel();
    return;
  }
  // Nothing visible changes under a closed or hidden parent, so no range is announced and pending_
  // stays None.
  if (!isOpen(parent) || !isShown(parent)) return;
  // New first children go directly below the parent. Otherwise they go after the previous sibling
  // and all that shows beneath it: a sibling at 6 with 2 rows beneath puts the first new row at 9.
  int at = flatRow(parent) + 1;
  if (first > 0) {
    const QModelIndex before = source_->index(first - 1, 0, parent);
    at = flatRow(before) + 1 + static_cast<int>(shownBeneath(before).size());
  }
  pending_ = Pending::Inserted;
  beginInsertRows({}, at, at + last - first);
}

void FlatRowsProxy::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  if (!parent.isValid()) {
    pending_ = Pending::Reset;
    beginResetModel();
    return;
  }
  const bool shown = isOpen(parent) && isShown(parent);
  int from = 0;
  int to = 0;
  // The range must be worked out before the marks are dropped below, as both flatRow and the count
  // depend on them. It runs through the rows shown beneath the last one: from 5, with the last row
  // at 8 and 2 beneath it, to 10.
  if (shown) {
    const QModelIndex lastRow = source_->index(last, 0, parent);
    from = flatRow(source_->index(first, 0, parent));
    to = flatRow(lastRow) + static_cast<int>(shownBeneath(lastRow).size());
  }
  // Done while the source still has these rows, because their lines are looked up through them.
  // Hidden rows lose their marks too; a mark left behind could open another row that takes over
  // the line.
  for (int r = first; r <= last; ++r) {
    const QModelIndex row = source_->index(r, 0, parent);
    forgetOpenRowsBeneath(row);
    open_.erase(source_->lineOf(row));
  }
  if (!shown) return;
  pending_ = Pending::Removed;
  beginRemoveRows({}, from, to);
}

void FlatRowsProxy::sourceRowsChanged(const QModelIndex& parent) {
  // Taking the value and clearing it together leaves the next change to start from None. Each
  // begin call is matched here by its own end call, after the lists have been brought up to date.
  switch (std::exchange(pending_, Pending::None)) {
    case Pending::Reset:
      opened_.clear();
      open_.clear();
      recount();
      endResetModel();
      return;
    case Pending::Inserted:
      rebuild(topRowOf(parent));
      endInsertRows();
      return;
    case Pending::Removed:
      rebuild(topRowOf(parent));
      endRemoveRows();
      return;
    case Pending::None:
      // The change was under a closed or hidden parent: the stored list is refreshed, but views
      // need no row signal.
      if (parent.isValid()) rebuild(topRowOf(parent));
      return;
  }
}

void FlatRowsProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles) {
  // Both ends share a parent, so they are shown or hidden together, and a hidden range is dropped.
  // The flat range can also take in rows shown beneath the siblings between them.
  const QModelIndex from = mapFromSource(topLeft);
  const QModelIndex to = mapFromSource(bottomRight);
  if (from.isValid() && to.isValid()) emit dataChanged(std::min(from, to), std::max(from, to), roles);
}

}  // namespace vnt::ui
