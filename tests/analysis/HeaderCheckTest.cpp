// The header record check with its source system, date and schema branches.
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "checks/HeaderCheck.h"
#include "checks/HeaderQuickScan.h"

namespace vnt {
namespace {

using test::HeaderRun;
using test::T;
using test::Texts;

// A header that breaks no rule by GEDCOM 5.5.1.
const std::initializer_list<std::string> kGoodHeader = {
    "0 HEAD",           "1 SOUR PROG",          "2 VERS 1.0",       "2 NAME Prog",
    "2 CORP Firm",      "3 ADDR Street 1",      "4 CONT City",      "3 PHON 123",
    "2 DATA Data",      "3 DATE 1 JAN 2000",    "3 COPR Copyright", "4 CONT more",
    "1 DEST X",         "1 DATE 1 JAN 2020",    "2 TIME 12:00",     "1 SUBM @U1@",
    "1 FILE x.ged",     "1 COPR c",             "1 GEDC",           "2 VERS 5.5.1",
    "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8",    "1 LANG German",    "1 PLAC",
    "2 FORM City, County", "1 NOTE text",       "2 CONT more",      "0 TRLR"};

// The mandatory lines, for cases that test one rule.
std::initializer_list<std::string> Minimal() {
  static const std::initializer_list<std::string> lines = {"1 SUBM @U1@", "1 GEDC", "2 VERS 5.5.1",
                                                           "2 FORM LINEAGE-LINKED", "1 CHAR ANSEL"};
  return lines;
}

Texts Check(std::vector<std::string> header, bool by551 = true, int addendum = 0) {
  LineTable lines;
  lines.append("0 HEAD");
  for (const std::string& l : Minimal()) lines.append(l);
  for (const std::string& l : header) lines.append(l);
  lines.append("0 TRLR");
  HeaderRun run({}, by551, addendum);
  run.lines = lines;
  CheckHeader(run.ctx(), ScanHeader(run.lines));
  return run.findings();
}

TEST(HeaderCheck, GoodHeaderBy551HasNoFindingAndBy55OnlyTheCopyrightContinuation) {
  HeaderRun good(kGoodHeader);
  EXPECT_FALSE(CheckHeader(good.ctx(), ScanHeader(good.lines)));
  EXPECT_EQ(good.findings(), Texts{});
  HeaderRun old(kGoodHeader, false);
  CheckHeader(old.ctx(), ScanHeader(old.lines));
  EXPECT_EQ(old.findings(), (Texts{"12 " + T(326)}));
}

TEST(HeaderCheck, MissingHeaderGivesTheThreeEndFindingsWithoutLines) {
  const Texts end = {"0 " + T(479), "0 " + T(480), "0 " + T(481)};
  HeaderRun none({"0 @I1@ INDI", "1 NAME x", "0 TRLR"});
  CheckHeader(none.ctx(), ScanHeader(none.lines));
  EXPECT_EQ(none.findings(), end);
  HeaderRun last({"0 @I1@ INDI", "0 HEAD"});
  CheckHeader(last.ctx(), ScanHeader(last.lines));
  EXPECT_EQ(last.findings(), end);
  // A byte-order mark before "0 HEAD" on the first line, and a header further down, are found.
  HeaderRun bom({"\xEF\xBB\xBF" "0 HEAD", "1 SUBM @U@", "1 GEDC", "2 VERS 5.5", "2 FORM L", "1 CHAR ASCII"});
  CheckHeader(bom.ctx(), ScanHeader(bom.lines));
  EXPECT_EQ(bom.findings(), Texts{});
  EXPECT_EQ(ScanHeader(test::Lines({"0 @X@ NOTE", "0 head", "1 CHAR x"})).headLine, 1);
  EXPECT_EQ(ScanHeader(test::Lines({"0 @X@ NOTE", " 1 x 0 HEAD"})).headLine, -1);
}

TEST(HeaderCheck, LevelOneRules) {
  struct Case {
    std::vector<std::string> lines;
    Texts expected;
  };
  const std::vector<Case> cases = {
      // Repeated tags: the count runs on, the mandatory rules are met.
      {{"1 SUBM @U2@"}, {"7 " + T(472, "SUBM")}},
      {{"1 CHAR ASCII"}, {"7 " + T(472, "CHAR")}},
      {{"1 GEDC", "2 VERS 5.5.1", "2 FORM L"}, {"7 " + T(472, "GEDC"), "8 " + T(474, "GEDC", "VERS"),
                                                 "9 " + T(474, "GEDC", "FORM")}},
      // A 5.5.5-style VERS below FORM counts as a second VERS.
      {{"1 GEDC", "2 FORM LINEAGE-LINKED", "3 VERS 5.5.5"}, {"7 " + T(472, "GEDC"), "8 " + T(474, "GEDC", "FORM"),
                                                               "9 " + T(474, "GEDC", "VERS")}},
      // Character sets: one finding per rejected value, nothing for the accepted ones.
      {{"1 CHAR ANSI"}, {"7 " + T(472, "CHAR"), "7 " + T(314) + " [" + T(308) + "]"}},
      {{"1 CHAR IBMPC"}, {"7 " + T(472, "CHAR"), "7 " + T(315, "IBMPC") + " [" + T(308) + "]"}},
      {{"1 CHAR"}, {"7 " + T(472, "CHAR"), "7 " + T(315, "") + " [" + T(308) + "]"}},
      {{"1 CHAR UNICODE", "1 CHAR utf-8", "1 CHAR ASCII", "1 CHAR " + std::string(kZeroByteUnicode)},
       {"7 " + T(472, "CHAR"), "8 " + T(472, "CHAR"), "9 " + T(472, "CHAR"), "10 " + T(472, "CHAR")}},
      // PLAC: a user tag before FORM does not hide it; without FORM the place hierarchy is missing.
      {{"1 PLAC", "2 _X y", "2 FORM a, b"}, {}},
      {{"1 PLAC"}, {"7 " + T(478)}},
      // NOTE: CONT/CONC pass; sub-lines below them and other tags do not.
      {{"1 NOTE n", "2 CONT a", "3 DEEP", "2 CONC b"}, {"8 " + T(561, "CONT")}},
      {{"1 NOTE n", "2 FORM x"}, {"8 " + T(181, "FORM")}},
      // An unknown level-1 tag goes to the fallback; the lines below it are passed over.
      {{"1 XYZ v", "2 ABC"}, {"7 " + T(195, "XYZ")}},
      // A misplaced standard tag is misplaced, never foreign to the version.
      {{"1 PLAC", "2 FORM a", "2 CHAR x"}, {"9 " + T(181, "CHAR")}},
      // A line whose level is no number ends the header.
      {{" 1 SUBM @U3@"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.lines), c.expected) << c.lines.front();
}

TEST(HeaderCheck, NoteUnderAddendumAndSchemaBlock) {
  EXPECT_EQ(Check({"1 NOTE n", "2 FORM x"}, true, 1), (Texts{"8 " + T(535) + " [" + T(534) + "]"}));
  const std::vector<std::string> schema = {"1 _SCHEMA", "2 INDI", "3 _TAG", "4 LABL x", "1 LANG de"};
  EXPECT_EQ(Check(schema, true, 0), Texts{});
  EXPECT_EQ(Check(schema, true, 2), Texts{});
}

TEST(HeaderCheck, Utf8NeedsVersion551) {
  auto header = [](std::string version) {
    std::vector<std::string> l = {"0 HEAD", "1 SUBM @U@", "1 GEDC"};
    if (!version.empty()) l.push_back("2 VERS " + version);
    l.push_back("2 FORM L");
    l.push_back("1 CHAR UTF-8");
    return l;
  };
  struct Case { std::string version; bool finding; };
  for (const Case& c : {Case{"5.5", true}, Case{"5.5.1", false}, Case{"5.5.5", false}, Case{"5.5.1 ", true},
                        Case{"", true}}) {
    HeaderRun run({});
    for (const std::string& l : header(c.version)) run.lines.append(l);
    CheckHeader(run.ctx(), ScanHeader(run.lines));
    Texts expected;
    if (c.version.empty()) expected.push_back("3 " + T(476));
    if (c.finding) expected.push_back(std::to_string(run.lines.size()) + " " + T(431) + " [" + T(308) + "]");
    EXPECT_EQ(run.findings(), expected) << "'" << c.version << "'";
  }
}

// "5.5.1 " with a trailing blank is another version, to the header check and the quick scan alike;
// the blank itself gives no finding of its own.
TEST(HeaderCheck, VersionWithTrailingBlankIsNot551) {
  const auto header = [](const std::string& vers) {
    return test::Lines({"0 HEAD", "1 SUBM @U1@", "1 GEDC", "2 VERS " + vers, "2 FORM LINEAGE-LINKED",
                        "1 CHAR UTF-8", "0 TRLR"});
  };
  const Texts utf8Too = {
      "6 Die Zeichencodierung UTF-8 ist erst mit dem GEDCOM-Standard 5.5.1 als zusgelassene Codierung "
      "eingeführt worden. [Zeichenkodierung (CHAR)]"};
  for (const bool by551 : {true, false}) {
    HeaderRun blank({}, by551);
    blank.lines = header("5.5.1 ");
    CheckHeader(blank.ctx(), ScanHeader(blank.lines));
    EXPECT_EQ(blank.findings(), utf8Too) << by551;
    HeaderRun exact({}, by551);
    exact.lines = header("5.5.1");
    CheckHeader(exact.ctx(), ScanHeader(exact.lines));
    EXPECT_EQ(exact.findings(), Texts{}) << by551;
  }

  const QuickScanResult by551 = CheckHeaderKurz(ScanHeader(header("5.5.1 ")), true);
  EXPECT_EQ(by551.declaredVersion, "5.5.1 ");
  EXPECT_EQ(by551.notice, "");
  EXPECT_EQ(by551.label8Visible, true);
  const QuickScanResult by55 = CheckHeaderKurz(ScanHeader(header("5.5.1 ")), false);
  EXPECT_EQ(by55.notice, "Nicht unterstützte GEDCOM-Version. Prüfung wird nach GEDCOM 5.5 durchgeführt.");
  EXPECT_EQ(by55.label8Visible, true);
  EXPECT_EQ(CheckHeaderKurz(ScanHeader(header("5.5.1")), false).notice, "");
}

TEST(HeaderCheck, SourceSystemRules) {
  struct Case {
    std::vector<std::string> lines;
    bool by551;
    int addendum;
    Texts expected;
  };
  const std::vector<Case> cases = {
      {{"1 SOUR TWO WORDS"}, true, 0, {"7 " + T(569)}},
      {{"1 SOUR ONE "}, true, 0, {"7 " + T(569)}},
      {{"1 SOUR"}, true, 0, {}},
      {{"1 SOUR P", "2 VERS 1", "2 VERS 2", "2 DATA d", "2 DATA e"}, true, 0,
       {"9 " + T(474, "SOUR", "VERS"), "11 " + T(472, "DATA")}},
      // The corporation has one address; a second one is "only once", not "only three times".
      {{"1 SOUR P", "2 CORP C", "3 ADDR a", "3 ADDR b"}, true, 0, {"10 " + T(474, "CORP", "ADDR")}},
      {{"1 SOUR P", "2 CORP C", "3 ADDR a", "3 PHON 1", "3 PHON 2", "3 PHON 3", "3 PHON 4", "3 PHON 5"}, true, 0,
       {"13 " + T(239, "PHON"), "14 " + T(239, "PHON")}},
      {{"1 SOUR P", "2 CORP C", "3 PHON 1", "2 NAME n"}, true, 0, {"9 " + T(536, "PHON")}},
      {{"1 SOUR P", "2 CORP C", "3 PHON 1"}, true, 1, {}},
      {{"1 SOUR P", "2 CORP C", "3 ADDR", "3 PHON 1"}, true, 0, {"10 " + T(536, "PHON")}},
      {{"1 SOUR P", "2 CORP C", "3 ADDR", "3 ADDR", "3 PHON 1"}, true, 0, {"10 " + T(474, "CORP", "ADDR")}},
      {{"1 SOUR P", "2 CORP C", "3 EMAIL a", "3 WWW w"}, true, 0, {"10 " + T(536, "EMAIL"), "10 " + T(536, "WWW")}},
      {{"1 SOUR P", "2 CORP C", "3 EMAIL a"}, false, 0, {"9 " + T(493, "EMAIL")}},
      {{"1 SOUR P", "2 DATA d", "3 DATE 12 MAR 1850", "3 DATE", "3 DATE 1 JAN 2000", "3 DATE 2 JAN 2000"}, true, 0,
       {"9 " + T(514), "12 " + T(475, "DATA", "DATE")}},
      {{"1 SOUR P", "2 DATA d", "3 COPR a", "3 COPR b", "3 COPR c", "3 COPR d", "1 COPR x"}, true, 0,
       {"12 " + T(475, "DATA", "COPR")}},
      // A user tag takes its sub-lines; the walk goes on after them.
      {{"1 SOUR P", "2 _X a", "3 Y b", "2 NAME n", "2 NAME m"}, true, 0, {"11 " + T(474, "SOUR", "NAME")}},
      // A line below VERS is passed over with its sub-lines, and the walk goes on with NAME.
      {{"1 SOUR P", "2 VERS 1", "3 ODD", "4 ODDER", "2 NAME n", "2 NAME m"}, true, 0, {"12 " + T(474, "SOUR", "NAME")}},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.lines, c.by551, c.addendum), c.expected) << c.lines.back();
}

TEST(HeaderCheck, TransmissionDateRules) {
  EXPECT_EQ(Check({"1 DATE 5 JUNE 2020"}), (Texts{"7 " + T(515)}));
  EXPECT_EQ(Check({"1 DATE 5 JUN 2020", "1 DATE x"}), (Texts{"8 " + T(515), "8 " + T(472, "DATE")}));
  EXPECT_EQ(Check({"1 DATE", "2 TIME no time", "2 TIME 12:00"}), (Texts{"9 " + T(474, "DATE", "TIME")}));
}

TEST(HeaderCheck, StopEndsTheWalkWithoutTheEndRules) {
  HeaderRun run({"0 HEAD", "1 CHAR ANSI", "0 TRLR"});
  run.stop.request_stop();
  EXPECT_TRUE(CheckHeader(run.ctx(), ScanHeader(run.lines)));
  EXPECT_EQ(run.store.size(), 0u);
}

TEST(SchemaStructure, TakesOnlyTheLinesOfTheNextLevel) {
  HeaderRun run({"0 HEAD", "1 _SCHEMA", "2 INDI", "3 _X", "1 _SCHEMA", "3 A", "3 B", "2 C", "1 _SCHEMA"});
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckSchemaStructure(ctx, 2, 1), 1);
  EXPECT_EQ(CheckSchemaStructure(ctx, 2, 4), 6);
  EXPECT_EQ(CheckSchemaStructure(ctx, 2, 8), 9);  // the last line: one past it
  EXPECT_EQ(CheckSchemaStructure(ctx, 2, 12), 12);
}

}  // namespace
}  // namespace vnt
