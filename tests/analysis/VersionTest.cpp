// Version switches, tag tables and the quick version scan.
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "analysis/HeaderVersion.h"
#include "checks/HeaderQuickScan.h"
#include "checks/TagTables.h"
#include "checks/VersionSwitches.h"

namespace vnt {
namespace {

using test::T;

// A lookup matches whole entries only and ignores case. "note" is therefore a tag in both
// versions, while the fragments "EMAI" and "OTE", the empty string and "NOTE#" are tags in
// neither.
TEST(TagTables, WholeEntriesOfTheChosenVersion) {
  struct Case { const char* tag; bool in551; bool in55; };
  for (const Case& c : {Case{"FAM", true, true}, Case{"EMAI", false, false}, Case{"EMAIL", true, false},
                        Case{"BLOB", false, true}, Case{"ROMN", true, false}, Case{"FACT", true, false},
                        Case{"WWW", true, false}, Case{"CHAR", true, true}, Case{"GEDC", true, true},
                        Case{"SUBN", true, true}, Case{"ORDI", true, true}, Case{"note", true, true},
                        Case{"OTE", false, false}, Case{"", false, false}, Case{"NOTE#", false, false}}) {
    EXPECT_EQ(IsTagOfVersion(c.tag, true), c.in551) << c.tag;
    EXPECT_EQ(IsTagOfVersion(c.tag, false), c.in55) << c.tag;
  }
}

// The release text counts only while the switch is on: "R2" gives 0 with it off and 2 with it on.
// An empty release is treated like R1 and gives 1.
TEST(VersionSwitches, AddendumOptions) {
  EXPECT_EQ(AddendumFromOptions(false, "R2"), 0);
  EXPECT_EQ(AddendumFromOptions(true, ""), 1);
  EXPECT_EQ(AddendumFromOptions(true, "R1"), 1);
  EXPECT_EQ(AddendumFromOptions(true, "R2"), 2);
}

TEST(HeaderVersion, ReadsVersionAndAddendum) {
  struct Case {
    std::initializer_list<const char*> lines;
    bool v55;
    bool addendum;
    int row;
    int check;
  };
  // VERS counts only directly below GEDC, so "2 FORM X" in between leaves version55 false, and so
  // does a level 0 line before GEDC. _ADDENDUM must be exactly one level below VERS: level 3 under
  // level 2 counts, level 4 does not. An addendum without a readable release gives row 0 but is
  // still checked as 1, whereas R2 gives 2 for both.
  const Case cases[] = {
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM", "4 VERS R2", "0 TRLR"}, false, true, 2, 2},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM", "4 VERS R1", "0 TRLR"}, false, true, 1, 1},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM", "0 TRLR"}, false, true, 0, 1},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5", "2 FORM LINEAGE-LINKED"}, true, false, 0, 0},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.5"}, false, false, 0, 0},
      {{"0 HEAD", "1 GEDC", "2 FORM X", "2 VERS 5.5"}, false, false, 0, 0},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "4 _ADDENDUM"}, false, false, 0, 0},
      {{"0 HEAD", "1 GEDC"}, false, false, 0, 0},  // GEDC on the last line: nothing read past it
      {{"0 HEAD", "0 @I1@ INDI", "1 GEDC", "2 VERS 5.5"}, false, false, 0, 0},
      // Huge levels are clamped by the line reader: "one level deeper" neither overflows nor matches.
      {{"0 HEAD", "1 GEDC", "2147483647 VERS 5.5.1", "2147483647 _ADDENDUM"}, false, false, 0, 0},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM", "1e99 VERS R2"}, false, true, 0, 1},
  };
  for (const Case& c : cases) {
    LineTable t;
    for (const char* l : c.lines) t.append(l);
    const HeaderVersion v = HeaderVersionOf(ScanHeader(t));
    // The third line, usually VERS, names the failing case. The two-line header has no index 2, so
    // it falls back to the first line.
    EXPECT_EQ(v.version55, c.v55) << t[2 < t.size() ? 2 : 0];
    EXPECT_EQ(v.addendum, c.addendum);
    EXPECT_EQ(v.releaseRow, c.row);
    EXPECT_EQ(v.checkAddendum, c.check);
  }
}

TEST(QuickScan, NoticeAndLabelByVersion) {
  struct Case {
    std::vector<std::string> header;  // lines after "0 HEAD"
    bool by551;
    int notice;
    // Empty means the scan makes no statement about the label, which is not the same as hiding it
    // with false.
    std::optional<bool> label;
  };
  const std::vector<std::string> v551 = {"1 GEDC", "2 VERS 5.5.1", "2 FORM L"};
  const std::vector<std::string> v55 = {"1 GEDC", "2 VERS 5.5"};
  const std::vector<std::string> v555 = {"1 GEDC", "2 VERS 5.5.5"};
  const std::vector<std::string> trailing = {"1 GEDC", "2 VERS 5.5.1 "};
  const std::vector<std::string> odd = {"1 GEDC", "2 VERS 4.0"};
  const std::vector<std::string> noGedc = {"1 CHAR ANSEL"};
  // The first VERS decides: by 5.5.1 the label is shown, as for a plain 5.5 header. Had the second
  // line counted, it would be false, as for v551.
  const std::vector<std::string> twoVers = {"1 GEDC", "2 VERS 5.5", "2 VERS 5.5.1"};
  // This VERS belongs to FORM, one level too deep, so the header counts as having no usable
  // version and the label is shown.
  const std::vector<std::string> deepVers = {"1 GEDC", "2 FORM L", "3 VERS 5.5.1"};
  // The level 0 record ends the header, so the GEDC below it is not seen and the result equals
  // that of noGedc.
  const std::vector<std::string> endsEarly = {"0 @I1@ INDI", "1 GEDC", "2 VERS 5.5.1"};
  const std::vector<Case> cases = {
      {v551, true, 0, false},   {v551, false, 0, false},  {v55, true, 0, true},     {v55, false, 0, false},
      {v555, true, 482, true},  {v555, false, 482, true}, {trailing, true, 0, true}, {trailing, false, 483, true},
      {odd, true, 0, true},     {odd, false, 483, true},  {noGedc, true, 0, std::nullopt},
      {noGedc, false, 483, true}, {twoVers, true, 0, true}, {deepVers, true, 0, true},
      {endsEarly, true, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    LineTable lines;
    lines.append("0 HEAD");
    for (const std::string& l : c.header) lines.append(l);
    const QuickScanResult r = CheckHeaderKurz(ScanHeader(lines), c.by551);
    EXPECT_EQ(r.noticeText, c.notice) << c.header.back() << " " << c.by551;
    EXPECT_EQ(r.label8Visible, c.label) << c.header.back() << " " << c.by551;
  }
}

// The same notice number can carry different wording, so the text itself is examined here, not
// just the number as in the table above.
TEST(QuickScan, NoticeNamesTheVersionTheRunChecksBy) {
  LineTable lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.5"});
  EXPECT_EQ(CheckHeaderKurz(ScanHeader(lines), true).notice, T(482));
  const std::string by55 = CheckHeaderKurz(ScanHeader(lines), false).notice;
  // The blank after 5.5 matters: "GEDCOM 5.5.1" contains "GEDCOM 5.5" too and would pass without
  // it.
  EXPECT_NE(by55.find("GEDCOM 5.5 "), std::string::npos) << by55;
  EXPECT_EQ(by55.find("5.5.1"), std::string::npos) << by55;
  const std::string unknown =
      CheckHeaderKurz(ScanHeader(test::Lines({"0 HEAD", "1 GEDC", "2 VERS 7.0"})), false).notice;
  EXPECT_EQ(unknown.find("5.5.1"), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("5.5"), std::string::npos) << unknown;
}

}  // namespace
}  // namespace vnt
