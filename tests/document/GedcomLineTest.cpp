// The one reader of a GEDCOM line: level (with its fast path and its clamp), tag and value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/TextOps.h"
#include "document/GedcomLine.h"

namespace vnt {
namespace {

TEST(GedcomLine, LevelTagAndValueAsViews) {
  const GedcomLine l = ReadLine("2 NOTE  two blanks @x@", 7);
  EXPECT_EQ(l.index, 7);
  EXPECT_EQ(l.level, 2);
  EXPECT_EQ(l.tag, "NOTE");
  EXPECT_EQ(l.value, " two blanks @x@");
  EXPECT_EQ(ReadLine("1 NAME").tag, "NAME");
  EXPECT_EQ(ReadLine("1 NAME").value, "");
  EXPECT_EQ(TagOf("1"), "");
  EXPECT_EQ(TagOf("1  NAME"), "");
  EXPECT_EQ(ValueOf("1 NAME"), "");
  EXPECT_EQ(ValueOf("1 NAME "), "");
}

TEST(GedcomLine, LevelIsValOfFieldOneClampedSoThatLevelArithmeticCannotOverflow) {
  struct Case { const char* line; int level; bool fraction; };
  const Case cases[] = {
      {"0 HEAD", 0, false},
      {"12 NAME", 12, false},
      {"007 NAME", 7, false},
      {"x NAME", 0, false},        // no number: level 0, ends every walk
      {"  1 NOTE x", 0, false},    // field 1 is empty
      {"", 0, false},
      {"3", 3, false},
      {"1abc NAME", 1, false},     // trailing text ignored, as Val does
      {"+3 NAME", 3, false},
      {"1.0 NAME", 1, false},
      {"1.5 NAME", 1, true},
      {".5 NAME", 0, true},
      {"-0.5 NAME", 0, true},
      {"5e-1 NAME", 0, true},
      {"1e1 NAME", 10, false},
      {"-1 NAME", -1, false},
      {"-7 NAME", -1, false},
      {"-2147483648 NAME", -1, false},
      {"2147483647 NAME", kMaxLevel, false},
      {"2147483648 NAME", kMaxLevel, false},
      {"99999999999999999999999 NAME", kMaxLevel, false},
      {"1000000 NAME", kMaxLevel, false},
      {"999999 NAME", 999999, false},
      {"1e99 NAME", kMaxLevel, false},
      {"-1e99 NAME", -1, false},
      {"1e999 NAME", 0, false},    // Val gives 0 for a number beyond double
  };
  for (const Case& c : cases) {
    const LevelRead read = ReadLevel(c.line);
    EXPECT_EQ(read.level, c.level) << c.line;
    EXPECT_EQ(read.fraction, c.fraction) << c.line;
    EXPECT_EQ(LevelOf(c.line) + 1, c.level + 1) << c.line;  // never overflows
    // The fast path for digits agrees with Val, within the clamp.
    const std::string_view line = c.line;
    const double val = std::trunc(Val(line.substr(0, line.find(' '))));
    EXPECT_EQ(read.level, val >= kMaxLevel ? kMaxLevel : val <= kMinLevel ? kMinLevel : static_cast<int>(val))
        << c.line;
  }
}

// The search that ignores letter case finds the first match both with a short part and with a long
// one (which takes the linear path), also where the text almost matches again and again.
TEST(TextOps, IFindFindsTheFirstMatchIgnoringCase) {
  const std::string many(40, 'a');
  const std::string hostile = many + " b " + many + " c";
  struct Case {
    std::string text, part;
    std::size_t from, expected;
  };
  const Case cases[] = {
      {"1 NAME John", "name", 0, 2},
      {"abc", "", 1, 1},
      {"abc", "", 4, std::string::npos},
      {"abcabc", "BC", 2, 4},
      {hostile, many + " C", 0, many.size() + 3},
      {hostile, many + " C", many.size() + 4, std::string::npos},
      {hostile, std::string(20, 'A'), 5, 5},
      {"xxABCDEFGHIJKLMNOPQRSTxabcdefghijklmnopqrstu", "abcdefghijklmnopqrstu", 0, 23},
      {"aaaaaaaaaaaaaaaaab", "AAAAAAAAAAAAAAAAB", 0, 1},
      {"short", std::string(20, 's'), 0, std::string::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(IFind(c.text, c.part, c.from), c.expected) << c.text << " / " << c.part;
}

// The dates' case folding lowers the ASCII and Latin-1 capitals of UTF-8 in place and leaves every
// other byte alone, so that positions found in the folded text hold in the original.
TEST(TextOps, LowerLatinLettersKeepsEveryByteInItsPlace) {
  const std::pair<std::string, std::string> cases[] = {
      {"12 MÄRZ 1900", "12 märz 1900"},
      {"ÀÉÎÕÜÞ", "àéîõüþ"},
      {"A×B", "a×b"},  // the multiplication sign between the capitals has no small form
      {"STRAẞE ß ÿ", "straẞe ß ÿ"},  // beyond Latin-1 and the small letters stay
      {"ΩMEGA", "Ωmega"},
      {"AB\xC3", "ab\xC3"},  // a cut character at the end
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(LowerLatinLetters(text), expected) << text;
}

}  // namespace
}  // namespace vnt
