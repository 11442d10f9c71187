#pragma once
// Deciding the character encoding of a freshly loaded GEDCOM text from its header, and
// converting the text to UTF-8. The question (EncodingAsker) is asked on the GUI thread; the
// rest runs on any thread.
#include <optional>
#include <string>

#include "core/Ansel.h"
#include "core/Codepages.h"
#include "document/HeaderModel.h"  // the one scan of a header, over lines and over raw bytes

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

// --- The byte pipeline: the load and the batch conversion read a file's bytes through it ---

// First step: what the bytes are, before the header's encoding is applied. UTF-16 (a byte-order
// mark or the pattern of its zero bytes) is decoded here already, and the line ends are unified.
struct DetectedText {
  std::string text;            // line ends CR; UTF-8 when `utf16`, else the bytes as read
  BadByteOffsets badBytes;     // undecodable UTF-16 units (into `text`)
  bool utf8Bom = false;        // the file began with EF BB BF
  bool byteOrderMark = false;  // the file began with a UTF-8 or UTF-16 byte-order mark
  bool utf16 = false;          // decoded as UTF-16 before the header was read
  bool blank = false;          // nothing but white space
  std::optional<std::string> lineEnd;  // the first of CR LF, LF CR, CR and LF in the file
  HeaderEncoding header;       // what the header declares (read also for UTF-16)
  // Read as UTF-8 whatever the header says: well-formed UTF-8 throughout with at least one
  // multi-byte sequence, under a CHAR value of ANSEL or ASCII or without any CHAR line. Programs
  // that write UTF-8 but keep an old CHAR line (or write none) make such files; real ANSEL
  // practically never forms valid multi-byte UTF-8 throughout (its combining marks precede ASCII
  // letters), nor does a Latin-1 text. A CHAR value the program does not know is never read so.
  bool utf8ByContent = false;
  // The header ends before it names an encoding: the user is asked (the conversion skips it).
  bool needsChoice() const {
    return !utf16 && !utf8ByContent && header.kind == HeaderEncoding::Kind::Undecided;
  }
};
DetectedText DetectText(std::string bytes);

// Second step: the text as UTF-8 with CR line ends and without byte-order mark; always
// well-formed UTF-8, undecodable bytes replaced by U+FFFD (or read as ISO 8859-1 on request) and
// listed in `badBytes`.
struct DecodedText {
  std::string text;
  TextEncoding encoding = TextEncoding::Iso8859_1;  // the encoding the text was read in
  // The header named a known encoding (or a byte-order mark or the user's choice said it).
  bool recognised = false;
  // The ANSEL decoding was stopped on its token: `text` holds only its first part.
  bool stopped = false;
  // Read as Unicode (UTF-8 or UTF-16), but some bytes are not valid in it (`badBytes` say where).
  bool invalidUnicode = false;
  // Read as 8-bit UTF-8 although the header's CHAR value names another encoding or none (by the
  // content, a UTF-8 byte-order mark, or "UNICODE" over bytes that are UTF-8): every other
  // program that follows the CHAR line reads the file's letters outside ASCII wrongly.
  bool utf8AgainstCharValue = false;
  std::string declared;     // the header's CHAR value as written ("" for UTF-16 read by its pattern)
  BadByteOffsets badBytes;
  // Read as ANSEL: where bytes that ANSEL does not define were read as their ISO 8859-1
  // characters (as `badBytes` say where; no U+FFFD stands for them).
  BadByteOffsets anselLatin1;
};
// `choice` is the user's answer when `detected.needsChoice()` (nothing: ISO 8859-1, not
// recognised); ANSEL is decoded with `progress` and stops on its token. `undecodable` says what
// bytes that have no character in the encoding become (`badBytes` lists them either way).
// Failures go to Fehlerbehandlung and give recognised == false.
DecodedText DecodeText(DetectedText detected, std::optional<TextEncoding> choice = std::nullopt,
                       const ConversionProgress& progress = {}, Undecodable undecodable = Undecodable::Replace);

}  // namespace vnt
