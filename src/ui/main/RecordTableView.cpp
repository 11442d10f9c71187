#include "ui/main/RecordTableView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "document/GedcomLine.h"
#include "ui/jobs/OpenEdits.h"
#include "ui/main/LineText.h"
#include "ui/platform/CellEditor.h"
#include "ui/platform/Guard.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

namespace {

// The room at the top of every row for the separator line above level-0 rows (3 pixels of it).
constexpr int kSeparatorRoom = 4;

// Set on an editor whose last commit was refused because a job holds the document: it stays open
// with what was typed until a commit writes it or Escape drops it.
constexpr char kTypedKept[] = "vntTypedKept";

// Indentation and disclosure triangle by depth; single-line editor; the separator line above
// level-0 rows.
class RowDelegate : public ShownTextDelegate {
 public:
  RowDelegate(const FlatRowsProxy* rows, QObject* parent) : ShownTextDelegate(parent), rows_(rows) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    // No editor while a job holds the document: what is typed could not be written.
    if (!rows_->recordModel()->mayEdit()) return nullptr;
    return newCellEditor(parent, index, 676, "ListBox1/CellTextChange");
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    // `index` is the row the editor was opened on, wherever the selection went meanwhile.
    RecordTableModel* lines = rows_->recordModel();
    lines->takeEditRefused();  // a refusal of an earlier write is not this one's
    commitCellEditor(static_cast<QLineEdit*>(editor), model, index);
    editor->setProperty(kTypedKept, lines->takeEditRefused());
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, textOption(option, index), index);
  }
  // Return ends the edit and does nothing else; Escape drops it. Both keys stop here, so the
  // table never sees them as find-next or as a stop request.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (editGoesOnThrough(object, event)) return false;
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
    // Room for the separator line above level-0 rows. Every row takes the height of the first;
    // the table's width is its widest row's as the rows' makers measured it, not the first's.
    QSize size = ShownTextDelegate::sizeHint(option, index);
    return {1, size.height() + kSeparatorRoom};
  }
  int laidRowWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QStyleOptionViewItem text = textOption(option, index);
    return text.rect.left() - option.rect.left() + ShownTextDelegate::laidRowWidth(text, index);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QModelIndex source = rows_->mapToSource(index);
    const QStyleOptionViewItem text = textOption(option, index);
    const QRect branches(option.rect.left(), option.rect.top(), text.rect.left() - option.rect.left(),
                         option.rect.height());
    if (option.state & QStyle::State_Selected) {
      const auto group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
      painter->fillRect(branches, option.palette.brush(group, QPalette::Highlight));
    }
    if (rows_->recordModel()->isExpandable(source)) {
      QStyleOption triangle;
      triangle.initFrom(option.widget);
      triangle.rect = QRect(text.rect.left() - indentation(option), option.rect.top(), indentation(option),
                            option.rect.height());
      triangle.state = QStyle::State_Item | QStyle::State_Children |
                       (option.state & (QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Active));
      if (rows_->isExpanded(source)) triangle.state |= QStyle::State_Open;
      style(option)->drawPrimitive(QStyle::PE_IndicatorBranch, &triangle, painter, option.widget);
    }
    // The text stands below the separator's room, so that the line never covers the marks above
    // its capitals; the room takes the row's background.
    QStyleOptionViewItem room = text;
    initStyleOption(&room, index);
    room.rect.setHeight(kSeparatorRoom);
    room.text.clear();
    style(option)->drawPrimitive(QStyle::PE_PanelItemViewItem, &room, painter, option.widget);
    QStyleOptionViewItem below = text;
    below.rect.setTop(text.rect.top() + kSeparatorRoom);
    ShownTextDelegate::paint(painter, below, index);
    if (index.data(RecordTableModel::LineIndexRole).toLongLong() < 0) return;
    const QString line = index.data(ShownTextRole).toString();
    const QByteArray start = line.left(24).toUtf8();
    if (LevelOf(std::string_view(start.constData(), static_cast<std::size_t>(start.size()))) != 0) return;
    painter->save();
    painter->fillRect(QRect(text.rect.left(), text.rect.top(), text.rect.width(), 3), Qt::black);
    painter->restore();
  }

  static QStyle* style(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
  }
  static int indentation(const QStyleOptionViewItem& option) {
    return style(option)->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, option.widget);
  }
  // The row's own cell: right of the room for its depth and its triangle.
  QStyleOptionViewItem textOption(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem text = option;
    const int depth = FlatRowsProxy::depth(rows_->mapToSource(index));
    text.rect.setLeft(option.rect.left() + (depth + 1) * indentation(option));
    return text;
  }

 private:
  const FlatRowsProxy* rows_;
};

bool modifierHeld() {
  const auto mods = QGuiApplication::queryKeyboardModifiers();
  return mods & (Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
}

}  // namespace

RecordTableView::RecordTableView(QWidget* parent)
    : RowListView(parent), model_(new RecordTableModel(this)), rows_(new FlatRowsProxy(model_, this)) {
  setModel(rows_);
  setItemDelegate(new RowDelegate(rows_, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The table is as wide as its widest row: the build measures the top-level rows, the model the
  // rows it makes when a row opens.
  model_->setAdvances(ui::rowAdvances(font()));
  connect(model_, &RecordTableModel::widthsChanged, this, &RecordTableView::updateContentWidth);
  // As in other desktop programs: a click on the selected row, a double-click or F2 edits a line;
  // a plain click only selects.
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed);
  setTextElideMode(Qt::ElideRight);
  connectGuarded(this, &RecordTableView::expanded, this, "Window1/ExpandRow",
                 [this](const QModelIndex& index) { onExpanded(index); });
  connectGuarded(this, &RecordTableView::collapsed, this, "Window1/CollapseRow",
                 [this](const QModelIndex& index) { onCollapsed(index); });
  typeToFind_.watch(rows_);
  addOpenEdits(this, [this] { return writeOpenEditor(); });
}

bool RecordTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool opened = RowListView::edit(index, trigger, event);
  if (opened && state() == EditingState)
    if (QWidget* editor = indexWidget(index)) openEditor_ = editor;
  return opened;
}

void RecordTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // A commit refused while a job holds the document (the beep said "not now") leaves the editor
  // open with what was typed, however the edit was ended: Return writes it once the job has
  // ended, the next job's begin writes it, Escape drops it.
  if (editor && hint != QAbstractItemDelegate::RevertModelCache && editor->property(kTypedKept).toBool()) return;
  if (editor == openEditor_) openEditor_ = nullptr;
  RowListView::closeEditor(editor, hint);
}

bool RecordTableView::writeOpenEditor() {
  QWidget* editor = openEditor_;
  // An editor the view has let go (its rows were replaced) is hidden and on its way out.
  if (!editor || editor->isHidden()) return true;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return !openEditor_;
}

void RecordTableView::updateContentWidth() {
  const int indent = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
  const std::vector<std::int64_t>& widest = model_->widestByDepth();
  int width = 0;
  for (std::size_t depth = 0; depth < widest.size(); ++depth)
    if (widest[depth] > 0)
      width = std::max(width, static_cast<int>(depth + 1) * indent + rowWidthFor(widest[depth], this));
  setContentWidth(width);
}

void RecordTableView::changeEvent(QEvent* event) {
  RowListView::changeEvent(event);
  if (event->type() == QEvent::FontChange) model_->setAdvances(ui::rowAdvances(font()));
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateContentWidth();
}

void RecordTableView::keyboardSearch(const QString& search) {
  guarded("ListBox1/KeyDown", [&] {
    // The view's own model, whose rows are those of the flat list.
    QAbstractItemModel* shown = model();
    const QModelIndex current = currentIndex();
    const int row = typeToFind_.search(search, current.isValid() ? current.row() : -1, shown->rowCount(), 0,
                                       [this](const TypedPrefix& prefix, int, int first, int end) {
                                         return rows_->findShownRow(first, end, [&](const QModelIndex& source) {
                                           return model_->startsWith(source, prefix);
                                         });
                                       });
    if (row >= 0) setCurrentIndex(shown->index(row, 0));
  });
}

void RecordTableView::expand(const QModelIndex& index) {
  if (rows_->setExpanded(index, true)) emit expanded(index);
}

void RecordTableView::collapse(const QModelIndex& index) {
  if (!isExpanded(index)) return;
  // The current row goes with the rows beneath: one just beneath hands the selection to the
  // closed row, one deeper leaves none.
  const QModelIndex current = rows_->mapToSource(currentIndex());
  if (current.parent() == index) {
    selectRow(index);
  } else {
    for (QModelIndex at = current.parent(); at.isValid(); at = at.parent())
      if (at == index) {
        selectionModel()->clear();
        break;
      }
  }
  if (rows_->setExpanded(index, false)) emit collapsed(index);
}

void RecordTableView::toggle(const QModelIndex& index) {
  if (isExpanded(index))
    collapse(index);
  else
    expand(index);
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

QModelIndex RecordTableView::rowAbove(const QModelIndex& index) const {
  const QModelIndex shown = rows_->mapFromSource(index);
  return shown.isValid() ? rows_->mapToSource(rows_->index(shown.row() - 1, 0)) : QModelIndex();
}

QModelIndex RecordTableView::rowBelow(const QModelIndex& index) const {
  const QModelIndex shown = rows_->mapFromSource(index);
  return shown.isValid() ? rows_->mapToSource(rows_->index(shown.row() + 1, 0)) : QModelIndex();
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
  scrollToRow(top, QAbstractItemView::PositionAtTop);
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
    w.row = rowAbove(w.row);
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
      scrollToRow(w.row, QAbstractItemView::EnsureVisible);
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
    w.row = rowBelow(w.row);
  }
}

std::int64_t RecordTableView::shownRowCount() const { return rows_->rowCount(); }

std::int64_t RecordTableView::shownRowNumber(const QModelIndex& index) const {
  const QModelIndex shown = rows_->mapFromSource(index);
  return shown.isValid() ? shown.row() : -1;
}

void RecordTableView::selectWithRowsAbove(const QModelIndex& index, int rowsAbove) {
  QModelIndex first = index;
  for (int k = 0; k < rowsAbove; ++k) {
    QModelIndex above = rowAbove(first);
    if (!above.isValid()) break;
    first = above;
  }
  scrollToRow(first, QAbstractItemView::PositionAtTop);
  selectRow(index);
}

void RecordTableView::editWithSelection(const QModelIndex& index, int start, int count) {
  const QModelIndex shown = rows_->mapFromSource(index);
  if (!shown.isValid()) return;
  // A line too long for the editor stays selected, unopened.
  if (!fitsLineEditor(model_->data(index, Qt::EditRole).toString())) return;
  edit(shown);
  if (QLineEdit* editor = lineEditor(index)) editor->setSelection(start, count);
}

QLineEdit* RecordTableView::lineEditor(const QModelIndex& index) const {
  const QModelIndex shown = rows_->mapFromSource(index);
  return shown.isValid() ? qobject_cast<QLineEdit*>(indexWidget(shown)) : nullptr;
}

QModelIndex RecordTableView::selectedRow() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  return rows.isEmpty() ? QModelIndex() : rows_->mapToSource(rows.first());
}

std::int64_t RecordTableView::selectedLine() const {
  const QModelIndex row = selectedRow();
  return row.isValid() ? model_->lineOf(row) : -1;
}

void RecordTableView::selectRow(const QModelIndex& index) {
  const QModelIndex shown = rows_->mapFromSource(index);
  if (!shown.isValid()) return;
  selectionModel()->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QModelIndex RecordTableView::rowAt(const QPoint& point) const { return rows_->mapToSource(indexAt(point)); }

QRect RecordTableView::rowRect(const QModelIndex& index) const { return visualRect(rows_->mapFromSource(index)); }

void RecordTableView::scrollToRow(const QModelIndex& index, ScrollHint hint) {
  const QModelIndex shown = rows_->mapFromSource(index);
  if (shown.isValid()) scrollTo(shown, hint);
}

QModelIndex RecordTableView::triangleAt(const QPoint& point) const {
  const QModelIndex shown = indexAt(point);
  const QModelIndex row = rows_->mapToSource(shown);
  if (!row.isValid() || !model_->isExpandable(row)) return {};
  const int indent = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
  const QRect rect = visualRect(shown);
  const int left = rect.left() + FlatRowsProxy::depth(row) * indent;
  return point.x() >= left && point.x() < left + indent ? row : QModelIndex();
}

void RecordTableView::mousePressEvent(QMouseEvent* event) {
  // A press on a triangle opens or closes its row and leaves the selection alone.
  const QModelIndex row = triangleAt(event->position().toPoint());
  if (row.isValid()) {
    toggle(row);
    event->accept();
    return;
  }
  RowListView::mousePressEvent(event);
}

void RecordTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (triangleAt(point).isValid()) {
    mousePressEvent(event);
    return;
  }
  const QPersistentModelIndex row = rowAt(point);
  const bool editable = row.isValid() && (model_->flags(row) & Qt::ItemIsEditable);
  RowListView::mouseDoubleClickEvent(event);
  // A row that cannot be edited opens or closes on a double-click instead.
  if (row.isValid() && !editable && state() != EditingState && model_->isExpandable(row)) toggle(row);
}

void RecordTableView::copySelection() {
  const QModelIndex row = selectedRow();
  if (row.isValid()) setClipboardText(model_->data(row, Qt::EditRole).toString());
}

QModelIndex RecordTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex shown = currentIndex();
  const QModelIndex row = rows_->mapToSource(shown);
  if (!row.isValid() || (action != MoveLeft && action != MoveRight)) return RowListView::moveCursor(action, modifiers);
  // Right opens a closed row and then steps into it; Left closes an open row and then steps out.
  if (action == MoveRight) {
    if (!model_->isExpandable(row)) return shown;
    if (!isExpanded(row)) {
      expand(row);
      return currentIndex();
    }
    const QModelIndex first = model_->index(0, 0, row);
    return first.isValid() ? rows_->mapFromSource(first) : shown;
  }
  if (isExpanded(row)) {
    collapse(row);
    return currentIndex();
  }
  return row.parent().isValid() ? rows_->mapFromSource(row.parent()) : shown;
}

void RecordTableView::keyPressEvent(QKeyEvent* event) {
  if (keyHandler_ && keyHandler_(event)) {
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Copy) && state() != EditingState) {
    event->accept();
    guarded("ListBox1/KeyDown", [&] { copySelection(); });
    return;
  }
  const QModelIndex row = rows_->mapToSource(currentIndex());
  if (row.isValid() && state() != EditingState) {
    switch (event->key()) {
      case Qt::Key_Plus:
        expand(row);
        break;
      case Qt::Key_Minus:
        collapse(row);
        break;
      case Qt::Key_Asterisk:
        expandRow(row, true);
        break;
      default:
        break;
    }
  }
  RowListView::keyPressEvent(event);
}

}  // namespace vnt::ui
