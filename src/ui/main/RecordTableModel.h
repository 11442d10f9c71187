#pragma once
// The record table of the main window: one top-level row per record start line of the line
// table, children made only when a row is expanded (one level at a time) and dropped again when
// it is collapsed. Rows hold a line index, never a copy of the text; cell text is read from the
// line table at each paint. GUI thread only.
#include <QAbstractItemModel>
#include <QColor>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/LineTable.h"
#include "core/RowWidth.h"
#include "document/RecordIndex.h"
#include "ui/platform/TypeToFind.h"

namespace vnt::ui {

// The top-level rows of the table, shared with whoever made them (the document's record index).
using RecordRows = std::shared_ptr<const std::vector<RecordRow>>;

// A row for every line that becomes a top-level row: lines whose level is 0 or that start with no
// number, up to and including the trailer line "0 TRLR" (case and trailing blanks ignored).
RecordRows recordStartLines(const LineTable& lines);

class RecordTableModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Role { LineIndexRole = Qt::UserRole + 1 };
  // Background of a row: the top-level line that owns it and the row's own level.
  using ShadeFunction = std::function<std::optional<QColor>(std::string_view owner, int level)>;

  explicit RecordTableModel(QObject* parent = nullptr);
  ~RecordTableModel() override;

  // Shows `lines` with one top-level row per entry of `rows` (ascending line indexes), read in
  // place. The model keeps the pointer to the lines; the caller keeps the table alive and calls
  // this again or clear() before it changes its structure.
  // `widestTop` is the advance of the widest top-level row (RecordIndex::widestRowAdvance).
  void setDocument(LineTable* lines, RecordRows rows, std::int64_t widestTop = 0);
  // Plain text rows without a line (the "file is read" and "build stopped" rows).
  void setMessageRows(const QStringList& rows);
  void clear();

  // The advances of the view's font, which the rows made when a row opens and the lines edited
  // are measured with (WidestRow); not valid measures none. The measure of a row made before
  // they are whole waits for them.
  void setAdvances(PendingAdvances advances) { advances_ = std::move(advances); }
  const PendingAdvances& advances() const { return advances_; }
  // The advance of the widest row at each depth: at 0 the top-level rows (as the build measured
  // them, and the lines edited since), deeper the rows of the rows open now. widthsChanged tells a
  // change.
  const std::vector<std::int64_t>& widestByDepth() const { return widest_; }

  void setShadeFunction(ShadeFunction shade) { shade_ = std::move(shade); }
  // Called after a cell edit was written into the line table, with the line index.
  void setLineEditedHandler(std::function<void(LineIndex)> handler) { edited_ = std::move(handler); }
  // Asked before an editor opens and before an edit writes its line; false refuses the edit (a
  // job holds the document).
  void setMayEditHandler(std::function<bool()> handler) { mayEdit_ = std::move(handler); }
  bool mayEdit() const { return !mayEdit_ || mayEdit_(); }
  // Whether the last edit was refused by that handler (not written, the text still wanted); asking
  // clears it.
  bool takeEditRefused() { return std::exchange(editRefused_, false); }
  // Whether the lines can be edited in place (not for the welcome text).
  void setEditable(bool editable) { editable_ = editable; }
  bool editable() const { return editable_; }

  const LineTable* lines() const { return lines_; }
  // Line index of a row, or -1 for a message row or an invalid index.
  LineIndex lineOf(const QModelIndex& index) const;
  // The top-level row whose line is the last one at or before `line` (row 0 when all are after).
  QModelIndex topRowAtOrBefore(LineIndex line) const;
  // The top-level row of exactly this line, or an invalid index.
  QModelIndex topRowOfLine(LineIndex line) const;
  // The first top-level row whose line starts with `prefix` (ASCII case ignored), or invalid.
  QModelIndex topRowStartingWith(std::string_view prefix) const;
  // Whether the text a row shows starts with `prefix` (its type-to-find), read in place.
  bool startsWith(const QModelIndex& index, const TypedPrefix& prefix) const;
  // Child of `parent` (children must be fetched) whose line is the last at or before `line`.
  QModelIndex childAtOrBefore(const QModelIndex& parent, LineIndex line) const;
  bool isExpandable(const QModelIndex& index) const;
  // Drops the children of a collapsed row; expanding it again reads the line table anew.
  void releaseChildren(const QModelIndex& index);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  // The display and edit roles give the whole line; ShownTextRole what a row paints of it.
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void widthsChanged();

 private:
  struct Node;
  Node* nodeOf(const QModelIndex& index) const;         // node of an expanded row, may be null
  Node* ensureNode(const QModelIndex& index);           // creates the node of a top-level row
  std::vector<std::unique_ptr<Node>> makeChildren(Node* parent) const;
  bool isTrailer(std::string_view line) const;
  int lineLevel(LineIndex line) const;
  std::string_view lineText(LineIndex line) const;
  bool editable_ = true;
  std::string_view ownerLine(const QModelIndex& index) const;
  // The unguarded bodies of data() and setData(), which run them under the handler guard.
  QVariant cell(const QModelIndex& index, int role) const;
  bool setCell(const QModelIndex& index, const QVariant& value, int role);

  std::function<bool()> mayEdit_;
  bool editRefused_ = false;
  LineTable* lines_ = nullptr;
  RecordRows records_;  // never null
  std::size_t recordCount() const { return records_->size(); }
  LineIndex recordLine(std::size_t row) const { return (*records_)[row].line; }
  // The nodes of top-level rows opened at least once, by row: a few among many thousand rows.
  std::unordered_map<int, std::unique_ptr<Node>> topNodes_;
  QStringList messages_;
  ShadeFunction shade_;
  std::function<void(LineIndex)> edited_;
  PendingAdvances advances_;
  // The advances once they are whole, or null.
  const CharAdvances* measuredAdvances() const { return advances_.valid() ? advances_.get().get() : nullptr; }
  std::vector<std::int64_t> widest_{0};
  // Takes `advance` as a row's at `depth`; a wider one tells widthsChanged.
  void widen(std::size_t depth, std::int64_t advance);
  // Measures the widest rows anew after rows went: the top-level rows' as they were, the rows of
  // the open rows from what was measured when they were made.
  void remeasure();
};

}  // namespace vnt::ui
