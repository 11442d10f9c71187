// Version switches, tag tables and the quick version scan.
#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "checks/HeaderQuickScan.h"
#include "checks/TagTables.h"
#include "checks/VersionSwitches.h"

namespace vnt {
namespace {

using test::T;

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

TEST(VersionSwitches, AddendumOptionsAndDeclaredVersions) {
  EXPECT_EQ(AddendumFromOptions(false, "R2"), 0);
  EXPECT_EQ(AddendumFromOptions(true, ""), 1);
  EXPECT_EQ(AddendumFromOptions(true, "R1"), 1);
  EXPECT_EQ(AddendumFromOptions(true, "R2"), 2);

  const DeclaredVersions r2 = ReadDeclaredVersions(test::Lines(
      {"0 HEAD", "1 GEDC", "2 VERS 5.5.1 ", "3 _ADDENDUM GEDCOM-L", "4 VERS R2", "2 FORM LINEAGE-LINKED", "0 TRLR"}));
  EXPECT_EQ(r2.gedcomVersion, "5.5.1");
  EXPECT_TRUE(r2.addendum);
  EXPECT_EQ(r2.addendumRelease, 2);
  const DeclaredVersions r1 =
      ReadDeclaredVersions(test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM", "2 FORM L"}));
  EXPECT_EQ(r1.addendumRelease, 1);
  const DeclaredVersions plain = ReadDeclaredVersions(test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5", "3 _ADDENDUM"}));
  EXPECT_FALSE(plain.addendum);
  EXPECT_EQ(plain.gedcomVersion, "5.5");
}

TEST(QuickScan, NoticeAndLabelByVersion) {
  struct Case {
    std::vector<std::string> header;  // lines after "0 HEAD"
    bool by551;
    int notice;
    std::optional<bool> label;
  };
  const std::vector<std::string> v551 = {"1 GEDC", "2 VERS 5.5.1", "2 FORM L"};
  const std::vector<std::string> v55 = {"1 GEDC", "2 VERS 5.5"};
  const std::vector<std::string> v555 = {"1 GEDC", "2 VERS 5.5.5"};
  const std::vector<std::string> trailing = {"1 GEDC", "2 VERS 5.5.1 "};
  const std::vector<std::string> odd = {"1 GEDC", "2 VERS 4.0"};
  const std::vector<std::string> noGedc = {"1 CHAR ANSEL"};
  const std::vector<std::string> twoVers = {"1 GEDC", "2 VERS 5.5", "2 VERS 5.5.1"};
  const std::vector<std::string> deepVers = {"1 GEDC", "2 FORM L", "3 VERS 5.5.1"};
  const std::vector<std::string> endsEarly = {"0 @I1@ INDI", "1 GEDC", "2 VERS 5.5.1"};
  const std::vector<Case> cases = {
      {v551, true, 0, false},   {v551, false, 0, false},  {v55, true, 0, true},     {v55, false, 0, false},
      {v555, true, 482, true},  {v555, false, 482, true}, {trailing, true, 0, false}, {trailing, false, 0, false},
      {odd, true, 0, true},     {odd, false, 483, true},  {noGedc, true, 0, std::nullopt},
      {noGedc, false, 483, true}, {twoVers, true, 0, true}, {deepVers, true, 0, true},
      {endsEarly, true, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    LineTable lines;
    lines.append("0 HEAD");
    for (const std::string& l : c.header) lines.append(l);
    const QuickScanResult r = CheckHeaderKurz(lines, c.by551);
    EXPECT_EQ(r.noticeText, c.notice) << c.header.back() << " " << c.by551;
    EXPECT_EQ(r.label8Visible, c.label) << c.header.back() << " " << c.by551;
  }
}

TEST(QuickScan, NoticeNamesTheVersionTheRunChecksBy) {
  LineTable lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.5"});
  EXPECT_EQ(CheckHeaderKurz(lines, true).notice, T(482));
  const std::string by55 = CheckHeaderKurz(lines, false).notice;
  EXPECT_NE(by55.find("GEDCOM 5.5 "), std::string::npos) << by55;
  EXPECT_EQ(by55.find("5.5.1"), std::string::npos) << by55;
  const std::string unknown = CheckHeaderKurz(test::Lines({"0 HEAD", "1 GEDC", "2 VERS 7.0"}), false).notice;
  EXPECT_EQ(unknown.find("5.5.1"), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("5.5"), std::string::npos) << unknown;
}

}  // namespace
}  // namespace vnt
