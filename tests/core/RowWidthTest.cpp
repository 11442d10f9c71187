#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/RowWidth.h"

using namespace vnt;

namespace {

// Advances that tell the characters apart: a character is as wide as its number, one past the
// plane 100,000 (of the block from U+1F300, 777), a tab stop every 1,000. Beh (U+0628) joins on both sides, alef (U+0627) only to
// the letter before it, a fatha (U+064E) is transparent; beh's shapes are 10, 20, 30 and 40.
CharAdvances Numbered() {
  CharAdvances advances;
  for (std::size_t code = 0; code < CharAdvances::kUnits; ++code) advances.units[code] = static_cast<std::int32_t>(code);
  advances.pair = 100000;
  advances.tabStop = 1000;
  advances.joining[0x628] = Joining::Dual;
  advances.joining[0x627] = Joining::Right;
  advances.joining[0x64E] = Joining::Transparent;
  advances.forms[0x628 - CharAdvances::kFormsFirst] = {10, 20, 30, 40};
  advances.forms[0x627 - CharAdvances::kFormsFirst] = {1, 2, 1, 2};
  advances.plane1[0xF3] = 777;  // U+1F300 to U+1F3FF
  return advances;
}

}  // namespace

// A row's advance is the sum of what it shows: each character by the table, a tab to the next
// stop, a joining letter in the shape its neighbours give it, a faulty byte as one U+FFFD, and
// no more than the first 2,048 units.
TEST(RowWidth, SumsTheAdvancesOfWhatARowShows) {
  const CharAdvances advances = Numbered();
  const std::int64_t pair = advances.pair;
  const std::int64_t box = 0xFFFD;
  const std::string beh = "\xD8\xA8", alef = "\xD8\xA7", fatha = "\xD9\x8E";
  struct Case {
    const char* name;
    std::string text;
    std::int64_t advance;
  };
  const Case cases[] = {
      {"ascii", "ab", 'a' + 'b'},
      {"latin and cyrillic letters", "\xC3\xBC\xD0\x96", 0xFC + 0x416},
      {"a letter of the plane", "\xE6\xB1\x89", 0x6C49},
      {"a pair of surrogates", "\xF0\x9F\x98\x80", pair},
      {"a character of the next plane by its block", "\xF0\x9F\x8F\xA0", 777},
      {"a variation selector past the plane draws nothing", "a\xF3\xA0\x84\x80", 'a'},
      {"line and paragraph separators show as blanks", "a\xE2\x80\xA8" "b\xE2\x80\xA9", 'a' + ' ' + 'b' + ' '},
      {"faulty bytes one each", "a\xFF\xE2\x82", 'a' + 3 * box},
      {"an overlong sequence", "\xC0\x80", 2 * box},
      {"an encoded surrogate", "\xED\xA0\x80", 3 * box},
      {"a tab reaches the next stop", "a\tb", 1000 + 'b'},
      {"a tab on a stop reaches the one after", std::string(10, 'd') + "\t", 2000},
      {"tabs one after another", "\t\t\t", 3000},
      {"a letter alone", beh, 10},
      {"letters joined: first, between, last", beh + beh + beh, 30 + 40 + 20},
      {"a vowel sign leaves the join", beh + fatha + beh, 30 + 0x64E + 20},
      {"a letter joined only before breaks the join", beh + alef + beh, 30 + 2 + 10},
      {"a letter of two bytes that does not join ends a word", beh + beh + "\xD0\x96" + beh, 30 + 20 + 0x416 + 10},
      {"a space and a tab end a word", beh + beh + " " + beh + "\t" + beh, 30 + 20 + ' ' + 10 + (1000 - 30 - 20 - ' ' - 10) + 10},
      {"cut after 2,048 units", std::string(3000, 'a'), 2048 * std::int64_t{'a'}},
      {"a pair that would pass the cut is left out", std::string(2047, 'a') + "\xF0\x9F\x98\x80", 2047 * std::int64_t{'a'}},
      {"a character that ends at the cut is in", std::string(2047, 'a') + "\xE6\xB1\x89", 2047 * std::int64_t{'a'} + 0x6C49},
      {"the letter at the cut is alone", std::string(2046, 'a') + beh + beh, 2046 * std::int64_t{'a'} + 30 + 20},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownRowAdvance(c.text, advances), c.advance) << c.name;
}

// No row of n bytes passes n times the widest byte, a tab the tab stop; a check of every row of
// short rows of the characters that are widest for their bytes.
TEST(RowWidth, NoRowPassesItsBytesTimesTheWidestByte) {
  CharAdvances advances;
  advances.units.assign(CharAdvances::kUnits, 64);
  advances.units['W'] = 700;
  advances.units[0x416] = 1500;   // two bytes
  advances.units[0xFDFD] = 9000;  // three bytes
  advances.pair = 5000;
  advances.tabStop = 5120;
  const std::int64_t byte = WidestByteAdvance(advances);
  EXPECT_EQ(byte, 3000);
  EXPECT_EQ(TabAdvance(advances), 5120);
  for (const std::string& row : {std::string("WWW"), std::string("\xD0\x96\xD0\x96"), std::string("\xEF\xB7\xBD"),
                                 std::string("\xF0\x9F\x98\x80")})
    EXPECT_LE(ShownRowAdvance(row, advances), static_cast<std::int64_t>(row.size()) * byte) << row;
  EXPECT_LE(ShownRowAdvance("\t\t", advances), 2 * TabAdvance(advances));
}

// A row's bound, read from its bytes alone, is never below its sum, whatever the row holds and
// wherever its last word ends; it counts ASCII at the widest ASCII advance and a tab at a stop.
TEST(RowWidth, NoRowPassesTheBoundOfItsBytes) {
  CharAdvances advances = Numbered();
  advances.units[0x416] = 90000;  // wider than two widest ASCII bytes
  const ByteAdvances widest = WidestByteAdvances(advances);
  EXPECT_EQ(widest.ascii, 0x7F);
  EXPECT_EQ(widest.tab, 1000);
  EXPECT_EQ(widest.other, WidestByteAdvance(advances));
  const std::string beh = "\xD8\xA8", zhe = "\xD0\x96", han = "\xE6\xB1\x89", emoji = "\xF0\x9F\x98\x80";
  const std::vector<std::string> pieces = {"a", "\x7F", "\t", beh, zhe, han, emoji, "\xFF", "\xE2\x82", "\xE2\x80\xA8"};
  // Every piece at every place of rows of one to 17 pieces, the others ASCII.
  for (const std::string& piece : pieces)
    for (std::size_t length = 1; length <= 17; ++length)
      for (std::size_t place = 0; place < length; ++place) {
        std::string row;
        for (std::size_t i = 0; i < length; ++i) row += i == place ? piece : std::string(i % 2 ? "\x7F" : "\t");
        EXPECT_GE(RowAdvanceBound(row, widest), ShownRowAdvance(row, advances)) << length << " at " << place;
      }
  EXPECT_EQ(RowAdvanceBound("abcdefghij", widest), 10 * 0x7F);
  EXPECT_EQ(RowAdvanceBound("ab\tcdefgh\t", widest), 8 * 0x7F + 2 * 1000);
  EXPECT_EQ(RowAdvanceBound(zhe + "a", widest), 2 * widest.other + 0x7F);
  // Past the bytes that can be shown, none counts.
  EXPECT_EQ(RowAdvanceBound(std::string(5 * kShownRowUnits, 'a'), widest), 4 * std::int64_t{kShownRowUnits} * 0x7F);
}

// Of many rows, the widest sums are laid out and count as laid out, wider or narrower than their
// sums; every other row counts by its sum.
TEST(RowWidth, TheWidestSumsAreLaidOutAndTheOthersCountByTheirSums) {
  CharAdvances advances;
  advances.units.assign(CharAdvances::kUnits, 64);
  std::vector<std::string> rows;
  for (int length = 1; length <= 20; ++length) rows.push_back(std::string(static_cast<std::size_t>(length), 'a'));
  struct Case {
    const char* name;
    std::int64_t percent;  // of its sum that a row lays out to
    std::int64_t widest;
  };
  for (const Case& c : {Case{"laid out wider", 200, 20 * 128}, Case{"laid out narrower", 50, 10 * 64}}) {
    std::vector<std::string> laidOut;
    advances.laidAdvances = [&laidOut, percent = c.percent](const std::vector<std::string>& laid) {
      std::vector<std::int64_t> widths;
      for (const std::string& row : laid) {
        laidOut.push_back(row);
        widths.push_back(static_cast<std::int64_t>(row.size()) * 64 * percent / 100);
      }
      return widths;
    };
    WidestRow widest(advances);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(widest.add(rows[i], i), static_cast<std::int64_t>(i + 1) * 64);
    // The 13th widest sum, 8 × 64, is the widest of the rows not laid out.
    EXPECT_EQ(widest.passed(), 8 * 64) << c.name;
    EXPECT_EQ(widest.widest(), c.widest) << c.name;
    EXPECT_EQ(laidOut.size(), WidestRow::kLaidRows) << c.name;
    for (const std::string& row : laidOut) EXPECT_GT(row.size(), 8u) << c.name;
    ASSERT_EQ(widest.laid().size(), WidestRow::kLaidRows) << c.name;
    for (const auto& [tag, advance] : widest.laid()) EXPECT_EQ(advance, static_cast<std::int64_t>(tag + 1) * 64 * c.percent / 100);
  }
  // Rows offered count as rows added, those whose bound cannot pass the widest unsummed.
  advances.laidAdvances = nullptr;
  std::vector<std::string> mixed;
  for (std::size_t i = 0; i < 300; ++i)
    mixed.push_back(std::string(i * 7 % 50, 'a') + (i % 3 ? "" : "\t") + std::string(i % 5, 'b'));
  WidestRow added(advances), offered(advances);
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    added.add(mixed[i], i);
    offered.offer(mixed[i], i);
  }
  EXPECT_EQ(offered.passed(), added.passed());
  EXPECT_EQ(offered.widest(), added.widest());
  // Without a layout the sums stand.
  advances.laidAdvances = nullptr;
  EXPECT_EQ(LaidRowAdvance(rows.back(), advances), 20 * 64);
}
