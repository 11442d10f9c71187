#pragma once
// The check kernel: a structure is a table of rows, and RunStructure walks it.
//
// A row names a tag (and, optionally, a version condition under which the tag counts as handled) and
// lists the steps that run, in the order written, on each line with that tag. A structure is its
// rows plus what happens with lines one level too deep, optional steps on its own line and an
// optional end rule. The tables of one check read like its grammar:
//
//   using namespace grammar;  // row, once, valid, children, ... (inside the file's anonymous namespace)
//
//   constexpr Row kTimeRows[] = {
//       row("TIME", once(161, Fill::Nothing), valid(CheckTimeValue, 162)),
//   };
//   constexpr Structure kTimeLines{.rows = kTimeRows};
//
//   constexpr Row kChangeDateRows[] = {
//       row("DATE", valid(CheckDateExact, 160), once(159, Fill::Nothing), children(kTimeLines),
//           required(163)),                  // after the walk, at the CHAN line when no DATE was met
//       row("NOTE", sub(CheckNoteStructure)),
//   };                                       // any other tag: CheckForIndividualTag
//   constexpr Structure kChangeDate{.name = "CheckChangeDateStructure", .rows = kChangeDateRows};
//
//   LineIndex CheckChangeDateStructure(const CheckContext& ctx, int level, LineIndex index,
//                                      std::string_view label) {
//     return RunStructure(ctx, kChangeDate, level, index, label);
//   }
//
// Further forms: rowIf(Only551, "EMAIL", upTo(3, 239)) (a row that counts only under 5.5.1),
// onlyIf(WithAddendum, valid(...)) (one step under a condition), row(kAnyTag, ...) (every tag that no
// earlier row took), custom(fn) (a hand-written step: fn(Walk&), which may read the check's own
// state as walk.state<T>() when RunOptions::state points to it), Structure::end (a hand-written end
// rule reading walk.count("TAG")). Rows counted "per call" keep their counts for the whole
// RunStructure call, also across several lines of a child table (as the ROLE count of a citation
// runs over all its EVEN lines); a child Structure with fresh = true restarts its counts on every
// line that enters it (as the FORM count under each FILE).
//
// RunStructure owns what every check shares: the guard for an index beyond the table, the
// catch-all (an exception is reported under "GEDCOMStrukturen/<name>" and the result is the
// structure's own line, so the caller moves on), the stop test before each line (a stopped walk
// skips its end rules), the fallback for tags no row names, lines deeper than the walk's level
// (Structure::deeper) and the end rules. A finding never names a line beyond the last line of the
// table. Hand-written walks (Walk::next) remain for rules that cannot be rows.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <span>
#include <string_view>

#include "checks/CheckContext.h"

namespace vnt {

class Walk;
struct Structure;

// Condition on the version switches; a row or step whose condition is false is left out.
using Condition = bool (*)(const RunConfig&);
inline bool Only551(const RunConfig& c) { return c.CheckBy_5_5_1; }
inline bool Only55(const RunConfig& c) { return !c.CheckBy_5_5_1; }
inline bool WithAddendum(const RunConfig& c) { return c.CheckAddendum > 0; }
inline bool WithoutAddendum(const RunConfig& c) { return c.CheckAddendum == 0; }
inline bool AddendumR2(const RunConfig& c) { return c.CheckAddendum >= 2; }

using ValueTest = bool (*)(std::string_view value);
using CustomStep = void (*)(Walk& walk);
using EndRule = void (*)(const Walk& walk);

// What replaces "<VAR1>" (and "<VAR2>") of a finding's text.
enum class Fill : std::uint8_t {
  Tag,            // the line's tag as written (an end rule: the row's tag)
  Nothing,        // the text has no placeholder
  Name,           // the fixed name the step gives
  Value,          // the value the step tested
  OwnTagAndTag,   // "<VAR1>" the tag of the walk's own line, "<VAR2>" the line's tag, both as written
};

// Which line a finding names.
enum class At : std::uint8_t {
  Line,       // the line the step runs on
  Own,        // the line whose sub-lines the walk takes (a child table: its parent line)
  Structure,  // the line RunStructure was given
  Last,       // the last line the walk consumed
  Next,       // the line that ended the walk (the last line of the table when the table ended it)
  None,       // no line (line number 0)
};

// Which text of a line a value step reads.
enum class ValueForm : std::uint8_t {
  Raw,           // after level, tag and one blank, untrimmed (GedcomLine::value)
  Trimmed,       // the same without surrounding white space
  AfterKeyword,  // field 2 of the line cut at " TAG " (the tag between blanks), untrimmed
  SplitOnTag,    // field 2 of the line cut at the tag as written, without surrounding white space
  ThirdField,    // field 3 of the line cut at single blanks, untrimmed (the word after the tag)
};
std::string_view ValueIn(const GedcomLine& line, ValueForm form);

enum class StepKind : std::uint8_t {
  Test,        // value test; false records the finding
  Report,      // records the finding
  Count,       // the row's count above `limit` records the finding
  Required,    // end rule: no line of the row's tag met records the finding
  Sub,         // a sub-structure check takes the line; the walk goes on after its result
  Children,    // the lines below are walked by another table
  NoSubLines,  // CheckUnterstrukturUnzulaessig
  Fallback,    // CheckForIndividualTag
  PassOver,    // the lines below are passed over without a finding
  Custom,      // a hand-written step
};

struct Step {
  StepKind kind = StepKind::Report;
  int text = 0;                     // the finding's text number
  Fill fill = Fill::Tag;
  At at = At::Line;
  bool note = false;                // a note instead of an error
  int areaText = 0;                 // not 0: the finding's area is this text instead of the label
  int limit = 0;                    // Count
  std::string_view name = {};       // Fill::Name
  ValueForm form = ValueForm::Raw;  // Test
  ValueTest test = nullptr;
  SubCheck sub = nullptr;
  const Structure* children = nullptr;
  CustomStep custom = nullptr;
  Condition when = nullptr;         // nullptr: always
};

// A row holds at most this many steps; row() refuses more at compile time.
inline constexpr std::size_t kRowSteps = 6;
// The tag of a row that takes every tag that no earlier row took.
inline constexpr std::string_view kAnyTag = "*";

struct Row {
  std::string_view tag = {};
  Condition when = nullptr;
  std::array<Step, kRowSteps> steps{};
  std::uint8_t stepCount = 0;
};

// What becomes of a line deeper than the walk's level that no step consumed.
enum class Deeper : std::uint8_t {
  Check,     // a user-defined tag gets the fallback; the line and its sub-lines are passed over
  PassOver,  // passed over without a finding (record walks)
  Dispatch,  // handed to the rows like a line of the walk's level
  End,       // ends the walk: the caller's walk takes the line next (below a record walk that
             // dispatches, so a misplaced tag there is named, never passed over in silence)
};

struct Structure {
  std::string_view name = {};        // of the check, for failure reports (a child table needs none)
  std::span<const Row> rows = {};
  Deeper deeper = Deeper::Check;
  bool fresh = false;                // a child table: counts restart on every line that enters it
  std::span<const Step> head = {};   // steps on the structure's own line, before the walk
  EndRule end = nullptr;             // after the required rows, unless the walk was stopped
};

// ---------------------------------------------------------------------------------------------
// Writing rows and steps: the words of a table, in their own namespace (a check's file says
// `using namespace grammar;`).
namespace grammar {

template <class... Steps>
constexpr Row rowIf(Condition when, std::string_view tag, Steps... steps) {
  static_assert(sizeof...(Steps) <= kRowSteps, "a row holds at most kRowSteps steps");
  return Row{tag, when, {steps...}, static_cast<std::uint8_t>(sizeof...(Steps))};
}
template <class... Steps>
constexpr Row row(std::string_view tag, Steps... steps) {
  return rowIf(nullptr, tag, steps...);
}
// One table made of row lists that several tables share (rows of one tag keep their order).
template <std::size_t... N>
constexpr std::array<Row, (N + ...)> joinRows(const Row (&... parts)[N]) {
  std::array<Row, (N + ...)> rows{};
  std::size_t at = 0;
  ((std::copy(parts, parts + N, rows.begin() + at), at += N), ...);
  return rows;
}
// A row written once, used under a condition in another table.
constexpr Row onlyIf(Condition when, Row r) { r.when = when; return r; }

// The value (in `form`) fails `check`: finding `text` at the line (or `at`).
constexpr Step valid(ValueTest check, int text, Fill fill = Fill::Nothing, ValueForm form = ValueForm::Raw,
                    At at = At::Line) {
  return Step{.kind = StepKind::Test, .text = text, .fill = fill, .at = at, .form = form, .test = check};
}
// Finding `text` at the line.
constexpr Step report(int text, Fill fill = Fill::Nothing) {
  return Step{.kind = StepKind::Report, .text = text, .fill = fill};
}
// Up to `limit` lines of the row's tag: every further one gets finding `text` at its line.
constexpr Step upTo(int limit, int text, Fill fill = Fill::Tag) {
  return Step{.kind = StepKind::Count, .text = text, .fill = fill, .limit = limit};
}
constexpr Step once(int text, Fill fill = Fill::Tag) { return upTo(1, text, fill); }
// End rule: when no line of the row's tag was met, finding `text` (by default at the walk's own line).
constexpr Step required(int text, At at = At::Own, Fill fill = Fill::Tag) {
  return Step{.kind = StepKind::Required, .text = text, .fill = fill, .at = at};
}
constexpr Step sub(SubCheck check) { return Step{.kind = StepKind::Sub, .sub = check}; }
constexpr Step children(const Structure& table) { return Step{.kind = StepKind::Children, .children = &table}; }
constexpr Step noSubLines() { return Step{.kind = StepKind::NoSubLines}; }
constexpr Step fallback() { return Step{.kind = StepKind::Fallback}; }
constexpr Step passOver() { return Step{.kind = StepKind::PassOver}; }
constexpr Step custom(CustomStep step) { return Step{.kind = StepKind::Custom, .custom = step}; }

// Step modifiers.
constexpr Step onlyIf(Condition when, Step step) { step.when = when; return step; }
constexpr Step withName(std::string_view name, Step step) { step.fill = Fill::Name; step.name = name; return step; }
constexpr Step asNote(Step step) { step.note = true; return step; }
constexpr Step inArea(int areaText, Step step) { step.areaText = areaText; return step; }

}  // namespace grammar

// ---------------------------------------------------------------------------------------------
// Running a structure.

struct RunOptions {
  void* state = nullptr;      // the check's own state, read by custom steps as walk.state<T>()
  bool reportOthers = true;   // false: a tag no row takes is passed over without a finding
  bool* stopped = nullptr;    // set to whether a stop request ended the walk
};

// Checks the structure whose own line, of `level`, is at `index`: its head steps, then the walk of
// the lines of level + 1 below it, then its end rules. Returns the index of the structure's last
// line (`index` itself when nothing belongs to it, also for an index beyond the table and after a
// failure).
LineIndex RunStructure(const CheckContext& ctx, const Structure& structure, int level, LineIndex index,
                       std::string_view label, const RunOptions& options = {});
// The end rules of a structure whose own line does not exist, with every count at 0 (findings of
// At::Own, At::Structure, At::Last and At::Next then name no line).
void RunEndRules(const CheckContext& ctx, const Structure& structure, std::string_view label,
                 const RunOptions& options = {});

// ---------------------------------------------------------------------------------------------
// The walk: takes the lines one level below a structure's own line, one at a time. RunStructure
// drives it through the rows; a hand-written walk drives it itself:
//   Walk walk(ctx, level, index, label);
//   while (walk.next()) { if (walk.is("NOTE")) walk.sub(CheckNoteStructure); else walk.fallback(); }
//   return walk.last();
// A handler sets last() to the last line it consumed (a line no handler consumed counts as taken,
// and a walk never moves backwards). A line of the walk's level or less, the end of the table and a
// stop request end the walk; a deeper line is treated as `deeper` says.
class StructureRun;

class Walk {
 public:
  Walk(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
       Deeper deeper = Deeper::Check)
      : ctx_(&ctx), label_(label), level_(level), head_(index), last_(index), deeper_(deeper) {}
  // The walk of a level-0 record: it goes on to the next line of level 0 or less and passes over
  // deeper leftover lines (or dispatches them).
  static Walk Record(const CheckContext& ctx, LineIndex index, std::string_view label,
                     Deeper deeper = Deeper::PassOver) {
    return Walk(ctx, 0, index, label, deeper);
  }

  // Moves to the next line of the walk; false when the walk has ended.
  bool next();

  const CheckContext& ctx() const { return *ctx_; }
  std::string_view label() const { return label_; }
  LineIndex headIndex() const { return head_; }  // the walk's own line
  int headLevel() const { return level_; }       // its level
  LineIndex structureIndex() const { return structure_ >= 0 ? structure_ : head_; }  // RunStructure's line
  LineIndex index() const { return current_.index; }   // the current line
  const GedcomLine& line() const { return current_; }  // the current line, read once
  int level() const { return level_ + 1; }              // the level handlers pass on (a dispatched line too)
  std::string_view tag() const { return current_.tag; }
  std::string_view value() const { return current_.value; }
  bool is(std::string_view tag) const { return IEquals(current_.tag, tag); }
  bool by551() const { return ctx_->by551(); }
  int addendum() const { return ctx_->addendum(); }

  LineIndex last() const { return last_; }
  void setLast(LineIndex last) { last_ = last; }
  bool stopped() const { return stopped_; }  // ended by a stop request: the end rules are skipped

  // Handlers of the current line.
  void sub(SubCheck check) { last_ = check(*ctx_, level(), index(), label_); }
  void noSubLines() { last_ = CheckUnterstrukturUnzulaessig(*ctx_, label_, level(), tag(), index()); }
  void fallback() { last_ = CheckForIndividualTag(*ctx_, level(), index(), label_); }
  void passOver() { last_ = ctx_->lastDeeperLine(current_.level, index()); }
  // The pointer test on the current line's trimmed value (CheckPointer).
  bool pointerTest() const { return CheckPointer(*ctx_, TrimText(value()), index()); }

  // Findings under the walk's label, "<VAR1>"/"<VAR2>" replaced: at the current line, at the walk's
  // own line, at any line.
  void error(int textNo, std::string_view var1 = {}, std::string_view var2 = {}) const {
    ctx_->error(label_, index(), textNo, var1, var2);
  }
  void errorAtHead(int textNo, std::string_view var1 = {}) const { ctx_->error(label_, head_, textNo, var1); }
  void errorAt(LineIndex index, int textNo, std::string_view var1 = {}, std::string_view var2 = {}) const {
    ctx_->error(label_, index, textNo, var1, var2);
  }
  void noteAt(LineIndex index, int textNo, std::string_view var1 = {}) const {
    ctx_->note(label_, index, textNo, var1);
  }

  // Inside RunStructure: how many lines of `tag` the walk's table has counted (rows of one tag
  // together), how many of the current row, and the check's own state.
  int count(std::string_view tag) const;
  int rowCount() const;
  template <class State>
  State& state() const {
    assert(state_ && "the check's RunStructure call passes no RunOptions::state");
    return *static_cast<State*>(state_);
  }

 private:
  friend class StructureRun;

  const CheckContext* ctx_;
  std::string_view label_;
  int level_;
  LineIndex head_;
  LineIndex last_;
  GedcomLine current_{};
  Deeper deeper_;
  LineIndex next_ = -1;  // the line that ended the walk
  bool ended_ = false;
  bool stopped_ = false;
  // Set by RunStructure.
  StructureRun* run_ = nullptr;
  LineIndex structure_ = -1;
  const Structure* table_ = nullptr;
  int countsAt_ = 0;  // where the counts of table_'s rows start in the run's store
  int row_ = -1;      // the row of the current line
  void* state_ = nullptr;
};

}  // namespace vnt
