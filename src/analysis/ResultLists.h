#pragma once
// The error list and the note list of the results window, headless: rows over one run's finding
// store (a row is a finding's index plus what the user's actions changed of it), taken in batches,
// with the cells, the context-menu items and the actions on rows and document lines. The window
// is a thin view over this; the benchmark's repair mode drives it directly. One thread at a time
// (the window's lists on the GUI thread, the copy of them that a walk, a copy or a sort works on on
// its worker); the finding store itself may still be written by the run meanwhile.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/BlockList.h"
#include "core/Findings.h"
#include "core/TextTable.h"
#include "document/LineTable.h"

namespace vnt {

enum class ResultListKind { Errors, Notes };
enum ResultColumn { kCheckColumn = 0, kResultColumn = 1, kLineColumn = 2, kCommentColumn = 3 };

// What a context menu item does; the caption is made from the texts.
enum class ResultAction {
  Copy,               // 69
  Jump,               // 73 + the line number
  RepairDate,         // 74
  RepairAllDates,     // 75
  RepairAge,          // 502
  RepairAllAges,      // 503
  RemoveBlanks,       // 571
  RemoveAllBlanks,    // 572
  HideTag,            // 501: the tag's rows leave the note list
  RemoveTagLines,     // 573: the tag's lines leave the document
  HideGedcomLTags,    // 500
};

struct ResultMenuItem {
  ResultAction action;
  std::string caption;
};

// Where repairs write: the document's lines, and what to call right after each line written
// (the document's changed mark), so that a bulk action that fails half-way still leaves it set.
struct LineEdits {
  LineTable& lines;
  std::function<void()> changed;
  // Asked before each row of a walk over all rows; false ends the walk (the user broke it off).
  std::function<bool()> goOn;
};

class ResultLists {
 public:
  // Finding index of the row that an error list without errors shows at the end of a run.
  static constexpr std::uint32_t kNoErrorsRow = UINT32_MAX;

  struct Row {
    std::uint32_t finding = 0;
    std::int32_t edit = -1;  // index into edits_; -1: the row shows its finding unchanged
  };
  // A list's rows: in blocks, so that rows made on a worker join a list of millions by moving
  // block pointers, whatever its length.
  using Rows = BlockList<Row>;

  // What one take() moved into the lists.
  struct Batch {
    std::size_t errorsAdded = 0;
    std::size_t notesAdded = 0;
    bool headerMissing = false;  // the header-missing finding was among them
    bool closed = false;         // the closing finding was taken: the run's display ends
    bool cutShort = false;       // with `closed`: the run was stopped before its end
  };

  // Starts over, empty, with the findings of `store` made from `texts` (the run's own). `owner`
  // keeps both alive as long as the lists read them, and `cutShort` too: the run's mark, set
  // before its closing finding, that it was stopped before its end.
  void reset(const FindingStore* store, const TextList* texts, std::shared_ptr<const void> owner,
             const std::atomic<bool>* cutShort = nullptr);
  void clear() { reset(nullptr, nullptr, nullptr); }
  bool closed() const { return closed_; }
  // Moves every finding recorded since the last call into the lists, up to the closing one.
  Batch take();

  // The same in two steps, so that the rows of millions of findings are made on a worker while
  // the lists' own thread goes on: what a take reads (copied from the lists; no store once they
  // are closed or cleared), the rows made from it on any thread, and those rows taken into the
  // lists in one step.
  struct TakeSource {
    const FindingStore* store = nullptr;
    const TextList* texts = nullptr;
    std::shared_ptr<const void> owner;  // keeps the store alive on the worker
    const std::atomic<bool>* cutShort = nullptr;
    std::uint64_t lists = 0;
    std::size_t from = 0;
    // How many rows each list holds: the worker lays the new rows out for the blocks after them,
    // making (and writing) every new block itself, so that the lists' thread only fills its last
    // block's end and takes the blocks.
    std::size_t errorsHeld = 0, notesHeld = 0;
  };
  struct Taken {
    std::uint64_t lists = 0;
    std::size_t from = 0, to = 0;  // the findings read
    Rows::Tail errors, notes;
    Batch batch;
  };
  TakeSource takeSource() const;
  // `stop` ends it early: what it made is then of no use.
  static Taken collect(const TakeSource& source, std::stop_token stop = {});
  // Nothing when the rows are not the next ones of these lists (a new run, a take in between).
  std::optional<Batch> accept(Taken&& taken);
  // Called by every collect (the tests see on which thread rows are made).
  inline static void (*collectHook)() = nullptr;

  std::size_t rowCount(ResultListKind kind) const { return list(kind).size(); }
  // Where a list keeps a row (the tests see that a take leaves the rows held where they are).
  const void* rowStorage(ResultListKind kind, std::size_t row = 0) const {
    return row < list(kind).size() ? &list(kind)[row] : nullptr;
  }
  std::string cell(ResultListKind kind, std::size_t row, int column) const;
  // A comment edited in place by the user: later commands read it as edited.
  void setComment(ResultListKind kind, std::size_t row, std::string comment);
  // The comment as painted: without its leading line reference "(line N) ".
  std::string paintedComment(ResultListKind kind, std::size_t row) const;
  // The line number a row leads to (from the comment's line reference in the error list, from the
  // line column in the note list); 0 when it names none.
  long long lineNumber(ResultListKind kind, std::size_t row) const;
  bool isCorrected(std::size_t errorRow) const;

  // The context menu of a row (no row: only what needs none).
  std::vector<ResultMenuItem> menu(ResultListKind kind, std::optional<std::size_t> row) const;

  // A row by what it shows, not where it stands: the lists of one run (copies of them, as a walk
  // gives back, are the same lists) and the row's finding, each listed once. A command that runs
  // later than its row was chosen (after a menu or a question) finds its row again by it.
  struct RowKey {
    std::uint64_t lists = 0;
    std::optional<std::uint32_t> finding;  // none: no row was chosen
  };
  RowKey keyOf(ResultListKind kind, std::optional<std::size_t> row) const;
  // These are still the lists `key` was taken from (no new run has replaced them).
  bool holds(const RowKey& key) const { return key.lists == id_; }
  // Where the row of `key` stands now; none when it has gone (taken out of the list, or the lists
  // of a new run are shown).
  std::optional<std::size_t> rowOf(ResultListKind kind, const RowKey& key) const;

  // ---- actions on rows and lines ----
  enum class Outcome { Done, NotPossible, Stale, Failed };
  // The row's DATE, AGE or trailing-blank line rewritten, the row marked corrected (date, age) or
  // removed (blanks). NotPossible: the line is not (any more) the line the finding named, or no
  // valid value could be made; the line and the row stay. Stale: lines were removed from the
  // document since the run, so no line number can be trusted. Failed: the date or age repair
  // failed and reported so to the error handler ("Analyse/RepareDate", "Analyse/RepareAGE");
  // what it wrote before stays, and a walk over all rows goes on with the next.
  Outcome repairDate(std::size_t errorRow, LineEdits& edits);
  Outcome repairAge(std::size_t errorRow, LineEdits& edits, int checkAddendum);
  Outcome removeTrailingBlanks(std::size_t errorRow, LineEdits& edits);
  // Walks over every error row from `fromRow` on whose finding is of that kind (a walk that goes
  // on over the rows taken since its last pass starts where that pass ended: the row count then);
  // returns how many were repaired.
  std::size_t repairAllDates(LineEdits& edits, std::size_t fromRow = 0);
  std::size_t repairAllAges(LineEdits& edits, int checkAddendum, std::size_t fromRow = 0);
  std::size_t removeAllTrailingBlanks(LineEdits& edits, std::size_t fromRow = 0);
  // Whether a row's finding is one the date, age or blank repair acts on (by its message texts).
  bool isDateFinding(std::size_t errorRow) const;
  bool isAgeFinding(std::size_t errorRow) const;
  bool isBlankFinding(std::size_t errorRow) const;

  // Note list: the tag of an individual-tag row ("" for any other row).
  std::string rowTag(std::size_t noteRow) const;
  // Removes the note rows whose test word is `tag` / lies inside the GEDCOM-L tag list.
  std::size_t hideTag(std::string_view tag);
  std::size_t hideGedcomLTags();
  // Removes the lines of the individual tag `tag` with their sub-lines from the document (the rows
  // of the tag, visited by descending line; a row whose line is no longer that tag's line is
  // skipped) and their rows; from then on the repairs refuse (line numbers are stale).
  std::size_t removeTagLines(std::string_view tag, LineEdits& edits);

  // The list as text for the clipboard: `titleLine` (the headings of line, check, result and
  // comment, joined by tabs), then per row the line it refers to (its line column, empty for a
  // finding without one, whatever the comment says now), the check, the result and the comment
  // without its leading line reference, tab-separated, in the list's current order; one line each.
  // Made in one pass over the findings, read from the store in blocks.
  std::string copyText(ResultListKind kind, std::string_view titleLine) const;
  // The same text in pieces of about a megabyte, in order: a text of many megabytes that grows by
  // doubling spends most of its time copying itself, and a caller that keeps the text elsewhere
  // joins the pieces there at once.
  // `stop` ends it early (what it made is then of no use).
  std::vector<std::string> copyPieces(ResultListKind kind, std::string_view titleLine,
                                      std::stop_token stop = {}) const;
  // The given rows (any order, each once) as that text writes them, without the title line: top
  // to bottom, joined by the platform's line end. Rows past the end are left out.
  std::string copyRowsText(ResultListKind kind, std::vector<std::size_t> rows) const;

  // The first row of [first, end) whose text in `column`, as the list shows it (the error list's
  // comments without their line reference), `matches`; none when no row does. Reads the findings
  // in blocks, as the copy does.
  std::optional<std::size_t> findRow(ResultListKind kind, int column, std::size_t first, std::size_t end,
                                     const std::function<bool(std::string_view text)>& matches) const;

  // Orders a list by a column (the line column by number, the error list's comments by result and
  // comment, the rest as text ignoring case). Stable.
  void sort(ResultListKind kind, int column, bool ascending);
  // The order sort() gives, as the indexes of the list's rows, made from these lists alone (a
  // worker's copy of the window's); nothing when `stop` came first. Each row's key is made once:
  // a text's rank among the column's texts, or the line number.
  std::optional<std::vector<std::uint32_t>> sortOrder(ResultListKind kind, int column, bool ascending,
                                                      std::stop_token stop = {}) const;
  // A list's rows in the order sortOrder gives and where each row went (its new place by its old
  // one), made on a worker from a copy of the lists, so that the lists take them in one step.
  struct Sorted {
    Rows rows;
    std::vector<std::uint32_t> placeOf;
  };
  std::optional<Sorted> sortedRows(ResultListKind kind, int column, bool ascending, std::stop_token stop = {}) const;
  // Puts the sorted rows in place of the list's first rows; the rows taken since stay after them.
  // Only for rows made from a copy these lists still start with.
  void applySorted(ResultListKind kind, Sorted&& sorted);
  // Whether the rows of `earlier` (a copy of these lists) are still the first rows of the list,
  // over the same findings, each with the same edits: an order made from it still holds. Told by
  // the list's mark of its last change, not by its rows: nothing but a take changed it since.
  bool startsWith(const ResultLists& earlier, ResultListKind kind) const;

  // The text of the run's texts (empty outside).
  std::string_view T(int n) const;

 private:
  struct RowEdit {
    std::optional<std::string> result;
    std::optional<std::string> comment;
  };
  // The rows' edits, shared by copies of the lists (a walk's, a sort's, a copy's) until one of
  // them writes: after a repair of every row they are millions of texts, which the GUI thread
  // would otherwise copy one by one at the start of such a job. A copy marks both as shared; the
  // first write of either then makes its own (on the thread that writes).
  class Edits {
   public:
    Edits() = default;
    Edits(const Edits& other) : data_(other.data_) { shared_ = other.shared_ = true; }
    Edits& operator=(const Edits& other) {
      data_ = other.data_;
      shared_ = other.shared_ = true;
      return *this;
    }
    Edits(Edits&&) noexcept = default;
    Edits& operator=(Edits&&) noexcept = default;
    std::size_t size() const { return data_ ? data_->size() : 0; }
    const RowEdit& operator[](std::size_t i) const { return (*data_)[i]; }
    std::vector<RowEdit>& writable();

   private:
    std::shared_ptr<std::vector<RowEdit>> data_;
    mutable bool shared_ = false;
  };
  Rows& list(ResultListKind kind) { return kind == ResultListKind::Errors ? errors_ : notes_; }
  const Rows& list(ResultListKind kind) const {
    return kind == ResultListKind::Errors ? errors_ : notes_;
  }
  RowEdit& editOf(Row& row);
  // The repairs themselves; repairDate and repairAge report their failures.
  Outcome repairDateLine(std::size_t errorRow, LineEdits& edits);
  Outcome repairAgeLine(std::size_t errorRow, LineEdits& edits, int checkAddendum);
  std::string result(ResultListKind kind, const Row& row) const;
  std::string comment(ResultListKind kind, const Row& row) const;
  // The same from the parts of the row's finding, read beforehand (null for the no-errors row).
  std::string_view resultOf(ResultListKind kind, const Row& row, const FindingStore::Parts* parts) const;
  std::string commentOf(ResultListKind kind, const Row& row, const FindingStore::Parts* parts) const;
  std::optional<FindingStore::Parts> partsOf(const Row& row) const;
  // Calls visit(row index, row, its finding's parts or null) for the rows of [first, end) in
  // order, the findings read in blocks, until it returns false.
  template <class Visit>
  void eachRow(ResultListKind kind, std::size_t first, std::size_t end, Visit&& visit) const;
  // One row as the copy writes it: line, check, result and comment, tab-separated. `head` is the
  // comment's line reference head; `message` a scratch string.
  void appendCopiedRow(std::string& out, ResultListKind kind, const Row& row, const FindingStore::Parts* finding,
                       std::string_view head, std::string& message) const;
  std::string lineRef(long long line) const;
  bool commentHasAny(ResultListKind kind, const Row& row, std::initializer_list<int> texts) const;
  // The old line at the row's line, or nothing when the number names no line.
  std::optional<std::size_t> lineIndexOf(std::size_t errorRow, const LineTable& lines) const;
  void removeRows(ResultListKind kind, const std::vector<bool>& drop);
  // The list's rows changed other than by a take: copies made before no longer start it.
  void rowsChanged(ResultListKind kind);

  const FindingStore* store_ = nullptr;
  const TextList* texts_ = nullptr;
  std::shared_ptr<const void> owner_;
  const std::atomic<bool>* cutShort_ = nullptr;
  std::uint64_t id_ = 0;  // new at every reset(): the lists of one run
  std::uint64_t changeMarks_[2] = {0, 0};  // by list: new at each change of its rows but a take
  std::size_t taken_ = 0;
  bool closed_ = false;
  bool linesRemoved_ = false;
  Rows errors_, notes_;
  Edits edits_;
};

// `comment` without a leading line reference "(" + word + " " + digits + ") ".
std::string_view WithoutLineReference(std::string_view comment, std::string_view lineWord);

// The first line of a copied list: the headings of line, check, result and comment in the
// current language (as the windows show them), joined by tabs.
std::string CopyTitleLine();

}  // namespace vnt
