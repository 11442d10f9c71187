#pragma once
// What every structure check of one analysis run works with, and the walk kernel they all share.
//
// A CheckContext is a read-only view of one run: the line snapshot, the version switches, the texts,
// the finding sink and the stop token. It holds references only (the run owns the data) and is safe
// to use from several record threads at once: checks keep their state in locals and write only
// through the thread-safe FindingStore.
#include <array>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/TextOps.h"
#include "core/Findings.h"
#include "core/TextTable.h"
#include "document/LineTable.h"

namespace vnt {

// The version switches of a run: the GEDCOM 5.5.1 rules (else 5.5) and the GEDCOM-L addendum
// release (0 none, 1 R1, 2 R2). Set before a run starts, never changed while it works.
struct RunConfig {
  bool CheckBy_5_5_1 = false;
  int CheckAddendum = 0;
};

// A GEDCOM line read as views: field 1 (the level), field 2 (the tag) and the rest after the blank
// that follows the tag (the value, untrimmed; empty when the line ends with its tag).
struct GedcomLine {
  int level = 0;
  std::string_view tag;
  std::string_view value;
};

// Level of a line: the number at the start of field 1, fraction dropped; 0 when there is none.
int LevelOf(std::string_view line);
// Field 2 of the line cut at single blanks (a record line's identifier, every other line's tag).
std::string_view TagOf(std::string_view line);
// The text after level, blank, tag and blank, untrimmed; empty when nothing follows the tag.
std::string_view ValueOf(std::string_view line);
GedcomLine ReadLine(std::string_view line);

class CheckContext {
 public:
  CheckContext(const LineTable& lines, RunConfig config, const TextList& texts, FindingStore& sink,
               std::stop_token stop = {})
      : lines_(&lines), config_(config), texts_(&texts), sink_(&sink), stop_(std::move(stop)) {}

  // Lines. An index outside the table reads as the empty line.
  int lineCount() const { return static_cast<int>(lines_->size()); }
  bool hasLine(int index) const { return index >= 0 && index < lineCount(); }
  std::string_view line(int index) const { return hasLine(index) ? (*lines_)[static_cast<std::size_t>(index)] : std::string_view{}; }
  int levelAt(int index) const { return LevelOf(line(index)); }
  std::string_view tagAt(int index) const { return TagOf(line(index)); }
  std::string_view valueAt(int index) const { return ValueOf(line(index)); }

  const RunConfig& config() const { return config_; }
  bool by551() const { return config_.CheckBy_5_5_1; }
  int addendum() const { return config_.CheckAddendum; }

  // Text n of the run's texts; the empty text for a number outside the table.
  std::string_view text(int n) const;

  // Records a finding, unless the run has been stopped (a stopped run's findings are dropped).
  // `lineNumber` is an index + 1; 0 for none.
  void report(std::string_view area, FindingCategory category, int lineNumber, std::string message) const;
  // Text `textNo` with "<VAR1>" replaced by `var1`, as an error (or note) at the line with index `index`.
  void error(std::string_view area, int index, int textNo, std::string_view var1 = {}) const;
  void note(std::string_view area, int index, int textNo, std::string_view var1 = {}) const;

  // The cheap stand-in for yielding: whether the run has been asked to stop.
  bool stopRequested() const { return stop_.stop_requested(); }

 private:
  const LineTable* lines_;
  RunConfig config_;
  const TextList* texts_;
  FindingStore* sink_;
  std::stop_token stop_;
};

// ---------------------------------------------------------------------------------------------
// Fallbacks that every check dispatches to.

// A line the calling check does not handle, at `level` (the line's own level) and `index`:
// user-defined "_" tags get a character test and their deeper lines passed over; CONT/CONC are
// accepted; every other tag is reported as misplaced (181) or foreign to the chosen version
// (195 for 5.5.1, 493 for 5.5). Returns the index of the last line consumed.
int CheckForIndividualTag(const CheckContext& ctx, int level, int index, std::string_view label);

// A line at `level` and `index` that allows no sub-lines: deeper lines after it get one finding 561
// naming `tag` and are passed over. Returns the index of the last line consumed.
int CheckUnterstrukturUnzulaessig(const CheckContext& ctx, std::string_view label, int level,
                                  std::string_view tag, int index);

// Whether a tag is a standard tag of the chosen version (a whole entry of its tag table).
bool IsStandardTag(std::string_view tag, bool by551);

// The written form of a pointer `pointer` on the line at `index`: 337 when it neither begins nor ends
// with "@" (the empty text among them), else 338 when it does not begin with "@", else 339 when it
// does not end with "@"; the finding carries text 290 ("Wrong link") as its area. True when the
// pointer begins and ends with "@" ("@" alone included).
bool CheckPointer(const CheckContext& ctx, std::string_view pointer, int index);

// The form every sub-structure check has: level and index of the structure's own line, the label
// of the findings; the result is the index of the structure's last line.
using SubCheck = int (*)(const CheckContext& ctx, int level, int index, std::string_view label);

// ---------------------------------------------------------------------------------------------
// The walk kernel.
//
// A Walk takes the lines one level below a structure's own line, one at a time:
//   Walk walk(ctx, level, index, label);
//   while (walk.next()) {
//     if (walk.is("NOTE")) walk.sub(CheckNoteStructure);
//     else if (walk.is("PAGE")) { walk.count(pages, 1, 254); walk.noSubLines(); }
//     else walk.fallback();
//   }
//   if (!walk.stopped() && pages == 0) walk.errorAtHead(...);
//   return walk.last();
// Each handler sets last() to the last line it consumed (never less than the current line, so a
// walk always moves forward); next() goes on after it. A line of the structure's level or less, a
// deeper line no handler consumed, the end of the table and a stopped run all end the walk; the
// line that ended it is left to the caller. When the table ends, last() is its last line.
class Walk {
 public:
  // What a walk does with a line deeper than its children that no handler consumed.
  enum class Deeper { EndWalk, PassOver, Dispatch };

  // The walk of the lines of level + 1 below the structure line at `index`. `deeper` says what
  // becomes of a deeper line that no handler consumed: it ends the walk (the rule), is passed over
  // without a finding, or is handed out like a line of level + 1 (with its own level()).
  Walk(const CheckContext& ctx, int level, int index, std::string_view label,
       Deeper deeper = Deeper::EndWalk)
      : ctx_(&ctx), label_(label), level_(level), head_(index), last_(index), deeper_(deeper) {}
  // The walk of a level-0 record: it goes on to the next line of level 0 or less and treats deeper
  // leftover lines as `deeper` says.
  static Walk Record(const CheckContext& ctx, int index, std::string_view label,
                     Deeper deeper = Deeper::PassOver) {
    return Walk(ctx, 0, index, label, deeper);
  }

  // Moves to the next line of the walk; false when the walk has ended.
  bool next();

  const CheckContext& ctx() const { return *ctx_; }
  std::string_view label() const { return label_; }
  int headIndex() const { return head_; }   // the structure's own line
  int headLevel() const { return level_; }  // its level
  int index() const { return current_; }    // the current line
  int level() const { return currentLevel_; }  // its level (level + 1 except in Dispatch walks)
  std::string_view line() const { return ctx_->line(current_); }
  std::string_view tag() const { return TagOf(line()); }
  std::string_view value() const { return ValueOf(line()); }
  bool is(std::string_view tag) const { return IEquals(this->tag(), tag); }
  bool by551() const { return ctx_->by551(); }
  int addendum() const { return ctx_->addendum(); }

  int last() const { return last_; }
  void setLast(int last) { last_ = last; }
  bool stopped() const { return stopped_; }  // ended by a stop request: skip the end rules

  // Handlers of the current line.
  void sub(SubCheck check) { last_ = check(*ctx_, currentLevel_, current_, label_); }
  void noSubLines() { last_ = CheckUnterstrukturUnzulaessig(*ctx_, label_, currentLevel_, tag(), current_); }
  void fallback() { last_ = CheckForIndividualTag(*ctx_, currentLevel_, current_, label_); }
  void take() { last_ = current_; }  // consumed as it stands; deeper lines after it end the walk
  // The pointer test on the current line's trimmed value (CheckPointer).
  bool pointerTest() const { return CheckPointer(*ctx_, TrimText(value()), current_); }
  // Walks the lines below the current line with `body(Walk&)` and continues after the last of them.
  template <class Body>
  void inner(Body&& body) {
    Walk child(*ctx_, currentLevel_, current_, label_);
    body(child);
    if (child.stopped()) stopped_ = true;
    last_ = child.last();
  }

  // Counting rule: raises `counter`; above `limit` it records `textNo` at the current line with
  // "<VAR1>" = the tag as written. Returns true when the line was within the limit.
  bool count(int& counter, int limit, int textNo, FindingCategory category = FindingCategory::Error);

  // Findings with "<VAR1>" replaced by `var1`: at the current line, at the structure's own line.
  void error(int textNo, std::string_view var1 = {}) const { ctx_->error(label_, current_, textNo, var1); }
  void errorAtHead(int textNo, std::string_view var1 = {}) const { ctx_->error(label_, head_, textNo, var1); }
  void noteAt(int index, int textNo, std::string_view var1 = {}) const { ctx_->note(label_, index, textNo, var1); }
  void errorAt(int index, int textNo, std::string_view var1 = {}) const { ctx_->error(label_, index, textNo, var1); }

 private:
  const CheckContext* ctx_;
  std::string_view label_;
  int level_;
  int head_;
  int last_;
  int current_ = -1;
  int currentLevel_ = 0;
  Deeper deeper_;
  bool stopped_ = false;
};

// ---------------------------------------------------------------------------------------------
// Rule tables: a structure whose grammar is a list of rows, interpreted by RunRules.

// Condition of a row on the version switches; a row whose condition is false counts as not handled.
using RuleCondition = bool (*)(const RunConfig&);
inline bool Only551(const RunConfig& c) { return c.CheckBy_5_5_1; }
inline bool Only55(const RunConfig& c) { return !c.CheckBy_5_5_1; }
inline bool WithAddendum(const RunConfig& c) { return c.CheckAddendum > 0; }
inline bool AddendumR2(const RunConfig& c) { return c.CheckAddendum >= 2; }

// What a row does with its line.
enum class RuleAction : std::uint8_t {
  Sub,         // `sub`(level + 1, index, label)
  NoSubLines,  // CheckUnterstrukturUnzulaessig
  Value,       // `valueCheck` on the trimmed value; false records `valueText` at the line; line taken
  ValueNoSubLines,  // the value test, then CheckUnterstrukturUnzulaessig
  Take,        // consumed as it stands
  Fallback,    // CheckForIndividualTag, as for a tag the structure does not name
  Custom,      // the caller's handler decides
};

using ValueCheck = bool (*)(std::string_view value);

struct TagRule {
  std::string_view tag;
  RuleAction action = RuleAction::Take;
  SubCheck sub = nullptr;
  ValueCheck valueCheck = nullptr;
  int valueText = 0;
  int limit = 0;        // 0 any number; 1 once; 3 up to three
  int limitText = 0;    // text of the "only once" finding ("<VAR1>" = the tag as written)
  int missingText = 0;  // when not 0 the tag is required: text at the structure's own line when absent
  RuleCondition when = nullptr;  // nullptr: always
  int id = 0;           // free for a Custom handler
};

constexpr std::size_t kMaxRules = 96;  // rows beyond this are never matched

// Occurrence counts of one walk over a rule table, by row.
struct RuleCounts {
  std::array<int, kMaxRules> count{};
  int of(std::size_t row) const { return row < kMaxRules ? count[row] : 0; }
};

// Index of the first row whose tag equals the walk's current tag and whose condition holds; -1 if none.
int MatchRule(const Walk& walk, std::span<const TagRule> rules);
// Applies one row (counting rule first, then its action) to the walk's current line; a Custom row
// is only taken here (RunRules hands it to the caller's handler instead, which sets walk.last()).
void ApplyRule(Walk& walk, const TagRule& rule, int& counter);
// The end rules of a table: every required row counted 0 times gets its missing text at the head line.
void ApplyEndRules(const Walk& walk, std::span<const TagRule> rules, const RuleCounts& counts);

// Walks `walk` through a rule table: matched rows as ApplyRule says, other tags to the fallback;
// after the walk (unless stopped) the end rules. Returns walk.last(). `counts` receives the counts.
template <class Custom>
int RunRules(Walk& walk, std::span<const TagRule> rules, Custom&& custom, RuleCounts* counts = nullptr) {
  RuleCounts local;
  RuleCounts& c = counts ? *counts : local;
  while (walk.next()) {
    const int row = MatchRule(walk, rules);
    if (row < 0) { walk.fallback(); continue; }
    const TagRule& rule = rules[static_cast<std::size_t>(row)];
    if (rule.action == RuleAction::Custom) {
      if (rule.limit > 0) walk.count(c.count[static_cast<std::size_t>(row)], rule.limit, rule.limitText);
      else ++c.count[static_cast<std::size_t>(row)];
      custom(rule, walk);
    } else {
      ApplyRule(walk, rule, c.count[static_cast<std::size_t>(row)]);
    }
  }
  if (!walk.stopped()) ApplyEndRules(walk, rules, c);
  return walk.last();
}

inline int RunRules(Walk& walk, std::span<const TagRule> rules, RuleCounts* counts = nullptr) {
  return RunRules(walk, rules, [](const TagRule&, Walk& w) { w.take(); }, counts);
}

// The catch-all of a check: reports the exception in flight under "GEDCOMStrukturen/<name>".
void ReportCheckFailure(std::string_view checkName);

}  // namespace vnt
