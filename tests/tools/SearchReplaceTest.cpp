#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "TestLines.h"
#include "core/Codepages.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "platform/Platform.h"
#include "tools/SearchReplace.h"

using namespace vnt;
using namespace vnt::tools;
using vnt::test::Lines;
using vnt::test::LinesOf;

namespace {

class SearchReplace : public ::testing::Test {
 protected:
  void SetUp() override { SetLanguages(); }
};

LineTable Sample() {
  return Lines({"0 HEAD", "1 NAME Hans /MEIER/", "1 NAME Anna /Meier/", "2 PLAC Überlingen",
                "1 NOTE meier meier meier", "0 TRLR"});
}

// A table's options are made by a call, not by braces inside its braces: there g++ 12 at -O3
// (Release) takes the search string of every row for "maybe uninitialized", a false alarm that
// warnings as errors would turn into a failed build.
SearchOptions Options(const char* search, bool regex, bool ignoreCase) { return {search, regex, ignoreCase}; }

}  // namespace

TEST_F(SearchReplace, HitsPlainAndRegex) {
  struct Case {
    SearchOptions options;
    std::vector<LineIndex> hits;
  };
  const std::vector<Case> cases = {
      {Options("meier", false, false), {1, 2, 4}},       // plain ignores case whatever the box says
      {Options("HEAD", false, false), {0}},              // the first line counts from 0
      {Options("üBERLINGEN", false, false), {3}},        // case folding beyond ASCII
      {Options("Meier", true, false), {2}},              // regex: case counts with the box off
      {Options("Meier", true, true), {1, 2, 4}},         // and not with it on
      {Options("^1 NAME .*/$", true, false), {1, 2}},
      {Options("x*", true, false), {0, 1, 2, 3, 4, 5}},  // an empty match is a hit and ends
      {Options("Schmidt", false, false), {}},
  };
  const LineTable lines = Sample();
  for (const Case& c : cases) {
    const HitList hits = ListHits(lines, c.options);
    EXPECT_EQ(hits.status, HitList::Status::Listed) << c.options.search;
    EXPECT_EQ(hits.lines, c.hits) << c.options.search;
  }
  EXPECT_EQ(HitCountLabel(3), "3 Fundstellen");
  EXPECT_EQ(HitCountLabel(0), "Keine Fundstellen");
}

TEST_F(SearchReplace, HitsRefuseEmptyAndBadPatterns) {
  const LineTable lines = Sample();
  EXPECT_EQ(ListHits(lines, {"", true, false}).status, HitList::Status::EmptySearch);
  // \C (one byte, whatever the character) would reach inside a character: refused as well.
  for (const char* pattern : {"(Meier", "\\C", "Meier|\\C"}) {
    const HitList bad = ListHits(lines, {pattern, true, false});
    EXPECT_EQ(bad.status, HitList::Status::BadPattern) << pattern;
    EXPECT_TRUE(bad.lines.empty()) << pattern;
    EXPECT_FALSE(bad.tooComplex) << pattern;
    EXPECT_THROW(Matcher({pattern, true, false}), PatternError) << pattern;
  }
  // A plain search for pattern characters is literal.
  EXPECT_EQ(ListHits(Lines({"a (b", "c"}), {"(b", false, false}).lines, std::vector<LineIndex>{0});
  EXPECT_EQ(ListHits(Lines({"a \\C", "c"}), {"\\c", false, false}).lines, std::vector<LineIndex>{0});
}

TEST_F(SearchReplace, CatastrophicPatternEndsWithANotice) {
  LineTable lines = Lines({"0 HEAD", std::string(40, 'a') + "!"});
  const HitList hits = ListHits(lines, {"(a+)+$", true, false});
  EXPECT_EQ(hits.status, HitList::Status::BadPattern);
  EXPECT_TRUE(hits.tooComplex);
  const ReplaceResult result = ReplaceAll(lines, {"(a+)+$", true, false}, "x");
  EXPECT_EQ(result.changedLines, 0u);
  // A valid pattern that is only too costly is not called faulty.
  EXPECT_EQ(result.notices, (std::vector<std::string>{Text(670), "Es wurden 0 Zeilen verändert."}));
  EXPECT_EQ(lines[1], std::string(40, 'a') + "!");
}

// Find next and the list of all hits are one engine: stepping through a document finds exactly
// the listed lines, in every mode.
TEST_F(SearchReplace, FindNextStepsThroughTheListedLines) {
  const LineTable lines = Lines({"0 HEAD", "1 NAME Hans /MEIER/", "1 NAME Anna /Meier/", "2 PLAC Überlingen",
                                 "1 NOTE meier (x)", "1 NOTE \xff\xfe Meier", "0 TRLR"});
  const std::vector<SearchOptions> searches = {
      {"meier", false, false}, {"üBER", false, false}, {"(x)", false, false}, {"Meier", true, false},
      {"meier", true, true},   {"^1 NOTE", true, false}, {"/$", true, false}, {"x*", true, false},
      {"nobody", false, false}};
  for (const SearchOptions& search : searches) {
    const Matcher matcher(search);
    std::vector<LineIndex> stepped;
    for (LineHit hit = FindNextHit(lines, matcher, 0); hit.line >= 0; hit = FindNextHit(lines, matcher, hit.line + 1))
      stepped.push_back(static_cast<LineIndex>(hit.line));
    EXPECT_EQ(stepped, ListHits(lines, search).lines) << search.search;
  }
  // The hit's byte range, for selecting the found text.
  const LineHit umlaut = FindNextHit(lines, Matcher({"üBER", false, false}), 0);
  EXPECT_EQ(umlaut.line, 3);
  EXPECT_EQ(lines[3].substr(umlaut.offset, umlaut.length), "Über");
  const LineHit group = FindNextHit(lines, Matcher({"/(M\\w+)/", true, false}), 2);
  EXPECT_EQ(lines[2].substr(group.offset, group.length), "/Meier/");
}

// A pattern's classes take a character beyond ASCII as one character that is no letter, digit or
// space of theirs (\w, \d, \s and \b know ASCII only), in find next, the hit list and replace-all
// alike: umlauts, ß, €, an emoji, a lone combining accent, also on a line with an invalid byte.
TEST_F(SearchReplace, ClassesTakeCharactersBeyondAsciiAsOneCharacter) {
  const std::vector<std::string> characters = {"\xC3\xBC", "\xC3\x9F", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                               "\xCC\x81"};
  struct Case {
    std::string pattern;
    bool matches;
  };
  const std::vector<Case> classes = {{"<\\W>", true}, {"<\\S>", true},  {"<\\D>", true}, {"<[^x]>", true},
                                     {"<.>", true},   {"a\\b", true},   {"<\\w>", false}, {"<\\d>", false},
                                     {"<\\s>", false}, {"<..>", false}};
  for (const std::string& character : characters) {
    for (const bool invalidByte : {false, true}) {
      const std::string line =
          std::string("1 NOTE ") + (invalidByte ? "\xFF " : "") + "a" + character + "<" + character + ">";
      const LineTable lines = Lines({"0 HEAD", line, "0 TRLR"});
      for (const Case& c : classes) {
        const std::string what = c.pattern + " on " + line;
        const SearchOptions search{c.pattern, true, false};
        const HitList hits = ListHits(lines, search);
        EXPECT_EQ(hits.status, HitList::Status::Listed) << what;
        EXPECT_EQ(hits.lines, c.matches ? std::vector<LineIndex>{1} : std::vector<LineIndex>{}) << what;
        const LineHit hit = FindNextHit(lines, Matcher(search), 0);
        EXPECT_EQ(hit.line, c.matches ? 1 : -1) << what;
        const bool whole = c.matches && c.pattern != "a\\b";  // the match is "<", the character, ">"
        if (whole) {
          EXPECT_EQ(lines[1].substr(hit.offset, hit.length), "<" + character + ">") << what;
        }

        LineTable replaced = lines;
        const ReplaceResult result = ReplaceAll(replaced, search, "[$0]");
        EXPECT_EQ(result.changedLines, c.matches ? 1u : 0u) << what;
        if (whole) {
          EXPECT_EQ(replaced[1], line.substr(0, line.size() - character.size() - 2) + "[<" + character + ">]") << what;
        }
      }
    }
  }

  LineTable lines = Lines({"0 HEAD", "1 NAME Anna /M\xC3\xBCller/", "2 PLAC K\xC3\xB6ln, Stra\xC3\x9F" "e 1"});
  for (const char* pattern : {"M\\Wller", "M\\Sller", "M\\Dller"})
    EXPECT_EQ(ListHits(lines, {pattern, true, false}).lines, std::vector<LineIndex>{1}) << pattern;
  EXPECT_EQ(ListHits(lines, {"K\\Wln", true, false}).lines, std::vector<LineIndex>{2});
  ReplaceAll(lines, {"\\S+", true, false}, "<$0>");
  EXPECT_EQ(lines[1], "<1> <NAME> <Anna> </M\xC3\xBCller/>");
  EXPECT_EQ(lines[2], "<2> <PLAC> <K\xC3\xB6ln,> <Stra\xC3\x9F" "e> <1>");
}

// A pattern the engine rejects is a bad pattern; every limit, of one line or of the whole run, is
// the one limit outcome: no hit listed, no line replaced, the same message each time.
TEST_F(SearchReplace, LimitsEndEveryRunTheSameWay) {
  EXPECT_THROW(
      {
        try {
          Matcher bad({"(Meier", true, false});
        } catch (const PatternError& error) {
          EXPECT_FALSE(error.tooComplex());
          throw;
        }
      },
      PatternError);

  // The only "b" lies beyond the first stretch of lines that the work limit lets through.
  LineTable lines = Lines({"0 HEAD", "1 NOTE " + std::string(40, 'a') + "!"});
  for (int i = 0; i < 100; ++i) lines.append("1 NOTE c");
  lines.append("1 NOTE b");
  const std::size_t b = lines.size() - 1;
  const std::string limitMessage = ListHits(lines, {"(a+)+$", true, false}).error;
  EXPECT_FALSE(limitMessage.empty());
  struct Case {
    const char* name;
    SearchOptions search;
    WorkBudget work;
  };
  for (const Case& c : {Case{"one line over the match limit", {"(a+)+$", true, false}, kSearchWorkLimit},
                        Case{"the run over its work limit", {"b", true, false}, std::chrono::nanoseconds(0)},
                        Case{"plain text over the work limit", {"b", false, false}, std::chrono::nanoseconds(0)}}) {
    const HitList hits = ListHits(lines, c.search, c.work);
    EXPECT_EQ(hits.status, HitList::Status::BadPattern) << c.name;
    EXPECT_TRUE(hits.tooComplex) << c.name;
    EXPECT_TRUE(hits.lines.empty()) << c.name;
    EXPECT_EQ(hits.error, limitMessage) << c.name;

    const ReplaceResult replaced = ReplaceAll(lines, c.search, "x", c.work);
    EXPECT_EQ(replaced.changedLines, 0u) << c.name;
    // The count follows only for a regular expression, as after every regular expression.
    std::vector<std::string> notices{Text(670)};
    if (c.search.regex) notices.push_back("Es wurden 0 Zeilen verändert.");
    EXPECT_EQ(replaced.notices, notices) << c.name;
    EXPECT_EQ(lines[b], "1 NOTE b") << c.name;

    try {
      FindNextHit(lines, Matcher(c.search), 0, {}, c.work);
      ADD_FAILURE() << c.name;
    } catch (const PatternError& error) {
      EXPECT_TRUE(error.tooComplex()) << c.name;
      EXPECT_EQ(error.what(), limitMessage) << c.name;
    }
  }
}

// A stop requested by the user ends every run without a result and without a word: no hit, no
// line planned, no notice.
TEST_F(SearchReplace, RequestedStopEndsEveryRunWithNothing) {
  LineTable lines = Lines({"0 HEAD", "1 NOTE a"});
  for (int i = 0; i < 1000; ++i) lines.append("1 NOTE a" + std::to_string(i));
  std::stop_source stop;
  stop.request_stop();
  for (const SearchOptions& search : {SearchOptions{"a", false, false}, SearchOptions{"a", true, false}}) {
    const HitList hits = ListHits(lines, search, kSearchWorkLimit, stop.get_token());
    EXPECT_EQ(hits.status, HitList::Status::Stopped) << search.regex;
    EXPECT_TRUE(hits.lines.empty()) << search.regex;
    const ReplaceResult plan = PlanReplaceAll(lines, search, "b", kSearchWorkLimit, stop.get_token());
    EXPECT_TRUE(plan.stopped) << search.regex;
    EXPECT_TRUE(plan.pending.empty()) << search.regex;
    EXPECT_TRUE(plan.notices.empty()) << search.regex;
    EXPECT_EQ(plan.changedLines, 0u) << search.regex;
    const LineHit hit = FindNextHit(lines, Matcher(search), 0, stop.get_token());
    EXPECT_TRUE(hit.stopped) << search.regex;
    EXPECT_EQ(hit.line, -1) << search.regex;
  }
}

// A group under a repeat on long lines: the JIT's stack grows, and a line too long even for that
// is matched by the interpreter or ends as a limit, never as a bad pattern.
TEST_F(SearchReplace, GroupUnderRepeatOnLongLines) {
  const std::string words = [] {
    std::string text;
    while (text.size() < 3000) text += "anna berg carl dorn ";
    return text;
  }();
  LineTable lines = Lines({"0 HEAD", "1 NOTE " + words, "1 NOTE X" + words});
  const SearchOptions search{"( |[a-z])+$", true, false};
  const HitList hits = ListHits(lines, search);
  EXPECT_EQ(hits.status, HitList::Status::Listed) << hits.error;
  EXPECT_EQ(hits.lines, (std::vector<LineIndex>{1, 2}));
  const ReplaceResult replaced = ReplaceAll(lines, search, "");
  EXPECT_EQ(replaced.changedLines, 2u);
  EXPECT_EQ(lines[1], "1 NOTE");
  EXPECT_EQ(lines[2], "1 NOTE X");

  for (std::size_t size : {100'000u, 3'000'000u}) {
    const LineTable huge = Lines({"0 HEAD", "1 NOTE " + std::string(size, 'a')});
    const HitList result = ListHits(huge, search);
    if (result.status == HitList::Status::Listed) EXPECT_EQ(result.lines, std::vector<LineIndex>{1}) << size;
    else EXPECT_TRUE(result.tooComplex) << size;
  }
}

TEST_F(SearchReplace, ReplaceAllTable) {
  struct Case {
    const char* name;
    SearchOptions options;
    std::string replacement;
    std::vector<std::string> after;
    std::size_t changed;
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {"first line never changes", {"HEAD", false, false}, "KOPF",
       {"0 HEAD", "1 KOPF"}, 1, {}},
      {"plain ignores case, same bytes are not counted", {"meier", false, false}, "Meier",
       {"0 HEAD", "1 Meier", "1 Meier"}, 1, {}},
      {"plain inserts the replacement literally", {"a.b", false, false}, "$1\\",
       {"0 HEAD", "1 $1\\ axb"}, 1, {}},
      {"regex with the same text counts 0", {"Meier", true, false}, "Meier",
       {"0 HEAD", "1 MEIER", "1 Meier"}, 0, {"Es wurden 0 Zeilen verändert."}},
      {"regex case counts with the box off", {"Meier", true, false}, "X",
       {"0 HEAD", "1 MEIER", "1 X"}, 1, {"Es wurden 1 Zeilen verändert."}},
      {"regex case-less with the box on", {"Meier", true, true}, "X",
       {"0 HEAD", "1 X", "1 X"}, 2, {"Es wurden 2 Zeilen verändert."}},
      {"groups and lines not occurrences", {"(\\w)(\\d)", true, false}, "$2$1",
       {"0 HEAD", "1 1a 2b 3c"}, 1, {"Es wurden 1 Zeilen verändert."}},
      {"empty match does not loop", {"x*", true, false}, "-",
       {"0 HEAD", "-a-b-"}, 1, {"Es wurden 1 Zeilen verändert."}},
      {"bad pattern changes nothing", {"(", true, false}, "x",
       {"0 HEAD", "1 ("}, 0, {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"a byte inside a character is no pattern", {"M\\C", true, false}, "X",
       {"0 HEAD", "1 NAME Anna /M\xC3\xBCller/"}, 0,
       {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"bad replacement changes nothing", {"b", true, false}, "$9",
       {"0 HEAD", "1 a", "1 b"}, 0, {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"a group number past any pattern's", {"a", true, false}, "X$3000000000",
       {"0 HEAD", "1 a"}, 0, {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"the same braced, without a match", {"q", true, false}, "X${99999999999}",
       {"0 HEAD", "1 a"}, 0, {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"a group or a name the pattern lacks, without a match", {"(q)", true, false}, "$1$2${n}",
       {"0 HEAD", "1 a"}, 0, {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"a form the engine does not read", {"a", true, false}, "${*NAME}",
       {"0 HEAD", "1 a"}, 0, {"Fehlerhafte Regular Expression.", "Es wurden 0 Zeilen verändert."}},
      {"empty search is refused", {"", false, false}, "x",
       {"0 HEAD", "1 ab"}, 0, {"Kein Suchtext angegeben."}},
      {"empty regex search is refused", {"", true, false}, "x",
       {"0 HEAD", "1 ab"}, 0, {"Kein Suchtext angegeben."}},
      {"a blank before every line is dropped as at the load", {"^", true, false}, " ",
       {"0 HEAD", "1 NAME Anna", "2 GIVN Anna"}, 0, {"Es wurden 0 Zeilen verändert."}},
      {"a line changed only in its leading white space", {"1 NOTE", false, false}, "\t 1 NOTE",
       {"0 HEAD", "1 NOTE a"}, 0, {}},
      {"lines that change and lines trimmed back", {"^|Anna", true, false}, " ",
       {"0 HEAD", "1 NAME   /Berg/", "2 GIVN Ben"}, 1, {"Es wurden 1 Zeilen verändert."}},
  };
  const std::vector<std::vector<std::string>> before = {
      {"0 HEAD", "1 HEAD"}, {"0 HEAD", "1 MEIER", "1 Meier"}, {"0 HEAD", "1 a.b axb"},
      {"0 HEAD", "1 MEIER", "1 Meier"}, {"0 HEAD", "1 MEIER", "1 Meier"}, {"0 HEAD", "1 MEIER", "1 Meier"},
      {"0 HEAD", "1 a1 b2 c3"}, {"0 HEAD", "ab"}, {"0 HEAD", "1 ("}, {"0 HEAD", "1 NAME Anna /M\xC3\xBCller/"},
      {"0 HEAD", "1 a", "1 b"},
      {"0 HEAD", "1 a"}, {"0 HEAD", "1 a"}, {"0 HEAD", "1 a"}, {"0 HEAD", "1 a"},
      {"0 HEAD", "1 ab"}, {"0 HEAD", "1 ab"},
      {"0 HEAD", "1 NAME Anna", "2 GIVN Anna"}, {"0 HEAD", "1 NOTE a"}, {"0 HEAD", "1 NAME Anna /Berg/", "2 GIVN Ben"}};
  ASSERT_EQ(before.size(), cases.size());
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    LineTable lines;
    for (const std::string& line : before[k]) lines.append(line);
    const ReplaceResult result = ReplaceAll(lines, c.options, c.replacement);
    EXPECT_EQ(LinesOf(lines), c.after) << c.name;
    EXPECT_EQ(result.changedLines, c.changed) << c.name;
    EXPECT_EQ(result.notices, c.notices) << c.name;
  }
}

// A replacement that holds a line end, or a group around one, never splits a line: the table
// holds a blank there, and a line that then reads as before is not counted.
TEST_F(SearchReplace, ReplacementLineEndsBecomeBlanks) {
  struct Case {
    const char* name;
    SearchOptions options;
    std::string replacement;
    std::string after;
    std::size_t changed;
  };
  const std::vector<Case> cases = {
      {"plain, pasted LF", Options("Berg", false, false), "Ber\ng", "1 NAME Anna /Ber g/", 1},
      {"plain, CR LF", Options("Berg", false, false), "Ber\r\ng", "1 NAME Anna /Ber g/", 1},
      {"regex, groups around a CR", Options("(Ber)(g)", true, false), "$1\r$2\n", "1 NAME Anna /Ber g /", 1},
      {"a blank for a blank is no change", Options("Anna /", true, false), "Anna\n/", "1 NAME Anna /Berg/", 0},
  };
  for (const Case& c : cases) {
    LineTable lines = Lines({"0 HEAD", "1 NAME Anna /Berg/", "0 TRLR"});
    const ReplaceResult result = ReplaceAll(lines, c.options, c.replacement);
    EXPECT_EQ(LinesOf(lines), (std::vector<std::string>{"0 HEAD", c.after, "0 TRLR"})) << c.name;
    EXPECT_EQ(result.changedLines, c.changed) << c.name;
    if (c.options.regex) {
      EXPECT_EQ(result.notices, std::vector<std::string>{WithVars(Text(61), std::to_string(c.changed))}) << c.name;
    }
  }
}

TEST_F(SearchReplace, OneLineOrEmptyDocumentCountsZero) {
  for (LineTable lines : {Lines({}), Lines({"0 HEAD"})}) {
    EXPECT_EQ(ReplaceAll(lines, {"HEAD", false, false}, "x").changedLines, 0u);
  }
}

TEST_F(SearchReplace, LongReplacementGrowsTheBuffer) {
  LineTable lines = Lines({"0 HEAD", "1 " + std::string(200, 'a')});
  const std::string long_(300, 'z');
  EXPECT_EQ(ReplaceAll(lines, {"a", false, false}, long_).changedLines, 1u);
  EXPECT_EQ(lines[1].size(), 2 + 200 * 300u);
}

// The window plans first and writes only after the table's readers have stopped: planning changes
// nothing, and a copy taken before the write (a reader's snapshot) keeps the old lines.
TEST_F(SearchReplace, PlanWritesNothingAndWriteLeavesSnapshotsAlone) {
  LineTable lines = Lines({"0 HEAD", "1 NOTE " + std::string(100, 'a'), "1 NOTE a", "1 NOTE b"});
  const LineTable before = lines;
  ReplaceResult plan = PlanReplaceAll(lines, {"a", false, false}, std::string(50, 'z'));
  EXPECT_EQ(plan.changedLines, 2u);
  EXPECT_EQ(LinesOf(lines), LinesOf(before));
  WriteReplacements(lines, plan);
  EXPECT_TRUE(plan.pending.empty());
  EXPECT_EQ(lines[1].size(), 7 + 100 * 50u);
  EXPECT_EQ(lines[2], "1 NOTE " + std::string(50, 'z'));  // after a longer line: only its own text
  EXPECT_EQ(lines[3], "1 NOTE b");
  EXPECT_EQ(before[2], "1 NOTE a");
}

// A job writes the planned lines into a copy of its snapshot: the snapshot keeps its lines, and a
// stop requested at any look of the write gives no table at all, nothing half written. The copy
// holds no line apart, however many lines the snapshot held so (here all but the first, and so
// would a copy written from it) and however many the run changed.
TEST_F(SearchReplace, WrittenCopyLeavesTheSnapshotAndAStopGivesNothing) {
  LineTable lines = Lines({"0 HEAD"});
  for (int i = 0; i < 200; ++i) lines.append(i % 2 ? "1 NOTE a" + std::to_string(i) : "1 NOTE " + std::to_string(i));
  const LineTable snapshot = lines;
  ReplaceResult plan = PlanReplaceAll(lines, {"a", false, false}, "bc");
  ASSERT_EQ(plan.changedLines, 100u);
  const std::optional<LineTable> written = WrittenCopy(lines, plan);
  ASSERT_TRUE(written);
  EXPECT_TRUE(plan.pending.empty());
  EXPECT_EQ((*written)[0], "0 HEAD");
  EXPECT_EQ((*written)[1], "1 NOTE 0");
  EXPECT_EQ((*written)[2], "1 NOTE bc1");
  EXPECT_EQ((*written)[199], "1 NOTE 198");
  EXPECT_EQ((*written)[200], "1 NOTE bc199");
  EXPECT_EQ(written->size(), lines.size());
  EXPECT_EQ(written->linesHeldApart(), 0u);
  EXPECT_TRUE(lines.sharesDataWith(snapshot));
  EXPECT_EQ(lines[200], "1 NOTE a199");

  for (int stopAt : {1, 3}) {  // before the first line, and after some lines are in the copy
    ReplaceResult again = PlanReplaceAll(lines, {"a", false, false}, "bc");
    std::stop_source stop;
    int looks = 0;
    ReplaceBounds bounds;
    bounds.onWrite = [&] {
      if (++looks == stopAt) stop.request_stop();
    };
    EXPECT_FALSE(WrittenCopy(lines, again, stop.get_token(), bounds)) << stopAt;
    EXPECT_EQ(looks, stopAt) << stopAt;
    EXPECT_TRUE(lines.sharesDataWith(snapshot)) << stopAt;
  }
}

// A replace-all that changes a few lines of a large table costs those lines: the copy reads every
// other line where the snapshot does, and the changed ones from one buffer of their own.
TEST_F(SearchReplace, WrittenCopySharesTheLinesItKeeps) {
  std::string text = "0 HEAD\n";
  for (int i = 0; i < 5000; ++i) text += i % 1000 == 7 ? "1 NAME Anna /Stobbe/\n" : "1 NOTE " + std::to_string(i) + "\n";
  const LineTable lines = LineTable::FromText(text);
  ReplaceResult plan = PlanReplaceAll(lines, {"Stobbe", false, false}, "X");
  ASSERT_EQ(plan.changedLines, 5u);
  // The copy takes the buffer the plan made its new lines in: they are not copied again.
  const char* planned = plan.pending.text().data();
  const std::optional<LineTable> written = WrittenCopy(lines, plan);
  ASSERT_TRUE(written);
  ASSERT_EQ(written->size(), lines.size());
  EXPECT_EQ((*written)[8].data(), planned);  // the first changed line
  const char* changedEnd = nullptr;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if ((*written)[i] == lines[i]) {
      EXPECT_EQ((*written)[i].data(), lines[i].data()) << i;
      continue;
    }
    EXPECT_EQ((*written)[i], "1 NAME Anna /X/") << i;
    if (changedEnd) {
      EXPECT_EQ((*written)[i].data(), changedEnd) << i;  // right after the one before
    }
    changedEnd = (*written)[i].data() + (*written)[i].size();
  }
  EXPECT_EQ(written->textBytesApartFrom(lines), 5 * std::string("1 NAME Anna /X/").size());
}

// The work limit grows with the text a run reads: work that keeps to the rate per byte runs to its
// end however far it passes the allowance, while a run that spends more per byte than the rate is
// stopped once it has spent the allowance. Each look here spends 5 ms of processor time, and a
// stretch of 64 lines of 100 bytes brings 6.4 ms at 1 microsecond a byte.
TEST_F(SearchReplace, WorkLimitGrowsWithTheTextRead) {
  LineTable lines = Lines({"0 HEAD"});
  for (int i = 0; i < 1000; ++i) lines.append("1 NOTE " + std::string(93, 'a'));
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    WorkBudget budget;
    bool stopped;
  };
  for (const Case& c : {Case{"fixed", milliseconds(20), true},
                        Case{"growing, kept to", {milliseconds(20), std::chrono::microseconds(1)}, false},
                        Case{"growing, spent faster", {milliseconds(20), std::chrono::nanoseconds(100)}, true}}) {
    int looks = 0;
    ReplaceBounds bounds;
    bounds.onLook = [&] {
      ++looks;
      const auto start = platform::ThreadCpuTime();
      while (platform::ThreadCpuTime() - start <= milliseconds(5)) {
      }
    };
    const ReplaceResult result = PlanReplaceAll(lines, {"a+", true, false}, "b", c.budget, {}, bounds);
    if (c.stopped) {
      EXPECT_LT(looks, 12) << c.name;  // soon after the allowance, not at the end of the text
      EXPECT_EQ(result.notices.front(), Text(670)) << c.name;
      EXPECT_TRUE(result.pending.empty()) << c.name;
    } else {
      EXPECT_GT(looks, 20) << c.name;  // far past the allowance
      EXPECT_EQ(result.changedLines, 1000u) << c.name;
      EXPECT_EQ(result.notices, std::vector<std::string>{"Es wurden 1000 Zeilen verändert."}) << c.name;
    }
  }
}

// A replace-all makes each line as the engine's own global replacement does, empty matches,
// characters of several bytes, groups, \K with \G or a verb and lines with an invalid byte included,
// and refuses a line where the engine does.
TEST_F(SearchReplace, LinesAreReplacedAsTheEnginesGlobalReplacement) {
  struct Case {
    const char* pattern;
    std::string line;
    const char* replacement;
  };
  const std::vector<Case> cases = {
      {"x*", "abc", "-"},          {"x*", "xxa", "-"},           {"a|", "banana", "<$0>"},
      {"(?=n)", "banana", "|"},    {"\\b", "an na", "|"},        {"ö*", "äöü€ü", "+"},
      {"(\\w)(\\d)", "a1 b2", "$2$1"}, {"(?<n>a)", "aXa", "${n}${n}"}, {"^|$", "mid", "$$"},
      {".*", "all", "[$0]"},       {"(?<=a)", "aaa", "."},       {"e", "eee", ""},
      {"(?<g_1>b)(c)", "abcab", "$g_1${2}$1x"},
      {"\\G", "1 NAME ab", "-"},  {"\\G|b", "abb", "-"},     {"\\S+", "Anna /M\xC3\xBCller/", "<$0>"},
      {"\\W", "Stra\xC3\x9F" "e \xE2\x82\xAC", "_"}, {"(*COMMIT)a|", "ab", "-"},
      {"(*MARK:m)e|(*MARK:nn)x*", "eye", "${*MARK}$*MARK"}, {"(?J)(?<n>a)|(?<n>b)", "abc", "[${n}$n]"},
      {"(a)?b|(c)", "bab c", "[$1$2]"},  // a group that takes no part is empty
      // Line ends in the replacement: a CR LF, also one made by two replacements, is one blank.
      {"a", "aab", "\nX\r"},      {"(x?)", "ab", "\r$1\n"},      {"e", "eye", "\r\n\r"},
      // \K ends a match where it stands: the next search starts there, and \G or a verb can tell.
      {"\\G.\\K", "aa", "#"},       {"\\G\\S\\K", "a bc", "#"},  {"(*MARK:m)\\G.\\K", "aa", "#"},
      {"\\G(*COMMIT).\\K", "aa", "#"}, {".\\K(*PRUNE)", "ab", "#"}, {"\\G\\w\\K", "ab c", "#"},
      {"(*:x)a\\K", "aab", "#"},     {"(*SKIP)\\S\\K", "a bc", "#"}, {"a\\K|b", "aab", "#"},
      // \K in a group called from a lookbehind can start a match before its search (here the one
      // after the empty match at 0, found from 1): the engine refuses the line, as a replace-all does.
      {"^|(?<=(?1)b)c(?(DEFINE)(\\Ka))", "abc", "-"},
      // A line with an invalid byte (the second compiled form): the step over it and the empty
      // match at the end.
      {"x*", "ab\xC3", "-"},      {"x*", "a\xFF\x80" "b", "-"}, {"\\G.\\K", "a\xFF" "b", "#"},
  };
  for (const Case& c : cases) {
    const int flags = PCRE2_UTF | PCRE2_MULTILINE | (IsWellFormedUtf8(c.line) ? 0 : PCRE2_MATCH_INVALID_UTF);
    int error = 0;
    PCRE2_SIZE at = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pattern), PCRE2_ZERO_TERMINATED, flags, &error, &at, nullptr);
    ASSERT_NE(code, nullptr) << c.pattern;
    std::string engine(4096, '\0');
    PCRE2_SIZE length = engine.size();
    const int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(c.line.data()), c.line.size(), 0,
                                    PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_UNSET_EMPTY, nullptr, nullptr,
                                    reinterpret_cast<PCRE2_SPTR>(c.replacement), PCRE2_ZERO_TERMINATED,
                                    reinterpret_cast<PCRE2_UCHAR*>(engine.data()), &length);
    pcre2_code_free(code);
    if (rc < 0) {  // the engine refuses the pattern on this line: a replace-all changes nothing
      LineTable lines = Lines({"0 HEAD", c.line});
      const ReplaceResult result = ReplaceAll(lines, {c.pattern, true, false}, c.replacement);
      EXPECT_EQ(lines[1], c.line) << c.pattern << " on " << c.line;
      EXPECT_EQ(result.notices, std::vector<std::string>({"Fehlerhafte Regular Expression.",
                                                           "Es wurden 0 Zeilen verändert."}))
          << c.pattern;
      EXPECT_THROW(Matcher({c.pattern, true, false}).replacedSize(c.line, c.replacement, {}), PatternError)
          << c.pattern;
      continue;
    }
    engine.resize(length);
    engine = LineEndsAsBlanks(std::move(engine));

    // The document holds the line with its leading blanks dropped, as at the load.
    LineTable lines = Lines({"0 HEAD", c.line});
    ReplaceAll(lines, {c.pattern, true, false}, c.replacement);
    EXPECT_EQ(lines[1], TrimLeft(engine)) << c.pattern << " on " << c.line;
    // The size counted before a line is made is the size made, and counting it never asks the
    // engine to build a replacement.
    const Matcher matcher({c.pattern, true, false});
    EXPECT_EQ(matcher.replacedSize(c.line, c.replacement, {}), engine.size()) << c.pattern;
    EXPECT_EQ(matcher.engineSubstitutions(), 0u) << c.pattern;
    std::string made;
    EXPECT_TRUE(matcher.replace(c.line, c.replacement, made, {})) << c.pattern;
    EXPECT_EQ(LineEndsAsBlanks(made), engine) << c.pattern << " on " << c.line;
  }
  // After an empty match the search goes on one character further, where \G holds again.
  LineTable lines = Lines({"0 HEAD", "1 NAME ab"});
  ReplaceAll(lines, {"\\G", true, false}, "-");
  EXPECT_EQ(lines[1], "-1- -N-A-M-E- -a-b-");
}

// A replace-all whose result would pass the bound (a pattern that matches the empty string or a
// common letter, with a long replacement) is refused before a single line is made: the notice
// says why, and nothing changes. A result at the bound is made.
TEST_F(SearchReplace, AResultPastTheBoundIsRefusedBeforeAnyLineChanges) {
  const std::vector<std::string> before = {"0 HEAD", "1 NOTE " + std::string(1000, 'z'), "1 NOTE other", "0 TRLR"};
  const std::string replacement(100, 'X');
  // The result of "z" -> 100 X: each line with one byte for its line end.
  const std::uint64_t size = 7 + (7 + 1000 * 100 + 1) + 13 + 7;
  struct Case {
    const char* name;
    SearchOptions search;
    std::uint64_t bound;
    bool refused;
  };
  for (const Case& c : {Case{"plain letter", {"z", false, false}, size - 1, true},
                        Case{"plain letter at the bound", {"z", false, false}, size, false},
                        Case{"empty matches", {"x*", true, false}, 50'000, true},
                        Case{"alternatives that match empty", {"(a|b)*", true, false}, 50'000, true}}) {
    LineTable lines;
    for (const std::string& text : before) lines.append(text);
    ReplaceBounds bounds;
    bounds.documentBytes = c.bound;
    const ReplaceResult result = ReplaceAll(lines, c.search, replacement, kSearchWorkLimit, bounds);
    EXPECT_EQ(result.tooLarge, c.refused) << c.name;
    if (!c.refused) {
      EXPECT_EQ(result.changedLines, 1u) << c.name;
      EXPECT_EQ(lines[1].size(), 7 + 1000 * 100u) << c.name;
      continue;
    }
    std::vector<std::string> notices{Text(684)};
    if (c.search.regex) notices.push_back("Es wurden 0 Zeilen verändert.");
    EXPECT_EQ(result.notices, notices) << c.name;
    EXPECT_EQ(result.changedLines, 0u) << c.name;
    EXPECT_EQ(LinesOf(lines), before) << c.name;
  }

  // The program's own bound, passed by one line of 300,000 letters and a replacement of the
  // field's 32,767 characters: counted, never made, also where a group repeated in the
  // replacement makes a single match's replacement larger than the bound.
  LineTable lines = Lines({"0 HEAD", "1 NOTE " + std::string(300'000, 'e'), "0 TRLR"});
  const LineTable original = lines;
  std::string groups;
  while (groups.size() + 2 <= 32'767) groups += "$0";
  struct Large {
    SearchOptions search;
    std::string replacement;
  };
  for (const Large& c : {Large{Options("x*", true, false), std::string(32'767, 'X')},
                         Large{Options("e", false, false), std::string(32'767, 'X')},
                         Large{Options(".+", true, false), groups},
                         Large{Options("(*MARK:m)x*", true, false), "${*MARK}" + std::string(32'759, 'X')}}) {
    const ReplaceResult result = ReplaceAll(lines, c.search, c.replacement);
    EXPECT_TRUE(result.tooLarge) << c.search.search;
    EXPECT_EQ(result.notices.front(), Text(684)) << c.search.search;
    EXPECT_TRUE(lines.sharesDataWith(original)) << c.search.search;
  }
}

// A line end in the replacement becomes a blank, a CR LF one blank, also one that an empty group
// closes: the result is counted so against the bound, not refused for bytes it never holds.
TEST_F(SearchReplace, ALineEndInTheReplacementIsCountedAsTheBlankItBecomes) {
  const std::vector<std::string> before = {"0 HEAD", "1 NOTE " + std::string(1000, 'z'), "0 TRLR"};
  const std::uint64_t size = 7 + (7 + 1000 + 1) + 7;
  struct Case {
    SearchOptions search;
    const char* replacement;
  };
  for (const Case& c : {Case{{"z", false, false}, "\r\n"}, Case{{"(z)(y?)", true, false}, "\r$2\n"}}) {
    for (const std::uint64_t bound : {size, size - 1}) {
      LineTable lines;
      for (const std::string& text : before) lines.append(text);
      ReplaceBounds bounds;
      bounds.documentBytes = bound;
      const ReplaceResult result = ReplaceAll(lines, c.search, c.replacement, kSearchWorkLimit, bounds);
      EXPECT_EQ(result.tooLarge, bound < size) << c.search.search << " " << bound;
      EXPECT_EQ(lines[1], bound < size ? before[1] : "1 NOTE " + std::string(1000, ' ')) << c.search.search;
    }
  }
}

// The stop and the work limit are looked at inside the work on one long line, not only between
// stretches of lines: a stop or a limit reached there ends the run before the line is done.
TEST_F(SearchReplace, StopAndLimitAreLookedAtInsideALongLine) {
  // The first look comes before line 1, the next ones inside it, every few hundred of its 100,000
  // matches; the third is inside the line whichever pass it comes in.
  const LineTable lines = Lines({"0 HEAD", "1 NOTE " + std::string(100'000, 'e'), "0 TRLR"});
  for (const SearchOptions& search : {SearchOptions{"e", false, false}, SearchOptions{"x*", true, false}}) {
    std::stop_source stop;
    int looks = 0;
    ReplaceBounds bounds;
    bounds.onLook = [&] {
      if (++looks == 3) stop.request_stop();
    };
    const ReplaceResult stopped = PlanReplaceAll(lines, search, "XY", kSearchWorkLimit, stop.get_token(), bounds);
    EXPECT_TRUE(stopped.stopped) << search.search;
    EXPECT_TRUE(stopped.pending.empty()) << search.search;
    EXPECT_TRUE(stopped.notices.empty()) << search.search;
    EXPECT_EQ(looks, 3) << search.search;

    // The third look finds the run's processor time spent.
    looks = 0;
    constexpr std::chrono::milliseconds kLimit{20};
    bounds.onLook = [&] {
      if (++looks != 3) return;
      const auto start = platform::ThreadCpuTime();
      while (platform::ThreadCpuTime() - start <= kLimit) {
      }
    };
    const ReplaceResult limited = PlanReplaceAll(lines, search, "XY", kLimit, {}, bounds);
    EXPECT_EQ(limited.notices.front(), Text(670)) << search.search;
    EXPECT_TRUE(limited.pending.empty()) << search.search;
    EXPECT_EQ(looks, 3) << search.search;
  }
}

// Replace-alls one after another, each planned on the table the one before wrote, against a plain
// list: the new texts share one buffer that the written table takes, so every table kept (each
// step's snapshot) must read as it did, whatever the later steps made, took back or wrote.
TEST_F(SearchReplace, SuccessiveReplaceAllsReadLikeAPlainList) {
  // A plain search ignores the letter case.
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const auto replaced = [&](std::string line, const std::string& search, const std::string& with) {
    std::string out;
    const std::string folded = lower(line), wanted = lower(search);
    for (std::size_t at = 0;;) {
      const std::size_t hit = folded.find(wanted, at);
      if (hit == std::string::npos) {
        out += line.substr(at);
        break;
      }
      out += line.substr(at, hit - at) + with;
      at = hit + search.size();
    }
    for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at)) out.replace(at, 2, " ");
    for (char& c : out)
      if (c == '\r' || c == '\n') c = ' ';
    return std::string(TrimLeft(out));
  };
  const std::vector<std::string> words = {"Anna", "Berg", "a", "nn", " ", "1 ", "@"};
  const std::vector<std::string> withs = {"", "Anna", "X", "  lead", "r\r\nn", "\n", "@@", std::string(300, 'w')};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> model = {"0 HEAD"};
    for (unsigned i = 0, n = 1 + rng() % 120; i < n; ++i) {
      std::string line = "1 NOTE";
      for (unsigned w = rng() % 5; w > 0; --w) line += " " + words[rng() % words.size()];
      model.push_back(line);
    }
    std::string text;
    for (const std::string& line : model) text += line + "\n";
    LineTable table = LineTable::FromText(text);
    std::vector<std::pair<LineTable, std::vector<std::string>>> kept;
    std::string done;
    for (int step = 0; step < 8; ++step) {
      // Now and then a line held apart, which the written copy carries beside the new texts.
      if (rng() % 3 == 0 && model.size() > 1) {
        const std::size_t at = 1 + rng() % (model.size() - 1);
        model[at] = "1 NAME Anna /Berg/ set " + std::to_string(step);
        table.set(at, model[at]);
        done += " set " + std::to_string(at) + ";";
      }
      const std::string search = words[rng() % words.size()];
      const std::string with = withs[rng() % withs.size()];
      done += " '" + search + "' -> " + std::to_string(with.size()) + " bytes;";
      ReplaceResult plan = PlanReplaceAll(table, {search, false, false}, with);
      kept.emplace_back(table, model);
      std::size_t changed = 0;
      for (std::size_t i = 1; i < model.size(); ++i) {
        const std::string now = replaced(model[i], search, with);
        changed += now != model[i] ? 1 : 0;
        model[i] = now;
      }
      ASSERT_EQ(plan.changedLines, changed) << "seed " << seed << done;
      std::optional<LineTable> written = WrittenCopy(table, plan);
      ASSERT_TRUE(written) << "seed " << seed << done;
      EXPECT_TRUE(plan.pending.empty());
      table = std::move(*written);
      ASSERT_EQ(table.size(), model.size());
      for (std::size_t i = 0; i < model.size(); ++i) {
          ASSERT_EQ(table[i], model[i]) << "seed " << seed << done << " line " << i;
      }
      // The snapshots, which the later steps wrote from, read as they did.
      for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto& [before, lines] = kept[k];
        for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(before[i], lines[i]) << "seed " << seed << done << " kept " << k;
      }
    }
  }
}
