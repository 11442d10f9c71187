#include <gtest/gtest.h>

#include <string>

#include "core/RowWidth.h"

using namespace vnt;

namespace {

// Advances that tell the characters apart: a code point of the table is as wide as its number.
CharAdvances Numbered() {
  CharAdvances advances;
  for (std::size_t code = 0; code < CharAdvances::kTable; ++code) advances.table[code] = static_cast<std::int32_t>(code);
  advances.other = 100000;
  return advances;
}

}  // namespace

// A row's advance is the sum of what it shows: each character by the table or as one or two
// units of the widest, a faulty byte as one U+FFFD, and no more than the first 2,048 units.
TEST(RowWidth, SumsTheAdvancesOfWhatARowShows) {
  const CharAdvances advances = Numbered();
  const std::int64_t other = advances.other;
  struct Case {
    const char* name;
    std::string text;
    std::int64_t advance;
  };
  const Case cases[] = {
      {"ascii", "ab", 'a' + 'b'},
      {"latin and cyrillic letters by the table", "\xC3\xBC\xD0\x96", 0xFC + 0x416},
      {"a letter past the table", "\xE6\xB1\x89", other},
      {"a pair of surrogates", "\xF0\x9F\x98\x80", 2 * other},
      {"faulty bytes one each", "a\xFF\xE2\x82", 'a' + 3 * other},
      {"an overlong sequence", "\xC0\x80", 2 * other},
      {"an encoded surrogate", "\xED\xA0\x80", 3 * other},
      {"cut after 2,048 units", std::string(3000, 'a'), 2048 * std::int64_t{'a'}},
      {"a pair that would pass the cut is left out", std::string(2047, 'a') + "\xF0\x9F\x98\x80", 2047 * std::int64_t{'a'}},
      {"a character that ends at the cut is in", std::string(2047, 'a') + "\xE6\xB1\x89", 2047 * std::int64_t{'a'} + other},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownRowAdvance(c.text, advances), c.advance) << c.name;
}
