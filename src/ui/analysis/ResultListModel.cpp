/*
 * Serves the rows of one result list to a Qt view and tells that view how the list changed. Cell
 * texts come from the shared ResultLists on each request; the model itself keeps only rows_, the
 * count last announced. Code that changes the lists from outside must then call appended,
 * rowChanged or refresh, while setData and applySorted change the lists themselves and signal it.
 * Until such a call rows_ may lag behind the lists.
 */
#include "ui/analysis/ResultListModel.h"

#include <QColor>

#include "core/TextOps.h"
#include "core/TextTable.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

ResultListModel::ResultListModel(ResultLists& lists, ResultListKind kind, QObject* parent)
    : QAbstractTableModel(parent), lists_(lists), kind_(kind) {}

int ResultListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int ResultListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QColor resultCellColour(const ResultLists& lists, ResultListKind kind, int row, int column) {
  const bool even = row % 2 == 0;
  if (column != kResultColumn) return even ? QColor(0xD2, 0xFF, 0xF3) : QColor(0xD2, 0xED, 0xF5);
  // The result is matched against the lists' own texts, not the window's language. In row 3, which
  // is odd, a result equal to text 66 gives FFA020, and one that matches no text gives FF6060.
  const std::string result = lists.cell(kind, static_cast<std::size_t>(row), kResultColumn);
  if (result.empty() || IEquals(result, lists.T(22)) || IEquals(result, lists.T(68)))
    return even ? QColor(0x00, 0xC0, 0x00) : QColor(0x00, 0xB0, 0x00);
  if (IEquals(result, lists.T(66))) return even ? QColor(0xFF, 0xB0, 0x30) : QColor(0xFF, 0xA0, 0x20);
  return even ? QColor(0xFF, 0x80, 0x80) : QColor(0xFF, 0x60, 0x60);
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_) return {};
  const auto row = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      // The error list shows its comments without the line reference the cell keeps.
      if (index.column() == kCommentColumn && kind_ == ResultListKind::Errors)
        return toQString(lists_.paintedComment(kind_, row));
      return toQString(lists_.cell(kind_, row, index.column()));
    case ShownTextRole:
      if (index.column() == kCommentColumn && kind_ == ResultListKind::Errors)
        return shownText(lists_.paintedComment(kind_, row));
      return shownText(lists_.cell(kind_, row, index.column()));
    // The editor gets the cell's full text, including what the painted comment of the error list
    // leaves out, so that committing an edit does not drop it.
    case Qt::EditRole:
      return QString::fromStdString(lists_.cell(kind_, row, index.column()));
    case Qt::BackgroundRole:
      return resultCellColour(lists_, kind_, index.row(), index.column());
    case Qt::ForegroundRole:
      return QColor(Qt::black);
    case Qt::TextAlignmentRole:
      if (index.column() == kLineColumn) return int(Qt::AlignRight | Qt::AlignVCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool ResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != kCommentColumn) return false;
  lists_.setComment(kind_, static_cast<std::size_t>(index.row()), value.toString().toStdString());
  // The whole row is announced, not just the edited comment cell.
  emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(3));
  return true;
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && index.column() == kCommentColumn) f |= Qt::ItemIsEditable;
  return f;
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static constexpr int kHeadings[4] = {70, 71, 67, 72};
  if (section < 0 || section > 3) return {};
  // The window's language, not the run's texts: the headings stay readable while no run is set,
  // as when a notice of the run's start is up.
  return uiText(kHeadings[section]);
}

void ResultListModel::applySorted(ResultLists::Sorted&& sorted) {
  emit layoutAboutToBeChanged();
  // The selection, the current row and an open edit go with their rows to where the order puts them.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& at : before) {
    const auto row = static_cast<std::size_t>(at.row());
    // Rows past the end of placeOf, such as those appended since the sort was made, keep their
    // place. With placeOf {2, 0, 1}, an index on row 0 moves to row 2 and one on row 5 stays.
    after.push_back(row < sorted.placeOf.size() ? index(static_cast<int>(sorted.placeOf[row]), at.column()) : at);
  }
  changePersistentIndexList(before, after);
  // This must follow the loop above, because the move gives away the placeOf it reads.
  lists_.applySorted(kind_, std::move(sorted));
  emit layoutChanged();
}

void ResultListModel::appended(std::size_t added) {
  const auto total = static_cast<int>(lists_.rowCount(kind_));
  // A tick without new rows leaves the view alone: selection, current row and an open edit stay.
  if (added == 0 && total == rows_) return;
  // With 100 rows known and 5 added, a total of 105 inserts rows 100 to 104. Any other total means
  // the lists changed in another way, so the model is reset.
  if (total != rows_ + static_cast<int>(added)) {
    refresh();
    return;
  }
  beginInsertRows({}, rows_, total - 1);
  // The new count is set between the begin and end calls, as Qt requires, so the view sees the old
  // count before and the new one after.
  rows_ = total;
  endInsertRows();
}

void ResultListModel::rowChanged(std::size_t row) {
  // A row the view has not been told of yet needs no repaint; it is read when it is inserted.
  if (row >= static_cast<std::size_t>(rows_)) return;
  emit dataChanged(index(static_cast<int>(row), 0), index(static_cast<int>(row), columnCount() - 1));
}

void ResultListModel::refresh() {
  // A reset costs the view its selection, current row and open edit, so the narrower signals are
  // preferred where they suffice.
  beginResetModel();
  rows_ = static_cast<int>(lists_.rowCount(kind_));
  endResetModel();
}

}  // namespace vnt::ui
