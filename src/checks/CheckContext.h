#pragma once
// What every structure check of one analysis run works with: the run's context, the two fallbacks
// that every check dispatches to, and the catch-all that the kernel wraps around every check.
//
// A CheckContext is a read-only view of one run: the line snapshot, the version switches, the texts,
// the finding sink and the stop token. It holds references only (the run owns the data) and is safe
// to use from several record threads at once: checks keep their state in locals and write only
// through the thread-safe FindingStore. The structure walk itself is in checks/CheckKernel.h.
#include <stop_token>
#include <string>
#include <string_view>

#include "core/Findings.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "document/GedcomLine.h"
#include "document/LineTable.h"

namespace vnt {

// The version switches of a run: the GEDCOM 5.5.1 rules (else 5.5) and the GEDCOM-L addendum
// release (0 none, 1 R1, 2 R2). Set before a run starts, never changed while it works.
struct RunConfig {
  bool CheckBy_5_5_1 = false;
  int CheckAddendum = 0;
};

class CheckContext {
 public:
  CheckContext(const LineTable& lines, RunConfig config, const TextList& texts, FindingStore& sink,
               std::stop_token stop = {})
      : lines_(&lines), config_(config), texts_(&texts), sink_(&sink), stop_(std::move(stop)) {}

  // Lines. An index outside the table reads as the empty line.
  LineIndex lineCount() const { return static_cast<LineIndex>(lines_->size()); }
  bool hasLine(LineIndex index) const { return index >= 0 && index < lineCount(); }
  std::string_view line(LineIndex index) const {
    return hasLine(index) ? (*lines_)[static_cast<std::size_t>(index)] : std::string_view{};
  }
  GedcomLine read(LineIndex index) const { return ReadLine(line(index), index); }
  int levelAt(LineIndex index) const { return LevelOf(line(index)); }
  std::string_view tagAt(LineIndex index) const { return TagOf(line(index)); }
  std::string_view valueAt(LineIndex index) const { return ValueOf(line(index)); }
  // The index of the last line after `index` deeper than `level`; `index` when the next line is not
  // deeper (the end of the table ends the run).
  LineIndex lastDeeperLine(int level, LineIndex index) const;

  const RunConfig& config() const { return config_; }
  bool by551() const { return config_.CheckBy_5_5_1; }
  int addendum() const { return config_.CheckAddendum; }

  // Text n of the run's texts; the empty text for a number outside the table.
  std::string_view text(int n) const;

  // Findings are recorded unless the run has been stopped (a stopped run's findings are dropped),
  // at the line with index `index`: an index beyond the table names its last line, a negative index
  // names no line (line number 0). Each is stored by its text number and variable parts and made
  // from the run's texts only when it is shown.
  // Text `textNo` with "<VAR1>" and "<VAR2>" replaced.
  void finding(std::string_view area, FindingCategory category, LineIndex index, int textNo,
               std::string_view var1 = {}, std::string_view var2 = {}) const;
  // Text `textNo` with "<VAR1>" replaced, then `suffix` as it stands.
  void findingWithSuffix(std::string_view area, FindingCategory category, LineIndex index, int textNo,
                         std::string_view var1, std::string_view suffix) const;
  // A finding whose message is the data it quotes (a line of the file, a failure's own message).
  void quote(std::string_view area, FindingCategory category, LineIndex index, std::string_view data) const;
  void error(std::string_view area, LineIndex index, int textNo, std::string_view var1 = {},
             std::string_view var2 = {}) const {
    finding(area, FindingCategory::Error, index, textNo, var1, var2);
  }
  void note(std::string_view area, LineIndex index, int textNo, std::string_view var1 = {},
            std::string_view var2 = {}) const {
    finding(area, FindingCategory::Note, index, textNo, var1, var2);
  }

  // Whether the run has been asked to stop.
  bool stopRequested() const { return stop_.stop_requested(); }

  // The same context with its findings going to `sink` (a part of a task that collects apart).
  CheckContext withSink(FindingStore& sink) const {
    CheckContext copy(*this);
    copy.sink_ = &sink;
    return copy;
  }
  // Hands over findings collected apart, in their order, unless the run has been stopped.
  void append(const FindingStore& findings) const {
    if (!stopRequested()) sink_->append(findings);
  }

 private:
  int lineNumberOf(LineIndex index) const;

  const LineTable* lines_;
  RunConfig config_;
  const TextList* texts_;
  FindingStore* sink_;
  std::stop_token stop_;
};

// ---------------------------------------------------------------------------------------------
// The catch-all of every check: runs `body` and returns its result; an exception is reported under
// "GEDCOMStrukturen/<name>" and `onFailure` is returned instead. Checks hold no try blocks of their
// own: RunStructure wraps this around each structure, and value checks and hand-written routines
// call it themselves.
void ReportCheckFailure(std::string_view checkName);

// The same with the report made by `report()` (for a location outside "GEDCOMStrukturen/").
template <class Report, class Result, class Body>
Result CatchAll(Report&& report, Result onFailure, Body&& body) {
  try {
    return body();
  } catch (...) {
    report();
    return onFailure;
  }
}

template <class Result, class Body>
Result Guarded(std::string_view checkName, Result onFailure, Body&& body) {
  return CatchAll([&] { ReportCheckFailure(checkName); }, onFailure, body);
}

// ---------------------------------------------------------------------------------------------
// Fallbacks that every check dispatches to.

// A line the calling check does not handle, at `level` (the line's own level) and `index`:
// user-defined "_" tags get a character test and their deeper lines passed over; CONT/CONC are
// accepted; every other tag is reported as misplaced (181) or foreign to the chosen version
// (195 for 5.5.1, 493 for 5.5). Returns the index of the last line consumed.
LineIndex CheckForIndividualTag(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// A line at `level` and `index` that allows no sub-lines: deeper lines after it get one finding 561
// naming `tag` and are passed over. Returns the index of the last line consumed.
LineIndex CheckUnterstrukturUnzulaessig(const CheckContext& ctx, std::string_view label, int level,
                                        std::string_view tag, LineIndex index);

// Whether a tag is a standard tag of the chosen version (a whole entry of its tag table).
bool IsStandardTag(std::string_view tag, bool by551);
// Whether a tag is user-defined (begins with "_").
constexpr bool IsUserTag(std::string_view tag) { return !tag.empty() && tag.front() == '_'; }

// The written form of a pointer `pointer` on the line at `index`: 337 when it neither begins nor ends
// with "@" (the empty text among them), else 338 when it does not begin with "@", else 339 when it
// does not end with "@"; the finding carries text 290 ("Wrong link") as its area. True when the
// pointer begins and ends with "@" ("@" alone included).
bool CheckPointer(const CheckContext& ctx, std::string_view pointer, LineIndex index);

// The form every sub-structure check has: level and index of the structure's own line, the label
// of the findings; the result is the index of the structure's last line.
using SubCheck = LineIndex (*)(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

}  // namespace vnt
