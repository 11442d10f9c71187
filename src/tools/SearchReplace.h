#pragma once
// The search tools over the line table: the list of all hits and replace-all. Plain text is
// matched ignoring letter case; regular expressions are PCRE2 in UTF mode (multi-line, any
// newline), case-less only on request. A pattern is compiled once per run and every match runs
// under a match limit, so a catastrophic pattern ends with a notice instead of freezing.
#include <deque>
#include <memory>
#include <stdexcept>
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

// A pattern the engine rejects, a replacement it rejects, or a match over the limit
// (`tooComplex`). `what()` is the engine's own message.
class PatternError : public std::runtime_error {
 public:
  PatternError(const std::string& message, bool tooComplex)
      : std::runtime_error(message), tooComplex_(tooComplex) {}
  bool tooComplex() const { return tooComplex_; }

 private:
  bool tooComplex_;
};

// One compiled search: plain (literal, case ignored) or a regular expression.
class Matcher {
 public:
  explicit Matcher(const SearchOptions& options);  // throws PatternError
  ~Matcher();
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  // Whether `line` holds a match. Throws PatternError when the match limit is reached.
  bool contains(std::string_view line) const;
  // `line` with every match replaced; false (and `out` untouched) when nothing matched. Plain
  // mode inserts `replacement` literally; a regular expression reads "$1" and "${name}" in it.
  // Throws PatternError for a replacement the engine rejects or the match limit.
  bool replace(std::string_view line, std::string_view replacement, std::string& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool literal_;
};

// Show-all: the indexes of every line (from 0) that holds the search text, in line order.
struct HitList {
  enum class Status { Listed, EmptySearch, BadPattern };
  Status status = Status::Listed;
  std::vector<LineIndex> lines;
  std::string error;        // the engine's message for BadPattern
  bool tooComplex = false;  // BadPattern because of the match limit
};
HitList ListHits(const LineTable& lines, const SearchOptions& options);

// The count label of the hit-list window: "3 Fundstellen", or text 58 for no hit.
std::string HitCountLabel(std::size_t hits);

// Replace-all over lines 1 to last (the first line is never touched). Either every change is
// made or, on an error, none.
struct ReplaceResult {
  std::size_t changedLines = 0;      // lines whose bytes differ afterwards
  std::vector<std::string> notices;  // to show in order, each as a modal notice
  // The new texts by line index, until WriteReplacements has put them into the table.
  std::deque<std::pair<std::size_t, std::string>> pending;
};
ReplaceResult ReplaceAll(LineTable& lines, const SearchOptions& options, std::string_view replacement);
// The same in two steps, for a caller that has to stop the table's other readers before the
// first write: PlanReplaceAll only reads, WriteReplacements writes what it planned.
ReplaceResult PlanReplaceAll(const LineTable& lines, const SearchOptions& options, std::string_view replacement);
void WriteReplacements(LineTable& lines, ReplaceResult& plan);

}  // namespace vnt::tools
