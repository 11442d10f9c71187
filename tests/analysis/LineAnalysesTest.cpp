// The line-level and header analyses, run headless over small documents: characters and "@"
// signs, declared encoding, user-defined tags, long lines and tags without data, header source and
// submitter, the record area and the progress frame they share.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "analysis/AnalysisFrame.h"
#include "analysis/LineAnalyses.h"
#include "analysis/StartAnalysis.h"
#include "document/Document.h"

namespace vnt {
namespace {

using test::T;
using test::Texts;

using Analysis = std::function<void(const CheckContext&, ProgressSlot&)>;

// "<line> <message>" for errors, "N <line> <message>" for notes, each followed by " [area]".
Texts WithAreas(const std::vector<Finding>& findings) {
  Texts out;
  for (const Finding& f : findings)
    out.push_back((f.category == FindingCategory::Note ? "N " : "") + std::to_string(f.line) + " " + f.message +
                  " [" + f.area + "]");
  return out;
}

// Runs `analysis` over `lines` and returns its findings with their areas.
Texts Analyse(const Analysis& analysis, std::initializer_list<std::string> lines, int addendum = 0) {
  test::HeaderRun run(lines, true, addendum);
  LocalProgress progress;
  analysis(run.ctx(), progress);
  return WithAreas(run.store.all());
}

struct Case {
  std::vector<std::string> lines;
  Texts expected;
};

void RunCases(const Analysis& analysis, const std::vector<Case>& cases, int addendum = 0) {
  for (const Case& c : cases) {
    test::HeaderRun run({}, true, addendum);
    for (const std::string& line : c.lines) run.lines.append(line);
    LocalProgress progress;
    analysis(run.ctx(), progress);
    EXPECT_EQ(WithAreas(run.store.all()), c.expected) << testing::PrintToString(c.lines);
  }
}

// ---------------------------------------------------------------------------------------------
// The frame

TEST(AnalysisFrame, ProgressScaleKeepsValuesBelow30000) {
  struct Scale { std::int64_t count, divisor; };
  for (const Scale& s : {Scale{-1, 1}, Scale{0, 1}, Scale{29999, 1}, Scale{30000, 10}, Scale{299999, 10},
                         Scale{300000, 100}})
    EXPECT_EQ(ProgressDivisor(s.count), s.divisor) << s.count;
}

TEST(AnalysisFrame, PassReportsScaledPositionsAndEndsAtItsMaximum) {
  test::HeaderRun run({});
  const CheckContext ctx = run.ctx();
  LocalProgress progress;
  PassFrame frame(ctx, progress, 30000);
  std::vector<int> positions;
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(frame.head(i));
    positions.push_back(progress.position);
  }
  EXPECT_EQ(positions[9], 0);
  EXPECT_EQ(positions[10], 1);
  EXPECT_EQ(positions[24], 2);
  EXPECT_EQ(progress.calls, 3);  // one call per new position
  frame.end();
  EXPECT_EQ(progress.position, 3000);
  EXPECT_EQ(progress.maximum, 3000);
  EXPECT_FALSE(progress.goOn());  // a finished row stops its button
}

TEST(AnalysisFrame, StoppedRowOrRunEndsThePassAndKeepsTheRowAsItWas) {
  test::HeaderRun run({});
  const CheckContext ctx = run.ctx();
  LocalProgress progress;
  PassFrame frame(ctx, progress, 100);
  EXPECT_TRUE(frame.head(0));
  progress.clearGoOn();
  EXPECT_FALSE(frame.head(1));
  frame.end();  // the row shows its end; its go-on flag was the user's to clear
  EXPECT_EQ(progress.position, 100);

  LocalProgress other;
  PassFrame stopped(ctx, other, 100);
  run.stop.request_stop();
  EXPECT_FALSE(stopped.head(0));
  stopped.end();
  EXPECT_EQ(other.calls, 0);
  EXPECT_TRUE(other.goOn());
}

TEST(AnalysisFrame, EveryLineAnalysisEndsOnAnEmptyTableAndHonoursAStop) {
  const std::vector<std::pair<std::string, Analysis>> analyses = {
      {"at", AnalyseAtSigns},
      {"encoding", [](const CheckContext& c, ProgressSlot& s) { AnalyseEncoding(c, s, {}); }},
      {"tags", AnalyseIndividualTags},
      {"nodata", AnalyseNoData},
      {"source", [](const CheckContext& c, ProgressSlot& s) { AnalyseHeaderSource(c, s, 0); }}};
  for (const auto& [name, analysis] : analyses) {
    test::HeaderRun empty({});
    LocalProgress progress;
    analysis(empty.ctx(), progress);
    EXPECT_TRUE(empty.store.all().empty()) << name;
    EXPECT_FALSE(progress.goOn()) << name;  // the end sequence ran

    // Stopped before it starts: no finding, no progress, nothing cleared.
    test::HeaderRun stopped({"2 _X\t@", "0 @I:1@ INDI", std::string(300, 'x')});
    stopped.stop.request_stop();
    LocalProgress untouched;
    analysis(stopped.ctx(), untouched);
    EXPECT_TRUE(stopped.store.all().empty()) << name;
    EXPECT_EQ(untouched.calls, 0) << name;
  }
}

// ---------------------------------------------------------------------------------------------
// Characters and "@" signs

TEST(AtSignAnalysis, LevelJumpsAndControlCharacters) {
  const std::string level = " [" + T(357) + "]", general = " [" + T(546) + "]";
  RunCases(AnalyseAtSigns, {
      {{"2 X"}, {"1 " + T(358) + level}},
      {{"0 HEAD", "1 SOUR x", "3 VERS y"}, {"3 " + T(358) + level}},
      {{"1 X", "3 X", "1 Y"}, {"2 " + T(358) + level}},
      {{"1 X", "2 X", "abc", "2 Y"}, {"4 " + T(358) + level}},
      {{"1 NOTE a\x1B" "b"}, {"1 " + T(601) + general}},
      {{"1 NOTE a\tb"}, {"1 " + T(602) + general}},
      {{"1 NOTE \x01\t"}, {"1 " + T(601) + general, "1 " + T(602) + general}},
      {{"1 NOTE a\x7F\xC2\xA0"}, {}},
  });
}

TEST(AtSignAnalysis, IdentifiersPointersAndDoubledSigns) {
  const std::string at = " [" + T(355) + "]";
  const std::string hash = T(524) + at, reserved = T(525) + at, enclosed = T(523) + at, doubled = T(356) + at;
  struct Line {
    std::string line;
    std::string finding;  // empty: none
  };
  for (const Line& c : std::vector<Line>{
           {"1 NOTE @N1@", ""},
           {"1 NOTE @N1", doubled},
           {"1 NOTE @#N1@", hash},
           {"1 NOTE @N:1@", reserved},
           {"1 NOTE @N!:1@", reserved},
           {"1 SOUR @S!1@", reserved},
           {"1 FAMC @F!1@", ""},
           {"1 HUSB @I:1@", ""},
           {"0 @I!1@ INDI", reserved},
           {"0 @#I1@ INDI", hash},
           {"0 @I1 INDI", enclosed},
           {"0 I1@ INDI", enclosed},
           {"0 I1 INDI", ""},
           {"0 @S!1@ SUBN", ""},
           {"0 I1@", ""},
           {"1 CONT a@b", doubled},
           {"1 CONT a@@@b", doubled},
           {"1 CONT a@@b", ""},
           {"1 CONT @@@@", ""},
           {"1 CONT a@@ CONT b@", ""},
           {"1 TEXT @#DJULIAN@ 1700", doubled},
           {"1 DATE @#DJULIAN@ 1700", ""},
           {"0 @N1@ NOTE a@b", ""},
           {"1 note a@b", doubled},
           {"1 note @n1@", ""},
           {"1 @N1@", ""},
           {" 1 NOTE a@b", ""},
           // Tag lists are matched by whole entries: a piece of a tag selects no test.
           {"1 FA @#X@", ""},
           {"1 NOT a@b", ""},
       }) {
    const Texts expected = c.finding.empty() ? Texts{} : Texts{"1 " + c.finding};
    EXPECT_EQ(Analyse(AnalyseAtSigns, {c.line}), expected) << c.line;
  }
  // Several findings on one line, in their order.
  EXPECT_EQ(Analyse(AnalyseAtSigns, {"1 X", "3 NOTE a@b"}),
            (Texts{"2 " + T(358) + " [" + T(357) + "]", "2 " + doubled}));
}

// ---------------------------------------------------------------------------------------------
// Record area and declared encoding

TEST(RecordArea, TakesTheRowOfTheWholeRecordTag) {
  test::HeaderRun run({});
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(RecordArea(ctx, "HEAD", ""), T(473));
  EXPECT_EQ(RecordArea(ctx, "@F1@", "FAM"), T(374) + "@F1@");
  EXPECT_EQ(RecordArea(ctx, "@I1@", "indi"), T(373) + "@I1@");
  EXPECT_EQ(RecordArea(ctx, "@L1@", "_LOC"), T(368) + "@L1@");
  EXPECT_EQ(RecordArea(ctx, "@N1@", "NOTE text"), T(496) + "@N1@");
  EXPECT_EQ(RecordArea(ctx, "TRLR", ""), T(496) + "TRLR");
}

const Analysis kEncoding = [](const CheckContext& c, ProgressSlot& s) { AnalyseEncoding(c, s, {}); };

TEST(EncodingAnalysis, IllFormedLinesAreReportedUnderTheirRecord) {
  const std::string bad = "1 NAME J\xE4rg";
  RunCases(kEncoding, {
      {{"0 HEAD", "1 CHAR UTF-8", "0 @I1@ INDI", bad, "1 SEX M", bad, bad, "0 TRLR"},
       {"4 " + T(510) + " [" + T(373) + "@I1@]", "6 " + T(510) + " [" + T(373) + "@I1@]",
        "7 " + T(510) + " [" + T(373) + "@I1@]"}},
      {{"0 HEAD", "1 NAME \xC3\xA4"}, {}},
      {{bad}, {"1 " + T(510) + " []"}},
      {{"0 @I1@ INDI \xFF"}, {"1 " + T(510) + " [" + T(496) + "@I1@]"}},
      {{"0 HEAD", bad}, {"2 " + T(510) + " [" + T(473) + "]"}},
      {{"0 @N1@ NOTE text", bad}, {"2 " + T(510) + " [" + T(496) + "@N1@]"}},
      {{"0  @I1@ INDI", bad}, {"2 " + T(510) + " [" + T(373) + "@I1@]"}},
      {{"0 @I1@  INDI", bad}, {"2 " + T(510) + " [" + T(496) + "@I1@]"}},
      {{" 0 @I1@ INDI", bad}, {"2 " + T(510) + " [" + T(496) + "0]"}},
      {{"0", bad}, {"2 " + T(510) + " [" + T(496) + "]"}},
      {{"0 TRLR", bad}, {"2 " + T(510) + " [" + T(496) + "TRLR]"}},
  });
}

TEST(EncodingAnalysis, FindsTheLoadsMarksThatTheDecodedTextHides) {
  // Declares UTF-8 but holds ISO Latin 1: the load shows U+FFFD; the marks keep what it was.
  const std::string file = "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME J\xE4rg /M\xFCller/\n1 SEX M\n"
                           "0 @I2@ INDI\n1 NAME Ok\n0 TRLR\n";
  Document doc;
  ASSERT_EQ(doc.loadBytes(file, "latin.ged").outcome, LoadOutcome::Loaded);
  ASSERT_TRUE(IsWellFormedUtf8(doc.lines()[3]));

  auto findings = [&](const LineTable& lines) {
    FindingStore store;
    CheckContext ctx(lines, {}, test::German(), store);
    LocalProgress progress;
    AnalyseEncoding(ctx, progress, doc.badByteMarks());
    return WithAreas(store.all());
  };
  EXPECT_EQ(findings(doc.lines()), (Texts{"4 " + T(510) + " [" + T(373) + "@I1@]"}));

  // Edits after the load move the line; the mark goes with it, and an edited line carries none.
  LineTable edited = doc.lines();
  edited.remove(1);
  EXPECT_EQ(findings(edited), (Texts{"3 " + T(510) + " [" + T(373) + "@I1@]"}));
  edited.set(2, "1 NAME Neu");
  EXPECT_EQ(findings(edited), Texts{});

  // A file read in its declared single-byte encoding has nothing to report.
  Document latin;
  ASSERT_EQ(latin.loadBytes("0 HEAD\n1 CHAR ANSI\n0 @I1@ INDI\n1 NAME J\xE4rg\n0 TRLR\n", "ansi.ged").outcome,
            LoadOutcome::Loaded);
  FindingStore store;
  CheckContext ctx(latin.lines(), {}, test::German(), store);
  LocalProgress progress;
  AnalyseEncoding(ctx, progress, latin.badByteMarks());
  EXPECT_TRUE(store.all().empty());
}

// A file the load read as UTF-8 against its CHAR value: every line holding a multi-byte sequence
// is one that a program honouring the CHAR line reads wrongly. The run learns it from the load.
TEST(EncodingAnalysis, UnicodeReadAgainstTheCharValueIsReportedAtEachLineOutsideAscii) {
  struct Case {
    std::string charLine;   // "" for none
    bool reported;
  };
  const std::vector<Case> cases = {{"1 CHAR ANSEL\n", true}, {"1 CHAR ASCII\n", true}, {"", true},
                                   {"1 CHAR UTF-8\n", false}};
  for (const Case& c : cases) {
    const std::string file = "0 HEAD\n" + c.charLine +
                             "0 @I1@ INDI\n1 NAME J\xC3\xBCrgen /M\xC3\xBCller/\n1 SEX M\n"
                             "0 @F1@ FAM\n1 NOTE Gr\xC3\xBC\xC3\x9F" "e\n1 NOTE plain\n0 TRLR\n";
    Document doc;
    ASSERT_EQ(doc.loadBytes(file, "u.ged").outcome, LoadOutcome::Loaded);
    ASSERT_EQ(doc.lines()[c.charLine.empty() ? 2 : 3], "1 NAME J\xC3\xBCrgen /M\xC3\xBCller/");  // read as UTF-8
    const int shift = c.charLine.empty() ? 0 : 1;
    const Texts expected =
        c.reported ? Texts{std::to_string(3 + shift) + " " + T(510) + " [" + T(373) + "@I1@]",
                           std::to_string(6 + shift) + " " + T(510) + " [" + T(374) + "@F1@]"}
                   : Texts{};
    for (const bool by551 : {false, true}) {
      StartRequest request;
      request.input = InputFrom(doc);
      request.choice = {by551, 0};
      request.options.synchronous = true;
      request.showNotice = [](const std::string&) {};
      test::German();
      const auto run = MakeAnalysisRun(std::move(request));
      ASSERT_TRUE(run);
      run->Start();
      Texts found;
      for (const Finding& f : run->findings.all())
        if (f.message == T(510)) found.push_back(std::to_string(f.line) + " " + f.message + " [" + f.area + "]");
      EXPECT_EQ(found, expected) << c.charLine << (by551 ? " 5.5.1" : " 5.5");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// User-defined tags

TEST(IndividualTagAnalysis, NotesUserTagsAndKnowsTheAddendumsOwn) {
  const std::string area = " [" + T(288) + "]";
  const std::string uid = T(584) + " [_UID]";
  struct Tag {
    int addendum;
    std::string line;
    std::string finding;  // "N" a note with the line as message, "U" the _UID error, "" none
  };
  for (const Tag& c : std::vector<Tag>{
           {0, "1 _UID 123", "N"},
           {0, "2 _RUFNAME Hans  ", "N"},
           {1, "1 _UID 123", ""},
           {2, "1 _UID", ""},
           {1, "2 _UID 123", "U"},
           {2, "11 _UID 123", "U"},
           {1, "01 _UID 123", "U"},
           {1, "2 _uid x", "U"},
           {1, "1 _uid x", ""},
           {0, "2 _uid x", "N"},
           {2, "3 _RUFNAME Hans", ""},
           {1, "1 _NAMC x", "N"},
           {1, "1 _FPOST x", "N"},
           // Whole entries only: pieces of the list are no addendum tags.
           {1, "1 _NAM x", "N"},
           {1, "1 _ x", "N"},
           {1, "1 _UID_WITN x", "N"},
           {0, "0 @L1@ _LOC", ""},
           {0, "0 _X y", "N"},
           {0, "1  _X y", ""},
           {0, " 1 _X y", ""},
           {0, "1 NAME _x", ""},
       }) {
    Texts expected;
    if (c.finding == "N") expected = {"N 1 " + c.line + area};
    if (c.finding == "U") expected = {"1 " + uid};
    EXPECT_EQ(Analyse(AnalyseIndividualTags, {c.line}, c.addendum), expected) << c.addendum << " " << c.line;
  }
  // The note carries its line number and the line as it stands, even when it looks like a field mark.
  EXPECT_EQ(Analyse(AnalyseIndividualTags, {"0 HEAD", "1 _X a|#|b"}), (Texts{"N 2 1 _X a|#|b" + area}));
}

// ---------------------------------------------------------------------------------------------
// Long lines and tags without data

TEST(NoDataAnalysis, LongLinesAreCountedInCharacters) {
  const std::string head = "0 HEAD";
  const std::string line255 = "1 NOTE " + std::string(248, 'x');
  std::string umlauts = "1 NOTE ";  // 255 characters, 503 bytes
  for (int k = 0; k < 248; ++k) umlauts += "\xC3\xA4";
  RunCases(AnalyseNoData, {
      {{head, line255}, {}},
      {{head, line255 + "x"}, {"2 " + T(574) + " [" + T(473) + "]"}},
      {{head, umlauts}, {}},
      // A record line is still measured under the record before it; the first line has no area.
      {{"1 NOTE " + std::string(250, 'y'), "0 @I1@ INDI " + std::string(250, 'y')},
       {"1 " + T(574) + " []", "2 " + T(574) + " []"}},
      {{head, "1 SOUR x", "0 @I1@ INDI " + std::string(250, 'y')}, {"3 " + T(574) + " [" + T(473) + "]"}},
  });
}

TEST(NoDataAnalysis, TagsWithoutValueOrSubstructure) {
  const std::string indi = " [" + T(373) + "@I1@]";
  auto listed = [](std::string tag) { return T(511, tag) + " (Grammar Rules; Page 10)"; };
  RunCases(AnalyseNoData, {
      {{"0 @I1@ INDI", "1 BIRT", "2 DATE 1900"}, {}},
      {{"0 @I1@ INDI", "1 BIRT", "1 SEX M"}, {"2 " + listed("BIRT") + indi}},
      {{"0 @I1@ INDI", "1 BIRT"}, {"2 " + listed("BIRT") + indi}},
      {{"0 @I1@ INDI", "1 birt", "1 SEX M"}, {"2 " + listed("birt") + indi}},
      {{"0 @I1@ INDI", "1 BIRT ", "1 SEX M"}, {"2 " + listed("BIRT") + indi}},
      {{"0 @I1@ INDI", "1 BIRT  ", "1 SEX M"}, {}},
      {{"0 @I1@ INDI", "1 NAME", "2 GIVN A"}, {"2 " + T(517, "NAME") + indi}},
      {{"0 @I1@ INDI", "1 NOTE x", "2 CONT"}, {}},
      {{"0 @I1@ INDI", "1 NOTE x", "2 CONC"}, {"3 " + T(517, "CONC") + indi}},
      {{"0 @I1@ INDI", "1 _UID"}, {}},
      // A BLOB's data follows in CONT lines.
      {{"0 @M1@ OBJE", "1 BLOB", "2 CONT .HM.......k.1..F"}, {}},
      {{"0 @M1@ OBJE", "1 BLOB", "1 FORM bmp"}, {"2 " + listed("BLOB") + " [" + T(372) + "@M1@]"}},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "0 TRLR"}, {}},
      {{"0 HEAD", "0 TRLR"}, {"1 " + listed("HEAD") + " [" + T(473) + "]"}},
      // Whole entries only: a piece of a listed tag is not listed.
      {{"0 @I1@ INDI", "1 DEA", "2 DATE 1900"}, {"2 " + T(517, "DEA") + indi}},
      {{"0 @I1@", "0 TRLR"}, {"1 " + T(517, "@I1@") + " [" + T(496) + "@I1@]"}},
      {{"0 @F1@ FAM", "1 MARR", "1 HUSB @I1@"}, {"2 " + listed("MARR") + " [" + T(374) + "@F1@]"}},
      {{"0 @N1@ NOTE text", "1 NAME"}, {"2 " + T(517, "NAME") + " [" + T(496) + "@N1@]"}},
      // An empty tag field leaves the whole line as the rest.
      {{"0 HEAD", "1", "1   BIRT"}, {}},
  });
}

TEST(NoDataAnalysis, SchemaDefinitionsAreSkippedUpToTheNextLevelOneLineWithoutValue) {
  const std::string head = " [" + T(473) + "]";
  RunCases(AnalyseNoData, {
      {{"0 HEAD", "1 _SCHEMA", "2 INDI", "3 _X", "4 _TYPE", "1 _SKIP", "1 GEDC", "2 VERS 5.5.1"}, {}},
      {{"0 HEAD", "1 _SCHEMA", "2 INDI", "1 VERS x", "2 FOO", "1 XYZ", "1 ABC", "2 X y"},
       {"7 " + T(517, "ABC") + head}},
      {{"0 HEAD", "1 _SCHEMA x", "2 FOO", "2 X y"}, {"3 " + T(517, "FOO") + head}},
  });
}

// ---------------------------------------------------------------------------------------------
// Header source and submitter

TEST(HeaderAnalyses, SearchTheFirstRecordForSourceAndSubmitter) {
  const std::string sourceNote = "N 0 " + T(322) + " [" + T(320) + "]";
  const std::string submitterError = "0 " + T(325) + " [" + T(323) + "]";
  const Analysis both = [](const CheckContext& c, ProgressSlot& s) {
    AnalyseHeaderSource(c, s, 3);
    LocalProgress own;  // each has its row
    AnalyseHeaderSubmitter(c, own);
  };
  RunCases(both, {
      {{"0 HEAD", "1 SOUR X", "1 SUBM @U1@", "0 TRLR"}, {}},
      {{"0 HEAD", "1 SUBM", "0 TRLR"}, {sourceNote}},
      {{"0 HEAD", "1 SOUR X", "0 TRLR"}, {submitterError}},
      {{"0 HEAD", "1 NOTE has 1 sour and 1 subm in it"}, {}},
      {{"0 HEAD", "11 SOUR x", "11 SUBM x"}, {}},
      {{"0 HEAD", "1 SUBN @S1@", "0 @U1@ SUBM", "1 SOUR x", "1 SUBM y"}, {sourceNote, submitterError}},
      {{"0 @I1@ INDI", "1 SOUR @S1@", "1 SUBM @U1@"}, {}},
      // The submitter search begins at the second line, the source search at the first.
      {{"1 SUBM x", "1 SOUR x"}, {submitterError}},
      {{"1 SOUR x", "SUBM", "1 SUBM x"}, {submitterError}},
      {{}, {}},
  });
}

TEST(HeaderAnalyses, ProgressOfSourceRunsOverTheSourRecords) {
  test::HeaderRun run({"0 HEAD", "1 SOUR x"});
  LocalProgress none, many;
  AnalyseHeaderSource(run.ctx(), none, 0);
  EXPECT_EQ(none.position, 0);
  EXPECT_EQ(none.maximum, 0);
  AnalyseHeaderSource(run.ctx(), many, 30000);
  EXPECT_EQ(many.maximum, 3000);

  // A stopped submitter row ends its search, and the error follows all the same.
  test::HeaderRun stopped({"0 HEAD", "1 SOUR x", "1 SUBM @U1@"});
  LocalProgress row;
  row.clearGoOn();
  AnalyseHeaderSubmitter(stopped.ctx(), row);
  EXPECT_EQ(WithAreas(stopped.store.all()), (Texts{"0 " + T(325) + " [" + T(323) + "]"}));
}

}  // namespace
}  // namespace vnt
