#pragma once
// The record table widget: a flat list of the rows shown (FlatRowsProxy) over the tree of
// RecordTableModel, so that it keeps nothing for each of many thousand closed rows. It opens rows
// lazily, opens every nested level when a modifier key is held, drops children when a row is
// closed, draws the indentation, the disclosure triangle and the dark separator above every
// level-0 row, and edits a line in a single-line editor. Every index its own methods take or give
// is one of RecordTableModel; the inherited item-view methods (scrollTo, visualRect, indexAt,
// indexWidget, currentIndex) work on the flat list's indexes, so callers use rowAt, rowRect,
// scrollToRow, lineEditor and selectedRow instead. Its rows have one height (RowListView), so
// neither a new document of millions of records nor a scroll visits the rows.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

#include "ui/main/FlatRowsProxy.h"
#include "ui/main/RecordTableModel.h"
#include "ui/platform/CopyCommand.h"
#include "ui/platform/RowListView.h"

class QLineEdit;

namespace vnt::ui {

class RecordTableView : public RowListView, public CopySource {
  Q_OBJECT
 public:
  explicit RecordTableView(QWidget* parent = nullptr);

  RecordTableModel* recordModel() const { return model_; }
  // The advances of the table's font, for a build to measure its rows with.
  PendingAdvances rowAdvances() const { return model_->advances(); }

  // Opens a row; with `allLevels` every nested row beneath it as well.
  void expandRow(const QModelIndex& index, bool allLevels = false);
  // Opens or closes a row as the user does: `expanded` or `collapsed` follows a change.
  void expand(const QModelIndex& index);
  void collapse(const QModelIndex& index);
  bool isExpanded(const QModelIndex& index) const { return rows_->isExpanded(index); }
  // Opens the record and every structure on the way to `line` and returns the line's row, or the
  // nearest row that stands for it when the line has no row of its own. Always ends.
  QModelIndex revealLine(std::int64_t line);
  // Where the walk of SelectLineText stands, for the report of a failure.
  struct LineWalk {
    int step = 0;             // 0 .. 15, the step being done
    std::int64_t value = 0;   // the last row value taken by the walk forward
    QModelIndex row;          // the current row
  };
  // Selects a line given as decimal text (a finding's line index): the row at or before it
  // becomes the first visible row, then every row passed on the way down to the line is opened
  // until the line's own row is shown and selected. `walk` follows the steps.
  void selectLineText(const QString& lineText, LineWalk* walk = nullptr);
  // Position of `index` among the rows shown (0 for the first row), and the number of rows shown.
  std::int64_t shownRowNumber(const QModelIndex& index) const;
  std::int64_t shownRowCount() const;
  // Selects `index` and scrolls so that up to `rowsAbove` rows stand above it.
  void selectWithRowsAbove(const QModelIndex& index, int rowsAbove);
  // Opens the line of `index` in its editor and selects characters [start, start + count); a line
  // too long for the editor (fitsLineEditor, CellEditor.h) is left unopened, without a notice.
  void editWithSelection(const QModelIndex& index, int start, int count);
  // The editor open on the line of `index`, or null.
  QLineEdit* lineEditor(const QModelIndex& index) const;

  QModelIndex selectedRow() const;
  std::int64_t selectedLine() const;  // -1 when nothing is selected
  void selectRow(const QModelIndex& index);
  // The row at a point of the viewport, the rectangle of a row in it, and scrolling to a row.
  using RowListView::rowAt;
  QModelIndex rowAt(const QPoint& point) const;
  QRect rowRect(const QModelIndex& index) const;
  void scrollToRow(const QModelIndex& index, ScrollHint hint = EnsureVisible);

  // Type-to-find over the rows shown, reading their lines in place (TypeToFind).
  void keyboardSearch(const QString& search) override;

  // The copy (the copy key, the Edit menu's): the selected row's whole line, not the part of it
  // the row paints.
  void copySelection() override;

  // Keys typed in the table go to `handler` first; true consumes the key.
  void setKeyHandler(std::function<bool(QKeyEvent*)> handler) { keyHandler_ = std::move(handler); }

 signals:
  void expanded(const QModelIndex& index);
  void collapsed(const QModelIndex& index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void changeEvent(QEvent* event) override;
  using RowListView::edit;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
 protected slots:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  // Writes what the open line editor holds and closes it (OpenEdits.h); false when it stays
  // open because a job holds the document.
  bool writeOpenEditor();
  // The width of the widest row the model knows, at its depth's indentation.
  void updateContentWidth();
  void onExpanded(const QModelIndex& index);
  void onCollapsed(const QModelIndex& index);
  void openAll(const QModelIndex& index);
  // The source row under a point when the point is on its disclosure triangle.
  QModelIndex triangleAt(const QPoint& point) const;
  void toggle(const QModelIndex& index);
  // The row shown just above or below `index`, or invalid.
  QModelIndex rowAbove(const QModelIndex& index) const;
  QModelIndex rowBelow(const QModelIndex& index) const;

  RecordTableModel* model_;
  FlatRowsProxy* rows_;
  std::function<bool(QKeyEvent*)> keyHandler_;
  bool expanding_ = false;
  TypeToFind typeToFind_;
  QPointer<QWidget> openEditor_;  // the line editor opened last, until it closes
};

}  // namespace vnt::ui
