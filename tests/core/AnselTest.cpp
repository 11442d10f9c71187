#include <gtest/gtest.h>

#include "TestFiles.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/Ansel.h"
#include "core/Codepages.h"

namespace vnt {
namespace {

bool IsNfc(const std::string& utf8) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  const bool normal = nfc->isNormalized(icu::UnicodeString::fromUTF8(utf8), status);
  return U_SUCCESS(status) && normal;
}

TEST(AnselTables, EntriesAndDeparturesFromUnicode) {
  ANSELCodesBelegen();
  struct Pair {
    std::uint32_t codePoint;
    std::uint16_t ansel;
  };
  // Both directions.
  const Pair both[] = {
      {0x00C4, 0xE841},  // Ä
      {0x1E3E, 0xE24D},  // Ḿ
      {0x1E3F, 0xE26D},  // ḿ
      {0x1EA3, 0xFE61},  // ả takes comma above, not hook above
      {0x010F, 0xFE64},  // ď takes comma above
      {0x010E, 0xE944},  // Ď keeps the caron
      {0x0122, 0xF747},  // Ģ takes comma below
      {0x00C7, 0xF043},  // Ç keeps the cedilla
      {0x013F, 0xE74C},  // Ŀ takes dot above
      {0x00D0, 0xA3},    // Ð for the crossed D
      {0x00A9, 0xC3},
      {0x00DF, 0xCF},
      {0x00F8, 0xB2},
      {0x007F, 0x7F},
  };
  for (const Pair& p : both) {
    EXPECT_EQ(AnselCode(p.codePoint), p.ansel) << std::hex << p.codePoint;
    EXPECT_EQ(UnicodeOfAnsel(p.ansel), p.codePoint) << std::hex << p.ansel;
  }
  // U+00B2 goes to the question mark's code one way only.
  EXPECT_EQ(AnselCode(0x00B2), 0x3F);
  EXPECT_EQ(UnicodeOfAnsel(0x3F), 0x3Fu);
  // Holes.
  EXPECT_EQ(AnselCode(0x0110), 0);  // Đ
  EXPECT_EQ(AnselCode(0x0123), 0);  // ģ
  EXPECT_EQ(UnicodeOfAnsel(0), 0u);
  for (std::uint16_t code = 0xC7; code <= 0xCD; ++code) EXPECT_EQ(UnicodeOfAnsel(code), 0u) << std::hex << code;
  for (const unsigned high : {0xE0u, 0xEBu, 0xECu, 0xEDu, 0xEFu, 0xF5u, 0xF6u, 0xF8u, 0xFAu, 0xFBu})
    for (unsigned low = 0; low < 0x100; ++low)
      ASSERT_EQ(UnicodeOfAnsel(static_cast<std::uint16_t>(high << 8 | low)), 0u) << std::hex << high << low;
  for (std::uint16_t c = 1; c <= 0x7F; ++c) {
    EXPECT_EQ(AnselCode(c), c);
    EXPECT_EQ(UnicodeOfAnsel(c), c);
  }
  EXPECT_EQ(AnselCodesCount(), 472u);
  EXPECT_EQ(UtfCodesCount(), 471u);  // no entries that swallow the ligature marks
}

TEST(AnselTables, EveryTargetIsComposed) {
  // The fast path emits table characters as they stand, so they must already be NFC.
  for (std::uint32_t code = 1; code < 0x10000; ++code) {
    const std::uint32_t cp = UnicodeOfAnsel(static_cast<std::uint16_t>(code));
    if (cp == 0) continue;
    const detail::Utf8Seq seq = detail::EncodeUtf8(cp);
    ASSERT_TRUE(IsNfc(std::string(seq.bytes, seq.length))) << std::hex << cp;
  }
}

TEST(AnselToUtf8, Conversions) {
  struct Case {
    const char* what;
    std::string ansel;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"diaeresis A", "\xE8" "A", "\xC3\x84"},
      {"acute A", "\xE2" "A", "\xC3\x81"},
      {"mark with no precomposed letter stays", "\xE8" "B", "B\xCC\x88"},
      {"hook above composes where Unicode can", "\xE0" "A", "\xE1\xBA\xA2"},  // Ả
      {"departure kept: comma above on d", "\xFE" "d", "\xC4\x8F"},           // ď
      {"departure kept: comma below on G", "\xF7" "G", "\xC4\xA2"},           // Ģ
      {"two marks, no spurious letter", "\xE2\xE8" "A", "\xC3\x81\xCC\x88"},  // Á + U+0308
      {"mark on a graphic", "\xE2\xB2", "\xC7\xBF"},                          // ǿ
      {"ligature halves kept", "\xEB" "t" "\xEC" "s", "t\xEF\xB8\xA0s\xEF\xB8\xA1"},
      // Nothing is dropped: a mark with no letter stays the combining mark, a byte that stands
      // for no mark the character of its number.
      {"mark before a line end", "\xE2\r\n", "\xCC\x81\r\n"},
      {"mark at the end", "1 NAME Ab\xE8", "1 NAME Ab\xCC\x88"},
      {"mark before another control character", "\xE8\t" "a", "\xCC\x88\t" "a"},
      {"stacked marks before a line end", "\xE2\xE8\r", "\xCC\x81\xCC\x88\r"},
      {"letter on the next line stays there", "1 NAME M\xE8\r2 CONC uller", "1 NAME M\xCC\x88\r2 CONC uller"},
      {"mark before a blank", "\xE8 x", " \xCC\x88x"},
      {"byte with no mark", "1 NOTE y\xFC" "z", "1 NOTE y\xC3\xBC" "z"},
      {"bytes with no mark at the start and the end", "\xFD" "A\xFF", "\xC3\xBD" "A\xC3\xBF"},
      {"mark on a byte with no mark", "\xE8\xFC" "A", "\xC3\xBC\xCC\x88" "A"},
      {"unknown graphic keeps its number", "\xC8", "\xC3\x88"},
      {"unknown byte at the start", "\x80" "x", "\xC2\x80x"},
      {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"graphics", "\xA1\xC3\xA9\xBE", "\xC5\x81\xC2\xA9\xE2\x99\xAD\xE2\x96\xA1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnselToUtf8(c.ansel), c.utf8) << c.what;
  }
  std::string ascii;
  for (int c = 1; c <= 0x7F; ++c) ascii.push_back(static_cast<char>(c));
  EXPECT_EQ(AnselToUtf8(ascii), ascii);
  // Short texts of the widest output (three bytes a byte), their buffer sized by their length.
  for (const std::size_t n : {1, 2, 7, 8, 9, 100}) {
    std::string widest;
    for (std::size_t i = 0; i < n; ++i) widest += "\xE2\x96\xA1";  // □
    EXPECT_EQ(AnselToUtf8(std::string(n, '\xBE')), widest) << n;
  }
}

TEST(AnselToUtf8, EndlessMarksNeitherCrashNorHangNorGetLost) {
  const std::string marks(200000, '\xE1');
  std::string graves;
  for (int i = 0; i < 200000; ++i) graves += "\xCC\x80";
  // Compared whole, but not printed whole when they differ.
  EXPECT_TRUE(AnselToUtf8(marks) == graves);
  EXPECT_TRUE(AnselToUtf8(marks + "a") == "\xC3\xA0" + graves.substr(2));  // à, then the other grave accents
}

// Where bytes ANSEL does not define were read as ISO 8859-1: the first such character of each line.
TEST(AnselToUtf8, SaysWhereBytesItDoesNotDefineWereReadAsLatin1) {
  struct Case {
    const char* what;
    std::string ansel;
    std::vector<std::size_t> offsets;
  };
  const std::vector<Case> cases = {
      {"none: letters, pairs, graphics, a mark with no letter", "Ab\xE8" "a\xA1\xE2\r\xE8", {}},
      {"each line's first", "A\xFC" "B\r\xC8\xC8\rx\xE8\r\xE2\xFD", {1, 5, 14}},
      {"a byte with no mark under a mark, after a line feed", "a\n\xE8\xE2\xFF", {2}},
  };
  for (const Case& c : cases) {
    BadByteOffsets latin1 = {99};
    AnselToUtf8(c.ansel, {}, nullptr, &latin1);
    EXPECT_EQ(latin1, c.offsets) << c.what;
  }
}

TEST(AnselToUtf8, ProgressAndCancel) {
  std::string text;
  while (text.size() < 1'000'000) text += "1 NAME J\xE8" "ager\r";
  const std::string full = AnselToUtf8(text);

  std::vector<std::uint64_t> values;
  std::uint64_t maximum = 0;
  int finished = 0;
  ConversionProgress progress;
  progress.start = [&](std::uint64_t m) { maximum = m; };
  progress.progress = [&](std::uint64_t v) { values.push_back(v); };
  progress.finish = [&] { ++finished; };
  bool stopped = true;
  EXPECT_EQ(AnselToUtf8(text, progress, &stopped), full);
  EXPECT_FALSE(stopped);
  EXPECT_EQ(maximum, text.size());
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_EQ(values.back(), text.size());
  EXPECT_EQ(finished, 1);

  std::stop_source stop;
  stop.request_stop();
  progress.stop = stop.get_token();
  const std::string part = AnselToUtf8(text, progress, &stopped);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(finished, 2);
  EXPECT_LT(part.size(), full.size());
  EXPECT_FALSE(part.empty());
  EXPECT_EQ(full.compare(0, part.size(), part), 0);

  // A stop belongs to its conversion: the next one runs in full.
  EXPECT_EQ(AnselToUtf8(text, {}, &stopped), full);
  EXPECT_FALSE(stopped);
}

TEST(AnselToUtf8, SampleFileComesOutComposedAndComplete) {
  const std::string ansel = test::ReadSample("TGC55C.ged");
  ASSERT_FALSE(ansel.empty());
  const std::string utf8 = AnselToUtf8(ansel);
  EXPECT_TRUE(IsWellFormedUtf8(utf8));
  EXPECT_TRUE(IsNfc(utf8));
  EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(utf8.find("1 COPR \xC2\xA9 1997"), std::string::npos);
  // The grave accent on every capital, composed where Unicode has the letter.
  EXPECT_NE(utf8.find("\xC3\x80" "B\xCC\x80" "C\xCC\x80" "D\xCC\x80" "\xC3\x88"), std::string::npos);
  // Every line survives: the number of line ends is unchanged.
  EXPECT_EQ(std::count(utf8.begin(), utf8.end(), '\r'), std::count(ansel.begin(), ansel.end(), '\r'));
}

}  // namespace
}  // namespace vnt
