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
  // Selects a line given as decimal text (a finding's line index): reveals and selects it.
  void SelectLineText(const QString& lineText);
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

  RecordTableModel* model_;
  bool expanding_ = false;
};

}  // namespace vnt::mainwin
