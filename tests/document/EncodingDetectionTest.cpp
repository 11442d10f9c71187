/*
 * Checks how raw file bytes become UTF-8 text in two steps: `DetectText` takes the bytes and
 * settles the encoding or leaves it open, then `DecodeText` converts them, using the caller's
 * choice where it was left open. The tests feed short hand-written headers, and some sample files,
 * through both steps. They compare the encoding, the converted text and the flags that tell how
 * the result came about. A header closed by a second level-0 line is decided without a question,
 * while one that runs to the end of the text may need an answer. The tests share no state apart
 * from the `Decode` helper.
 */
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "document/EncodingDetection.h"

namespace vnt {
namespace {

// The byte pipeline's two steps, with the user's answer when the header leaves the encoding open.
DecodedText Decode(std::string bytes, std::optional<TextEncoding> choice = std::nullopt,
                   const ConversionProgress& progress = {}) {
  // `bytes` is taken by value and moved on, so a caller that passes a named string keeps its own
  // copy and can decode it again.
  return DecodeText(DetectText(std::move(bytes)), choice, progress);
}

TEST(BytePipeline, HeaderDecides) {
  struct Case {
    // Printed with every failed expectation, as the loop gives no other hint of which row broke.
    const char* what;
    std::string text;
    // False in the rows where nothing settles the encoding; those rows all expect ISO 8859-1 as
    // the fallback. A file that declares ISO 8859-1 gives the same encoding with true.
    bool recognised;
    TextEncoding encoding;
    std::string after;  // the converted text, or "" to skip the comparison
  };
  // Starts with a line end and a level-0 line, so appending it closes the header and the detection
  // has its answer. Bytes added behind it belong to the NAME value.
  const std::string rec = "\r0 @I1@ INDI\r1 NAME ";
  // Literals such as "J\xE8" "ager" are split because a hex escape takes in every hex digit that
  // follows, here the a. ANSEL puts the accent before its letter, so E8 61 becomes C3 A4. Where
  // UTF-8 bytes are read as ISO 8859-1, each byte is converted by itself: C3 BC becomes C3 83 C2
  // BC.
  const std::vector<Case> cases = {
      {"ANSEL", "0 HEAD\r1 CHAR ANSEL" + rec + "J\xE8" "ager", true, TextEncoding::Ansel,
       "0 HEAD\r1 CHAR ANSEL" + rec + "J\xC3\xA4ger"},
      {"small letters", "0 head\r1 char ansel" + rec + "x", true, TextEncoding::Ansel, ""},
      {"UTF-8", "0 HEAD\r1 CHAR UTF-8" + rec + "J\xC3\xA4ger", true, TextEncoding::Utf8,
       "0 HEAD\r1 CHAR UTF-8" + rec + "J\xC3\xA4ger"},
      {"blanks around", "0 HEAD\r  1   CHAR   UTF-8  \t" + rec + "x", true, TextEncoding::Utf8, ""},
      {"ASCII", "0 HEAD\r1 CHAR ASCII" + rec + "x", true, TextEncoding::Ascii, ""},
      {"ANSI is Windows", "0 HEAD\r1 CHAR ANSI" + rec + "\x80", true, TextEncoding::Windows1252,
       "0 HEAD\r1 CHAR ANSI" + rec + "\xE2\x82\xAC"},
      {"IBM WINDOWS", "0 HEAD\r1 CHAR IBM WINDOWS" + rec + "x", true, TextEncoding::Windows1252, ""},
      {"WINDOWS", "0 HEAD\r1 CHAR Windows" + rec + "x", true, TextEncoding::Windows1252, ""},
      {"IBMPC is DOS", "0 HEAD\r1 CHAR IBMPC" + rec + "M\x81ller", true, TextEncoding::Dos850,
       "0 HEAD\r1 CHAR IBMPC" + rec + "M\xC3\xBCller"},
      {"MS-DOS", "0 HEAD\r1 CHAR MS-DOS" + rec + "x", true, TextEncoding::Dos850, ""},
      {"IBM DOS", "0 HEAD\r1 CHAR IBM DOS" + rec + "x", true, TextEncoding::Dos850, ""},
      {"ISO-8859-2", "0 HEAD\r1 CHAR ISO-8859-2" + rec + "\xB1", true, TextEncoding::Iso8859_2,
       "0 HEAD\r1 CHAR ISO-8859-2" + rec + "\xC4\x85"},
      {"ISO8859-1 without blank", "0 HEAD\r1 CHAR ISO8859-1" + rec + "x", true, TextEncoding::Iso8859_1, ""},
      {"MACINTOSH", "0 HEAD\r1 CHAR MACINTOSH" + rec + "\x8A", true, TextEncoding::MacRoman,
       "0 HEAD\r1 CHAR MACINTOSH" + rec + "\xC3\xA4"},
      {"UNICODE over valid UTF-8 is UTF-8", "0 HEAD\r1 CHAR UNICODE" + rec + "J\xC3\xA4ger", true,
       TextEncoding::Utf8, "0 HEAD\r1 CHAR UNICODE" + rec + "J\xC3\xA4ger"},
      {"ANSEL over valid multi-byte UTF-8 is UTF-8", "0 HEAD\r1 CHAR ANSEL" + rec + "J\xC3\xA4ger", true,
       TextEncoding::Utf8, "0 HEAD\r1 CHAR ANSEL" + rec + "J\xC3\xA4ger"},
      {"ASCII over valid multi-byte UTF-8 is UTF-8", "0 HEAD\r1 CHAR ASCII" + rec + "\xE5\xB1\xB1", true,
       TextEncoding::Utf8, "0 HEAD\r1 CHAR ASCII" + rec + "\xE5\xB1\xB1"},
      {"ANSEL over bytes valid as UTF-8 only in part stays ANSEL",
       "0 HEAD\r1 CHAR ANSEL" + rec + "\xC3\xA4 J\xE8" "ager", true, TextEncoding::Ansel, ""},
      {"UTF-16 over Latin-1 is read like an unknown value", "0 HEAD\r1 CHAR UTF-16" + rec + "J\xE4ger", false,
       TextEncoding::Iso8859_1, "0 HEAD\r1 CHAR UTF-16" + rec + "J\xC3\xA4ger"},
      {"UTF-8 (Unicode)", "0 HEAD\r1 CHAR UTF-8 (Unicode)" + rec + "x", true, TextEncoding::Utf8, ""},
      {"Windows-1252", "0 HEAD\r1 CHAR Windows-1252" + rec + "x", true, TextEncoding::Windows1252, ""},
      {"MACINTOSH ROMAN", "0 HEAD\r1 CHAR MACINTOSH ROMAN" + rec + "x", true, TextEncoding::MacRoman, ""},
      {"ISO-8859-1", "0 HEAD\r1 CHAR ISO-8859-1" + rec + "x", true, TextEncoding::Iso8859_1, ""},
      {"unknown value", "0 HEAD\r1 CHAR KLINGON" + rec + "J\xE4ger", false, TextEncoding::Iso8859_1,
       "0 HEAD\r1 CHAR KLINGON" + rec + "J\xC3\xA4ger"},
      {"no CHAR line", "0 HEAD\r1 SOUR X" + rec + "x", false, TextEncoding::Iso8859_1, ""},
      {"no CHAR line over valid multi-byte UTF-8 is UTF-8", "0 HEAD\r1 SOUR X" + rec + "J\xC3\xBCrgen", true,
       TextEncoding::Utf8, "0 HEAD\r1 SOUR X" + rec + "J\xC3\xBCrgen"},
      {"no CHAR line over UTF-8 with a stray byte stays ISO 8859-1", "0 HEAD\r1 SOUR X" + rec + "J\xC3\xBCrgen \xFC",
       false, TextEncoding::Iso8859_1, "0 HEAD\r1 SOUR X" + rec + "J\xC3\x83\xC2\xBCrgen \xC3\xBC"},
      {"unknown value over valid multi-byte UTF-8 stays ISO 8859-1", "0 HEAD\r1 CHAR KLINGON" + rec + "J\xC3\xBC",
       false, TextEncoding::Iso8859_1, "0 HEAD\r1 CHAR KLINGON" + rec + "J\xC3\x83\xC2\xBC"},
      {"CHAR after the first record", "0 HEAD" + rec + "x\r1 CHAR UTF-8", false, TextEncoding::Iso8859_1, ""},
      {"unknown, then known", "0 HEAD\r1 CHAR KLINGON\r1 CHAR UTF-8" + rec + "x", true, TextEncoding::Utf8, ""},
      {"words with CHAR decide nothing",
       "0 HEAD\r1 SOUR X\r2 CORP Orchard ANSI Software\r2 NOTE Richard's ANSEL notes" + rec + "x", false,
       TextEncoding::Iso8859_1, ""},
      {"level-0 line with CHAR in it is a record",
       "0 HEAD\r1 SOUR X\r0 @N1@ NOTE Charter\r1 CHAR UTF-8" + rec + "x", false, TextEncoding::Iso8859_1, ""},
      {"CHAR on another level", "0 HEAD\r2 CHAR UTF-8" + rec + "x", false, TextEncoding::Iso8859_1, ""},
      {"level-0 line with leading blanks", "0 HEAD\r  0 @I1@ INDI\r1 CHAR UTF-8\r0 TRLR", false,
       TextEncoding::Iso8859_1, ""},
      {"UTF-8 mark without CHAR", "\xEF\xBB\xBF" "0 HEAD" + rec + "J\xC3\xA4ger", true, TextEncoding::Utf8,
       "0 HEAD" + rec + "J\xC3\xA4ger"},
      {"UTF-8 mark beats the CHAR value", "\xEF\xBB\xBF" "0 HEAD\r1 CHAR ANSI" + rec + "\xC3\xA4", true,
       TextEncoding::Utf8, "0 HEAD\r1 CHAR ANSI" + rec + "\xC3\xA4"},
      {"LF line ends", "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n", true, TextEncoding::Utf8, ""},
  };
  for (const Case& c : cases) {
    const DetectedText detected = DetectText(c.text);
    EXPECT_FALSE(detected.needsChoice()) << c.what;
    // ANSEL is passed although no question is open, to show that the choice is then ignored: a
    // fallback row would otherwise come out as ANSEL instead of ISO 8859-1.
    const DecodedText r = DecodeText(detected, TextEncoding::Ansel);
    const std::string& text = r.text;
    EXPECT_EQ(r.recognised, c.recognised) << c.what;
    EXPECT_EQ(r.encoding, c.encoding) << c.what;
    EXPECT_FALSE(r.stopped) << c.what;
    // Holds for the rows without a comparison text too, whatever encoding they were read in.
    EXPECT_TRUE(IsWellFormedUtf8(text)) << c.what;
    if (!c.after.empty()) {
      EXPECT_EQ(text, c.after) << c.what;
    }
  }
}

TEST(BytePipeline, DeclaredValueAndBadBytesAreReported) {
  // E4 opens a three-byte sequence in UTF-8, but a plain g follows the first one and the text ends
  // after the second. Each of them becomes one U+FFFD, and the letters behind it are kept.
  const DecodedText r = Decode("0 HEAD\r1 CHAR  utf-8 \r0 @I1@ INDI\r1 NAME J\xE4ger\r1 NAME ok\r1 NAME \xE4");
  const std::string& text = r.text;
  // The blanks around the value are dropped, its small letters are kept as written.
  EXPECT_EQ(r.declared, "utf-8");
  EXPECT_TRUE(r.invalidUnicode);
  EXPECT_EQ(text, "0 HEAD\r1 CHAR  utf-8 \r0 @I1@ INDI\r1 NAME J\xEF\xBF\xBDger\r1 NAME ok\r1 NAME \xEF\xBF\xBD");
  // The offsets count in the converted text, not in the file: a bad byte grows from one byte to
  // three, so the second mark lies two bytes further on than its source byte.
  const BadByteOffsets expected = {text.find("\xEF\xBF\xBDger"), text.rfind("\xEF\xBF\xBD")};
  EXPECT_EQ(r.badBytes, expected);

  EXPECT_EQ(Decode("0 HEAD\r1 CHAR Klingon\r0 TRLR").declared, "Klingon");
  EXPECT_FALSE(Decode("0 HEAD\r1 CHAR UTF-8\r1 NOTE \xEF\xBF\xBD\r0 TRLR").invalidUnicode);  // a U+FFFD of the file's own
}

// The analysis needs to know where the file's bytes go against its CHAR value: read as UTF-8
// although the value names another encoding or none.
TEST(BytePipeline, ReadingAsUtf8AgainstTheCharValueIsTold) {
  const std::string rec = "\r0 @I1@ INDI\r1 NAME J\xC3\xBCrgen";
  const std::vector<std::pair<std::string, bool>> cases = {
      {"0 HEAD\r1 CHAR ANSEL" + rec, true},
      {"0 HEAD\r1 CHAR ASCII" + rec, true},
      {"0 HEAD\r1 SOUR X" + rec, true},
      {"\xEF\xBB\xBF" "0 HEAD\r1 CHAR ANSI" + rec, true},
      {"0 HEAD\r1 CHAR UTF-8" + rec, false},
      {"\xEF\xBB\xBF" "0 HEAD\r1 CHAR UTF-8" + rec, false},
      {"0 HEAD\r1 CHAR ANSI" + rec, false},                           // read as its value says
      {"0 HEAD\r1 CHAR ANSEL\r0 @I1@ INDI\r1 NAME J\xE8" "ager", false},  // real ANSEL
  };
  // The ANSI row without a mark holds valid UTF-8 as well and still expects false: the flag
  // depends on how the text was read, not on what its bytes would allow.
  for (const auto& [text, against] : cases) EXPECT_EQ(Decode(text).utf8AgainstCharValue, against) << text;
}

TEST(BytePipeline, EmptyTextAsksNothing) {
  const DetectedText detected = DetectText("");
  EXPECT_TRUE(detected.blank);
  EXPECT_FALSE(detected.needsChoice());
  const DecodedText r = DecodeText(detected);
  // No open question does not mean a recognised encoding: blank text has neither.
  EXPECT_FALSE(r.recognised);
  EXPECT_TRUE(r.text.empty());
}

TEST(BytePipeline, ChoiceWhenTheTextEndsUndecided) {
  // No second level-0 line closes this header, and FC cannot occur in UTF-8, so neither the header
  // nor the bytes settle the encoding.
  const std::string headerOnly = "0 HEAD\r1 SOUR X\r2 NAME M\xFCller";
  EXPECT_TRUE(DetectText(headerOnly).needsChoice());
  // UTF-8 throughout without a CHAR line needs no question; a value the program does not know does.
  EXPECT_FALSE(DetectText("0 HEAD\r1 SOUR X\r2 NAME M\xC3\xBCller").needsChoice());
  EXPECT_EQ(Decode("0 HEAD\r1 SOUR X\r2 NAME M\xC3\xBCller").encoding, TextEncoding::Utf8);
  // With a closed header the same unknown value falls back to ISO 8859-1 without a question; here
  // the text ends first, and even valid UTF-8 does not answer it.
  EXPECT_TRUE(DetectText("0 HEAD\r1 CHAR KLINGON\r2 NAME M\xC3\xBCller").needsChoice());
  {
    const DecodedText r = Decode(headerOnly, TextEncoding::Windows1252);
    EXPECT_TRUE(r.recognised);
    // FC is the same letter in Windows-1252 and ISO 8859-1, so the text alone could not show that
    // the choice was followed.
    EXPECT_EQ(r.encoding, TextEncoding::Windows1252);
    EXPECT_EQ(r.text, "0 HEAD\r1 SOUR X\r2 NAME M\xC3\xBCller");
  }
  {
    const DecodedText r = Decode("0 HEAD\r1 SOUR X\r2 NAME M\xE8u", TextEncoding::Ansel);
    EXPECT_TRUE(r.recognised);
    EXPECT_EQ(r.text, "0 HEAD\r1 SOUR X\r2 NAME M\xC3\xBC");
  }
  {
    // No answer: ISO 8859-1, not recognised.
    const DecodedText r = Decode(headerOnly);
    EXPECT_FALSE(r.recognised);
    EXPECT_EQ(r.encoding, TextEncoding::Iso8859_1);
    EXPECT_EQ(r.text, "0 HEAD\r1 SOUR X\r2 NAME M\xC3\xBCller");
  }
}

TEST(BytePipeline, StopDuringTheAnselDecoding) {
  std::string text = "0 HEAD\r1 CHAR ANSEL\r0 @I1@ INDI\r";
  while (text.size() < 500000) text += "1 NAME J\xE8" "ager\r";
  std::stop_source stop;
  // Requested before the decoding begins, so the result does not depend on timing.
  stop.request_stop();
  ConversionProgress progress;
  progress.stop = stop.get_token();
  // E8 61 and C3 A4 are both two bytes long, so a full conversion would have exactly this size and
  // anything shorter was cut off.
  const std::size_t before = text.size();
  const DecodedText r = Decode(text, std::nullopt, progress);
  // A stopped decoding does not count as recognised, although the header names ANSEL.
  EXPECT_FALSE(r.recognised);
  EXPECT_TRUE(r.stopped);
  EXPECT_LT(r.text.size(), before);  // what was converted before the stop
  // The first 42 bytes reach just past the first converted letter: 32 for the three header and
  // record lines, 8 for "1 NAME J" and 2 for the letter.
  EXPECT_EQ(r.text.substr(0, 42), "0 HEAD\r1 CHAR ANSEL\r0 @I1@ INDI\r1 NAME J\xC3\xA4");
  // The next decoding runs in full.
  EXPECT_FALSE(Decode(text).stopped);
}

TEST(BytePipeline, SampleFiles) {
  struct Case {
    const char* file;
    TextEncoding encoding;
    const char* contains;
  };
  const std::vector<Case> cases = {
      {"TGC55C.ged", TextEncoding::Ansel, "1 COPR \xC2\xA9 1997"},
      {"royal92.ged", TextEncoding::Ansel, "0 @S1@ SUBM"},
      {"allged.ged", TextEncoding::Ascii, "1 CHAR ASCII"},
      {"555SAMPLE.GED", TextEncoding::Utf8, "1 CHAR UTF-8"},
      {"555SAMPLE16LE.GED", TextEncoding::Utf16, "1 CHAR UNICODE\r"},  // still UTF-16: decoded here
      {"555SAMPLE16BE.GED", TextEncoding::Utf16, "1 CHAR UNICODE\r"},
  };
  for (const Case& c : cases) {
    const std::string bytes = test::ReadSample(c.file);
    // Ends the whole test at a sample that cannot be read, as the checks below would say nothing
    // about an empty text.
    ASSERT_FALSE(bytes.empty()) << c.file;
    const DecodedText r = Decode(bytes);
    const std::string& text = r.text;
    EXPECT_TRUE(r.recognised) << c.file;
    EXPECT_EQ(r.encoding, c.encoding) << c.file;
    EXPECT_TRUE(IsWellFormedUtf8(text)) << c.file;
    EXPECT_TRUE(r.badBytes.empty()) << c.file;
    EXPECT_NE(text.find(c.contains), std::string::npos) << c.file;
    // UTF-16 taken byte by byte would leave zero bytes between the letters.
    EXPECT_EQ(text.find('\0'), std::string::npos) << c.file;
    // Searching backwards from position 0 can match only at the very start, so a byte-order mark
    // left in the text would fail here.
    EXPECT_EQ(text.rfind("0 HEAD", 0), 0u) << c.file;
  }
}

}  // namespace
}  // namespace vnt
