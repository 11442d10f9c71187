/*
 * Checks the colour given to each character of a search pattern, and whether the text counts as
 * holding pattern characters at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/PatternColours.h"

using namespace vnt::tools;

namespace {

// The colours as one letter per character: k black, r red, b blue.
std::string Coded(std::u16string_view text) {
  std::string out;
  for (PatternColour colour : PatternColours(text))
    out += colour == PatternColour::Red ? 'r' : colour == PatternColour::Blue ? 'b' : 'k';
  return out;
}

}  // namespace

TEST(PatternColours, EscapesAndGroups) {
  struct Case {
    std::u16string text;
    std::string colours;
    bool badge;
  };
  // Backslashes pair from the left: in three, the first two are an escaped backslash (black) and
  // the third, with nothing to escape, is red.
  const Case cases[] = {
      {u"a.b", "krk", true},      {u"(a|b)", "bkrkb", true}, {u"a{2}", "kbkb", true},
      {u"\\.", "kk", true},       {u"\\\\", "kk", true},     {u"\\\\.", "kkr", true},
      {u"\\\\\\", "kkr", true},   {u"\\a", "rk", true},      {u"&", "r", true},
      {u"Meier", "kkkkk", false}, {u"", "", false},          {u"ü.", "kr", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Coded(c.text), c.colours) << std::string(c.text.begin(), c.text.end());
    // Not derived from the colours: an escaped "\\." is all black and still counts.
    EXPECT_EQ(HasPatternCharacters(c.text), c.badge);
  }
}
