#pragma once
// The one search engine over the line table: find next, the list of all hits and replace-all.
// Plain text is matched ignoring letter case; regular expressions are PCRE2 in UTF mode
// (multi-line, any newline, no \C), case-less only on request. Without Unicode properties: \w, \d, \s
// and \b know ASCII only, so an umlaut, a ß or an emoji is \W, \D and \S, and "." takes it whole.
// A pattern is compiled once per run; every line is matched under the engine's resource limits
// and a whole run under a work limit that grows with the text it has read, so a catastrophic
// pattern ends with the limit notice (text 670) instead of running for minutes, and ordinary work
// on a large file never does.
// Every run reads only the table it is given, so it can run on a worker over a snapshot, and
// ends early when its stop token is requested.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/LineTable.h"

namespace vnt::tools {

struct SearchOptions {
  std::string search;       // the search text (TextField1)
  bool regex = false;       // CheckBox1: a regular expression
  bool ignoreCase = false;  // CheckBox2 "A=a": case-less regular expressions
};

// A pattern the engine rejects, a replacement it rejects, or a run that reached a limit
// (`tooComplex`: any of the engine's resource limits on one line, or the work limit of the run;
// all of them give the same message). `what()` is the engine's own message.
class PatternError : public std::runtime_error {
 public:
  PatternError(const std::string& message, bool tooComplex)
      : std::runtime_error(message), tooComplex_(tooComplex) {}
  bool tooComplex() const { return tooComplex_; }

 private:
  bool tooComplex_;
};

// The processor time one run (a listing, a replacement, a find-next step) may spend matching:
// `allowance` at the start, and `perByte` more for every byte of text it goes on to read. A sound
// pattern needs some tens of nanoseconds a byte, also for a replacement in every line, so work
// that grows with the file never reaches the limit, even on a machine many times slower; a
// pattern that runs away spends far more a byte and is stopped after about the allowance,
// whatever the size of the file. A bare time is a fixed limit (the tests' small ones).
struct WorkBudget {
  std::chrono::nanoseconds allowance{0};
  std::chrono::nanoseconds perByte{0};
  constexpr WorkBudget() = default;
  template <typename Rep, typename Period>
  constexpr WorkBudget(std::chrono::duration<Rep, Period> fixed)
      : allowance(std::chrono::duration_cast<std::chrono::nanoseconds>(fixed)) {}
  constexpr WorkBudget(std::chrono::nanoseconds start, std::chrono::nanoseconds byte) : allowance(start), perByte(byte) {}
};
inline constexpr WorkBudget kSearchWorkLimit{std::chrono::seconds(8), std::chrono::microseconds(2)};

// One compiled search: plain (literal, case ignored) or a regular expression.
class Matcher {
 public:
  explicit Matcher(const SearchOptions& options);  // throws PatternError
  ~Matcher();
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Whether `line` holds a match. Throws PatternError when a limit is reached.
  bool contains(std::string_view line) const;
  // The first match in `line`: its byte offset and byte length.
  bool find(std::string_view line, std::size_t& offset, std::size_t& length) const;
  // A replacement of every match in a line, as the engine's global replacement makes it: after an
  // empty match the next may not be empty at the same place, and else the search goes on one
  // character further. Plain mode inserts `replacement` literally; a regular expression reads
  // "$1", "${name}" and "${*MARK}" in it. `look` is called every kLookEvery matches, so that a
  // stop or a limit ends the work inside a long line. Both throw PatternError for a replacement
  // the engine rejects (a group the pattern lacks, also on a line without a match) or a limit,
  // and whatever `look` throws.
  static constexpr std::size_t kLookEvery = 256;
  // The size of `line` with every match replaced as the table will hold it (a CR LF one blank),
  // counted without making it or asking the engine to; nullopt when nothing matched.
  std::optional<std::uint64_t> replacedSize(std::string_view line, std::string_view replacement,
                                            const std::function<void()>& look) const;
  // `line` with every match replaced appended to `out`; false (and `out` untouched) when nothing
  // matched.
  bool replace(std::string_view line, std::string_view replacement, std::string& out,
               const std::function<void()>& look) const;
  // How often the engine was asked to build a replacement's text.
  std::size_t engineSubstitutions() const;

 private:
  // `sameLine`: a later call on the line of the call before, whose UTF-8 was checked then.
  int match(std::string_view line, std::size_t start = 0, std::uint32_t options = 0, bool sameLine = false) const;
  // Calls onMatch(begin, end) for every match of a global replacement in `line`; false for none.
  template <typename OnMatch>
  bool eachMatch(std::string_view line, const std::function<void()>& look, OnMatch&& onMatch) const;
  // The replacement of the last match, made by the engine at the start of its scratch buffer; its size.
  std::size_t expand(std::string_view line, std::string_view replacement) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool literal_;
};

// The work limit of one run: the processor time its thread spends, counted in stretches of
// `kStretch` lines or, inside a long line, of Matcher::kLookEvery matches (so the clock is read
// rarely). `end` throws PatternError (`tooComplex`) once the stretches together have taken the
// budget's allowance and what `read` added for the text read.
class WorkLimit {
 public:
  static constexpr std::size_t kStretch = 64;
  explicit WorkLimit(WorkBudget budget = kSearchWorkLimit) : left_(budget.allowance), perByte_(budget.perByte) {}
  // The run goes on to read `bytes` more of text: their share of the budget.
  void read(std::size_t bytes) { left_ += perByte_ * static_cast<std::int64_t>(bytes); }
  void begin();
  void end();
  // end() and begin() again: a look at the limit in the middle of the work.
  void lap() {
    end();
    begin();
  }

 private:
  std::chrono::nanoseconds left_;
  std::chrono::nanoseconds perByte_;
  std::chrono::nanoseconds start_{};
};

// The notice of a run that reached a limit (text 670): the pattern is valid, only too costly.
std::string LimitNotice();

// Find next: the first line at or after `from` that holds a match, with the match's byte range,
// or line -1. A requested `stop` ends the scan (line -1, `stopped`). Throws PatternError when a
// limit is reached.
struct LineHit {
  std::int64_t line = -1;
  std::size_t offset = 0;
  std::size_t length = 0;
  bool stopped = false;
};
LineHit FindNextHit(const LineTable& lines, const Matcher& matcher, std::int64_t from, std::stop_token stop = {},
                    WorkBudget workLimit = kSearchWorkLimit);

// Show-all: the indexes of every line (from 0) that holds the search text, in line order.
struct HitList {
  enum class Status { Listed, EmptySearch, BadPattern, Stopped };
  Status status = Status::Listed;
  std::vector<LineIndex> lines;
  std::string error;        // the engine's message for BadPattern
  bool tooComplex = false;  // BadPattern because a limit was reached
};
HitList ListHits(const LineTable& lines, const SearchOptions& options,
                 WorkBudget workLimit = kSearchWorkLimit, std::stop_token stop = {});

// The count label of the hit-list window: "3 Fundstellen", or text 58 for no hit.
std::string HitCountLabel(std::size_t hits);

// The largest result a replace-all may make: the document's lines, each with one byte for its
// line end, at most kMaxDocumentBytes, and so each line too. Tests give a smaller bound and watch
// the run's looks at its stop and its work limit.
struct ReplaceBounds {
  std::uint64_t documentBytes = kMaxDocumentBytes;
  std::function<void()> onLook;  // called at each look, before the stop is read
  std::function<void()> onWrite;  // called at each look of WrittenCopy, before the stop is read
};

// The notice of a replace-all refused because its result would pass the bound (text 684).
std::string TooLargeNotice();

// Replace-all over lines 1 to last (the first line is never touched). Either every change is
// made or, on an error, a limit, a result past the bound or a stop, none. The size of the result
// is counted before any line is made, so a refused run takes no more memory than a search.
struct ReplaceResult {
  std::size_t changedLines = 0;      // lines whose text in the document differs afterwards
  std::vector<std::string> notices;  // to show in order, each as a modal notice
  bool stopped = false;              // the stop was requested: nothing planned, nothing to say
  bool tooLarge = false;             // refused: the result would pass the bound
  // The new texts by line index, in one buffer, until WriteReplacements or WrittenCopy has put
  // them into a table.
  LineTable::TextChanges pending;
};
ReplaceResult ReplaceAll(LineTable& lines, const SearchOptions& options, std::string_view replacement,
                         WorkBudget workLimit = kSearchWorkLimit, const ReplaceBounds& bounds = {});
// The same in two steps, for a caller that has to stop the table's other readers before the
// first write, or that plans on a worker over a snapshot: PlanReplaceAll only reads,
// WriteReplacements writes what it planned.
ReplaceResult PlanReplaceAll(const LineTable& lines, const SearchOptions& options, std::string_view replacement,
                             WorkBudget workLimit = kSearchWorkLimit, std::stop_token stop = {},
                             const ReplaceBounds& bounds = {});
void WriteReplacements(LineTable& lines, ReplaceResult& plan);
// What a job on a worker hands the document: a copy of `lines` (the snapshot it planned on, which
// stays as it was) with the planned lines written, so that the GUI thread only takes the table.
// The copy shares the lines it keeps with the snapshot and holds the changed ones in one buffer of
// their own, none apart (linesHeldApart() 0), as LineTable::writtenCopy says. The stop is read
// every WorkLimit::kStretch lines written: a stop requested before the last of them gives nullopt
// and nothing written anywhere.
std::optional<LineTable> WrittenCopy(const LineTable& lines, ReplaceResult& plan, std::stop_token stop = {},
                                     const ReplaceBounds& bounds = {});

}  // namespace vnt::tools
