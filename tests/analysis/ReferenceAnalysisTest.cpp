// The cross-reference analysis, headless: line syntax, identifiers, pointers, unreferenced records
// and the mutual links between families and individuals.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "analysis/ReferenceAnalysis.h"
#include "analysis/WorkerPool.h"

namespace vnt {
namespace {

using test::T;
using test::Texts;

// "<line> <message> [area]", notes with a leading "N ".
Texts WithAreas(const std::vector<Finding>& findings) {
  Texts out;
  for (const Finding& f : findings)
    out.push_back((f.category == FindingCategory::Note ? "N " : "") + std::to_string(f.line) + " " + f.message +
                  " [" + f.area + "]");
  return out;
}

// The record dictionaries of INDI and FAM records of `lines`, later definitions winning.
RecordIndex IndexOf(const LineTable& lines) {
  RecordIndex index;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.substr(0, 2) != "0 ") continue;
    for (RecordType type : {RecordType::INDI, RecordType::FAM})
      if (IEquals(NthField(line, " ", 3), RecordTypeName(type)))
        index.dictionary(type).set(RecordKey(line, type), static_cast<std::int64_t>(i));
  }
  return index;
}

Texts References(std::vector<std::string> lines, int addendum = 0) {
  test::HeaderRun run({}, true, addendum);
  for (const std::string& line : lines) run.lines.append(line);
  LocalProgress progress;
  AnalyseReferences(run.ctx(), progress);
  return WithAreas(run.store.all());
}

Texts Links(std::vector<std::string> lines) {
  test::HeaderRun run({});
  for (const std::string& line : lines) run.lines.append(line);
  const RecordIndex index = IndexOf(run.lines);
  LocalProgress progress;
  AnalyseFamilyLinks(run.ctx(), progress, index);
  return WithAreas(run.store.all());
}

std::string Wrong(int line, int text, std::string_view var = {}) {
  return std::to_string(line) + " " + T(text, var) + " [" + T(290) + "]";
}
std::string General(int line, int text, std::string_view var = {}) {
  return std::to_string(line) + " " + T(text, var) + " [" + T(546) + "]";
}
std::string Unused(int line, std::string_view id) { return "N " + std::to_string(line) + " " + T(244, id) + " [" + T(290) + "]"; }

// ---------------------------------------------------------------------------------------------
// References

TEST(ReferenceAnalysis, IdentifiersPointersAndUnusedRecords) {
  const std::string id22 = "@" + std::string(20, 'S') + "@", id23 = "@" + std::string(21, 'S') + "@";
  struct Case {
    std::vector<std::string> lines;
    Texts expected;
  };
  for (const Case& c : std::vector<Case>{
           {{"0 HEAD", "0 @I1@ INDI", "1 NAME x", "0 TRLR"}, {}},
           {{"0 HEAD", "0 @S1@ SOUR", "1 TITL x", "0 TRLR"}, {Unused(2, "@S1@")}},
           {{"0 HEAD", "0 @S1@ SOUR", "1 TITL x", "0 @S1@ SOUR", "1 TITL y", "0 TRLR"},
            {Wrong(4, 529), Unused(2, "@S1@")}},
           // A pointer names an identifier whatever its record type, and letter case does not matter.
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC @s1@", "0 @S1@ SOUR", "1 TITL x", "0 TRLR"}, {}},
           {{"0 HEAD", "0 " + id22 + " SOUR", "1 TITL x", "0 @I1@ INDI", "1 SOUR " + id22, "0 TRLR"}, {}},
           {{"0 HEAD", "0 " + id23 + " SOUR", "1 TITL x", "0 @I1@ INDI", "1 SOUR " + id23, "0 TRLR"},
            {Wrong(2, 547), Wrong(5, 547)}},
           {{"0 HEAD", "0 @I1@ INDI", "1 SOUR @S1@ ", "0 @S1@ SOUR", "1 TITL x", "0 TRLR"},
            {Unused(4, "@S1@")}},
           {{"0 HEAD", "0 @I1@ INDI", "1 SOUR @S2@", "1 NOTE a@@b", "1 SOUR @#DX@", "0 TRLR"},
            {Wrong(3, 282, "@S2@")}},
           {{"0 HEAD", "0 @I1@ INDI", "1 SOUR  @S1@", "0 @S1@ SOUR", "1 TITL x", "0 TRLR"},
            {General(3, 568), Unused(4, "@S1@")}},
           // Record lines: note records are passed over; a record needs a substructure and a known tag.
           {{"0 HEAD", "0 @N1@ NOTE", "0 TRLR"}, {Unused(2, "@N1@")}},
           {{"0 HEAD", "0 @S1@ SOUR", "0 TRLR"}, {General(2, 576, "SOUR"), Unused(2, "@S1@")}},
           {{"0 HEAD", "0 @S1@ SOUR"}, {Unused(2, "@S1@")}},
           {{"0 HEAD", "0 @S1@ SOUR ", "1 TITL x"}, {General(2, 567), Unused(2, "@S1@")}},
           {{"0 HEAD", "0 @X1@ _PLAC", "0 _PLAC", "0 TRLR"},
            {"N " + Wrong(2, 566), "N " + Wrong(3, 566), Unused(2, "@X1@")}},
           {{"0 HEAD", "0 @X1@ FOO", "0 @X2@", "0 TRLR"},
            {Wrong(2, 195, "FOO"), Wrong(3, 566), Unused(2, "@X1@"), Unused(3, "@X2@")}},
           {{"0 HEAD", " 1 NAME John"}, {General(2, 527), General(2, 528), Wrong(2, 195, "1")}},
           // The header line is not examined; a record on the first line is.
           {{"0 HEAD"}, {}},
           {{"0 HEAD  "}, {}},
           {{"0 @S1@ SOUR", "1 TITL x", "0 @I1@ INDI", "1 SOUR @S2@"}, {Wrong(4, 282, "@S2@"), Unused(1, "@S1@")}},
           {{" 1 X"}, {General(1, 527), General(1, 528), Wrong(1, 195, "1")}},
           {{}, {}},
       }) {
    EXPECT_EQ(References(c.lines), c.expected) << testing::PrintToString(c.lines);
  }
}

TEST(ReferenceAnalysis, LineSyntax) {
  EXPECT_EQ(References({"0 HEAD", "0 @I1@ INDI", "1 NOTE abc ", "2 CONC def", "1 NOTE", "2 CONC  x"}),
            (Texts{General(3, 567), General(6, 568)}));
  // A line that ends in one blank after its tag, followed by CONC, draws 567 twice.
  EXPECT_EQ(References({"0 HEAD", "0 @I1@ INDI", "1 NOTE ", "2 CONC x"}), (Texts{General(3, 567), General(3, 567)}));
  // Under the addendum a CONT line may end in a blank before a CONC.
  EXPECT_EQ(References({"0 HEAD", "0 @I1@ INDI", "1 NOTE a", "2 CONT b ", "2 CONC c"}), (Texts{General(4, 567)}));
  EXPECT_EQ(References({"0 HEAD", "0 @I1@ INDI", "1 NOTE a", "2 CONT b ", "2 CONC c"}, 1), Texts{});

  struct Level {
    std::string line;
    bool finding;
  };
  for (const Level& c : {Level{"1 X y", false}, Level{"99 X y", false}, Level{"00 TRLR", false},
                         Level{"07 TRLR", false}, Level{"100 X y", true}, Level{"1a X y", true},
                         Level{"a1 X y", true}, Level{"-1 X y", true}}) {
    const Texts found = References({"0 HEAD", c.line});
    const bool has528 = std::find(found.begin(), found.end(), General(2, 528)) != found.end();
    EXPECT_EQ(has528, c.finding) << c.line;
  }
}

TEST(ReferenceAnalysis, StopsInEveryPass) {
  test::HeaderRun run({"0 HEAD", "0 @S1@ SOUR", "1 TITL x", "0 @S2@ SOUR", "1 TITL y", "0 TRLR"});
  LocalProgress row;
  row.clearGoOn();  // the row was stopped: the pointer pass ends and no record is called unused
  AnalyseReferences(run.ctx(), row);
  EXPECT_EQ(WithAreas(run.store.all()), Texts{});

  test::HeaderRun stopped({"0 HEAD", " 1 X", "0 @S1@ SOUR", "0 TRLR"});
  stopped.stop.request_stop();
  LocalProgress progress;
  AnalyseReferences(stopped.ctx(), progress);
  EXPECT_TRUE(stopped.store.all().empty());
  EXPECT_EQ(progress.calls, 0);
}

// ---------------------------------------------------------------------------------------------
// Family links

std::string Missing(int line, int text, std::string_view v1, std::string_view v2) {
  return std::to_string(line) + " " + T(text, v1, v2) + " [" + T(289) + "]";
}

TEST(FamilyLinks, LinksBothSidesHoldGiveNothing) {
  EXPECT_EQ(Links({"0 HEAD", "0 @I1@ INDI", "1 FAMS @F1@", "0 @I2@ INDI", "1 FAMC @F1@", "0 @I3@ INDI",
                   "1 FAMS @F1@", "0 @F1@ FAM", "1 HUSB @I1@", "1 wife @i3@", "1 CHIL @I2@", "1 chil @I2@",
                   "0 TRLR"}),
            Texts{});
}

TEST(FamilyLinks, UnansweredLinksAndMalformedPointers) {
  struct Case {
    std::vector<std::string> lines;
    Texts expected;
  };
  for (const Case& c : std::vector<Case>{
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC @F1@", "0 @F1@ FAM", "1 HUSB @I2@", "0 TRLR"},
            {Missing(3, 365, "@I1@", "@F1@"), Missing(5, 364, "@F1@", "@I2@")}},
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC @F1@", "0 TRLR"}, {Missing(3, 365, "@I1@", "@F1@")}},
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMS @F1@", "0 @F1@ FAM", "1 WIFE @I1@", "0 TRLR"}, {}},
           {{"0 HEAD", "0 @F1@ FAM", "1 HUSB @I1@", "0 @I1@ INDI", "1 FAMC @F1@", "0 TRLR"},
            {Missing(5, 365, "@I1@", "@F1@"), Missing(3, 364, "@F1@", "@I1@")}},
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC F1", "1 FAMC F1@", "1 FAMC @F1", "1 FAMC", "1 FAMC ", "1 FAMC @F1@ x"},
            {Wrong(3, 337), Wrong(4, 338), Wrong(5, 339), Wrong(6, 337), Wrong(7, 337), Wrong(8, 339)}},
           // Blanks around a pointer value do not matter; field 3 of the FAMC line is empty, though.
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC   @F1@  ", "0 @F1@ FAM", "1 CHIL @I1@"},
            {Missing(5, 363, "@F1@", "@I1@")}},
           // Only level 1 counts on both sides.
           {{"0 HEAD", "0 @I1@ INDI", "1 BIRT", "2 FAMC @F9@", "1 FAMC @F1@", "0 @F1@ FAM", "1 EVEN", "2 CHIL @I1@"},
            {Missing(5, 365, "@I1@", "@F1@")}},
           // Two blanks leave field 3 empty: the CHIL line answers nothing but is itself answered.
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC @F1@", "0 @F1@ FAM", "1 CHIL  @I1@"},
            {Missing(3, 365, "@I1@", "@F1@")}},
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC @F1@", "1 FAMC @F1@", "0 @F1@ FAM", "1 CHIL @I1@", "1 CHIL @I1@"}, {}},
           // A repeated identifier: only the later record is walked, as check and as target.
           {{"0 HEAD", "0 @I1@ INDI", "1 FAMC @F1@", "0 @I1@ INDI", "1 NAME x", "0 @F1@ FAM", "1 CHIL @I1@"},
            {Missing(7, 363, "@F1@", "@I1@")}},
       }) {
    EXPECT_EQ(Links(c.lines), c.expected) << testing::PrintToString(c.lines);
  }
}

TEST(FamilyLinks, StoppedRowExaminesNoRecordAndBothPartsRunInOrder) {
  const std::vector<std::string> lines = {"0 HEAD", "0 @I1@ INDI", "1 FAMC @F1@", "0 @S1@ SOUR", "1 TITL", "0 TRLR"};
  test::HeaderRun run({});
  for (const std::string& line : lines) run.lines.append(line);
  const RecordIndex index = IndexOf(run.lines);

  LocalProgress row;
  row.clearGoOn();
  AnalyseFamilyLinks(run.ctx(), row, index);
  EXPECT_TRUE(run.store.all().empty());

  LocalProgress progress;
  AnalyseCrossReferences(run.ctx(), progress, index);
  EXPECT_EQ(WithAreas(run.store.all()), (Texts{Wrong(3, 282, "@F1@"), Unused(4, "@S1@"), Missing(3, 365, "@I1@", "@F1@")}));
  EXPECT_EQ(progress.position, 1);  // one individual
  EXPECT_FALSE(progress.goOn());
}

// ---------------------------------------------------------------------------------------------
// The task in parts

// A row that several threads report to at once: it keeps only its go-on flag.
class SharedProgress final : public ProgressSlot {
 public:
  bool refresh(int, int) override { return goOnFlag.load(); }
  bool goOn() const override { return goOnFlag.load(); }
  void clearGoOn() override { goOnFlag.store(false); }
  bool runOn() const override { return true; }

 private:
  std::atomic<bool> goOnFlag{true};
};

// The whole task cut into `ranges` parts, one after another or on `workers` threads.
Texts InParts(const std::vector<std::string>& lines, std::size_t ranges, int workers) {
  test::HeaderRun run({});
  for (const std::string& line : lines) run.lines.append(line);
  const RecordIndex index = IndexOf(run.lines);
  SharedProgress progress;
  WorkerPool pool(workers);
  AnalyseCrossReferences(run.ctx(), progress, index, ranges, workers > 0 ? &pool : nullptr);
  return WithAreas(run.store.all());
}

TEST(CrossReferencesInParts, EveryCutGivesTheFindingsOfOnePassInItsOrder) {
  // Each fixture puts the edge cases of the passes at every cut for some number of parts: a
  // repeated identifier, a line ending in a blank before a CONC line, pointers to records further
  // on, records nothing names, and family links whose other side is missing or further on.
  const std::vector<std::vector<std::string>> fixtures = {
      {"0 HEAD", "0 @S1@ SOUR", "1 TITL x", "0 @S1@ SOUR", "1 TITL y", "0 @I1@ INDI", "1 NOTE a ", "2 CONC b",
       "1 SOUR @S2@", "1 FAMC @F1@", "0 @S2@ SOUR", "1 TITL z", "0 @F1@ FAM", "1 CHIL @I2@", "1 HUSB @I1@",
       "0 @I2@ INDI", "1 FAMC @F1@", "1 FAMS @F2@", "0 @s1@ NOTE", "0 TRLR"},
      {"0 @F1@ FAM", "1 CHIL @I1@", "1 CHIL @I1@", "1 CHIL @I3@", "1 WIFE @I2@", "0 @I1@ INDI", "1 FAMC @F1@",
       "1 FAMC @F1@", "1 SOUR  @X@", " 1 NOTE x", "0 @I2@ INDI", "1 FAMS @F9@", "0 @I1@ INDI", "1 NAME y",
       "1 FAMC F1", "0 @I3@ INDI", "1 BIRT", "2 FAMC @F1@", "0 @X1@ FOO", "0 _PLAC"},
      {"0 HEAD", "1 NOTE x ", "2 CONC y", "0 @N1@ NOTE", "0 @N2@ NOTE ", "1 CONC  z", "0 @N1@ NOTE"},
  };
  for (const auto& lines : fixtures) {
    const Texts onePass = InParts(lines, 1, 0);
    ASSERT_GE(onePass.size(), 5u) << "the fixture shows too little";
    for (std::size_t ranges = 2; ranges <= lines.size() + 1; ++ranges) {
      EXPECT_EQ(InParts(lines, ranges, 0), onePass) << ranges << " parts, one after another";
      EXPECT_EQ(InParts(lines, ranges, 3), onePass) << ranges << " parts on three workers";
    }
  }
  // The first fixture in full, so that the comparison above compares what matters.
  EXPECT_EQ(InParts(fixtures[0], 4, 2),
            (Texts{Wrong(4, 529), General(7, 567), Wrong(19, 529), Wrong(18, 282, "@F2@"), Unused(2, "@S1@"),
                   Missing(10, 365, "@I1@", "@F1@"), Missing(18, 580, "@I2@", "@F2@"),
                   Missing(15, 364, "@F1@", "@I1@")}));
}

}  // namespace
}  // namespace vnt
