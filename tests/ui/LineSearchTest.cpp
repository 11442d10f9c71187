#include <gtest/gtest.h>

#include "core/TextOps.h"
#include "TestLines.h"
#include "ui/main/LineSearch.h"
#include "ui/main/LineText.h"

using namespace vnt;
using namespace vnt::mainwin;

TEST(LineText, LeadingNumberAndFields) {
  bool has = false;
  EXPECT_EQ(LeadingNumber("12 NAME", &has), 12);
  EXPECT_TRUE(has);
  EXPECT_EQ(LeadingNumber("NAME", &has), 0);
  EXPECT_FALSE(has);
  EXPECT_EQ(LeadingNumber("-1 X"), -1);
  EXPECT_EQ(LeadingNumber("2.9 X"), 2);
  EXPECT_EQ(LeadingNumber("1e1 X"), 10);
  EXPECT_EQ(NthField("0 @I1@ INDI", " ", 3), "INDI");
  EXPECT_EQ(NthField("0 HEAD", " ", 3), "");
  EXPECT_EQ(NthField("1  NAME", " ", 3), "NAME");
}

TEST(LineSearch, PlainIgnoresCaseAndFindsUnicode) {
  LineTable t = vnt::test::Lines({"0 HEAD", "1 BIRT", "2 PLAC Überlingen", "1 NOTE x"});
  LineMatcher plain("birt", LineMatcher::Mode::Plain, false);
  EXPECT_EQ(FindLine(t, plain, 0), 1);
  EXPECT_EQ(FindLine(t, plain, 2), -1);
  LineMatcher umlaut("üBER", LineMatcher::Mode::Plain, false);
  std::size_t off = 0, len = 0;
  ASSERT_EQ(FindLine(t, umlaut, 0), 2);
  ASSERT_TRUE(umlaut.Match(t[2], &off, &len));
  int start = 0, count = 0;
  ByteRangeToUtf16(t[2], off, len, &start, &count);
  EXPECT_EQ(start, 7);
  EXPECT_EQ(count, 4);
  // Special characters are literal in plain mode.
  LineMatcher paren("(", LineMatcher::Mode::Plain, false);
  EXPECT_EQ(FindLine(t, paren, 0), -1);
}

TEST(LineSearch, RegexCaseOptionAndBadPattern) {
  LineTable t = vnt::test::Lines({"0 HEAD", "1 birt", "1 DEAT"});
  LineMatcher sensitive("BI.T", LineMatcher::Mode::Regex, false);
  EXPECT_EQ(FindLine(t, sensitive, 0), -1);
  LineMatcher insensitive("BI.T", LineMatcher::Mode::Regex, true);
  EXPECT_EQ(FindLine(t, insensitive, 0), 1);
  EXPECT_THROW(LineMatcher("(", LineMatcher::Mode::Regex, false), BadPattern);
  // Invalid UTF-8 in a line is searched, not an error.
  LineTable bad;
  bad.append(std::string("1 NOTE \xff\xfe DEAT"));
  LineMatcher deat("DEAT", LineMatcher::Mode::Regex, false);
  EXPECT_EQ(FindLine(bad, deat, 0), 0);
}

TEST(LineText, ReferencedIdForTheRecordJump) {
  EXPECT_EQ(ReferencedId("1 FAMS @F12@"), std::optional<std::string>("F12"));
  EXPECT_EQ(ReferencedId("1 NAME A /B/"), std::optional<std::string>(""));
  EXPECT_EQ(ReferencedId("1 NOTE user@@host"), std::optional<std::string>(""));
  EXPECT_EQ(ReferencedId("0 @I1@ INDI"), std::nullopt);
  EXPECT_EQ(ReferencedId("NOTE @X@"), std::nullopt);
}
