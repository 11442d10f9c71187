#include "ui/main/RecordTableView.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "document/GedcomLine.h"
#include "ui/main/LineText.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {

namespace {

// Single-line editor; the separator line above level-0 rows.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // `index` is the row the editor was opened on, wherever the selection went meanwhile.
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
  }
  // Return ends the edit and does nothing else; Escape drops it. Both keys stop here, so the
  // table never sees them as find-next or as a stop request.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* editor = qobject_cast<QLineEdit*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
      }
      if (key == Qt::Key_Escape) {
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Room for the separator line above level-0 rows.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(size.height() + 4);
    return size;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (index.data(RecordTableModel::LineIndexRole).toLongLong() < 0) return;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QByteArray start = text.left(24).toUtf8();
    if (LevelOf(std::string_view(start.constData(), static_cast<std::size_t>(start.size()))) != 0) return;
    painter->save();
    painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 3), Qt::black);
    painter->restore();
  }
};

bool modifierHeld() {
  const auto mods = QGuiApplication::queryKeyboardModifiers();
  return mods & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

}  // namespace

RecordTableView::RecordTableView(QWidget* parent) : QTreeView(parent), model_(new RecordTableModel(this)) {
  setModel(model_);
  setItemDelegate(new RowDelegate(this));
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // As in other desktop programs: a click on the selected row, a double-click or F2 edits a line;
  // a plain click only selects.
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setTextElideMode(Qt::ElideRight);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(true);
  connectGuarded(this, &QTreeView::expanded, this, "Window1/ExpandRow",
                 [this](const QModelIndex& index) { onExpanded(index); });
  connectGuarded(this, &QTreeView::collapsed, this, "Window1/CollapseRow",
                 [this](const QModelIndex& index) { onCollapsed(index); });
}

void RecordTableView::onExpanded(const QModelIndex& index) {
  if (expanding_) return;
  if (model_->canFetchMore(index)) model_->fetchMore(index);
  if (modifierHeld()) openAll(index);
}

void RecordTableView::onCollapsed(const QModelIndex& index) {
  // Closing a row forgets its lines; opening it again reads the line table as it is then.
  model_->releaseChildren(index);
}

void RecordTableView::openAll(const QModelIndex& index) {
  const bool was = expanding_;
  expanding_ = true;
  std::vector<QModelIndex> pending{index};
  while (!pending.empty()) {
    QModelIndex current = pending.back();
    pending.pop_back();
    if (!model_->isExpandable(current)) continue;
    if (model_->canFetchMore(current)) model_->fetchMore(current);
    if (!isExpanded(current)) expand(current);
    const int rows = model_->rowCount(current);
    for (int r = rows - 1; r >= 0; --r) {
      QModelIndex child = model_->index(r, 0, current);
      if (model_->isExpandable(child)) pending.push_back(child);
    }
  }
  expanding_ = was;
}

void RecordTableView::expandRow(const QModelIndex& index, bool allLevels) {
  if (!index.isValid() || !model_->isExpandable(index)) return;
  if (allLevels) {
    openAll(index);
    return;
  }
  const bool was = expanding_;
  expanding_ = true;
  if (model_->canFetchMore(index)) model_->fetchMore(index);
  if (!isExpanded(index)) expand(index);
  expanding_ = was;
}

QModelIndex RecordTableView::revealLine(std::int64_t line) {
  QModelIndex current = model_->topRowAtOrBefore(line);
  // Each step goes one level deeper, so the walk ends after at most the depth of the record.
  while (current.isValid()) {
    const std::int64_t at = model_->lineOf(current);
    if (at >= line || !model_->isExpandable(current)) break;
    expandRow(current);
    QModelIndex child = model_->childAtOrBefore(current, line);
    if (!child.isValid()) break;
    current = child;
  }
  return current;
}

void RecordTableView::selectLineText(const QString& lineText, LineWalk* walk) {
  LineWalk own;
  LineWalk& w = walk ? *walk : own;
  w.step = 0;
  if (!model_->lines() || model_->lines()->empty() || model_->rowCount() == 0) return;
  w.step = 1;
  const QByteArray bytes = lineText.trimmed().toUtf8();
  const std::int64_t target = leadingNumber(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  const QModelIndex top = model_->topRowAtOrBefore(target);
  selectRow(top);
  scrollTo(top, QAbstractItemView::PositionAtTop);
  w.step = 2;
  w.row = selectedRow();
  w.step = 3;
  // Walk back to a row at or before the line.
  for (;;) {
    w.step = 4;
    if (!w.row.isValid()) break;
    w.step = 5;
    if (model_->lineOf(w.row) <= target) {
      w.step = 6;
      break;
    }
    w.step = 7;
    w.row = indexAbove(w.row);
  }
  w.step = 8;
  // Walk forward, opening every row passed, until the line's own row shows; the header's row
  // opens too, so a finding in the header leads to its line. A line before the first row (a
  // finding without a line) leaves no row to walk from: the selection stays on the first row.
  for (;;) {
    w.step = 9;
    if (!w.row.isValid()) break;
    w.value = model_->lineOf(w.row);
    w.step = 10;
    if (w.value == target) {
      w.step = 11;
      selectRow(w.row);
      scrollTo(w.row, QAbstractItemView::EnsureVisible);
      return;
    }
    if (w.value > target) {
      w.step = 12;
      return;
    }
    w.step = 13;
    w.step = 14;
    expandRow(w.row);
    w.step = 15;
    w.row = indexBelow(w.row);
  }
}

std::int64_t RecordTableView::shownRowsBelow(const QModelIndex& parent) const {
  std::int64_t count = 0;
  const int rows = model_->rowCount(parent);
  for (int r = 0; r < rows; ++r) {
    const QModelIndex child = model_->index(r, 0, parent);
    count += 1;
    if (isExpanded(child)) count += shownRowsBelow(child);
  }
  return count;
}

std::int64_t RecordTableView::shownRowCount() const { return shownRowsBelow(QModelIndex()); }

std::int64_t RecordTableView::shownRowNumber(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  std::int64_t number = 0;
  for (QModelIndex at = index; at.isValid(); at = at.parent()) {
    for (int r = 0; r < at.row(); ++r) {
      const QModelIndex sibling = model_->index(r, 0, at.parent());
      number += 1;
      if (isExpanded(sibling)) number += shownRowsBelow(sibling);
    }
    if (at.parent().isValid()) number += 1;  // the parent row itself
  }
  return number;
}

void RecordTableView::selectWithRowsAbove(const QModelIndex& index, int rowsAbove) {
  QModelIndex first = index;
  for (int k = 0; k < rowsAbove; ++k) {
    QModelIndex above = indexAbove(first);
    if (!above.isValid()) break;
    first = above;
  }
  scrollTo(first, QAbstractItemView::PositionAtTop);
  selectRow(index);
}

void RecordTableView::editWithSelection(const QModelIndex& index, int start, int count) {
  if (!index.isValid()) return;
  edit(index);
  if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(index))) editor->setSelection(start, count);
}

QModelIndex RecordTableView::selectedRow() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? QModelIndex() : rows.first();
}

std::int64_t RecordTableView::selectedLine() const {
  const QModelIndex row = selectedRow();
  return row.isValid() ? model_->lineOf(row) : -1;
}

void RecordTableView::selectRow(const QModelIndex& index) {
  if (!index.isValid()) return;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void RecordTableView::keyPressEvent(QKeyEvent* event) {
  if (keyHandler_ && keyHandler_(event)) {
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace vnt::ui
