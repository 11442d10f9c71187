#pragma once
// The record table widget: a tree view over RecordTableModel that opens rows lazily, opens every
// nested level when a modifier key is held, drops children when a row is closed, draws the dark
// separator above every level-0 row and edits a line in a single-line editor.
#include <QTreeView>
#include <cstdint>
#include <functional>

#include "ui/main/RecordTableModel.h"

namespace vnt::mainwin {

class RecordTableView : public QTreeView {
  Q_OBJECT
 public:
  explicit RecordTableView(QWidget* parent = nullptr);

  RecordTableModel* Model() const { return model_; }

  // Opens a row; with `allLevels` every nested row beneath it as well.
  void ExpandRow(const QModelIndex& index, bool allLevels = false);
  // Opens the record and every structure on the way to `line` and returns the line's row, or the
  // nearest row that stands for it when the line has no row of its own. Always ends.
  QModelIndex RevealLine(std::int64_t line);
  // Where the walk of SelectLineText stands, for the report of a failure.
  struct LineWalk {
    int step = 0;             // 0 .. 15, the step being done
    std::int64_t value = 0;   // the last row value taken by the walk forward
    QModelIndex row;          // the current row
  };
  // Selects a line given as decimal text (a finding's line index): the row at or before it
  // becomes the first visible row, then every row passed on the way down to the line is opened
  // until the line's own row is shown and selected. `walk` follows the steps.
  void SelectLineText(const QString& lineText, LineWalk* walk = nullptr);
  // Position of `index` among the rows shown (0 for the first row), and the number of rows shown.
  std::int64_t ShownRowNumber(const QModelIndex& index) const;
  std::int64_t ShownRowCount() const;
  // Selects `index` and scrolls so that up to `rowsAbove` rows stand above it.
  void SelectWithRowsAbove(const QModelIndex& index, int rowsAbove);
  // Opens the line of `index` in its editor and selects characters [start, start + count).
  void EditWithSelection(const QModelIndex& index, int start, int count);

  QModelIndex SelectedRow() const;
  std::int64_t SelectedLine() const;  // -1 when nothing is selected
  void SelectRow(const QModelIndex& index);

  // Keys typed in the table go here first; true consumes the key.
  std::function<bool(QKeyEvent*)> keyHandler;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnExpanded(const QModelIndex& index);
  void OnCollapsed(const QModelIndex& index);
  void OpenAll(const QModelIndex& index);
  std::int64_t ShownRowsBelow(const QModelIndex& parent) const;

  RecordTableModel* model_;
  bool expanding_ = false;
};

}  // namespace vnt::mainwin
