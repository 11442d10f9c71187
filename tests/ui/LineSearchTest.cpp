/*
 * Pins down, on literal GEDCOM lines, how a line is split into number, fields and referenced id,
 * and how byte ranges become text-field selections.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/TextOps.h"
#include "TestLines.h"
#include "ui/tools/LineSearch.h"
#include "ui/main/LineText.h"

using namespace vnt;
using namespace vnt::ui;

TEST(LineText, LeadingNumberAndFields) {
  bool has = false;
  EXPECT_EQ(leadingNumber("12 NAME", &has), 12);
  EXPECT_TRUE(has);
  // Zero alone is ambiguous, so the flag tells a missing number from a real 0.
  EXPECT_EQ(leadingNumber("NAME", &has), 0);
  EXPECT_FALSE(has);
  EXPECT_EQ(leadingNumber("-1 X"), -1);
  EXPECT_EQ(leadingNumber("2.9 X"), 2);
  EXPECT_EQ(leadingNumber("1e1 X"), 10);
  EXPECT_EQ(NthField("0 @I1@ INDI", " ", 3), "INDI");
  EXPECT_EQ(NthField("0 HEAD", " ", 3), "");
  // Adjacent separators are not merged: the empty field between the two spaces counts as the
  // second.
  EXPECT_EQ(NthField("1  NAME", " ", 3), "NAME");
}

// The found text is selected in a text field counting UTF-16 units: umlauts are one unit, a
// character beyond the BMP two.
TEST(LineSearch, ByteRangeToUtf16Units) {
  // The literal is split because the b of "berlingen" would otherwise extend the \x80 escape.
  const std::string line = "2 PLAC \xc3\x9c\xf0\x9f\x98\x80" "berlingen";  // "Ü", an emoji, "berlingen"
  struct Case {
    std::size_t offset, length;
    int start, count;
  };
  // The last case runs past the end and is cut there: 1 + 2 + 9 = 12 units.
  for (const Case& c : {Case{7, 2, 7, 1}, Case{9, 4, 8, 2}, Case{13, 3, 10, 3}, Case{7, 100, 7, 12}}) {
    int start = -1, count = -1;
    byteRangeToUtf16(line, c.offset, c.length, &start, &count);
    EXPECT_EQ(start, c.start) << c.offset;
    EXPECT_EQ(count, c.count) << c.offset;
  }
}

TEST(LineText, ReferencedIdForTheRecordJump) {
  EXPECT_EQ(referencedId("1 FAMS @F12@"), std::optional<std::string>("F12"));
  EXPECT_EQ(referencedId("1 NAME A /B/"), std::optional<std::string>(""));
  EXPECT_EQ(referencedId("1 NOTE user@@host"), std::optional<std::string>(""));
  // No value, unlike the empty string above, is expected for a level 0 line or one without a
  // number.
  EXPECT_EQ(referencedId("0 @I1@ INDI"), std::nullopt);
  EXPECT_EQ(referencedId("NOTE @X@"), std::nullopt);
}
