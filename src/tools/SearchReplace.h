#pragma once
// The one search engine over the line table: find next, the list of all hits and replace-all.
// Plain text is matched ignoring letter case; regular expressions are PCRE2 in UTF mode
// (multi-line, any newline), case-less only on request. A pattern is compiled once per run; every
// line is matched under the engine's resource limits and a whole run under a work limit, so a
// catastrophic pattern ends with the limit notice (text 670) instead of running for minutes.
// Every run reads only the table it is given, so it can run on a worker over a snapshot, and
// ends early when its stop token is requested.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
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

// The most processor time one run (a listing, a replacement, a find-next step) may spend
// matching: a few seconds, many times what a sound pattern needs for a whole 115 MB file, also a
// replacement in every line of it on a busy machine.
inline constexpr std::chrono::milliseconds kSearchWorkLimit{8000};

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
  // `line` with every match replaced, in `out` until the next call; false (and `out` untouched)
  // when nothing matched. Plain mode inserts `replacement` literally; a regular expression reads
  // "$1" and "${name}" in it. Throws PatternError for a replacement the engine rejects or a limit.
  bool replace(std::string_view line, std::string_view replacement, std::string_view& out) const;

 private:
  int match(std::string_view line) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool literal_;
};

// The work limit of one run: the processor time its thread spends matching, counted in stretches
// of `kStretch` lines (so the clock is read rarely), and what the run does between the stretches
// (copying replaced lines) does not count. `end` throws PatternError
// (`tooComplex`) once the stretches together have taken `limit`.
class WorkLimit {
 public:
  static constexpr std::size_t kStretch = 64;
  explicit WorkLimit(std::chrono::nanoseconds limit = kSearchWorkLimit) : left_(limit) {}
  void begin();
  void end();

 private:
  std::chrono::nanoseconds left_;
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
                    std::chrono::nanoseconds workLimit = kSearchWorkLimit);

// Show-all: the indexes of every line (from 0) that holds the search text, in line order.
struct HitList {
  enum class Status { Listed, EmptySearch, BadPattern, Stopped };
  Status status = Status::Listed;
  std::vector<LineIndex> lines;
  std::string error;        // the engine's message for BadPattern
  bool tooComplex = false;  // BadPattern because a limit was reached
};
HitList ListHits(const LineTable& lines, const SearchOptions& options,
                 std::chrono::nanoseconds workLimit = kSearchWorkLimit, std::stop_token stop = {});

// The count label of the hit-list window: "3 Fundstellen", or text 58 for no hit.
std::string HitCountLabel(std::size_t hits);

// Replace-all over lines 1 to last (the first line is never touched). Either every change is
// made or, on an error, a limit or a stop, none.
struct ReplaceResult {
  std::size_t changedLines = 0;      // lines whose bytes differ afterwards
  std::vector<std::string> notices;  // to show in order, each as a modal notice
  bool stopped = false;              // the stop was requested: nothing planned, nothing to say
  // The new texts by line index, until WriteReplacements has put them into the table.
  std::deque<std::pair<std::size_t, std::string>> pending;
};
ReplaceResult ReplaceAll(LineTable& lines, const SearchOptions& options, std::string_view replacement,
                         std::chrono::nanoseconds workLimit = kSearchWorkLimit);
// The same in two steps, for a caller that has to stop the table's other readers before the
// first write, or that plans on a worker over a snapshot: PlanReplaceAll only reads,
// WriteReplacements writes what it planned.
ReplaceResult PlanReplaceAll(const LineTable& lines, const SearchOptions& options, std::string_view replacement,
                             std::chrono::nanoseconds workLimit = kSearchWorkLimit, std::stop_token stop = {});
void WriteReplacements(LineTable& lines, ReplaceResult& plan);

}  // namespace vnt::tools
