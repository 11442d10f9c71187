// The walk kernel: the walk, structure tables run by RunStructure, and the two fallbacks.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "CheckTestSupport.h"
#include "checks/CheckKernel.h"
#include "core/ErrorTestSupport.h"

namespace vnt {
namespace {

using namespace grammar;
using test::CheckRun;
using test::Texts;

TEST(Fallback, UserDefinedTagsAreCharacterTestedAndTheirSubLinesSkipped) {
  CheckRun run({"0 @I1@ INDI", "1 _MY-TAG x", "2 ANY", "3 DEEPER", "1 NAME", "1 _A.B-C", "1 _ÄB", "1 _", "2 SUB"});
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 1, "A"), 3);
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 5, "A"), 5);
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 6, "A"), 6);
  // A bare underscore holds no character to object to, so this call adds no finding.
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 7, "A"), 8);  // sub-lines run to the end of the table
  EXPECT_EQ(run.findings(), (Texts{
      "E 2 Das Kennzeichen '_MY-TAG' enthält unzulässige Zeichen.",
      "E 6 Das Kennzeichen '_A.B-C' enthält unzulässige Zeichen.",
      "E 6 Das Kennzeichen '_A.B-C' enthält unzulässige Zeichen.",
      "E 7 Das Kennzeichen '_ÄB' enthält unzulässige Zeichen."}));  // one finding per character, not per byte
}

TEST(Fallback, StandardAndForeignTagsByVersion) {
  // by551 picks the GEDCOM version the run checks against; a null finding means the tag must be
  // accepted silently.
  struct Case { const char* line; bool by551; const char* finding; };
  const std::array<Case, 10> cases{{
      {"2 cont text", true, nullptr},
      {"2 CONC text", false, nullptr},
      {"2 NAME x", true, "E 2 Das Kennzeichen 'NAME' ist an dieser Stelle unzulässig."},
      // Tag tables match whole tags: NAM is no standard tag although NAME is one.
      {"2 NAM x", true, "E 2 Das Kennzeichen 'NAM' ist in GEDCOM 5.5.1 unzulässig."},
      {"2 BLOB", true, "E 2 Das Kennzeichen 'BLOB' ist in GEDCOM 5.5.1 unzulässig."},
      {"2 BLOB", false, "E 2 Das Kennzeichen 'BLOB' ist an dieser Stelle unzulässig."},
      {"2 EMAIL a@b", false, "E 2 Das Kennzeichen 'EMAIL' ist in GEDCOM 5.5 unzulässig."},
      {"2 ROMN", false, "E 2 Das Kennzeichen 'ROMN' ist in GEDCOM 5.5 unzulässig."},
      {"2 romn", true, "E 2 Das Kennzeichen 'romn' ist an dieser Stelle unzulässig."},
      {"2", true, "E 2 Das Kennzeichen '' ist in GEDCOM 5.5.1 unzulässig."},
  }};
  for (const Case& c : cases) {
    // The case's line stands at index 1 and "3 SUB" at index 2. A result of 1 rather than 2 shows
    // that the sub-line was left alone, unlike below a user-defined tag.
    CheckRun run({"1 X", c.line, "3 SUB"}, c.by551);
    // A misplaced tag keeps its sub-lines for the caller's walk.
    EXPECT_EQ(CheckForIndividualTag(run.ctx(), 2, 1, "A"), 1) << c.line;
    EXPECT_EQ(run.findings(), c.finding ? Texts{c.finding} : Texts{}) << c.line;
  }
  // An index past the one-line table comes back unchanged, without a finding.
  CheckRun beyond({"0 HEAD"});
  EXPECT_EQ(CheckForIndividualTag(beyond.ctx(), 1, 5, "A"), 5);
  EXPECT_TRUE(beyond.findings().empty());
}

TEST(NoSubLines, ReportsOnceAndSkipsDeeperLines) {
  // The first CONT at index 1 has two deeper lines, X and Y, yet gives one finding on its own
  // line, and 3 is returned. CONC at index 4 is followed by a line of its own level, so nothing is
  // reported and its own index comes back.
  CheckRun run({"1 NOTE x", "2 CONT a", "3 X", "4 Y", "2 CONC b", "2 CONT c", "3 Z"});
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckUnterstrukturUnzulaessig(ctx, "A", 2, "CONT", 1), 3);
  EXPECT_EQ(CheckUnterstrukturUnzulaessig(ctx, "A", 2, "CONC", 4), 4);
  EXPECT_EQ(CheckUnterstrukturUnzulaessig(ctx, "A", 2, "CONT", 5), 6);  // deeper lines to the end
  EXPECT_EQ(CheckUnterstrukturUnzulaessig(ctx, "A", 3, "Z", 6), 6);     // last line of the table
  EXPECT_EQ(run.findings(), (Texts{"E 2 Das Kennzeichen CONT erlaubt keine Unterstruktur.",
                                   "E 6 Das Kennzeichen CONT erlaubt keine Unterstruktur."}));
}

TEST(PointerTest, WrittenFormOfAPointer) {
  CheckRun run({"1 CHIL I4", "1 CHIL I4@", "1 CHIL @I4", "1 CHIL", "1 CHIL @I4@ ", "1 CHIL @"});
  const CheckContext ctx = run.ctx();
  // A walk is given the level and index of the parent line and begins behind it. Level 0 with
  // index -1 therefore makes the first next() land on index 0, a line of level 1.
  Walk walk(ctx, 0, -1, "A");
  std::vector<bool> passed;
  while (walk.next()) passed.push_back(walk.pointerTest());
  EXPECT_EQ(passed, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(run.findings("Fehlerhafter Verweis"), (Texts{
      "E 1 Verweise müssen in @-Zeichen eingeschlossen sein.",
      "E 2 Verweise müssen mit einem @-Zeichen beginnen.",
      "E 3 Verweise müssen mit einem @-Zeichen enden.",
      "E 4 Verweise müssen in @-Zeichen eingeschlossen sein."}));
}

// Stands in for a faulty check: 0 lies before each line on which the walk calls it, so a walk that
// trusted the result would go backwards.
LineIndex ReturnsZero(const CheckContext&, int, LineIndex, std::string_view) { return 0; }

TEST(Walk, DeeperLinesAreCheckedOrSkippedWithTheirSubLinesAndTheWalkGoesOn) {
  CheckRun run({"0 @F1@ FAM", "1 CHAN", "2 A", "2 B", "3 DEEP", "4 DEEPER", "3 _X.Y", "4 UNDER", "2 C", "1 NEXT"});
  const CheckContext ctx = run.ctx();
  Walk walk(ctx, 1, 1, "A");
  std::vector<LineIndex> seen;
  while (walk.next()) {
    seen.push_back(walk.index());
    walk.sub(ReturnsZero);  // a check that returned less than its own line: the walk still moves on
  }
  EXPECT_EQ(seen, (std::vector<LineIndex>{2, 3, 8}));  // "3 DEEP" no longer ends the walk
  EXPECT_EQ(walk.last(), 8);
  // A user-defined tag one level too deep gets its character test; other deeper lines are passed over.
  EXPECT_EQ(run.findings(), Texts{"E 7 Das Kennzeichen '_X.Y' enthält unzulässige Zeichen."});

  // Started on the last line of the table, a walk finds nothing and last() stays at the start
  // index, so a caller can use it even when next() never succeeded.
  Walk atEnd(ctx, 1, 9, "A");
  EXPECT_FALSE(atEnd.next());
  EXPECT_EQ(atEnd.last(), 9);
}

TEST(Walk, RecordWalkPassesOverOrDispatchesDeeperLines) {
  CheckRun run({"0 @F1@ FAM", "1 A", "3 _DEEP.X", "1 B", "0 @F2@ FAM", "1 C"});
  const CheckContext ctx = run.ctx();
  std::vector<LineIndex> seen;
  // Without a fourth argument deeper lines are passed over silently: "3 _DEEP.X" does not even get
  // the character test that the walk in the test above applies. The next level 0 line ends the
  // record, so last() is 3.
  Walk pass = Walk::Record(ctx, 0, "A");
  while (pass.next()) seen.push_back(pass.index());
  EXPECT_EQ(seen, (std::vector<LineIndex>{1, 3}));
  EXPECT_EQ(pass.last(), 3);
  EXPECT_TRUE(run.findings().empty());

  seen.clear();
  Walk dispatch = Walk::Record(ctx, 0, "A", Deeper::Dispatch);
  while (dispatch.next()) {
    // Packs index and written level into one number: 23 is index 2 with level 3. The line keeps
    // its own level while the walk's level() stays 1.
    seen.push_back(dispatch.index() * 10 + dispatch.line().level);
    EXPECT_EQ(dispatch.level(), 1);  // handed on like a line of level 1
  }
  EXPECT_EQ(seen, (std::vector<LineIndex>{11, 23, 31}));
}

// ---------------------------------------------------------------------------------------------

struct TableState {
  // Aggregate initialisation fills these fields by position, so their order matters to the tests.
  // The pointer must be set when stopOnNote is, since NoteCall then goes through it.
  CheckRun* run = nullptr;
  int customCalls = 0;
  int few = 0;
  bool stopOnNote = false;
};

// Runs in the middle of a line's handling, so a stop requested here can only take effect before
// the next line.
void NoteCall(Walk& walk) {
  TableState& state = walk.state<TableState>();
  ++state.customCalls;
  if (state.stopOnNote) state.run->stop.request_stop();  // the results window closes meanwhile
}
// Asks for "few" although the row is named "FEW": counts are found regardless of case. Lines
// beyond the permitted number count too, which is why the test expects 4 with a limit of 3.
void CountFew(const Walk& walk) { walk.state<TableState>().few = walk.count("few"); }

// The numbers select message texts: 254 is the "nur einmal in der SOURCE_CITATION" wording and 163
// the missing CHANGE_DATE one. They serve here only as recognisable findings, whatever tag the row
// has.
constexpr Row kRules[] = {
    row("ONE", once(254), noSubLines()),
    row("FEW", upTo(3, 254)),
    rowIf(Only551, "NEW"),
    row("MUST", required(163)),
    row("NOTE", custom(NoteCall)),
};
// The end hook writes to the state, so this table has to be run with a TableState even if no NOTE
// occurs.
constexpr Structure kTable{.name = "Table", .rows = kRules, .end = CountFew};

TEST(StructureTable, CountsConditionsRequiredRowsAndCustomSteps) {
  CheckRun run({"1 X", "2 ONE", "2 one", "3 SUB", "2 FEW", "2 FEW", "2 FEW", "2 FEW", "2 NEW", "2 NOTE"},
               /*by551=*/false);
  TableState state{&run};
  // Starts with the opposite of the expected value, so the check below proves that RunStructure
  // writes it on a normal end as well.
  bool stopped = true;
  EXPECT_EQ(RunStructure(run.ctx(), kTable, 1, 0, "A", {.state = &state, .stopped = &stopped}), 9);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(state.customCalls, 1);
  EXPECT_EQ(state.few, 4);
  EXPECT_EQ(run.findings(), (Texts{
      "E 3 one nur einmal in der SOURCE_CITATION zulässig.",
      "E 3 Das Kennzeichen one erlaubt keine Unterstruktur.",
      "E 8 FEW nur einmal in der SOURCE_CITATION zulässig.",
      "E 9 Das Kennzeichen 'NEW' ist in GEDCOM 5.5 unzulässig.",  // 5.5.1 row off under 5.5
      "E 1 <CHANGE_DATE> (DATE) fehlt."}));
}

// The same rows without an end hook, set up for a record whose deeper lines are passed over.
constexpr Structure kRecordTable{.name = "Record", .rows = kRules, .deeper = Deeper::PassOver};

TEST(StructureTable, StoppedWalkEndsBeforeItsNextLineWithoutEndRules) {
  CheckRun run({"0 @F1@ FAM", "1 NOTE a", "1 _X", "1 NOTE b"});
  TableState state{&run, 0, 0, true};
  bool stopped = false;
  // The first NOTE at index 1 requests the stop, so "1 _X" and the second NOTE are never reached
  // and 1 is returned. The missing MUST must not be reported, because the unread lines might still
  // have held it.
  EXPECT_EQ(RunStructure(run.ctx(), kRecordTable, 0, 0, "A", {.state = &state, .stopped = &stopped}), 1);
  EXPECT_EQ(state.customCalls, 1);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(run.findings().empty());  // no "MUST" finding
}

// Findings that name the line after a structure, or its last line, when it runs to the end of the table.
constexpr Row kEndRows[] = {
    row("PAGE", required(254, At::Next)),
    row("QUAY", required(254, At::Last)),
    row("ROLE", required(254, At::None)),
    row(kAnyTag, report(255)),  // every other tag
};
constexpr Structure kEnd{.name = "End", .rows = kEndRows};

TEST(StructureTable, NoFindingNamesALineBeyondTheTable) {
  CheckRun inside({"1 SOUR", "2 X", "1 NEXT"});
  EXPECT_EQ(RunStructure(inside.ctx(), kEnd, 1, 0, "A"), 1);
  EXPECT_EQ(inside.findings(), (Texts{"E 2 QUAY nur einmal in der SOURCE_DESCRIPTION zulässig.",
                                      "E 3 PAGE nur einmal in der SOURCE_CITATION zulässig.",
                                      "E 2 QUAY nur einmal in der SOURCE_CITATION zulässig.",
                                      "E 0 ROLE nur einmal in der SOURCE_CITATION zulässig."}));
  CheckRun toTheEnd({"1 SOUR", "2 X"});
  EXPECT_EQ(RunStructure(toTheEnd.ctx(), kEnd, 1, 0, "A"), 1);
  EXPECT_EQ(toTheEnd.findings()[1], "E 2 PAGE nur einmal in der SOURCE_CITATION zulässig.");  // not line 3
  // Index 7 lies outside the two-line table: it is returned as it is, and even the required rows
  // stay silent, so the count below is still 4.
  EXPECT_EQ(RunStructure(toTheEnd.ctx(), kEnd, 1, 7, "A"), 7);  // no line: nothing
  EXPECT_EQ(toTheEnd.findings().size(), 4u);
}

TEST(StructureTable, UnknownTagsPassedOverWhenOthersAreNotReported) {
  CheckRun run({"1 SOUR", "2 FOO", "2 _BAD.TAG", "3 UNDER", "2 QUAY"});
  TableState state{&run};
  // Switching off reports on other tags does not switch off the table's own rules: MUST is still
  // missed, on the structure's first line.
  EXPECT_EQ(RunStructure(run.ctx(), kTable, 1, 0, "A", {.state = &state, .reportOthers = false}), 4);
  // Not even the character test; the line below the passed-over tag is passed over with it.
  EXPECT_EQ(run.findings(), Texts{"E 1 <CHANGE_DATE> (DATE) fehlt."});
}

void Throws(Walk&) { throw std::runtime_error("broken"); }
// report stands before custom, so its finding is already recorded when the exception comes. Text
// 255 has QUAY in its fixed wording, hence a finding about QUAY for a NOTE line.
constexpr Row kThrowingRows[] = {row("NOTE", report(255), custom(Throws)), row("MUST", required(163))};
constexpr Structure kThrowing{.name = "Throwing", .rows = kThrowingRows};

using KernelFailure = vnt::testing::ErrorFixture;

TEST_F(KernelFailure, CaughtOnceReportedWithTheCheckNameAndTheCallerMovesOn) {
  provokes({"GEDCOMStrukturen/Throwing"});
  CheckRun run({"1 SOUR", "2 NOTE", "2 NOTE"});
  // The exception ends this structure only: the second NOTE is not reported, nor is the missing
  // MUST. Getting the start index back lets a caller continue with the line after it.
  EXPECT_EQ(RunStructure(run.ctx(), kThrowing, 1, 0, "A"), 0);  // its own line, never before it
  EXPECT_EQ(run.findings(), Texts{"E 2 QUAY nur einmal in der SOURCE_DESCRIPTION zulässig."});
  // Must be fatal, since back() on an empty container is undefined.
  ASSERT_FALSE(CurrentErrorHandlerState().lastErrors.empty());
  EXPECT_NE(CurrentErrorHandlerState().lastErrors.back().find("GEDCOMStrukturen/Throwing"), std::string::npos);
}

}  // namespace
}  // namespace vnt
