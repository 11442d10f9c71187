#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TestLines.h"
#include "document/HeaderModel.h"

namespace vnt {
namespace {

// The facts one header gives, as line numbers and values ("-" where the header has no such line).
struct Facts {
  LineIndex head, end;
  LineIndex charLine;
  std::string charValue;
  LineIndex knownChar;
  std::string version;  // first 2 VERS under 1 GEDC
  std::string form;
  LineIndex addendum;
  std::string release;
  std::string source, submitter;
};

std::string ValueOr(const HeaderFact& fact) { return fact.found() ? fact.value : "-"; }

Facts FactsOf(const HeaderModel& h) {
  return {h.headLine,
          h.endLine,
          h.charLine() ? h.charLine()->line : -1,
          h.charLine() ? h.charLine()->value : "-",
          h.knownCharLine.line,
          ValueOr(h.version),
          ValueOr(h.form),
          h.addendum.line,
          ValueOr(h.release),
          ValueOr(h.source),
          ValueOr(h.submitter)};
}

void ExpectFacts(const Facts& got, const Facts& want, const std::string& name) {
  EXPECT_EQ(got.head, want.head) << name;
  EXPECT_EQ(got.end, want.end) << name;
  EXPECT_EQ(got.charLine, want.charLine) << name;
  EXPECT_EQ(got.charValue, want.charValue) << name;
  EXPECT_EQ(got.knownChar, want.knownChar) << name;
  EXPECT_EQ(got.version, want.version) << name;
  EXPECT_EQ(got.form, want.form) << name;
  EXPECT_EQ(got.addendum, want.addendum) << name;
  EXPECT_EQ(got.release, want.release) << name;
  EXPECT_EQ(got.source, want.source) << name;
  EXPECT_EQ(got.submitter, want.submitter) << name;
}

TEST(HeaderModel, LineTableHeadersAndTheFactsRead) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    Facts facts;
  };
  const std::vector<Case> cases = {
      {"full header",
       {"0 HEAD", "1 SOUR VNT", "2 VERS 1.0", "1 SUBM @U1@", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM",
        "4 VERS R2.1", "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8", "0 @U1@ SUBM", "1 CHAR ANSEL", "0 TRLR"},
       {0, 10, 9, "UTF-8", 9, "5.5.1", "LINEAGE-LINKED", 6, "R2.1", "VNT", "@U1@"}},
      {"no header closing: the lines run out",
       {"0 HEAD", "1 GEDC", "2 FORM LINEAGE-LINKED", "2 VERS 5.5 ", "1 CHAR  ansi "},
       {0, -1, 4, "ansi", 4, "5.5 ", "LINEAGE-LINKED", -1, "-", "-", "-"}},
      {"unknown CHAR first, known one later; blank lines end nothing",
       {"0 HEAD", "1 CHAR KLINGON", "", "  1   char   IBM PC  ", "0 @I1@ INDI"},
       {0, 4, 1, "KLINGON", 3, "-", "-", -1, "-", "-", "-"}},
      {"CHAR and GEDC on other levels are no header facts",
       {"0 HEAD", "2 CHAR UTF-8", "1 SOUR X", "2 GEDC", "3 VERS 5.5.1", "0 TRLR"},
       {0, 5, -1, "-", -1, "-", "-", -1, "-", "X", "-"}},
      {"_ADDENDUM needs 5.5.1 directly before it and one level deeper",
       {"0 HEAD", "1 GEDC", "2 VERS 5.5", "3 _ADDENDUM", "0 TRLR"},
       {0, 4, -1, "-", -1, "5.5", "-", -1, "-", "-", "-"}},
      {"_ADDENDUM two levels deeper is none",
       {"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "4 _ADDENDUM", "5 VERS R1", "0 TRLR"},
       {0, 5, -1, "-", -1, "5.5.1", "-", -1, "-", "-", "-"}},
      // The level of a line no rule reads by its tag still ends the GEDC block (at 3) or tree (at 1).
      {"a line of another tag ends the GEDC block by its level",
       {"0 HEAD", "1 GEDC", "2 FORM LINEAGE-LINKED", "2 COPR x", "3 NOTE y", "2 VERS 5.5", "0 TRLR"},
       {0, 6, -1, "-", -1, "-", "LINEAGE-LINKED", -1, "-", "-", "-"}},
      {"a line of another tag ends the GEDC tree by its level",
       {"0 HEAD", "1 GEDC", "2 VERS 5.5", "2 COPR x", "1 NOTE y", "2 FORM LINEAGE-LINKED", "0 TRLR"},
       {0, 6, -1, "-", -1, "5.5", "-", -1, "-", "-", "-"}},
      {"header further down after a stray record",
       {"0 @N1@ NOTE x", "1 CHAR ANSEL", "0 head", "1 CHAR ASCII", "0 TRLR"},
       {2, 4, 3, "ASCII", 3, "-", "-", -1, "-", "-", "-"}},
      {"no header line: the lines after the first are read",
       {"0 @I1@ INDI", "1 CHAR UTF-8", "0 TRLR"},
       {-1, 2, 1, "UTF-8", 1, "-", "-", -1, "-", "-", "-"}},
      {"a level-0 line with leading blanks ends the header",
       {"0 HEAD", "  0 @I1@ INDI", "1 CHAR UTF-8"},
       {0, 1, -1, "-", -1, "-", "-", -1, "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    LineTable lines;
    for (const std::string& line : c.lines) lines.append(line);
    ExpectFacts(FactsOf(ScanHeader(lines)), c.facts, c.name);
  }
}

TEST(HeaderModel, RawBytesCountLinesAsLoadingSplitsThem) {
  // CR LF is one line end, CR CR two; the byte-order mark is noted and skipped.
  const std::string bytes = "\xEF\xBB\xBF" "0 HEAD\r\n1 SOUR A\r\r1 CHAR UTF-8\n0 @I1@ INDI\r\n1 CHAR ANSEL";
  const HeaderModel h = ScanHeaderBytes(bytes);
  EXPECT_EQ(h.byteOrderMark, TextEncoding::Utf8);
  ExpectFacts(FactsOf(h), {0, 4, 3, "UTF-8", 3, "-", "-", -1, "-", "A", "-"}, "raw");
  EXPECT_EQ(bytes.substr(h.endOffset, 11), "0 @I1@ INDI");

  // UTF-16 bytes before decoding: each line is read without its zero bytes.
  std::string utf16;
  for (const char c : std::string("0 HEAD\r\n1 CHAR UNICODE\r\n0 TRLR\r\n")) utf16 += {c, '\0'};
  const HeaderModel wide = ScanHeaderBytes(utf16);
  ASSERT_NE(wide.charLine(), nullptr);
  EXPECT_EQ(wide.charLine()->value, "UNICODE");
  EXPECT_TRUE(wide.closed());

  // A header line before any level-0 line still counts, as the header's first level-0 line does.
  EXPECT_EQ(ScanHeaderBytes("1 CHAR ANSEL\r0 HEAD\r0 TRLR").knownCharLine.line, 0);
  EXPECT_EQ(ScanHeaderBytes("").headLine, -1);
}

// A raw line is read from the first byte that is no white space, as the load reads the line,
// however much white space (zero bytes of UTF-16 text aside) stands in front: the CHAR line the
// load reads is the one the raw scan finds, and its text is the whole line as written.
TEST(HeaderModel, RawBytesReadALineFromWhereTheLoadReadsIt) {
  std::string zeroBlanks;
  for (int i = 0; i < 5000; ++i) zeroBlanks += std::string(" \0", 2);
  const std::vector<std::pair<std::string, std::string>> befores = {
      {std::string(4096, ' '), std::string(4096, ' ')},
      {std::string(5000, ' '), std::string(5000, ' ')},
      {"\f\t" + std::string(5000, ' '), "\f\t" + std::string(5000, ' ')},
      {zeroBlanks, std::string(5000, ' ')}};  // as written, and as read
  for (const auto& [before, read] : befores) {
    const HeaderModel h = ScanHeaderBytes("0 HEAD\r\n" + before + "1 CHAR ANSI\r\n0 TRLR\r\n");
    EXPECT_EQ(h.knownCharLine.line, 1) << before.size();
    EXPECT_EQ(h.knownCharLine.value, "ANSI") << before.size();
    EXPECT_EQ(h.knownCharLine.text, read + "1 CHAR ANSI") << before.size();
    EXPECT_EQ(h.endLine, 2) << before.size();
  }
}

TEST(HeaderModel, DeclaredEncodingOfHeaderBytes) {
  struct Case {
    const char* bytes;
    HeaderEncoding::Kind kind;
    TextEncoding encoding;
    const char* declared;
  };
  using K = HeaderEncoding::Kind;
  const Case cases[] = {
      {"", K::Empty, TextEncoding::Iso8859_1, ""},
      {"0 HEAD\r1 CHAR KLINGON\r1 CHAR ANSEL\r0 TRLR", K::Declared, TextEncoding::Ansel, "ANSEL"},
      {"0 HEAD\r1 CHAR KLINGON\r0 TRLR", K::NotDeclared, TextEncoding::Iso8859_1, "KLINGON"},
      {"0 HEAD\r1 CHAR KLINGON", K::Undecided, TextEncoding::Iso8859_1, "KLINGON"},
      {"\xEF\xBB\xBF" "0 HEAD\r1 CHAR ANSI\r0 TRLR", K::Bom, TextEncoding::Utf8, "ANSI"},
  };
  for (const Case& c : cases) {
    const HeaderEncoding e = DeclaredEncodingOfHeaderBytes(c.bytes);
    EXPECT_EQ(e.kind, c.kind) << c.bytes;
    EXPECT_EQ(e.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(e.declared, c.declared) << c.bytes;
  }
}

TEST(HeaderModel, OneClassifierForEveryRuleThatReadsACharValue) {
  struct Case {
    std::string value;
    std::optional<TextEncoding> encoding;
    CharSet gedcomSet;
    bool gedcomName, saysUtf8;
  };
  const std::vector<Case> cases = {
      {"UTF-8", TextEncoding::Utf8, CharSet::Utf8, true, true},
      {"utf-8 ", TextEncoding::Utf8, CharSet::Utf8, false, true},  // a trailing blank is another name
      {"UTF8", TextEncoding::Utf8, CharSet::NotAccepted, false, false},
      {"UTF-8 (Unicode)", TextEncoding::Utf8, CharSet::Unicode, false, true},
      {"ANSEL", TextEncoding::Ansel, CharSet::Ansel, true, false},
      {"UNICODE", TextEncoding::Utf16, CharSet::Unicode, true, false},
      {"ASCII", TextEncoding::Ascii, CharSet::Ascii, true, false},
      {"ANSI", TextEncoding::Windows1252, CharSet::Ansi, false, false},
      {"IBM WINDOWS", TextEncoding::Windows1252, CharSet::NotAccepted, false, false},
      {"MS-DOS", TextEncoding::Dos850, CharSet::NotAccepted, false, false},
      {"ISO8859-1", TextEncoding::Iso8859_1, CharSet::NotAccepted, false, false},
      {"8859-2", TextEncoding::Iso8859_2, CharSet::NotAccepted, false, false},
      {"MACINTOSH ROMAN", TextEncoding::MacRoman, CharSet::NotAccepted, false, false},
      {std::string(kZeroByteUnicode), std::nullopt, CharSet::Unicode, false, false},
      {"KLINGON", std::nullopt, CharSet::NotAccepted, false, false},
  };
  for (const Case& c : cases) {
    const CharValueClass got = ClassifyCharValue(c.value);
    EXPECT_EQ(got.encoding, c.encoding) << c.value;
    EXPECT_EQ(got.gedcomSet, c.gedcomSet) << c.value;
    EXPECT_EQ(got.gedcomName, c.gedcomName) << c.value;
    EXPECT_EQ(got.saysUtf8, c.saysUtf8) << c.value;
  }
  EXPECT_EQ(ClassifyCharValue("ANSI").encodingKey, "ANSI");
  EXPECT_EQ(ClassifyCharValue("Windows-1252").encodingKey, "WINDOWS");
}

// A scan within a limit gives the header when it ends (or the lines run out) within the limit, as
// the whole scan reads it, and nothing when it runs on past it.
TEST(HeaderModel, AScanWithinALimitGivesOnlyAHeaderThatEndsWithinIt) {
  const LineTable closed = test::Lines({"0 HEAD", "1 CHAR UTF-8", "1 GEDC", "2 VERS 5.5.1", "0 TRLR"});
  const LineTable open = test::Lines({"0 HEAD", "1 CHAR UTF-8", "@I1@ INDI", "@I2@ INDI", "0 TRLR"});
  const LineTable shortOpen = test::Lines({"0 HEAD", "1 CHAR UTF-8", "@I1@ INDI"});
  for (const LineTable* lines : {&closed, &shortOpen}) {
    const std::optional<HeaderModel> within = ScanHeaderWithin(*lines, 5);
    ASSERT_TRUE(within);
    const HeaderModel whole = ScanHeader(*lines);
    EXPECT_EQ(within->endLine, whole.endLine);
    ASSERT_NE(within->charLine(), nullptr);
    EXPECT_EQ(within->charLine()->line, whole.charLine()->line);
  }
  EXPECT_FALSE(ScanHeaderWithin(open, 4));
  ASSERT_TRUE(ScanHeaderWithin(open, 5));
  EXPECT_EQ(ScanHeaderWithin(open, 5)->endLine, 4);
}

}  // namespace
}  // namespace vnt
