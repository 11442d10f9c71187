/*
 * Turns the findings a run stores into an error list and a note list and serves their cells,
 * menus, repairs, searching, sorting and copying. A row holds only the index of its finding and
 * the index of an edit, so its texts are made on demand, with an edit taking precedence over the
 * finding. Findings arrive in three steps: takeSource notes where the lists stand, collect reads
 * the store from there, and accept appends the rows if the lists still stand at that point.
 * Repairs write to the document through LineEdits and then edit or drop their rows. Once
 * removeTagLines has taken lines out, the line numbers of the run no longer fit the document, and
 * line repairs are refused until the next reset.
 */
#include "analysis/ResultLists.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

#include "analysis/AgeRepair.h"
#include "analysis/DateRepair.h"
#include "analysis/TrailingBlankRepair.h"
#include "checks/CheckContext.h"
#include "core/ErrorHandler.h"
#include "core/TextOps.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"

namespace vnt {
namespace {

// The tags the GEDCOM-L addendum defines, searched as one text (any part of it matches).
constexpr std::string_view kGedcomLTags =
    "_UID_RUFNAME_LOC_NAMC_FPOST_POST_GOV_FSTAE_FCTRY_MAIDENHEAD_DMGD_AIDN_GOVTYPE_NAME_GODP_WITN_ASSO_STAT";
// Numbers of texts; an error row whose comment contains one of them counts as a date finding.
constexpr std::initializer_list<int> kDateTexts = {160, 512, 513, 514, 515, 516};

// The second blank-separated field of the trimmed comment.
std::string_view TestWord(std::string_view comment) { return NthField(TrimText(comment), " ", 2); }

}  // namespace

namespace {
// "(" + the line word + " ", the start of a line reference.
std::string LineReferenceHead(std::string_view lineWord) {
  std::string head = "(";
  head += lineWord;
  head += ' ';
  return head;
}

std::string_view WithoutReferenceHead(std::string_view comment, std::string_view head) {
  const std::string_view trimmed = TrimLeft(comment);
  if (!IStartsWith(trimmed, head)) return comment;
  std::size_t at = head.size();
  const std::size_t digits = at;
  while (at < trimmed.size() && trimmed[at] >= '0' && trimmed[at] <= '9') ++at;
  if (at == digits || trimmed.substr(at, 2) != ") ") return comment;
  return trimmed.substr(at + 2);
}
}  // namespace

// Builds the head for a single call; loops over many rows make it once and call
// WithoutReferenceHead themselves. The head may go at the end of the statement because the result
// points into `comment` alone.
std::string_view WithoutLineReference(std::string_view comment, std::string_view lineWord) {
  return WithoutReferenceHead(comment, LineReferenceHead(lineWord));
}

// The headings stand in the order in which appendCopiedRow writes its fields: line, check, result,
// comment. Change both together.
std::string CopyTitleLine() {
  const auto heading = [](int n) { return WithLineBreaks(TextOr(n, "")); };
  return heading(67) + '\t' + heading(70) + '\t' + heading(71) + '\t' + heading(72);
}

// The store and the texts are held as plain pointers; `owner` is kept beside them and handed on in
// each TakeSource, so work on a source holds it too.
void ResultLists::reset(const FindingStore* store, const TextList* texts, std::shared_ptr<const void> owner,
                        const std::atomic<bool>* cutShort) {
  store_ = store;
  texts_ = texts;
  owner_ = std::move(owner);
  cutShort_ = cutShort;
  // The counter is shared by all lists, so each reset gets an id that no earlier one had. A batch
  // collected before the reset then fails the id test in accept, and startsWith no longer matches
  // an earlier copy, which is why the change marks need no new value here.
  static std::atomic<std::uint64_t> lastId{0};
  id_ = ++lastId;
  taken_ = 0;
  closed_ = false;
  linesRemoved_ = false;
  // Millions of rows and edits take the caller's thread (the GUI thread) long to free.
  struct Held {
    Rows errors, notes;
    Edits edits;
  };
  // The exchange leaves empty lists behind at once, and the old contents move into the object
  // handed over.
  platform::LetGo(std::make_shared<const Held>(Held{std::exchange(errors_, {}), std::exchange(notes_, {}),
                                                    std::exchange(edits_, {})}));
}

// A missing table or a number outside it gives an empty text, so callers that search for a text
// test for emptiness first.
std::string_view ResultLists::T(int n) const {
  if (!texts_ || n < 0 || static_cast<std::size_t>(n) >= texts_->size()) return {};
  return (*texts_)[static_cast<std::size_t>(n)];
}

// The three steps in one call. With no store or after the closing record the source is empty,
// accept refuses it, and the caller gets an empty batch.
ResultLists::Batch ResultLists::take() { return accept(collect(takeSource())).value_or(Batch{}); }

// Copies the position of the lists: their id, the findings taken so far and the rows held. A later
// accept compares the first two with the current state.
ResultLists::TakeSource ResultLists::takeSource() const {
  if (!store_ || closed_) return {};
  return TakeSource{store_, texts_, owner_, cutShort_, id_, taken_, errors_.size(), notes_.size()};
}

// Works from the source and leaves the rows of the lists alone; nothing shows in them until accept
// takes the result.
ResultLists::Taken ResultLists::collect(const TakeSource& source, std::stop_token stop) {
  if (collectHook) collectHook();
  Taken taken;
  taken.lists = source.lists;
  taken.from = taken.to = source.from;
  taken.errors = Rows::Tail(source.errorsHeld);
  taken.notes = Rows::Tail(source.notesHeld);
  if (!source.store) return taken;
  const FindingStore& store = *source.store;
  const auto text = [&](std::size_t n) {
    return source.texts && n < source.texts->size() ? std::string_view((*source.texts)[n]) : std::string_view();
  };
  // Read in blocks, so that the records of millions of findings are never held at once.
  constexpr std::size_t kBlock = 1 << 16;
  for (;;) {
    if (stop.stop_requested()) return taken;
    // `taken.to` moves on with each record, so the next block begins right after the last record
    // read.
    const std::vector<FindingRecord> records = store.records(taken.to, kBlock);
    for (const FindingRecord& record : records) {
      // The index is the finding's position in the store, and the closing record is counted too.
      // From 10, with findings at 10 and 11 and the closing record at 12, the rows hold 10 and 11
      // and `to` ends at 13.
      const auto index = static_cast<std::uint32_t>(taken.to++);
      if (record.closing()) {
        // The run's display ends here; the lists add the no-errors row when they take it.
        taken.batch.cutShort = source.cutShort && source.cutShort->load();
        taken.batch.closed = true;
        break;
      }
      if (record.category == FindingCategory::Note) {
        taken.notes.push_back(Row{index, -1});
      } else {
        taken.errors.push_back(Row{index, -1});
        // Only an error without a line counts, with its area compared ignoring case and its
        // message compared exactly.
        if (record.line == 0 && IEquals(store.text(record.area), text(297)) && store.message(record) == text(64))
          taken.batch.headerMissing = true;
      }
    }
    // The break at the closing record leaves only the inner loop, so the flag is tested again
    // here. A block that is not full means the store had no more for now; if exactly 65536
    // findings were left, one more read comes back empty and ends the loop.
    if (taken.batch.closed || records.size() < kBlock) break;
  }
  taken.batch.errorsAdded = taken.errors.size();
  taken.batch.notesAdded = taken.notes.size();
  return taken;
}

// Refuses a batch of another run or one that does not begin where the lists end, so no finding is
// added twice or skipped. If two batches were both collected from 100 and the first moved `taken_`
// to 150, the second is dropped. The caller learns of a refusal by the empty optional.
std::optional<ResultLists::Batch> ResultLists::accept(Taken&& taken) {
  if (!store_ || closed_ || taken.lists != id_ || taken.from != taken_) return std::nullopt;
  Batch batch = taken.batch;
  errors_.append(std::move(taken.errors));
  notes_.append(std::move(taken.notes));
  taken_ = taken.to;
  if (batch.closed) {
    // An error list without rows of a run that checked everything says so in a row of its own.
    if (errors_.empty() && !batch.cutShort) {
      // kNoErrorsRow is a marker and not an index into the store, so code that reads a row's
      // finding has to test for it first. A run that was cut short gets no such row, since an
      // empty list proves nothing there.
      errors_.push_back(Row{kNoErrorsRow, -1});
      ++batch.errorsAdded;
    }
    // From here on takeSource gives an empty source and accept refuses further batches.
    closed_ = true;
  }
  return batch;
}

// Copy on write: while `shared_` is set the edits are cloned before the first change, so whoever
// shares the old vector keeps seeing the old values. Later writes go straight to the own copy.
std::vector<ResultLists::RowEdit>& ResultLists::Edits::writable() {
  if (!data_)
    data_ = std::make_shared<std::vector<RowEdit>>();
  else if (shared_)
    data_ = std::make_shared<std::vector<RowEdit>>(*data_);
  shared_ = false;
  return *data_;
}

// A negative index means the row has no edit yet; the first change appends one, so with three
// edits present the row gets index 3. The reference points into the vector and holds only until
// another edit is appended or the edits are cloned.
ResultLists::RowEdit& ResultLists::editOf(Row& row) {
  std::vector<RowEdit>& edits = edits_.writable();
  if (row.edit < 0) {
    row.edit = static_cast<std::int32_t>(edits.size());
    edits.emplace_back();
  }
  return edits[static_cast<std::size_t>(row.edit)];
}

std::string ResultLists::lineRef(long long line) const {
  return "(" + std::string(T(67)) + " " + std::to_string(line) + ") ";
}

// Reads one finding, with a vector made for it each time. That suits single cells; passes over
// many rows use eachRow, which asks the store once for a whole block.
std::optional<FindingStore::Parts> ResultLists::partsOf(const Row& row) const {
  if (row.finding == kNoErrorsRow) return std::nullopt;
  std::vector<FindingStore::Parts> parts;
  store_->parts({row.finding}, parts);
  return parts.front();
}

std::string ResultLists::result(ResultListKind kind, const Row& row) const {
  const auto parts = partsOf(row);
  return std::string(resultOf(kind, row, parts ? &*parts : nullptr));
}

std::string ResultLists::comment(ResultListKind kind, const Row& row) const {
  const auto parts = partsOf(row);
  return commentOf(kind, row, parts ? &*parts : nullptr);
}

// The order decides: an edited result wins, then the no-errors row, then the fixed text of the
// note list, and only then the category. The view may point into an edit, so it must not be kept
// across a change of the edits.
std::string_view ResultLists::resultOf(ResultListKind kind, const Row& row, const FindingStore::Parts* parts) const {
  if (row.edit >= 0 && edits_[static_cast<std::size_t>(row.edit)].result)
    return *edits_[static_cast<std::size_t>(row.edit)].result;
  if (!parts) return T(22);
  if (kind == ResultListKind::Notes) return T(66);
  switch (parts->record.category) {
    case FindingCategory::Error: return T(63);
    case FindingCategory::Note: return T(66);
    case FindingCategory::Stopped: return "--";
    default: return {};
  }
}

std::string ResultLists::commentOf(ResultListKind kind, const Row& row, const FindingStore::Parts* parts) const {
  if (row.edit >= 0 && edits_[static_cast<std::size_t>(row.edit)].comment)
    return *edits_[static_cast<std::size_t>(row.edit)].comment;
  if (!parts) return std::string(T(552));
  std::string text;
  if (kind == ResultListKind::Errors && parts->record.line > 0) text = lineRef(parts->record.line);
  parts->appendMessage(text);
  return std::string(TrimText(text));
}

// A row or column outside the list gives an empty text. The no-errors row has no finding to look
// up, so its check and line cells are empty without asking the store.
std::string ResultLists::cell(ResultListKind kind, std::size_t row, int column) const {
  const Rows& rows = list(kind);
  if (row >= rows.size()) return {};
  const Row& r = rows[row];
  switch (column) {
    case kCheckColumn:
      return r.finding == kNoErrorsRow ? std::string() : std::string(store_->text(store_->record(r.finding).area));
    case kResultColumn:
      return result(kind, r);
    case kLineColumn: {
      if (r.finding == kNoErrorsRow) return {};
      const int line = store_->record(r.finding).line;
      return line > 0 ? std::to_string(line) : std::string();
    }
    case kCommentColumn:
      return comment(kind, r);
    default:
      return {};
  }
}

// The text replaces the whole comment, line reference included. As lineNumber reads an error row's
// line from the comment, a text without the reference leaves the row with no line to jump to or
// repair.
void ResultLists::setComment(ResultListKind kind, std::size_t row, std::string text) {
  Rows& rows = list(kind);
  if (row >= rows.size()) return;
  editOf(rows[row]).comment = std::move(text);
  rowsChanged(kind);
}

std::string ResultLists::paintedComment(ResultListKind kind, std::size_t row) const {
  const std::string text = cell(kind, row, kCommentColumn);
  return std::string(TrimText(WithoutLineReference(text, T(67))));
}

long long ResultLists::lineNumber(ResultListKind kind, std::size_t row) const {
  if (kind == ResultListKind::Notes) return static_cast<long long>(Val(TrimText(cell(kind, row, kLineColumn))));
  const std::string text = cell(kind, row, kCommentColumn);
  const std::string marker = "(" + std::string(T(67)) + " ";
  const std::size_t at = IFind(text, marker);
  if (at == std::string::npos) return 0;
  const std::string_view rest = std::string_view(text).substr(at + marker.size());
  return static_cast<long long>(Val(TrimLeft(rest.substr(0, rest.find(')')))));
}

// There is no flag for a repaired row; the result text that repairDateLine and repairAgeLine set
// is the mark.
bool ResultLists::isCorrected(std::size_t errorRow) const {
  return IEquals(cell(ResultListKind::Errors, errorRow, kResultColumn), T(68));
}

// Searches the comment as shown, so an edit can change the kind of a row. Empty texts are passed
// over, so that a number missing from the table never counts as a match.
bool ResultLists::commentHasAny(ResultListKind kind, const Row& row, std::initializer_list<int> texts) const {
  if (row.finding == kNoErrorsRow) return false;
  const std::string text = comment(kind, row);
  for (int n : texts)
    if (!T(n).empty() && IContains(text, T(n))) return true;
  return false;
}

bool ResultLists::isDateFinding(std::size_t errorRow) const {
  return errorRow < errors_.size() && commentHasAny(ResultListKind::Errors, errors_[errorRow], kDateTexts);
}
// The kinds exclude one another in the order date, age, blanks, so a row whose comment fits
// several gets the repairs of the first.
bool ResultLists::isAgeFinding(std::size_t errorRow) const {
  return errorRow < errors_.size() && !isDateFinding(errorRow) &&
         commentHasAny(ResultListKind::Errors, errors_[errorRow], {168});
}
bool ResultLists::isBlankFinding(std::size_t errorRow) const {
  return errorRow < errors_.size() && !isDateFinding(errorRow) && !isAgeFinding(errorRow) &&
         commentHasAny(ResultListKind::Errors, errors_[errorRow], {567});
}

// Looks for the first word that begins with an underscore after a blank: "Tag _ABC used" gives
// "_ABC". The search skips the blank and the underscore, so the underscore is put back in front.
// Rows of a check other than text 288 have no tag here.
std::string ResultLists::rowTag(std::size_t noteRow) const {
  if (noteRow >= notes_.size() || !IEquals(cell(ResultListKind::Notes, noteRow, kCheckColumn), T(288))) return {};
  const std::string text = cell(ResultListKind::Notes, noteRow, kCommentColumn);
  const std::size_t at = text.find(" _");
  if (at == std::string::npos) return {};
  const std::string_view rest = std::string_view(text).substr(at + 2);
  return "_" + std::string(rest.substr(0, rest.find(' ')));
}

// Items for a row are added only if it exists; Copy is added in every case, and hiding the
// GEDCOM-L tags belongs to the whole note list.
std::vector<ResultMenuItem> ResultLists::menu(ResultListKind kind, std::optional<std::size_t> row) const {
  std::vector<ResultMenuItem> items;
  auto add = [&](ResultAction action, std::string caption) { items.push_back({action, std::move(caption)}); };
  if (row && *row < rowCount(kind)) {
    if (kind == ResultListKind::Errors) {
      const std::string text = cell(kind, *row, kCommentColumn);
      const std::string marker = "(" + std::string(T(67)) + " ";
      if (const std::size_t at = IFind(text, marker); at != std::string::npos) {
        const std::string_view rest = std::string_view(text).substr(at + marker.size());
        const std::string_view number = rest.substr(0, rest.find(')'));
        if (!number.empty()) add(ResultAction::Jump, std::string(T(73)) + " " + std::string(number));
      }
      // Repairs are offered only while the line numbers of the run still hold.
      if (!isCorrected(*row) && !linesRemoved_) {
        if (isDateFinding(*row)) {
          add(ResultAction::RepairDate, std::string(T(74)));
          add(ResultAction::RepairAllDates, std::string(T(75)));
        } else if (isAgeFinding(*row)) {
          add(ResultAction::RepairAge, std::string(T(502)));
          add(ResultAction::RepairAllAges, std::string(T(503)));
        } else if (isBlankFinding(*row)) {
          add(ResultAction::RemoveBlanks, std::string(T(571)));
          add(ResultAction::RemoveAllBlanks, std::string(T(572)));
        }
      }
    } else {
      const std::string line = cell(kind, *row, kLineColumn);
      if (!line.empty()) add(ResultAction::Jump, std::string(T(73)) + " " + line);
      const std::string tag = rowTag(*row);
      if (!tag.empty()) {
        add(ResultAction::HideTag, WithVars(std::string(T(501)), tag));
        // Hiding a tag touches only rows and stays on offer, but removing its lines needs line
        // numbers that still fit the document.
        if (!linesRemoved_) add(ResultAction::RemoveTagLines, WithVars(std::string(T(573)), tag));
      }
    }
  }
  if (kind == ResultListKind::Notes) add(ResultAction::HideGedcomLTags, std::string(T(500)));
  add(ResultAction::Copy, std::string(T(69)));
  return items;
}

// The key keeps the finding's index and not the row's place, so it still finds its row after a
// sort or after other rows have gone. The id ties it to the run, as another run uses the same
// indexes for other findings.
ResultLists::RowKey ResultLists::keyOf(ResultListKind kind, std::optional<std::size_t> row) const {
  RowKey key{id_, std::nullopt};
  if (row && *row < rowCount(kind)) key.finding = list(kind)[*row].finding;
  return key;
}

// Walks the list from the start, so its cost grows with the rows. Gives nothing if the key is of
// another run, names no row, or its row has been removed.
std::optional<std::size_t> ResultLists::rowOf(ResultListKind kind, const RowKey& key) const {
  if (!holds(key) || !key.finding) return std::nullopt;
  const Rows& rows = list(kind);
  const auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.finding == *key.finding; });
  if (at == rows.end()) return std::nullopt;
  return static_cast<std::size_t>(at - rows.begin());
}

// ---------------------------------------------------------------------------------------------
// Repairs

namespace {
// A repair that gives the line back as it was changes nothing: no write, no changed mark.
void writeLine(LineEdits& edits, std::size_t index, const std::string& text) {
  if (edits.lines[index] == text) return;
  edits.lines.set(index, text);
  if (edits.changed) edits.changed();
}
}  // namespace

std::optional<std::size_t> ResultLists::lineIndexOf(std::size_t errorRow, const LineTable& lines) const {
  const long long n = lineNumber(ResultListKind::Errors, errorRow);
  if (n < 1 || static_cast<std::size_t>(n) > lines.size()) return std::nullopt;
  return static_cast<std::size_t>(n - 1);
}

namespace {
// A failing repair reports under its own name and lets its caller go on.
template <class Repair>
ResultLists::Outcome Reported(std::string_view location, Repair&& repair) {
  try {
    return repair();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), location, &e, false);
  } catch (...) {
    ReportCurrentException(location);
  }
  return ResultLists::Outcome::Failed;
}
}  // namespace

ResultLists::Outcome ResultLists::repairDate(std::size_t errorRow, LineEdits& edits) {
  return Reported("Analyse/RepareDate", [&] { return repairDateLine(errorRow, edits); });
}

ResultLists::Outcome ResultLists::repairAge(std::size_t errorRow, LineEdits& edits, int checkAddendum) {
  return Reported("Analyse/RepareAGE", [&] { return repairAgeLine(errorRow, edits, checkAddendum); });
}

// Stale means that lines were removed and the numbers no longer fit; NotPossible means that the
// row, its line or a repaired form is missing. In both cases nothing has been written.
ResultLists::Outcome ResultLists::repairDateLine(std::size_t errorRow, LineEdits& edits) {
  if (linesRemoved_) return Outcome::Stale;
  if (errorRow >= errors_.size()) return Outcome::NotPossible;
  const auto index = lineIndexOf(errorRow, edits.lines);
  if (!index) return Outcome::NotPossible;
  const auto repaired = RepairDateLine(edits.lines[*index]);
  if (!repaired) return Outcome::NotPossible;
  // The document is written before the row is edited, so if the write throws, the row keeps its
  // old comment and result.
  writeLine(edits, *index, *repaired);
  // The comment keeps its line reference and shows the new line.
  const std::string old = cell(ResultListKind::Errors, errorRow, kCommentColumn);
  const std::size_t close = old.find(") ");
  std::string text = close == std::string::npos ? old : old.substr(0, close);
  text += ") ";
  text += NthField(old, "=>", 2);
  text += " => ";
  text += *repaired;
  RowEdit& edit = editOf(errors_[errorRow]);
  edit.comment = std::move(text);
  edit.result = std::string(T(68));
  rowsChanged(ResultListKind::Errors);
  return Outcome::Done;
}

ResultLists::Outcome ResultLists::repairAgeLine(std::size_t errorRow, LineEdits& edits, int checkAddendum) {
  if (linesRemoved_) return Outcome::Stale;
  if (errorRow >= errors_.size()) return Outcome::NotPossible;
  const auto index = lineIndexOf(errorRow, edits.lines);
  if (!index) return Outcome::NotPossible;
  // A copy is needed because writeLine replaces the line in the table, and the comment still shows
  // the old text afterwards.
  const std::string old(edits.lines[*index]);
  const auto repaired = RepairAgeLine(old, checkAddendum);
  if (!repaired) return Outcome::NotPossible;
  writeLine(edits, *index, *repaired);
  RowEdit& edit = editOf(errors_[errorRow]);
  edit.comment = old + "   =>   " + *repaired;
  edit.result = std::string(T(68));
  rowsChanged(ResultListKind::Errors);
  return Outcome::Done;
}

// The repair also gets the following line and may change it; after the last line it gets an empty
// one. Lines are only rewritten, never added or taken out, so the numbers in the other rows stay
// valid. The row leaves the list instead of being marked as corrected.
ResultLists::Outcome ResultLists::removeTrailingBlanks(std::size_t errorRow, LineEdits& edits) {
  if (linesRemoved_) return Outcome::Stale;
  if (errorRow >= errors_.size()) return Outcome::NotPossible;
  const auto index = lineIndexOf(errorRow, edits.lines);
  if (!index) return Outcome::NotPossible;
  const std::string_view next = *index + 1 < edits.lines.size() ? edits.lines[*index + 1] : std::string_view{};
  const auto repair = RepairTrailingBlanks(edits.lines[*index], next);
  if (!repair) return Outcome::NotPossible;
  edits.lines.set(*index, repair->line);
  if (repair->next) edits.lines.set(*index + 1, *repair->next);
  if (edits.changed) edits.changed();
  errors_.erase(errorRow);
  rowsChanged(ResultListKind::Errors);
  return Outcome::Done;
}

// Only rows that still show the error result are tried, so a second call passes over those already
// corrected. `goOn` is asked before each row, and when it declines, the repairs made so far stand
// and are counted.
std::size_t ResultLists::repairAllDates(LineEdits& edits, std::size_t fromRow) {
  std::size_t done = 0;
  for (std::size_t row = fromRow; row < errors_.size(); ++row) {
    if (edits.goOn && !edits.goOn()) break;
    if (!IEquals(cell(ResultListKind::Errors, row, kResultColumn), T(63)) || !isDateFinding(row)) continue;
    if (repairDate(row, edits) == Outcome::Done) ++done;
  }
  return done;
}

std::size_t ResultLists::repairAllAges(LineEdits& edits, int checkAddendum, std::size_t fromRow) {
  std::size_t done = 0;
  for (std::size_t row = fromRow; row < errors_.size(); ++row) {
    if (edits.goOn && !edits.goOn()) break;
    if (!IEquals(cell(ResultListKind::Errors, row, kResultColumn), T(63)) ||
        !commentHasAny(ResultListKind::Errors, errors_[row], {168}))
      continue;
    if (repairAge(row, edits, checkAddendum) == Outcome::Done) ++done;
  }
  return done;
}

std::size_t ResultLists::removeAllTrailingBlanks(LineEdits& edits, std::size_t fromRow) {
  if (linesRemoved_) return 0;
  // Rows are only marked during the loop, so the row indexes stay valid and the list is compacted
  // once.
  std::vector<bool> drop(errors_.size(), false);
  std::size_t done = 0;
  // From the last row to the first; the rows go in one pass at the end (also after a failure).
  struct Dropper {
    // The destructor also runs when the loop breaks or an exception leaves the method, so rows
    // whose lines are already written do not stay behind. The object must be declared after
    // `drop`, since locals are destroyed in reverse order and it still reads the marks.
    ResultLists& self;
    std::vector<bool>& drop;
    ~Dropper() { self.removeRows(ResultListKind::Errors, drop); }
  } dropper{*this, drop};
  // The test comes before the decrement takes effect, so the unsigned index cannot run below zero:
  // with 5 rows and `fromRow` 2 it visits 4, 3 and 2, and with `fromRow` 7 none.
  for (std::size_t row = errors_.size(); row-- > fromRow;) {
    if (edits.goOn && !edits.goOn()) break;
    if (!IEquals(cell(ResultListKind::Errors, row, kResultColumn), T(63)) ||
        !commentHasAny(ResultListKind::Errors, errors_[row], {567}))
      continue;
    const auto index = lineIndexOf(row, edits.lines);
    if (!index) continue;
    const std::string_view next = *index + 1 < edits.lines.size() ? edits.lines[*index + 1] : std::string_view{};
    const auto repair = RepairTrailingBlanks(edits.lines[*index], next);
    if (!repair) continue;
    edits.lines.set(*index, repair->line);
    if (repair->next) edits.lines.set(*index + 1, *repair->next);
    if (edits.changed) edits.changed();
    drop[row] = true;
    ++done;
  }
  return done;
}

// Moves the kept rows forward in their order: of five rows with 1 and 3 dropped, 0, 2 and 4 remain
// and `out` is 3. Rows beyond the end of `drop` are kept. The edits of dropped rows stay in their
// vector, so the edit indexes of the others remain right. If nothing goes, the change mark stays
// as it is.
void ResultLists::removeRows(ResultListKind kind, const std::vector<bool>& drop) {
  Rows& rows = list(kind);
  std::size_t out = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (i >= drop.size() || !drop[i]) rows[out++] = rows[i];
  if (out == rows.size()) return;
  rowsChanged(kind);
  platform::LetGo(std::make_shared<const std::vector<Rows::Block>>(rows.truncate(out)));
}

// ---------------------------------------------------------------------------------------------
// Note list actions

std::size_t ResultLists::hideTag(std::string_view tag) {
  // The tag is compared, ignoring case, with the second word of each comment. Only rows leave the
  // list; the document is untouched.
  std::vector<bool> drop(notes_.size(), false);
  std::size_t n = 0;
  for (std::size_t row = 0; row < notes_.size(); ++row)
    if (IEquals(TestWord(cell(ResultListKind::Notes, row, kCommentColumn)), tag)) drop[row] = true, ++n;
  removeRows(ResultListKind::Notes, drop);
  return n;
}

std::size_t ResultLists::hideGedcomLTags() {
  std::vector<bool> drop(notes_.size(), false);
  std::size_t n = 0;
  for (std::size_t row = 0; row < notes_.size(); ++row) {
    // The text needs a name of its own because `word` is a view into it and is used in the next
    // statements.
    const std::string text = cell(ResultListKind::Notes, row, kCommentColumn);
    const std::string_view word = TestWord(text);
    if (!word.empty() && IContains(kGedcomLTags, word)) drop[row] = true, ++n;
  }
  removeRows(ResultListKind::Notes, drop);
  return n;
}

std::size_t ResultLists::removeTagLines(std::string_view tag, LineEdits& edits) {
  if (linesRemoved_ || tag.empty()) return 0;
  LineTable& lines = edits.lines;
  // The tag's lines that rows name, checked against the document, each with its sub-lines.
  std::set<std::size_t> heads;
  // The numbers are collected before anything is removed, as the rows to drop are found by them
  // later. 0 marks a row that does not name the tag, and such a row stays.
  std::vector<long long> rowLines(notes_.size(), 0);
  for (std::size_t row = 0; row < notes_.size(); ++row) {
    if (!IEquals(TestWord(cell(ResultListKind::Notes, row, kCommentColumn)), tag)) continue;
    const long long n = lineNumber(ResultListKind::Notes, row);
    rowLines[row] = n;
    if (n < 1 || static_cast<std::size_t>(n) > lines.size()) continue;
    // The line may have been changed since the run, so it is removed only if it still carries the
    // tag.
    if (!IEquals(TagOf(lines[static_cast<std::size_t>(n - 1)]), tag)) continue;
    heads.insert(static_cast<std::size_t>(n - 1));
  }
  std::vector<std::size_t> remove;
  std::vector<bool> removed(lines.size(), false);
  for (auto it = heads.rbegin(); it != heads.rend(); ++it) {
    const std::size_t head = *it;
    if (removed[head]) continue;
    const int level = LevelOf(lines[head]);
    // A head takes the lines after it as long as their level is deeper. With a head of level 1 at
    // index 10, levels 2 and 3 at 11 and 12 and level 1 at 13, the indexes 10 to 12 go. A head
    // inside another one's sub-lines is handled earlier, and the marks keep its lines from being
    // listed twice.
    for (std::size_t i = head; i < lines.size() && (i == head || LevelOf(lines[i]) > level); ++i) {
      if (!removed[i]) remove.push_back(i);
      removed[i] = true;
    }
  }
  if (remove.empty()) return 0;
  std::vector<bool> drop(notes_.size(), false);
  for (std::size_t row = 0; row < notes_.size(); ++row)
    if (rowLines[row] >= 1 && static_cast<std::size_t>(rowLines[row]) <= removed.size() &&
        removed[static_cast<std::size_t>(rowLines[row] - 1)])
      drop[row] = true;
  // The count is taken first because the vector is moved away below.
  const std::size_t count = remove.size();
  linesRemoved_ = true;
  lines.removeLines(std::move(remove));
  if (edits.changed) edits.changed();
  removeRows(ResultListKind::Notes, drop);
  return count;
}

// ---------------------------------------------------------------------------------------------

template <class Visit>
void ResultLists::eachRow(ResultListKind kind, std::size_t first, std::size_t end, Visit&& visit) const {
  // The end is clamped to the list, so SIZE_MAX means up to the last row. A visitor that returns
  // false ends the whole walk. The finding it is given lives in a vector that the next block
  // overwrites, so it must not be kept.
  const Rows& rows = list(kind);
  end = std::min(end, rows.size());
  // The findings of a block of rows are read in one pass into the same vector.
  constexpr std::size_t kBlock = 4096;
  std::vector<std::uint32_t> indexes;
  std::vector<FindingStore::Parts> parts;
  for (std::size_t from = first; from < end; from += kBlock) {
    const std::size_t to = std::min(end, from + kBlock);
    indexes.clear();
    for (std::size_t k = from; k < to; ++k)
      if (rows[k].finding != kNoErrorsRow) indexes.push_back(rows[k].finding);
    store_->parts(indexes, parts);
    // The store is asked only for real findings, so their positions lag behind the rows. For rows
    // with findings 7, none and 9 it is asked for 7 and 9, and the visits get the first part, null
    // and the second part. This relies on the parts coming back in the order asked.
    std::size_t next = 0;
    for (std::size_t k = from; k < to; ++k) {
      const Row& row = rows[k];
      if (!visit(k, row, row.finding == kNoErrorsRow ? nullptr : &parts[next++])) return;
    }
  }
}

std::optional<std::size_t> ResultLists::findRow(ResultListKind kind, int column, std::size_t first, std::size_t end,
                                                const std::function<bool(std::string_view text)>& matches) const {
  // Made once for the walk, as building it for each row would cost an allocation among many rows.
  const std::string head = LineReferenceHead(T(67));
  std::optional<std::size_t> found;
  std::string scratch;  // a comment made for the comparison
  eachRow(kind, first, end, [&](std::size_t k, const Row& row, const FindingStore::Parts* finding) {
    std::string_view text;
    // `text` may point into this buffer or into `scratch`, so `matches` may use it only during the
    // call.
    char digits[16];
    switch (column) {
      case kCheckColumn:
        if (finding) text = finding->area;
        break;
      case kResultColumn:
        text = resultOf(kind, row, finding);
        break;
      case kLineColumn:
        if (finding && finding->record.line > 0)
          text = std::string_view(digits, static_cast<std::size_t>(
                                              std::to_chars(digits, digits + sizeof digits, finding->record.line).ptr - digits));
        break;
      case kCommentColumn:
        if (!finding || (row.edit >= 0 && edits_[static_cast<std::size_t>(row.edit)].comment)) {
          scratch = commentOf(kind, row, finding);
          text = kind == ResultListKind::Errors ? TrimText(WithoutReferenceHead(scratch, head)) : std::string_view(scratch);
          break;
        }
        // The message alone, as in the copy: the error list shows it without its line reference.
        scratch.clear();
        finding->appendMessage(scratch);
        text = TrimText(scratch);
        if (kind == ResultListKind::Errors && finding->record.line > 0) {
          if (text.empty()) {
            scratch = head + std::to_string(finding->record.line) + ")";
            text = scratch;
          }
        } else if (kind == ResultListKind::Errors) {
          text = TrimText(WithoutReferenceHead(text, head));
        }
        break;
      default:
        break;
    }
    if (matches(text)) found = k;
    return !found;
  });
  return found;
}

// Adds up the sizes first, so the joined text is allocated once. It exists beside the pieces for a
// while, which takes about twice the memory.
std::string ResultLists::copyText(ResultListKind kind, std::string_view titleLine) const {
  const std::vector<std::string> pieces = copyPieces(kind, titleLine);
  std::size_t size = 0;
  for (const std::string& piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (const std::string& piece : pieces) text += piece;
  return text;
}

// Writes line, check, result and comment with tabs between them and no line end; the callers add
// that. `message` is the caller's buffer, reused from row to row to save allocations.
void ResultLists::appendCopiedRow(std::string& out, ResultListKind kind, const Row& row,
                                  const FindingStore::Parts* finding, std::string_view head,
                                  std::string& message) const {
  char digits[16];
  // The line the row refers to, so that the finding can be found again in the file; a repair or
  // the user may have rewritten the comment, and with it its line reference.
  const int line = finding ? finding->record.line : 0;
  const std::string_view number(digits, static_cast<std::size_t>(
                                            line > 0 ? std::to_chars(digits, digits + sizeof digits, line).ptr - digits : 0));
  out += number;
  out += '\t';
  if (finding) out += finding->area;
  out += '\t';
  out += resultOf(kind, row, finding);
  out += '\t';
  const bool edited = row.edit >= 0 && edits_[static_cast<std::size_t>(row.edit)].comment;
  if (!finding || edited) {
    out += WithoutReferenceHead(commentOf(kind, row, finding), head);
    return;
  }
  message.clear();
  finding->appendMessage(message);
  if (kind == ResultListKind::Errors && line > 0) {
    // The comment is "(line N) " and the message, trimmed; without that reference it is the
    // message trimmed at its end, or only the reference when the message is blank.
    const std::string_view text = TrimRight(message);
    if (text.empty()) {
      out += head;
      out += number;
      out += ')';
    } else {
      out += text;
    }
  } else {
    out += WithoutReferenceHead(TrimText(message), head);
  }
}

std::vector<std::string> ResultLists::copyPieces(ResultListKind kind, std::string_view titleLine,
                                                 std::stop_token stop) const {
  // The first piece exists even for an empty list, so `back()` is valid from the start. Each row
  // brings the line end in front of it, so the text has none after its last row.
  std::vector<std::string> pieces(1, std::string(titleLine));
  constexpr std::size_t kPieceBytes = 1 << 20;
  const std::string_view lineEnd = platform::LineEnd();
  const std::string head = LineReferenceHead(T(67));
  std::string message;
  eachRow(kind, 0, SIZE_MAX, [&](std::size_t, const Row& row, const FindingStore::Parts* finding) {
    if (stop.stop_requested()) return false;
    // A new piece is begun only once the last one has reached its size, so a piece runs over by up
    // to one row; the extra 4096 bytes reserved leave room for that. A row is never split between
    // pieces.
    if (pieces.back().size() >= kPieceBytes) {
      pieces.emplace_back();
      pieces.back().reserve(kPieceBytes + 4096);
    }
    std::string& out = pieces.back();
    out += lineEnd;
    appendCopiedRow(out, kind, row, finding, head, message);
    return true;
  });
  return pieces;
}

// The rows come out in list order and once each: 5, 2, 5 gives rows 2 and 5. Indexes beyond the
// list add nothing, as eachRow clamps them. There is no title line, and line ends stand only
// between rows.
std::string ResultLists::copyRowsText(ResultListKind kind, std::vector<std::size_t> rows) const {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const std::string_view lineEnd = platform::LineEnd();
  const std::string head = LineReferenceHead(T(67));
  std::string message;
  std::string text;
  for (const std::size_t wanted : rows)
    eachRow(kind, wanted, wanted + 1, [&](std::size_t, const Row& row, const FindingStore::Parts* finding) {
      if (!text.empty()) text += lineEnd;
      appendCopiedRow(text, kind, row, finding, head, message);
      return true;
    });
  return text;
}

namespace {

// Sorts `items` by `less` in runs that are merged pass by pass, so that a stop is seen between
// two steps; false when it came. Equal items may end in any order.
template <class Less>
bool SortUnlessStopped(std::vector<std::uint32_t>& items, Less less, const std::stop_token& stop) {
  // With 40000 items the runs are 16384, 16384 and 7232 long. The first pass merges two of them
  // into 32768 and carries the third over, and the second pass merges those. A stop leaves the
  // items only partly sorted, so the caller must discard them.
  constexpr std::size_t kRun = 1 << 14;
  const std::size_t n = items.size();
  for (std::size_t from = 0; from < n; from += kRun) {
    if (stop.stop_requested()) return false;
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(from),
              items.begin() + static_cast<std::ptrdiff_t>(std::min(n, from + kRun)), less);
  }
  std::vector<std::uint32_t> merged(n);
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t from = 0; from < n; from += 2 * width) {
      if (stop.stop_requested()) return false;
      // Positions beyond the end are clamped, so a run without a partner is merged with an empty
      // range, which copies it.
      const auto at = [&](std::size_t k) { return items.begin() + static_cast<std::ptrdiff_t>(std::min(n, k)); };
      std::merge(at(from), at(from + width), at(from + width), at(from + 2 * width),
                 merged.begin() + static_cast<std::ptrdiff_t>(from), less);
    }
    items.swap(merged);
  }
  return true;
}

// The distinct texts of a column in upper case, one after another in one buffer.
class FoldedTexts {
 public:
  // Returns the number of the new text and does not look for an equal one; callers that want each
  // text once keep track of that themselves. Only ends are stored: after "ab" and "C" the buffer
  // is "ABC" with ends 2 and 3. Adding may move the buffer, so views from the index operator hold
  // only until the next add.
  std::uint32_t add(std::string_view text) {
    for (const char c : text) bytes_.push_back(AsciiUpper(c));
    ends_.push_back(bytes_.size());
    return static_cast<std::uint32_t>(ends_.size() - 1);
  }
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::uint32_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(bytes_).substr(begin, ends_[k] - begin);
  }

  // Each text's rank: equal texts share one, a smaller text has a smaller one. Their bytes compare
  // as unsigned characters, and a text comes before any longer one it begins (so letters compare
  // ignoring their case).
  std::optional<std::vector<std::uint32_t>> ranks(const std::stop_token& stop) const {
    std::vector<std::uint32_t> byText(size());
    std::iota(byText.begin(), byText.end(), 0u);
    if (!SortUnlessStopped(byText, [this](std::uint32_t a, std::uint32_t b) { return (*this)[a] < (*this)[b]; }, stop))
      return std::nullopt;
    std::vector<std::uint32_t> rankOf(size());
    std::uint32_t rank = 0;
    for (std::size_t k = 0; k < byText.size(); ++k) {
      // The rank rises only where the text differs from the one before it. "B", "a", "b" are kept
      // as B, A, B and get the ranks 1, 0, 1.
      if (k > 0 && (*this)[byText[k - 1]] != (*this)[byText[k]]) ++rank;
      rankOf[byText[k]] = rank;
    }
    return rankOf;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
};

// The rows by their keys, rows of equal keys in their order (a stable sort of the row indexes).
std::vector<std::uint32_t> OrderByKeys(const std::vector<std::uint32_t>& keys, bool ascending) {
  // The key goes into the upper 32 bits and the row index into the lower, so no two values are
  // equal and a plain sort keeps equal keys in row order. Descending flips the key but not the
  // index: keys 5, 9, 5 give the order 0, 2, 1 ascending and 1, 0, 2 descending. The row indexes
  // must fit in 32 bits.
  std::vector<std::uint64_t> packed(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    packed[i] = static_cast<std::uint64_t>(ascending ? keys[i] : UINT32_MAX - keys[i]) << 32 | i;
  std::sort(packed.begin(), packed.end());
  std::vector<std::uint32_t> order(keys.size());
  // The cast drops the key and leaves the row index.
  for (std::size_t i = 0; i < packed.size(); ++i) order[i] = static_cast<std::uint32_t>(packed[i]);
  return order;
}

}  // namespace

void ResultLists::sort(ResultListKind kind, int column, bool ascending) {
  if (auto sorted = sortedRows(kind, column, ascending)) applySorted(kind, std::move(*sorted));
}

std::optional<std::vector<std::uint32_t>> ResultLists::sortOrder(ResultListKind kind, int column, bool ascending,
                                                                 std::stop_token stop) const {
  const std::size_t n = rowCount(kind);
  std::vector<std::uint32_t> keys(n);
  if (column == kLineColumn) {
    // The line as a number; a row without one counts as 0.
    eachRow(kind, 0, n, [&](std::size_t k, const Row&, const FindingStore::Parts* finding) {
      keys[k] = finding && finding->record.line > 0 ? static_cast<std::uint32_t>(finding->record.line) : 0;
      return !stop.stop_requested();
    });
    // The visitor also ends the walk on a stop, and the keys are then only partly filled, so no
    // order may be made from them.
    if (stop.stop_requested()) return std::nullopt;
    return OrderByKeys(keys, ascending);
  }
  // The texts as the cells give them, each distinct one kept once (a check by its name's number in
  // the store); the error list's comments after their result (the "OK" row's marked to come first)
  // and without their line reference. Each row's key is the number of its text until the texts
  // are ranked.
  FoldedTexts texts;
  constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> textOfArea;
  // The keys are views into the texts and edits, which this method does not change while the map
  // lives.
  std::unordered_map<std::string_view, std::uint32_t> textOfResult;
  std::string key;
  const std::string head = LineReferenceHead(T(67));
  eachRow(kind, 0, n, [&](std::size_t k, const Row& row, const FindingStore::Parts* finding) {
    switch (column) {
      case kCheckColumn: {
        const std::uint32_t area = finding ? finding->record.area : 0;  // 0: the empty text
        if (area >= textOfArea.size()) textOfArea.resize(area + 1, kNone);
        if (textOfArea[area] == kNone) textOfArea[area] = texts.add(finding ? finding->area : std::string_view{});
        keys[k] = textOfArea[area];
        break;
      }
      case kResultColumn: {
        const std::string_view result = resultOf(kind, row, finding);
        // Looks up and inserts in one step; the 0 is a placeholder that is replaced at once if the
        // result is new.
        const auto [at, added] = textOfResult.try_emplace(result, 0);
        if (added) at->second = texts.add(result);
        keys[k] = at->second;
        break;
      }
      case kCommentColumn:
        key.clear();
        if (kind == ResultListKind::Errors) {
          const std::string_view result = resultOf(kind, row, finding);
          if (IEquals(result, T(22))) key += '.';
          key += result;
          key += TrimText(WithoutReferenceHead(commentOf(kind, row, finding), head));
        } else {
          key = commentOf(kind, row, finding);
        }
        keys[k] = texts.add(key);
        break;
      default:
        break;
    }
    return !stop.stop_requested();
  });
  if (stop.stop_requested()) return std::nullopt;
  const auto ranks = texts.ranks(stop);
  if (!ranks) return std::nullopt;
  // Until now the keys followed the order in which texts were first met; the ranks make them
  // follow the texts themselves.
  for (std::uint32_t& k : keys) k = (*ranks)[k];
  return OrderByKeys(keys, ascending);
}

// Builds a sorted copy and leaves the lists as they are until applySorted. `order` gives the old
// row for each place, `placeOf` the new place for each old row: the order 2, 0, 1 gives the places
// 1, 2, 0.
std::optional<ResultLists::Sorted> ResultLists::sortedRows(ResultListKind kind, int column, bool ascending,
                                                           std::stop_token stop) const {
  const auto order = sortOrder(kind, column, ascending, stop);
  if (!order) return std::nullopt;
  const Rows& rows = list(kind);
  Sorted sorted;
  sorted.placeOf.resize(order->size());
  for (std::size_t place = 0; place < order->size(); ++place) {
    sorted.rows.push_back(rows[(*order)[place]]);
    sorted.placeOf[(*order)[place]] = static_cast<std::uint32_t>(place);
  }
  return sorted;
}

// Tests only that the list has not become shorter. Whether its rows were edited, removed or
// reordered since the copy was made is what startsWith tells. Rows added since then go to the end
// unsorted.
void ResultLists::applySorted(ResultListKind kind, Sorted&& sorted) {
  Rows& rows = list(kind);
  if (sorted.rows.size() > rows.size()) return;
  // The rows taken since the copy was made: a few, as against the millions sorted.
  for (std::size_t row = sorted.rows.size(); row < rows.size(); ++row) sorted.rows.push_back(rows[row]);
  rows.swap(sorted.rows);
  // After the swap `sorted.rows` holds the old rows.
  platform::LetGo(std::make_shared<const Rows>(std::move(sorted.rows)));
  rowsChanged(kind);
}

// The counter is shared by all lists, so two copies that are changed separately never get the same
// mark. Rows appended by accept do not come through here, so a list that has only grown keeps its
// mark.
void ResultLists::rowsChanged(ResultListKind kind) {
  static std::atomic<std::uint64_t> lastMark{0};
  changeMarks_[kind == ResultListKind::Errors ? 0 : 1] = ++lastMark;
}

// True if the first rows here are those of `earlier`: the same run, no change since other than
// appending, and no fewer rows. A copy of 100 rows still matches after 20 more were accepted, but
// not after a sort or an edit of one comment.
bool ResultLists::startsWith(const ResultLists& earlier, ResultListKind kind) const {
  const int k = kind == ResultListKind::Errors ? 0 : 1;
  return id_ == earlier.id_ && changeMarks_[k] == earlier.changeMarks_[k] && rowCount(kind) >= earlier.rowCount(kind);
}

}  // namespace vnt
