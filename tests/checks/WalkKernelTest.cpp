// The walk kernel, its rule tables and the two fallbacks.
#include <gtest/gtest.h>

#include <array>

#include "CheckTestSupport.h"
#include "checks/CheckContext.h"

namespace vnt {
namespace {

using test::CheckRun;
using test::Texts;

TEST(LineReading, LevelTagAndValueAsViews) {
  const GedcomLine l = ReadLine("2 NOTE  two blanks @x@");
  EXPECT_EQ(l.level, 2);
  EXPECT_EQ(l.tag, "NOTE");
  EXPECT_EQ(l.value, " two blanks @x@");
  EXPECT_EQ(LevelOf("x NAME"), 0);  // no number: level 0, ends every walk
  EXPECT_EQ(LevelOf("12 NAME"), 12);
  EXPECT_EQ(TagOf("1"), "");
  EXPECT_EQ(TagOf("1  NAME"), "");
  EXPECT_EQ(ValueOf("1 NAME"), "");
}

TEST(Fallback, UserDefinedTagsAreCharacterTestedAndTheirSubLinesSkipped) {
  CheckRun run({"0 @I1@ INDI", "1 _MY-TAG x", "2 ANY", "3 DEEPER", "1 NAME", "1 _A.B-C", "1 _ÄB", "1 _", "2 SUB"});
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 1, "A"), 3);
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 5, "A"), 5);
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 6, "A"), 6);
  EXPECT_EQ(CheckForIndividualTag(ctx, 1, 7, "A"), 8);  // sub-lines run to the end of the table
  EXPECT_EQ(run.findings(), (Texts{
      "E 2 Das Kennzeichen '_MY-TAG' enthält unzulässige Zeichen.",
      "E 6 Das Kennzeichen '_A.B-C' enthält unzulässige Zeichen.",
      "E 6 Das Kennzeichen '_A.B-C' enthält unzulässige Zeichen.",
      "E 7 Das Kennzeichen '_ÄB' enthält unzulässige Zeichen."}));  // one finding per character, not per byte
}

TEST(Fallback, StandardAndForeignTagsByVersion) {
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
    CheckRun run({"1 X", c.line, "3 SUB"}, c.by551);
    // A misplaced tag keeps its sub-lines for the caller's walk.
    EXPECT_EQ(CheckForIndividualTag(run.ctx(), 2, 1, "A"), 1) << c.line;
    EXPECT_EQ(run.findings(), c.finding ? Texts{c.finding} : Texts{}) << c.line;
  }
  CheckRun beyond({"0 HEAD"});
  EXPECT_EQ(CheckForIndividualTag(beyond.ctx(), 1, 5, "A"), 5);
  EXPECT_TRUE(beyond.findings().empty());
}

TEST(NoSubLines, ReportsOnceAndSkipsDeeperLines) {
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
  Walk walk(ctx, 0, -1, "A");
  std::vector<bool> passed;
  while (walk.next()) { passed.push_back(walk.pointerTest()); walk.take(); }
  EXPECT_EQ(passed, (std::vector<bool>{false, false, false, false, true, true}));
  EXPECT_EQ(run.findings("Fehlerhafter Verweis"), (Texts{
      "E 1 Verweise müssen in @-Zeichen eingeschlossen sein.",
      "E 2 Verweise müssen mit einem @-Zeichen beginnen.",
      "E 3 Verweise müssen mit einem @-Zeichen enden.",
      "E 4 Verweise müssen in @-Zeichen eingeschlossen sein."}));
}

int ReturnsZero(const CheckContext&, int, int, std::string_view) { return 0; }

TEST(Walk, SubWalkEndsAtDeeperOrShallowerLinesAndNeverGoesBack) {
  CheckRun run({"0 @F1@ FAM", "1 CHAN", "2 A", "2 B", "3 DEEP", "2 C", "1 NEXT"});
  const CheckContext ctx = run.ctx();
  Walk walk(ctx, 1, 1, "A");
  std::vector<int> seen;
  while (walk.next()) {
    seen.push_back(walk.index());
    walk.sub(ReturnsZero);  // a check that returned less than its own line: the walk still moves on
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3}));  // "3 DEEP" ends the walk and is left to the caller
  EXPECT_EQ(walk.last(), 3);

  Walk atEnd(ctx, 1, 5, "A");
  EXPECT_FALSE(atEnd.next());
  EXPECT_EQ(atEnd.last(), 5);
}

TEST(Walk, RecordWalkPassesOverOrDispatchesDeeperLines) {
  CheckRun run({"0 @F1@ FAM", "1 A", "3 DEEP", "1 B", "0 @F2@ FAM", "1 C"});
  const CheckContext ctx = run.ctx();
  std::vector<int> seen;
  Walk pass = Walk::Record(ctx, 0, "A");
  while (pass.next()) { seen.push_back(pass.index()); pass.take(); }
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(pass.last(), 3);

  seen.clear();
  Walk dispatch = Walk::Record(ctx, 0, "A", Walk::Deeper::Dispatch);
  while (dispatch.next()) { seen.push_back(dispatch.index() * 10 + dispatch.level()); dispatch.take(); }
  EXPECT_EQ(seen, (std::vector<int>{11, 23, 31}));
}

constexpr TagRule kRules[] = {
    {.tag = "ONE", .action = RuleAction::NoSubLines, .limit = 1, .limitText = 254},
    {.tag = "FEW", .action = RuleAction::Take, .limit = 3, .limitText = 254},
    {.tag = "NEW", .action = RuleAction::Take, .when = Only551},
    {.tag = "MUST", .action = RuleAction::Take, .missingText = 163},
    {.tag = "NOTE", .action = RuleAction::Custom, .id = 7},
};

TEST(RuleTable, CountsConditionsAndRequiredTags) {
  CheckRun run({"1 X", "2 ONE", "2 one", "3 SUB", "2 FEW", "2 FEW", "2 FEW", "2 FEW", "2 NEW", "2 NOTE"},
               /*by551=*/false);
  const CheckContext ctx = run.ctx();
  Walk walk(ctx, 1, 0, "A");
  int customCalls = 0;
  RuleCounts counts;
  const int last = RunRules(walk, kRules, [&](const TagRule& rule, Walk& w) {
    customCalls += rule.id;
    w.take();
  }, &counts);
  EXPECT_EQ(last, 9);
  EXPECT_EQ(customCalls, 7);
  EXPECT_EQ(counts.of(1), 4);
  EXPECT_EQ(run.findings(), (Texts{
      "E 3 one nur einmal in der SOURCE_CITATION zulässig.",
      "E 3 Das Kennzeichen one erlaubt keine Unterstruktur.",
      "E 8 FEW nur einmal in der SOURCE_CITATION zulässig.",
      "E 9 Das Kennzeichen 'NEW' ist in GEDCOM 5.5 unzulässig.",  // 5.5.1 row off under 5.5
      "E 1 <CHANGE_DATE> (DATE) fehlt."}));
}

TEST(RuleTable, StoppedWalkEndsBeforeItsNextLineWithoutEndRules) {
  CheckRun run({"0 @F1@ FAM", "1 NOTE a", "1 _X", "1 NOTE b"});
  const CheckContext ctx = run.ctx();
  Walk walk = Walk::Record(ctx, 0, "A");
  int calls = 0;
  RunRules(walk, kRules, [&](const TagRule&, Walk& w) {
    ++calls;
    run.stop.request_stop();  // the results window closes while the record is walked
    w.take();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(walk.stopped());
  EXPECT_EQ(walk.last(), 1);
  EXPECT_TRUE(run.findings().empty());  // no "MUST" finding
}

}  // namespace
}  // namespace vnt
