/*
 * Feeds byte strings in many encodings through the conversion to UTF-8 and then through the
 * unification of line ends, comparing exact bytes. The two steps are linked by the list of
 * bad-byte offsets: the conversion records the first undecodable spot of each line as a position
 * in its output, and the line-end step moves those positions along with the text. What an
 * undecodable byte turns into is the caller's choice, U+FFFD by default or the Latin 1 character
 * of the same number. Text that needs no change must keep its buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Codepages.h"

namespace vnt {
namespace {

// U+FFFD takes three bytes in UTF-8, which counts when offsets into converted text are worked out.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(Codepages, SingleByteEncodings) {
  struct Case {
    TextEncoding encoding;
    std::string bytes;
    std::string utf8;
  };
  // Literals are split where the next letter is a hex digit, as "\x81b" would be read as one
  // escape. Texts with a NUL inside need their length given, or they would end at it.
  const std::vector<Case> cases = {
      {TextEncoding::Windows1252, "\x80\x9F\xE4", "\xE2\x82\xAC\xC5\xB8\xC3\xA4"},  // € Ÿ ä
      {TextEncoding::Windows1252, "a\x81" "b", "a" + kFffd + "b"},               // a hole, not U+0081
      {TextEncoding::Dos850, "\x81\x94\xD5", "\xC3\xBC\xC3\xB6\xC4\xB1"},           // ü ö ı
      {TextEncoding::Dos437, "\xE1", "\xC3\x9F"},                                   // ß
      {TextEncoding::Dos852, "\xA5", "\xC4\x85"},                                   // ą
      {TextEncoding::MacRoman, "\x8A\xA7", "\xC3\xA4\xC3\x9F"},                     // ä ß
      {TextEncoding::Iso8859_1, "\xE4\x85", "\xC3\xA4\xC2\x85"},                    // C1 is Latin 1's own
      {TextEncoding::Iso8859_2, "\xB1", "\xC4\x85"},                                // ą
      {TextEncoding::Iso8859_15, "\xA4", "\xE2\x82\xAC"},                           // €
      {TextEncoding::Windows1251, "\xC0", "\xD0\x90"},                              // А
      {TextEncoding::Ascii, "a\xE4", "a" + kFffd},
      {TextEncoding::Ascii, std::string("0 HEAD\r\0x", 9), std::string("0 HEAD\r\0x", 9)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertToUtf8(c.bytes, c.encoding), c.utf8) << EncodingName(c.encoding) << " " << c.bytes;
    // The in-place variant has to give the same result as the one that returns a new string.
    std::string inPlace = c.bytes;
    ConvertToUtf8InPlace(inPlace, c.encoding);
    EXPECT_EQ(inPlace, c.utf8) << EncodingName(c.encoding);
  }
}

TEST(Codepages, NoWindowsDosOrMacTextComesOutWithC1Controls) {
  // Each byte value once, so a single conversion covers an encoding's whole table.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (const TextEncoding e :
       {TextEncoding::Windows1250, TextEncoding::Windows1251, TextEncoding::Windows1252, TextEncoding::Windows1253,
        TextEncoding::Windows1254, TextEncoding::Windows1255, TextEncoding::Dos437, TextEncoding::Dos850,
        TextEncoding::Dos852, TextEncoding::MacRoman, TextEncoding::MacGreek, TextEncoding::MacCentralEurRoman,
        TextEncoding::MacTurkish}) {
    const std::string utf8 = ConvertToUtf8(all, e);
    EXPECT_TRUE(IsWellFormedUtf8(utf8)) << EncodingName(e);
    EXPECT_EQ(utf8.find("\xC2\x80"), std::string::npos) << EncodingName(e);
    // In UTF-8 the C1 controls are C2 80 to C2 9F. C2 occurs only as a lead byte in well-formed
    // text, so a hit on the pair is a real control character and not part of another one.
    for (unsigned c1 = 0x80; c1 <= 0x9F; ++c1) {
      const char seq[] = {'\xC2', static_cast<char>(c1), 0};
      ASSERT_EQ(utf8.find(seq), std::string::npos) << EncodingName(e) << " U+00" << std::hex << c1;
    }
  }
  EXPECT_FALSE(EncodingAvailable(TextEncoding::MacHebrew));
  EXPECT_FALSE(EncodingAvailable(TextEncoding::MacGeorgian));
  EXPECT_TRUE(EncodingAvailable(TextEncoding::MacGreek));
}

TEST(Codepages, IllFormedUtf8BecomesReplacementCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string utf8;
  };
  // A sequence that breaks off counts as one error as far as it was valid: E2 82 before "x" gives
  // one mark. A byte that cannot continue starts a new error: after ED only 80 to 9F may follow,
  // so ED A0 80 gives three.
  const std::vector<Case> cases = {
      {"Latin 1 umlaut", "J\xE4ger", "J" + kFffd + "ger"},
      {"overlong", "\xC0\xAF", kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"cut short before a letter", "\xE2\x82x", kFffd + "x"},
      {"cut short at the end", "a\xF0\x9F\x98", "a" + kFffd},
      {"well-formed stays", "\xE2\x82\xAC\xF0\x9F\x98\x80", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"byte-order mark dropped", "\xEF\xBB\xBF" "0 HEAD", "0 HEAD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertToUtf8(c.bytes, TextEncoding::Utf8), c.utf8) << c.what;
}

TEST(Codepages, BadBytesAreMarkedOncePerLine) {
  // A U+FFFD that the file really holds is not a bad byte.
  const std::string text = "ok\r\xE4\xE4 x\xE4\r\xEF\xBF\xBD\r\xFF\n\xFF";
  BadByteOffsets bad;
  const std::string utf8 = ConvertToUtf8(text, TextEncoding::Utf8, &bad);
  EXPECT_EQ(utf8, "ok\r" + kFffd + kFffd + " x" + kFffd + "\r" + kFffd + "\r" + kFffd + "\n" + kFffd);
  // Offsets refer to the output: "ok" and CR fill 0 to 2, so the first mark is at 3, and the
  // others on that line are left out. The genuine U+FFFD at 15 is not listed. LF begins a new line
  // as well, hence both 19 and 23.
  const BadByteOffsets expected = {3, 19, 23};
  EXPECT_EQ(bad, expected);

  BadByteOffsets latin;
  EXPECT_EQ(ConvertToUtf8("a\r\x81" "b\x8D", TextEncoding::Windows1252, &latin), "a\r" + kFffd + "b" + kFffd);
  EXPECT_EQ(latin, BadByteOffsets{2});
}

// On request every undecodable byte is its ISO 8859-1 character; what the encoding reads stays.
TEST(Codepages, UndecodableBytesCanBeReadAsLatin1) {
  struct Case {
    const char* what;
    TextEncoding encoding;
    std::string bytes;
    std::string utf8;
    // Offsets into the output again: in the first case two three-byte characters and a CR come
    // before the bad byte, which gives 7.
    BadByteOffsets bad;
  };
  const std::vector<Case> cases = {
      {"undefined beside defined Windows-1252", TextEncoding::Windows1252, "\x80\x84\r\x81" "A\x93\x8D",
       "\xE2\x82\xAC\xE2\x80\x9E\r\xC2\x81" "A\xE2\x80\x9C\xC2\x8D", {7}},
      {"a Latin-1 byte in UTF-8", TextEncoding::Utf8, "J\xC3\xA9r\xF4me", "J\xC3\xA9r\xC3\xB4me", {4}},
      {"a sequence cut short: each of its bytes", TextEncoding::Utf8, "\xE4\xB8" "A", "\xC3\xA4\xC2\xB8" "A", {0}},
      {"a U+FFFD the text holds stays", TextEncoding::Utf8, "\xEF\xBF\xBD\xFF", "\xEF\xBF\xBD\xC3\xBF", {3}},
      {"high bytes under ASCII", TextEncoding::Ascii, "\xE9t\xE9", "\xC3\xA9t\xC3\xA9", {0}},
      {"a UTF-16 unit is no byte", TextEncoding::Utf16, std::string("\xFF\xFE" "A\0\x00\xD8", 6), "A" + kFffd, {1}},
  };
  for (const Case& c : cases) {
    BadByteOffsets bad;
    // Bad offsets are still recorded in this mode. They are then the only trace of the guess, as
    // the output no longer holds a replacement character for such a byte.
    EXPECT_EQ(ConvertToUtf8(c.bytes, c.encoding, &bad, Undecodable::ReadAsLatin1), c.utf8) << c.what;
    EXPECT_EQ(bad, c.bad) << c.what;
  }
}

TEST(Codepages, WellFormedTextIsNotCopied) {
  // Far longer than a string can hold without heap memory, so an unchanged data() address means
  // that the buffer was not replaced.
  std::string text(100000, 'x');
  text += "\xC3\xA4\r";
  const char* before = text.data();
  ConvertToUtf8InPlace(text, TextEncoding::Utf8);
  EXPECT_EQ(text.data(), before);
  ConvertToUtf8InPlace(text, TextEncoding::Utf16);  // already decoded by the loader
  EXPECT_EQ(text.data(), before);
  std::string ascii(100000, 'y');
  before = ascii.data();
  // Pure ASCII reads the same in Windows-1252, so here too there is nothing to rewrite.
  ConvertToUtf8InPlace(ascii, TextEncoding::Windows1252);
  EXPECT_EQ(ascii.data(), before);
}

TEST(Codepages, Utf16BothByteOrders) {
  const std::string le("\xFF\xFE" "0\0 \0\xE4\0\r\0", 10);
  // "\0" is kept apart from the following "0" because "\00" would be a single octal escape.
  const std::string be("\0" "0\0 \0\xE4\0\r", 8);  // no mark: the zero bytes tell the order
  EXPECT_EQ(ConvertToUtf8(le, TextEncoding::Utf16), "0 \xC3\xA4\r");
  EXPECT_EQ(ConvertToUtf8(be, TextEncoding::Utf16), "0 \xC3\xA4\r");
  BadByteOffsets bad;
  const std::string broken("\xFF\xFE" "a\0\x00\xD8" "b\0" "c", 9);  // lone high surrogate, odd last byte
  EXPECT_EQ(ConvertToUtf8(broken, TextEncoding::Utf16, &bad), "a" + kFffd + "b" + kFffd);
  // Both errors are on one line, so only the surrogate at offset 1 is listed, not the odd last
  // byte.
  EXPECT_EQ(bad, BadByteOffsets{1});
}

TEST(Codepages, LineEndsBecomeCarriageReturns) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\n\rc\nd\re", "a\rb\rc\rd\re"},
      {"\r\n\r\n", "\r\r"},
      {"", ""},
      {"\r\n", "\r"},
      {"\n\r", "\r"},
      {"\r\r\n", "\r\r"},
      {"\n\n\r", "\r"},  // LFs beside a CR end nothing
      {"\n\n", "\r\r"},  // LFs alone end one line each
      {"\n\r\n\r", "\r\r"},
      {"a\r\n\r\nb", "a\r\rb"},
      {"a\n", "a\r"},
      {"a\r\n\n", "a\r"},
      {"a\n\r\n", "a\r"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    UnifyLineEndsToCr(text);
    EXPECT_EQ(text, c.out) << testing::PrintToString(c.in);
  }

  // Bad offsets follow the bytes they point at.
  std::string text = "a\r\nX\n\nY\n\n\rZ";
  // The offsets point at X, Y and Z. One LF is dropped before X and Y, and two more before Z, so
  // 3, 6 and 10 become 2, 5 and 7.
  BadByteOffsets bad{3, 6, 10};
  UnifyLineEndsToCr(text, &bad);
  EXPECT_EQ(text, "a\rX\r\rY\rZ");
  EXPECT_EQ(bad, (BadByteOffsets{2, 5, 7}));
}

TEST(Codepages, LineEndsFollowTheReplacementRule) {
  // Every string of up to seven bytes from "a", CR and LF: the same result as replacing
  // LF CR by CR, then CR LF by CR, each until none is left, then LF by CR.
  auto byRule = [](std::string s) {
    // In either pair it is the LF that is erased: index 0 of LF CR, index 1 of CR LF. The search
    // restarts from the front because an erasure can form a new pair: LF LF CR becomes LF CR, then
    // CR.
    for (const char* pair : {"\n\r", "\r\n"})
      for (std::size_t at; (at = s.find(pair)) != std::string::npos;) s.erase(at + (pair[0] == '\r'), 1);
    // Only an LF with no CR beside it is left by now, and each of these is a line end of its own.
    for (char& c : s)
      if (c == '\n') c = '\r';
    return s;
  };
  // Holds all strings of the current length; each round tests them and appends each of the three
  // characters to build the next length. Lengths 0 to 7 make 3280 strings in total.
  std::vector<std::string> level{""};
  for (int length = 0; length <= 7; ++length) {
    std::vector<std::string> longer;
    for (const std::string& in : level) {
      std::string text = in;
      UnifyLineEndsToCr(text);
      ASSERT_EQ(text, byRule(in)) << testing::PrintToString(in);
      for (char c : {'a', '\r', '\n'}) longer.push_back(in + c);
    }
    level.swap(longer);
  }
}

}  // namespace
}  // namespace vnt
