#pragma once
// Deciding the character encoding of a freshly loaded GEDCOM text from its header, and
// converting the text to UTF-8. Runs on the GUI thread (the question is a modal window);
// without a question (see Latin1Asker) it may run on any thread.
#include <optional>
#include <string>

#include "core/Ansel.h"
#include "core/Codepages.h"

namespace vnt {

// Asks the user for the encoding of a file whose header does not say it.
class EncodingAsker {
 public:
  virtual ~EncodingAsker() = default;
  // The chosen encoding, or nothing when the user cancelled (Cancel or the close box).
  virtual std::optional<TextEncoding> AskEncoding() = 0;
};

// The asker for runs without windows (benchmark, tests): always ISO 8859-1.
class Latin1Asker : public EncodingAsker {
 public:
  std::optional<TextEncoding> AskEncoding() override { return TextEncoding::Iso8859_1; }
};

struct EncodingResult {
  // The function's answer: true when the header named a known encoding (or a UTF-8 byte-order
  // mark said it) or the user chose one; false otherwise (the load shows text 13 unless
  // abbruchEncoding).
  bool recognised = false;
  // The user stopped the ANSEL conversion with Escape (Benutzerabbruch is set), or
  // Benutzerabbruch was already set when the header left the encoding open: the caller empties
  // the line table and the record list and sets AbbruchEncoding. The text holds what was
  // converted before the stop.
  bool abbruchEncoding = false;
  // The user cancelled the question; the text was kept as read (only made well-formed UTF-8).
  bool questionCancelled = false;
  // The encoding the text was read in (ISO 8859-1 when the header named none).
  TextEncoding encoding = TextEncoding::Iso8859_1;
  // The trimmed CHAR value of the header as written ("" when there is none).
  std::string declared;
  // Where undecodable bytes were replaced by U+FFFD (see Codepages.h). The declared-encoding
  // analysis needs them: a file that declares UTF-8 but is not, shows up here.
  BadByteOffsets badBytes;
};

// The decision from the header alone, without converting anything: reads the lines up to the
// first record after the header (line ends CR, LF or both), never the whole file.
struct HeaderEncoding {
  enum class Kind { Empty, Declared, Bom, NotDeclared, Undecided } kind = Kind::Empty;
  // Declared: the CHAR value's encoding; Bom: UTF-8; NotDeclared: ISO 8859-1
  // (a record follows the header without a known CHAR value); Undecided: the text ended first.
  TextEncoding encoding = TextEncoding::Iso8859_1;
  std::string declared;  // the first CHAR value found, trimmed
};
HeaderEncoding ReadHeaderEncoding(std::string_view text);

// The encoding a CHAR value names, or nothing: the first row whose key the value contains, with
// letter case, blanks, hyphens and underscores ignored in both ("Windows-1252", "UTF-8 (Unicode)"
// and "MACINTOSH ROMAN" are recognised). Rows: "ANSEL"; "UNICODE", "UTF-16"; "UTF-8"; "ASCII"; "ANSI", "WINDOWS",
// "IBM WINDOWS" (windows-1252); "IBMPC", "IBM", "MS-DOS", "IBM DOS" (code page 850);
// "ISO-8859-1" and its spellings; "ISO-8859-2" and its spellings; "MACINTOSH".
std::optional<TextEncoding> EncodingOfCharValue(std::string_view value);

// EncodingSuchen: `text` is the whole file as read, line ends already turned into CR (a text
// that was UTF-16 may come already decoded to UTF-8). On return it holds the UTF-8 text
// (a UTF-8 byte-order mark removed); it is always well-formed UTF-8. ANSEL is converted with
// `progress`; the question goes to `asker` when the text ends before the header is decided.
// Never throws: a failure goes to Fehlerbehandlung and gives recognised == false.
EncodingResult EncodingSuchen(std::string& text, EncodingAsker& asker,
                              const ConversionProgress& progress = {});

}  // namespace vnt
