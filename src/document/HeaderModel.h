#pragma once
// The header of a GEDCOM text, read once: where it stands and the lines that declare its
// character set, GEDCOM version and form, the GEDCOM-L addendum, the sending system and the
// submitter. Every reader of the header takes its facts from here and applies its own rule to
// them. A plain value: safe to copy and to hand to another thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Codepages.h"
#include "document/LineTable.h"

namespace vnt {

// ---------------------------------------------------------------------------------------------
// The CHAR value

// The GEDCOM character set a CHAR value names, as the header check judges it: the first of ANSEL,
// UNICODE (also in its zero-byte form), UTF-8, ASCII and ANSI that the text contains, letter case
// ignored; anything else is not accepted.
enum class CharSet { Ansel, Unicode, Utf8, Ascii, Ansi, NotAccepted };

// The zero-byte forms of CHAR and UNICODE (UTF-16 text that reached the lines byte by byte).
inline constexpr std::string_view kZeroByteChar{"C\0H\0A\0R", 7};
inline constexpr std::string_view kZeroByteUnicode{"U\0N\0I\0C\0O\0D\0E", 13};

// What one CHAR value says, by each of the rules that read it.
struct CharValueClass {
  // The encoding a file is read in: the first row whose key the value contains, with letter case,
  // blanks, hyphens and underscores ignored in both ("Windows-1252", "UTF-8 (Unicode)" and
  // "MACINTOSH ROMAN" are recognised). Rows: "ANSEL"; "UTF-8"; "UNICODE", "UTF-16"; "ASCII";
  // "ANSI", "WINDOWS", "IBM WINDOWS" (windows-1252); "IBMPC", "IBM", "MS-DOS", "IBM DOS" (code
  // page 850); "ISO-8859-1" and its spellings; "ISO-8859-2" and its spellings; "MACINTOSH".
  // Nothing when no row matches.
  std::optional<TextEncoding> encoding;
  // The key of the row that matched, as written above without blanks and hyphens ("ANSI",
  // "WINDOWS", "IBMPC", ...); empty when none did.
  std::string_view encodingKey;
  // The character set the header check and the analysis judge (see CharSet).
  CharSet gedcomSet = CharSet::NotAccepted;
  // Exactly one of the four GEDCOM names ANSEL, ASCII, UNICODE and UTF-8, letter case ignored and
  // nothing else (a trailing blank makes it another value): the header information window's test.
  bool gedcomName = false;
  // The value holds "UTF-8" (letter case ignored): a save needs no question about UTF-8.
  bool saysUtf8 = false;
};
CharValueClass ClassifyCharValue(std::string_view value);

// ---------------------------------------------------------------------------------------------
// The header

// One line of the header the scan keeps: its index, the whole line as written and its value.
struct HeaderFact {
  LineIndex line = -1;  // -1: the header has no such line
  std::string text;
  std::string value;
  bool found() const { return line >= 0; }
};

struct HeaderModel {
  // The header's record line: line 0 when it contains "0 HEAD" anywhere (letter case ignored; a
  // byte-order mark may stand in front), else the first later line that starts with "0" and whose
  // tag is HEAD; -1 when there is none. The raw-bytes scan takes its first line that is not blank
  // when it contains "0 HEAD", else the first level-0 line.
  LineIndex headLine = -1;
  // The header's lines follow headLine (line 0 when there is no header line) up to endLine, the
  // first later line that starts with "0" once leading blanks are removed; -1 when the lines ran
  // out first (the header is not closed). Blank lines end nothing.
  LineIndex endLine = -1;
  // The byte offset of endLine in the scanned bytes (the raw-bytes scan only; the text's size
  // when the header is not closed).
  std::size_t endOffset = 0;
  // The scanned bytes began with a UTF-8 or UTF-16 byte-order mark (raw-bytes scan only).
  std::optional<TextEncoding> byteOrderMark;

  // Every level-1 CHAR line of the header in order (values trimmed), and the first whose value
  // names an encoding (ClassifyCharValue). Fields are read leniently: leading and trailing blanks
  // and runs of blanks between level, tag and value are allowed, the tag's case is ignored.
  std::vector<HeaderFact> charLines;
  HeaderFact knownCharLine;
  // Header lines that hold CHAR in its zero-byte form (UTF-16 text read byte by byte).
  std::vector<LineIndex> zeroByteCharLines;

  // The first line whose tag is GEDC (any level), and the line directly after it: the start of a
  // run reads the version there. The addendum: an _ADDENDUM line directly after that line and one
  // level deeper, when that line holds VERS and 5.5.1; its release: a VERS line directly after the addendum and one level deeper, value
  // the first word after " VERS ".
  HeaderFact gedc;
  HeaderFact afterGedc;
  HeaderFact addendum;
  HeaderFact release;
  // Whether the header has a level-1 GEDC line; the first level-2 VERS line in the level-2 lines
  // that directly follow one, and the first level-2 FORM line in its deeper lines. The version's value is the text after the line's first
  // "VERS " as written ("5.5.1 " with a trailing blank is another version than "5.5.1").
  bool hasGedcBlock = false;
  HeaderFact version;
  HeaderFact form;

  // The first level-1 SOUR and SUBM lines (values as written after the tag).
  HeaderFact source;
  HeaderFact submitter;

  bool closed() const { return endLine >= 0; }
  // The first CHAR line; null when there is none.
  const HeaderFact* charLine() const { return charLines.empty() ? nullptr : &charLines.front(); }
};

// The version a level-2 VERS line under GEDC declares: the text after its first "VERS " as written,
// so "5.5.1 " with a trailing blank is another version than "5.5.1".
std::string_view DeclaredVersionOf(std::string_view versLine);
// Whether `declared` is `version` (letter case ignored, nothing else).
bool IsVersion(std::string_view declared, std::string_view version);

// Which line a scan of a line table takes for the header's record line.
enum class HeadLine {
  Find,   // as a load finds it (see HeaderModel::headLine)
  First,  // the first line, whatever it holds now: the caller found "0 HEAD" there before decoding
};

// The header of the line table of a loaded document.
HeaderModel ScanHeader(const LineTable& lines, HeadLine head = HeadLine::Find);
// The same, when the header ends (or the lines do) within the first `limit` lines; nothing when
// it runs on, so that a caller can read a header that never ends elsewhere.
std::optional<HeaderModel> ScanHeaderWithin(const LineTable& lines, std::size_t limit);
// How many ScanHeader calls this process has made: an unclosed header runs to the last line, so a
// test watches that a save reads it once.
std::size_t HeaderScansMade();

// The header of raw file bytes before decoding (line ends CR, LF or both; a byte-order mark is
// noted and skipped; zero bytes of UTF-16 text are dropped from each line; a line is read up to
// 4096 bytes after the white space in front of it, which the load drops). Line numbers count
// lines as loading splits them. Reads the header only, never the records behind it.
HeaderModel ScanHeaderBytes(std::string_view bytes);

// The encoding raw header bytes declare, from the header alone, without converting anything.
struct HeaderEncoding {
  enum class Kind { Empty, Declared, Bom, NotDeclared, Undecided } kind = Kind::Empty;
  // Declared: the CHAR value's encoding; Bom: the byte-order mark's; NotDeclared: ISO 8859-1
  // (a record follows the header without a known CHAR value); Undecided: the text ended first.
  TextEncoding encoding = TextEncoding::Iso8859_1;
  // The first recognised CHAR value, else the first CHAR value, trimmed ("" when there is none),
  // and the whole line it stands in, untrimmed.
  std::string declared;
  std::string charLine;
  bool headerEnded = false;  // a record follows the header
};
HeaderEncoding DeclaredEncodingOfHeaderBytes(std::string_view bytes);

}  // namespace vnt
