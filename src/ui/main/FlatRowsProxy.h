#pragma once
// The rows the record table shows, as one flat list over the tree of RecordTableModel. Top-level
// rows are implicit; only an opened top-level row keeps the list of its shown descendants, so the
// list costs nothing for the many closed rows. It keeps which rows are open: opening or closing a
// row here shows or hides the rows beneath it. GUI thread only.
#include <QAbstractProxyModel>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "ui/main/RecordTableModel.h"

namespace vnt::ui {

class FlatRowsProxy : public QAbstractProxyModel {
  Q_OBJECT
 public:
  explicit FlatRowsProxy(RecordTableModel* source, QObject* parent = nullptr);

  RecordTableModel* recordModel() const { return source_; }
  // Whether the row of `source` (a source index) is open.
  bool isExpanded(const QModelIndex& source) const;
  // Opens or closes an expandable row; false when nothing changed. A row opened beneath a closed
  // one stays hidden until that one opens.
  bool setExpanded(const QModelIndex& source, bool open);
  // The first shown row of [first, end) whose source row `matches`, or -1.
  int findShownRow(int first, int end, const std::function<bool(const QModelIndex& source)>& matches) const;
  // Number of rows above `source` in its tree: 0 for a top-level row.
  static int depth(const QModelIndex& source);

  QModelIndex mapToSource(const QModelIndex& proxy) const override;
  QModelIndex mapFromSource(const QModelIndex& source) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;

 private:
  // An opened top-level row and the rows shown beneath it, in their order on screen.
  struct Opened {
    int top = 0;
    std::vector<QModelIndex> shown;
  };
  // A change of rows in the source that the flat list passes on when it ends.
  enum class Pending { None, Inserted, Removed, Reset };

  bool isOpen(const QModelIndex& source) const;
  bool isShown(const QModelIndex& source) const;  // every row above it is open
  static int topRowOf(const QModelIndex& source);
  std::vector<Opened>::const_iterator openedOf(int top) const;
  std::int64_t flatRowOfTop(int top) const;
  int flatRow(const QModelIndex& source) const;  // -1 when hidden
  // The rows beneath `source` that show while it is open, in order; none when it is closed.
  std::vector<QModelIndex> shownBeneath(const QModelIndex& source) const;
  void forgetOpenRowsBeneath(const QModelIndex& source);
  void rebuild(int top);
  void recount();

  void sourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
  void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
  void sourceRowsChanged(const QModelIndex& parent);
  void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);

  RecordTableModel* source_;
  std::vector<Opened> opened_;              // by top-level row
  std::vector<std::int64_t> shownBefore_;  // rows shown beneath opened_[0 .. i), one more entry
  std::set<LineIndex> open_;               // the lines of the open rows (a line has one row)
  Pending pending_ = Pending::None;
};

}  // namespace vnt::ui
