#pragma once
// The text encodings a GEDCOM file can come in, and their conversion to UTF-8.
// Every function here is thread-safe (the decode tables are built once, on first use).
// A conversion never fails on bad input: bytes with no character in the encoding become
// U+FFFD, and where that happened is reported as one offset per affected line.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vnt {

enum class TextEncoding : std::uint8_t {
  Ansel,
  Utf8,
  Utf16,
  Ascii,
  Windows1252,
  MacRoman,
  MacHebrew,    // no converter here: never offered, decoded as ISO 8859-1 if asked for
  MacGreek,
  MacGeorgian,  // no converter here: never offered, decoded as ISO 8859-1 if asked for
  MacCentralEurRoman,
  MacTurkish,
  Iso8859_1,
  Iso8859_2,
  Iso8859_3,
  Iso8859_4,
  Iso8859_5,
  Iso8859_6,
  Iso8859_7,
  Iso8859_8,
  Iso8859_9,
  Iso8859_10,
  Iso8859_13,
  Iso8859_14,
  Iso8859_15,
  Dos437,
  Dos850,
  Dos852,
  Windows1250,
  Windows1251,
  Windows1253,
  Windows1254,
  Windows1255,
};

// A short name for notes and logs: "ANSEL", "UTF-8", "UTF-16", "ASCII", "windows-1252",
// "ISO-8859-1", "IBM850", "macintosh", ...
std::string_view EncodingName(TextEncoding encoding);

// False for the encodings this program has no table for (Mac Hebrew, Mac Georgian).
bool EncodingAvailable(TextEncoding encoding);

// True for the encodings that map one byte to one character (all but ANSEL, UTF-8, UTF-16).
bool IsSingleByte(TextEncoding encoding);

// Progress and stop of a long conversion (ANSEL). Every member may be left empty.
// `start(maximum)`: the conversion begins (show the progress, set the bar's maximum);
// `progress(value)`: value of the same unit as maximum (bytes read so far), never above it;
// `stop`: the token of whoever started the conversion, looked at between blocks; a stop ends
// the conversion with the part converted so far;
// `finish()`: the conversion has ended, completed or not.
struct ConversionProgress {
  std::function<void(std::uint64_t maximum)> start;
  std::function<void(std::uint64_t value)> progress;
  std::stop_token stop;
  std::function<void()> finish;
};

// Output offsets, in the converted text, of the first U+FFFD that stands for undecodable
// bytes in each line that had any (sorted, at most one per line; lines end at CR or LF).
// A U+FFFD that was already in well-formed input is not listed.
using BadByteOffsets = std::vector<std::size_t>;

// What a conversion makes of bytes that have no character in the encoding (UTF-8 and the
// single-byte encodings; a UTF-16 unit is no byte and always becomes U+FFFD).
enum class Undecodable : std::uint8_t {
  Replace,       // U+FFFD
  ReadAsLatin1,  // each byte its ISO 8859-1 character; `bad` still says where they stand
};

// Converts `bytes`, written in `encoding`, to UTF-8. ANSEL goes through AnselToUtf8
// (without progress). UTF-16 takes its byte order from a byte-order mark, else from where the
// zero bytes stand, and drops the mark. A UTF-8 byte-order mark is dropped as well.
// `bad` (optional) receives the offsets of undecodable bytes.
std::string ConvertToUtf8(std::string_view bytes, TextEncoding encoding, BadByteOffsets* bad = nullptr,
                          Undecodable undecodable = Undecodable::Replace);

// The same in place: `text` is replaced by its UTF-8 form. Well-formed UTF-8 and plain ASCII
// text are left untouched without a copy.
void ConvertToUtf8InPlace(std::string& text, TextEncoding encoding, BadByteOffsets* bad = nullptr,
                          Undecodable undecodable = Undecodable::Replace);

// True when `bytes` is well-formed UTF-8 (Unicode's definition: no overlongs, surrogates
// or code points above U+10FFFF).
bool IsWellFormedUtf8(std::string_view bytes);

// True when `bytes` begins with the UTF-8 byte-order mark EF BB BF.
bool HasUtf8Bom(std::string_view bytes);

// True when `bytes` begins with a UTF-16 byte-order mark (FF FE or FE FF).
bool IsUtf16Bom(std::string_view bytes);

// The one test of "this text is still UTF-16": a byte-order mark, or zero bytes standing in every
// second place of its first 4096 bytes (at least 30 % of the pairs, the other place almost never
// zero). A text that begins with the UTF-8 mark is never UTF-16. The loader decodes with the same decision, so a text called UTF-16 is always decoded.
bool LooksLikeUtf16(std::string_view bytes);

// Makes every line end one CR, in place and in one pass: in a run of CR and LF bytes every CR
// ends a line and the LFs beside a CR end nothing; a run of LFs alone ends one line per LF.
// (The same as replacing LF CR by CR, then CR LF by CR, each until none is left, then LF by CR.)
// `bad` (optional, sorted) is remapped to the new positions of the bytes it points at.
void UnifyLineEndsToCr(std::string& text, BadByteOffsets* bad = nullptr);

namespace detail {
// Shared by the decoders of this folder.
struct Utf8Seq {
  char bytes[3];
  std::uint8_t length;  // 0: no character
};
// An empty string whose capacity of `bytes` is backed by huge pages where possible.
std::string ReserveLarge(std::size_t bytes);

// U+FFFD for a surrogate or a code point beyond the BMP.
Utf8Seq EncodeUtf8(std::uint32_t codePoint);

// Collects BadByteOffsets: at most one offset per line of the output.
class BadRecorder {
 public:
  explicit BadRecorder(BadByteOffsets* out) : out_(out) {}
  // A U+FFFD is about to be written at `offset` of the output that starts at `text`.
  void hit(const char* text, std::size_t offset);

 private:
  BadByteOffsets* out_;
  std::size_t scanFrom_ = 0;
  bool any_ = false;
};
}  // namespace detail

}  // namespace vnt
