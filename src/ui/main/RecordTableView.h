#pragma once
// The record table widget: a tree view over RecordTableModel that opens rows lazily, opens every
// nested level when a modifier key is held, drops children when a row is closed, draws the dark
// separator above every level-0 row and edits a line in a single-line editor.
#include <QTreeView>
#include <cstdint>
#include <functional>

#include "ui/main/RecordTableModel.h"

namespace vnt::ui {

class RecordTableView : public QTreeView {
  Q_OBJECT
 public:
  explicit RecordTableView(QWidget* parent = nullptr);

  RecordTableModel* recordModel() const { return model_; }

  // Opens a row; with `allLevels` every nested row beneath it as well.
  void expandRow(const QModelIndex& index, bool allLevels = false);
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
  // Opens the line of `index` in its editor and selects characters [start, start + count).
  void editWithSelection(const QModelIndex& index, int start, int count);

  QModelIndex selectedRow() const;
  std::int64_t selectedLine() const;  // -1 when nothing is selected
  void selectRow(const QModelIndex& index);

  // Keys typed in the table go to `handler` first; true consumes the key.
  void setKeyHandler(std::function<bool(QKeyEvent*)> handler) { keyHandler_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void onExpanded(const QModelIndex& index);
  void onCollapsed(const QModelIndex& index);
  void openAll(const QModelIndex& index);
  std::int64_t shownRowsBelow(const QModelIndex& parent) const;

  RecordTableModel* model_;
  std::function<bool(QKeyEvent*)> keyHandler_;
  bool expanding_ = false;
};

}  // namespace vnt::ui
