/*
 * Presents a document's lines as a one-column tree for a Qt view: level-0 lines are the top rows,
 * the lines beneath them nested rows. A top row has no Node until it is opened; fetchMore() then
 * makes one and builds a single level of children, which releaseChildren() drops again. The
 * internal pointer of an index holds the Node of its parent row, null at the top, and all
 * navigation relies on that. In place of a document the model can show plain message rows. The
 * widest row of each depth is tracked, and changes are announced by widthsChanged().
 */
#include "ui/main/RecordTableModel.h"

#include <algorithm>

#include "core/TextOps.h"
#include "document/GedcomLine.h"
#include "ui/main/LineText.h"
#include "ui/platform/Guard.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {
// Stands in for a missing list, so that records_ is never null and can be dereferenced without a
// check.
const RecordRows kNoRows = std::make_shared<const std::vector<RecordRow>>();

std::string_view trimRight(std::string_view s) {
  // Trailing blanks and line ends must not hide the trailer: "0 TRLR \r" still has to match.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}
}  // namespace

RecordRows recordStartLines(const LineTable& lines) {
  auto result = std::make_shared<std::vector<RecordRow>>();
  const std::size_t n = lines.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view line = lines[i];
    if (LevelOf(line) != 0) continue;  // a line without a number has level 0 too
    const bool trailer = IEquals(trimRight(line), "0 TRLR");
    result->push_back({static_cast<LineIndex>(i), trailer});
    if (trailer) break;
  }
  return result;
}


// Held by unique_ptr so that its address stays fixed: the indexes of its child rows carry that
// address.
struct RecordTableModel::Node {
  LineIndex line = 0;
  Node* parent = nullptr;  // null for the node of a top-level row
  int row = 0;             // position among its siblings
  bool expandable = false;
  // True once the children were looked for, even if none were found.
  bool fetched = false;
  std::int64_t advance = 0;  // of a row beneath the top level, measured when it was made
  std::vector<std::unique_ptr<Node>> children;
  // 0 for a top row, 1 for its children, and so on: the slot of widest_ in which the row counts.
  std::size_t depth() const {
    std::size_t depth = 0;
    for (const Node* above = parent; above; above = above->parent) ++depth;
    return depth;
  }
};

RecordTableModel::RecordTableModel(QObject* parent) : QAbstractItemModel(parent), records_(kNoRows) {}
RecordTableModel::~RecordTableModel() = default;

// The model keeps the pointer `lines` and copies nothing, so the table must stay alive while it is
// shown. The Nodes go inside the reset because old indexes point at them. widestTop is the top
// level's width as the caller knows it; deeper levels start unmeasured.
void RecordTableModel::setDocument(LineTable* lines, RecordRows rows, std::int64_t widestTop) {
  beginResetModel();
  lines_ = lines;
  records_ = rows ? std::move(rows) : kNoRows;
  topNodes_.clear();
  messages_.clear();
  widest_ = {widestTop};
  endResetModel();
  emit widthsChanged();
}

// Messages and records exclude each other: each setter empties the other's rows. An empty list
// therefore shows no rows at all, which is what clear() uses.
void RecordTableModel::setMessageRows(const QStringList& rows) {
  beginResetModel();
  records_ = kNoRows;
  topNodes_.clear();
  messages_ = rows;
  widest_ = {0};
  endResetModel();
  emit widthsChanged();
}

// Widths only grow here; the slots up to `depth` are created as needed. From {400}, widen(2, 150)
// gives {400, 0, 150}.
void RecordTableModel::widen(std::size_t depth, std::int64_t advance) {
  if (depth >= widest_.size()) widest_.resize(depth + 1, 0);
  if (advance <= widest_[depth]) return;
  widest_[depth] = advance;
  emit widthsChanged();
}

// Recomputes the depths below the top from the rows still present. The top width is carried over,
// since top rows store no advance of their own.
void RecordTableModel::remeasure() {
  std::vector<std::int64_t> widest{widest_.front()};
  const auto walk = [&widest](const auto& self, const Node& node, std::size_t depth) -> void {
    for (const std::unique_ptr<Node>& child : node.children) {
      if (depth >= widest.size()) widest.resize(depth + 1, 0);
      widest[depth] = std::max(widest[depth], child->advance);
      self(self, *child, depth + 1);
    }
  };
  for (const auto& [row, node] : topNodes_) walk(walk, *node, 1);
  if (widest == widest_) return;
  widest_ = std::move(widest);
  emit widthsChanged();
}

void RecordTableModel::clear() { setMessageRows({}); }

// A line out of range, such as the -1 that lineOf() returns for no line, gives an empty text.
std::string_view RecordTableModel::lineText(LineIndex line) const {
  if (!lines_ || line < 0 || line >= static_cast<LineIndex>(lines_->size())) return {};
  return (*lines_)[static_cast<std::size_t>(line)];
}

int RecordTableModel::lineLevel(LineIndex line) const { return LevelOf(lineText(line)); }

bool RecordTableModel::isTrailer(std::string_view line) const {
  return IEquals(trimRight(line), "0 TRLR");
}

// Null also for a top row that was never opened: only ensureNode() makes that Node, while deeper
// rows got theirs in makeChildren().
RecordTableModel::Node* RecordTableModel::nodeOf(const QModelIndex& index) const {
  if (!index.isValid() || !messages_.isEmpty()) return nullptr;
  auto* parentNode = static_cast<Node*>(index.internalPointer());
  if (!parentNode) {
    const auto found = topNodes_.find(index.row());
    return found == topNodes_.end() ? nullptr : found->second.get();
  }
  if (index.row() < 0 || index.row() >= static_cast<int>(parentNode->children.size())) return nullptr;
  return parentNode->children[static_cast<std::size_t>(index.row())].get();
}

RecordTableModel::Node* RecordTableModel::ensureNode(const QModelIndex& index) {
  if (Node* node = nodeOf(index)) return node;
  if (!index.isValid() || index.internalPointer() || !messages_.isEmpty()) return nullptr;
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= recordCount()) return nullptr;
  auto node = std::make_unique<Node>();
  node->line = recordLine(row);
  node->row = index.row();
  // Each record except the trailer can be opened, even one with nothing beneath it; deeper rows
  // are expandable only when a deeper line follows.
  node->expandable = !isTrailer(lineText(node->line));
  Node* made = node.get();
  topNodes_[index.row()] = std::move(node);
  return made;
}

LineIndex RecordTableModel::lineOf(const QModelIndex& index) const {
  if (!index.isValid() || !messages_.isEmpty()) return -1;
  auto* parentNode = static_cast<Node*>(index.internalPointer());
  if (!parentNode) {
    const auto row = static_cast<std::size_t>(index.row());
    return row < recordCount() ? recordLine(row) : -1;
  }
  const auto row = static_cast<std::size_t>(index.row());
  return row < parentNode->children.size() ? parentNode->children[row]->line : -1;
}

bool RecordTableModel::isExpandable(const QModelIndex& index) const {
  if (!index.isValid() || !messages_.isEmpty()) return false;
  if (Node* node = nodeOf(index)) return node->expandable;
  // A top row without a Node is judged by its text, so asking about it creates nothing.
  if (!index.internalPointer()) return !isTrailer(lineText(lineOf(index)));
  return false;
}

std::vector<std::unique_ptr<RecordTableModel::Node>> RecordTableModel::makeChildren(Node* parent) const {
  // One level below the row: each line at or below the child level, with the lines under an
  // expandable child skipped (they become its own children when it is opened).
  std::vector<std::unique_ptr<Node>> children;
  const LineIndex last = static_cast<LineIndex>(lines_ ? lines_->size() : 0) - 1;
  const int childLevel = lineLevel(parent->line) + 1;
  LineIndex i = parent->line + 1;
  while (i <= last) {
    const int level = lineLevel(i);
    if (level < childLevel) break;
    auto node = std::make_unique<Node>();
    node->line = i;
    node->parent = parent;
    node->row = static_cast<int>(children.size());
    node->expandable = i + 1 <= last && lineLevel(i + 1) > level;
    // Leaves i on the last line beneath this child, so that the ++i below reaches its next
    // sibling.
    if (node->expandable)
      while (i + 1 <= last && lineLevel(i + 1) > level) ++i;
    children.push_back(std::move(node));
    ++i;
  }
  return children;
}

// The row's own Node stays, so that the row can be opened again.
void RecordTableModel::releaseChildren(const QModelIndex& index) {
  Node* node = nodeOf(index);
  if (!node || !node->fetched) return;
  if (!node->children.empty()) {
    beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
    node->children.clear();
    // Cleared before endRemoveRows() notifies the view, which must then already find the row
    // fetchable.
    node->fetched = false;
    endRemoveRows();
    remeasure();
  } else {
    node->fetched = false;
  }
}

QModelIndex RecordTableModel::topRowAtOrBefore(LineIndex line) const {
  const std::vector<RecordRow>& rows = *records_;
  if (rows.empty()) return {};
  auto it = std::upper_bound(rows.begin(), rows.end(), line, [](LineIndex l, const RecordRow& r) { return l < r.line; });
  const auto row = it == rows.begin() ? 0 : static_cast<int>(it - rows.begin()) - 1;
  return index(row, 0);
}

// Exact match only: a line inside a record gives an invalid index.
QModelIndex RecordTableModel::topRowOfLine(LineIndex line) const {
  const std::vector<RecordRow>& rows = *records_;
  auto it = std::lower_bound(rows.begin(), rows.end(), line, [](const RecordRow& r, LineIndex l) { return r.line < l; });
  if (it == rows.end() || it->line != line) return {};
  return index(static_cast<int>(it - rows.begin()), 0);
}

// Looks through the top rows in order and takes the first match; nested rows are not searched.
QModelIndex RecordTableModel::topRowStartingWith(std::string_view prefix) const {
  if (!messages_.isEmpty()) return {};
  for (std::size_t row = 0; row < recordCount(); ++row)
    if (IStartsWith(lineText(recordLine(row)), prefix)) return index(static_cast<int>(row), 0);
  return {};
}

bool RecordTableModel::startsWith(const QModelIndex& index, const TypedPrefix& prefix) const {
  if (!index.isValid()) return false;
  if (!messages_.isEmpty()) return index.row() < messages_.size() && prefix.starts(messages_[index.row()]);
  return prefix.starts(lineText(lineOf(index)));
}

QModelIndex RecordTableModel::childAtOrBefore(const QModelIndex& parent, LineIndex line) const {
  Node* node = nodeOf(parent);
  if (!node || node->children.empty()) return {};
  auto it = std::upper_bound(node->children.begin(), node->children.end(), line,
                             [](LineIndex l, const std::unique_ptr<Node>& n) { return l < n->line; });
  if (it == node->children.begin()) return {};
  return index(static_cast<int>(it - node->children.begin()) - 1, 0, parent);
}

QModelIndex RecordTableModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  if (!parent.isValid()) {
    const int count = messages_.isEmpty() ? static_cast<int>(recordCount()) : static_cast<int>(messages_.size());
    return row < count ? createIndex(row, 0, nullptr) : QModelIndex();
  }
  Node* node = nodeOf(parent);
  if (!node || row >= static_cast<int>(node->children.size())) return {};
  // The index carries the parent's Node, not the row's own, so a top row needs no Node to have an
  // index.
  return createIndex(row, 0, node);
}

QModelIndex RecordTableModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  auto* parentNode = static_cast<Node*>(child.internalPointer());
  if (!parentNode) return {};
  // The new index must again carry its parent's Node, which is null when the parent is a top row.
  return createIndex(parentNode->row, 0, parentNode->parent);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid())
    return messages_.isEmpty() ? static_cast<int>(recordCount()) : static_cast<int>(messages_.size());
  Node* node = nodeOf(parent);
  return node ? static_cast<int>(node->children.size()) : 0;
}

int RecordTableModel::columnCount(const QModelIndex&) const { return 1; }

bool RecordTableModel::hasChildren(const QModelIndex& parent) const {
  if (!parent.isValid()) return rowCount(parent) > 0;
  Node* node = nodeOf(parent);
  // Before a fetch isExpandable() answers, so a view can offer to open a row whose children do not
  // exist yet. A record fetched without finding any still answers true.
  if (node && node->fetched) return !node->children.empty() || node->expandable;
  return isExpandable(parent);
}

bool RecordTableModel::canFetchMore(const QModelIndex& parent) const {
  if (!parent.isValid()) return false;
  Node* node = nodeOf(parent);
  return isExpandable(parent) && !(node && node->fetched);
}

void RecordTableModel::fetchMore(const QModelIndex& parent) {
  ui::guarded("Window1/ExpandRow", [&] {
    if (!canFetchMore(parent)) return;
    // The Node must exist before rows are inserted, as rowCount() and index() reach the children
    // through it.
    Node* node = ensureNode(parent);
    if (!node) return;
    auto children = makeChildren(node);
    // Set before the empty check, so that a row without children is not searched again. Returning
    // there also avoids announcing an insertion from row 0 to -1.
    node->fetched = true;
    if (children.empty()) return;
    // The rows are measured as they are made, so that the table knows its widest row.
    std::int64_t widest = 0;
    if (const CharAdvances* advances = measuredAdvances()) {
      WidestRow rows(*advances);
      for (std::size_t i = 0; i < children.size(); ++i) children[i]->advance = rows.add(lineText(children[i]->line), i);
      widest = rows.widest();
      // For the rows that laid() lists, its advance replaces the one add() returned.
      for (const auto& [i, advance] : rows.laid()) children[i]->advance = advance;
    }
    beginInsertRows(parent, 0, static_cast<int>(children.size()) - 1);
    node->children = std::move(children);
    endInsertRows();
    // Comes after endInsertRows(), so that a receiver of widthsChanged() finds the new rows in
    // place.
    widen(node->depth() + 1, widest);
  });
}

// Climbs to the top row, so that nested rows are shaded by the first line of their record.
std::string_view RecordTableModel::ownerLine(const QModelIndex& index) const {
  auto* node = static_cast<Node*>(index.internalPointer());
  if (!node) return lineText(lineOf(index));
  while (node->parent) node = node->parent;
  return lineText(node->line);
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const {
  const char* location = role == Qt::BackgroundRole ? "Window1/ListBox1/CellBackgroundPaint" : "ListBox1/CellTextPaint";
  return ui::guardedOr(location, QVariant(), [&] { return cell(index, role); });
}

QVariant RecordTableModel::cell(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (!messages_.isEmpty()) {
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.row() < messages_.size())
      return messages_[index.row()];
    if (role == ShownTextRole && index.row() < messages_.size()) return shownText(messages_[index.row()]);
    if (role == LineIndexRole) return qlonglong(-1);
    return {};
  }
  const LineIndex line = lineOf(index);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return toQString(lineText(line));
    case ShownTextRole:
      return shownText(lineText(line));
    case Qt::BackgroundRole: {
      // Without a shade function the view keeps its own background; with one, a row it gives no
      // colour for is white.
      if (!shade_) return {};
      if (auto colour = shade_(ownerLine(index), lineLevel(line))) return *colour;
      return QColor(Qt::white);
    }
    case LineIndexRole:
      return static_cast<qlonglong>(line);
    default:
      return {};
  }
}

bool RecordTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  return ui::guardedOr("ListBox1/CellTextChange", false, [&] { return setCell(index, value, role); });
}

// An edit that changes nothing returns true without a signal or a call of edited_. mayEdit_ is
// asked before the texts are compared, so it can refuse such an edit too; editRefused_ records the
// refusal.
bool RecordTableModel::setCell(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !lines_ || !editable_) return false;
  const LineIndex line = lineOf(index);
  if (line < 0 || line >= static_cast<LineIndex>(lines_->size())) return false;
  if (mayEdit_ && !mayEdit_()) {
    editRefused_ = true;
    return false;
  }
  // As the table will hold it (a line break becomes a blank, a NUL goes), so an edit that changes
  // nothing is none.
  std::string utf8 = TypedLineText(value.toString().toStdString());
  if (utf8 == lineText(line)) return true;
  lines_->set(static_cast<std::size_t>(line), std::move(utf8));
  if (const CharAdvances* advances = measuredAdvances()) {
    // Measures the text as stored, after set(). A shortened row does not lower the width recorded
    // for its depth, because widen() only raises it.
    const std::int64_t advance = LaidRowAdvance(lineText(line), *advances);
    // Top rows count at depth 0 and store no advance, even when they have a Node.
    Node* node = index.internalPointer() ? nodeOf(index) : nullptr;
    if (node) node->advance = advance;
    widen(node ? node->depth() : 0, advance);
  }
  emit dataChanged(index, index);
  if (edited_) edited_(line);
  return true;
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Message rows can be selected but not edited, whatever editable_ says.
  if (!messages_.isEmpty()) return f | Qt::ItemNeverHasChildren;
  if (editable_) f |= Qt::ItemIsEditable;
  if (!isExpandable(index)) f |= Qt::ItemNeverHasChildren;
  return f;
}

}  // namespace vnt::ui
