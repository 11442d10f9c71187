#pragma once
// The rule every copy of the batch conversion keeps, judged from the source's bytes and the copy's
// bytes alone: both are read by the document's own load, and the copy's lines are the source's
// lines, except that
// - the header's CHAR line says UTF-8: the source's CHAR line is replaced, or where the header has
//   none, the line is inserted into the header;
// - the conversion's note may stand at the header's end, directly before the line that closes it;
// - under the "ISO Latin 1" choice a byte the load could not read in the source's encoding (shown
//   as U+FFFD) is its ISO 8859-1 character; every other character stays as the load read it.
// The copy keeps the source's line end between all its lines, the number of its line ends (one
// more for each inserted line) and whether it ends with one, and it begins with the UTF-8
// byte-order mark exactly when the source began with a byte-order mark. A source whose load shows
// U+FFFD for bytes of a UTF-16 text, or for any byte under "Skip", has no copy. The conversion
// table test and the conversion fuzz target share it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Ansel.h"
#include "core/Codepages.h"
#include "document/Document.h"
#include "document/HeaderModel.h"
#include "document/LineTable.h"

namespace vnt::test {

namespace oracle {

inline constexpr std::string_view kCharUtf8 = "1 CHAR UTF-8";
inline constexpr std::string_view kNote =
    "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.";
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

inline std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// How many bytes, from `at` of `bytes`, one U+FFFD of a UTF-8 load stands for: Unicode's maximal
// subpart (a lead byte and the continuation bytes that may follow it, or one byte). 0 when a
// well-formed sequence starts there.
inline std::size_t Utf8SubpartAt(std::string_view bytes, std::size_t at) {
  if (at >= bytes.size()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 0;
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 1;  // no lead byte: a byte of its own
  }
  std::size_t k = 1;
  for (; k <= need; ++k) {
    if (at + k >= bytes.size()) break;
    const auto c = static_cast<unsigned char>(bytes[at + k]);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) break;
  }
  return k > need ? 0 : k;
}

// A byte's ISO 8859-1 character, as UTF-8.
inline std::string Latin1(unsigned char b) {
  if (b < 0x80) return std::string(1, static_cast<char>(b));
  return {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
}

// The copy's line due for a line the load marked: `loaded` as the load read it, `raw` the source's
// bytes of that line. Where the load shows U+FFFD for bytes it could not read, those bytes stand,
// each read as ISO 8859-1: a UTF-8 load (`utf8`) put one U+FFFD for a maximal subpart, a
// single-byte load one for each byte. A U+FFFD the source holds as text stays, as does every
// other character. Nothing when the loaded line is no reading of those bytes.
inline std::optional<std::string> MarkedLineDue(std::string_view raw, std::string_view loaded, bool utf8) {
  std::string due;
  std::size_t at = 0;  // in `raw`
  for (std::size_t i = 0; i < loaded.size();) {
    const auto lead = static_cast<unsigned char>(loaded[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string_view character = loaded.substr(i, n);
    i += n;
    if (!utf8) {  // one byte, one character; no single-byte encoding has U+FFFD
      if (at >= raw.size()) return std::nullopt;
      const auto byte = static_cast<unsigned char>(raw[at++]);
      due += character == kReplacement ? Latin1(byte) : std::string(character);
      continue;
    }
    if (raw.substr(at, character.size()) == character) {  // read as written
      due += character;
      at += character.size();
      continue;
    }
    const std::size_t bad = character == kReplacement ? Utf8SubpartAt(raw, at) : 0;
    if (bad == 0) return std::nullopt;
    for (std::size_t k = 0; k < bad; ++k) due += Latin1(static_cast<unsigned char>(raw[at + k]));
    at += bad;
  }
  if (at != raw.size()) return std::nullopt;
  return due;
}

struct Loaded {
  bool loaded = false;
  std::vector<std::string> lines;
  std::vector<bool> marked;  // per line: it holds U+FFFD for undecodable bytes
  bool anyMarked = false;
  // When a line is marked: each line's bytes in the source (a text of 8-bit bytes), split as the
  // load splits the text it decodes; empty when the source's lines do not split so.
  std::vector<std::string> raw;
  std::string encoding;
  // Read as ANSEL, with bytes ANSEL does not define: the load reads them as ISO 8859-1 unmarked.
  bool anselLatin1 = false;
  bool recognised = false;  // the load knew the encoding (no notice 13)
  HeaderModel header;
  std::size_t lineEnds = 0;  // in the decoded text, blank lines included
  bool endsWithLineEnd = false;
};

inline Loaded Load(std::string_view bytes) {
  Loaded out;
  Document doc;
  const LoadResult result = doc.loadBytes(std::string(bytes), "f.ged");
  if (result.outcome != LoadOutcome::Loaded) return out;
  out.loaded = true;
  out.encoding = result.encodingName;
  out.recognised = result.encodingRecognised;
  if (out.encoding == "ANSEL")
    out.anselLatin1 = std::any_of(bytes.begin(), bytes.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b >= 0xFC ? b != 0xFE : b >= 0x80 && b < 0xE0 && UnicodeOfAnsel(b) == 0;
    });
  for (std::size_t i = 0; i < doc.lines().size(); ++i) {
    out.lines.emplace_back(doc.lines()[i]);
    out.marked.push_back(doc.badByteMarks().marks(doc.lines()[i]));
    out.anyMarked = out.anyMarked || out.marked.back();
  }
  // The conversion takes the first line for the header's record line (its test found "0 HEAD" there
  // before decoding; ANSEL marks may split it since): the header is read so.
  out.header = ScanHeader(doc.lines(), HeadLine::First);
  // Decoding an 8-bit text changes no line end and no white space: its lines are the source's.
  if (out.anyMarked && !LooksLikeUtf16(bytes)) {
    std::string raw(bytes);
    UnifyLineEndsToCr(raw);
    if (out.encoding == "UTF-8" && HasUtf8Bom(raw)) raw.erase(0, 3);  // the load drops the mark
    const LineTable rawLines = LineTable::FromTextTrimmed(std::make_shared<const std::string>(std::move(raw)), nullptr);
    if (rawLines.size() == out.lines.size())
      for (std::size_t i = 0; i < rawLines.size(); ++i) out.raw.emplace_back(rawLines[i]);
  }
  // The decoded text keeps every line end, as one CR.
  const std::string& text = *doc.text();
  out.lineEnds = Count(text, "\r");
  out.endsWithLineEnd = !text.empty() && text.back() == '\r';
  return out;
}

}  // namespace oracle

// Empty when `copy` is a copy of `source` the conversion may write (`latin1Choice`: under "ISO
// Latin 1", else under "Skip"); otherwise what breaks the rule.
inline std::string ConversionCopyFault(std::string_view source, std::string_view copy, bool latin1Choice) {
  using namespace oracle;
  const bool utf16 = LooksLikeUtf16(source);
  const std::string sourceText = utf16 ? ConvertToUtf8(source, TextEncoding::Utf16) : std::string(source);

  // The byte-order mark and the line ends.
  const bool sourceMark = HasUtf8Bom(source) || IsUtf16Bom(source);
  if (HasUtf8Bom(copy) != sourceMark) return sourceMark ? "the byte-order mark is lost" : "a byte-order mark is added";
  const std::string_view copyBody = HasUtf8Bom(copy) ? copy.substr(3) : copy;
  const std::string lineEnd = FirstLineEnd(sourceText);
  if (lineEnd.empty()) return "a source without a line end has a copy";
  std::size_t copyEnds = 0;
  for (std::size_t at = 0; at < copyBody.size();) {
    if (copyBody.compare(at, lineEnd.size(), lineEnd) == 0) {
      ++copyEnds;
      at += lineEnd.size();
    } else if (copyBody[at] == '\r' || copyBody[at] == '\n') {
      return "a line end other than the source's";
    } else {
      ++at;
    }
  }

  // The lines, as the load reads each side.
  const Loaded from = Load(source);
  const Loaded to = Load(copy);
  if (!from.loaded) return "the source does not load";
  if (!to.loaded) return "the copy does not load";
  if (copyBody.ends_with(lineEnd) != from.endsWithLineEnd) return "the copy's last line end differs from the source's";
  if (to.anyMarked) return "the load marks bytes of the copy";
  if (from.anyMarked && utf16) return "a UTF-16 source with undecodable units has a copy";
  if (from.anyMarked && !latin1Choice) return "a source with undecodable bytes has a copy under Skip";

  if (from.anyMarked && from.raw.empty()) return "the source's lines do not split as the load's";
  std::vector<std::string> expected = from.lines;
  std::vector<bool> marked = from.marked;
  std::vector<std::string> raw = from.raw;
  raw.resize(expected.size());
  std::size_t inserted = 0;
  const std::size_t headerEnd = from.header.closed() ? static_cast<std::size_t>(from.header.endLine) : expected.size();
  if (const HeaderFact* charLine = from.header.charLine()) {
    expected[static_cast<std::size_t>(charLine->line)] = kCharUtf8;
    marked[static_cast<std::size_t>(charLine->line)] = false;
  } else if (from.header.closed()) {
    // Inserted somewhere in the header: where the copy first differs.
    std::size_t at = static_cast<std::size_t>(std::max<LineIndex>(from.header.headLine, 0)) + 1;
    while (at < headerEnd && at < to.lines.size() && to.lines[at] == expected[at]) ++at;
    if (at >= to.lines.size() || to.lines[at] != kCharUtf8) return "no CHAR line says UTF-8 in the header";
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), std::string(kCharUtf8));
    marked.insert(marked.begin() + static_cast<std::ptrdiff_t>(at), false);
    raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(at), std::string());
    ++inserted;
  }
  if (from.header.closed()) {
    const std::size_t noteAt = headerEnd + inserted;
    if (noteAt < to.lines.size() && to.lines[noteAt] == kNote) {
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(noteAt), std::string(kNote));
      marked.insert(marked.begin() + static_cast<std::ptrdiff_t>(noteAt), false);
      raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(noteAt), std::string());
      ++inserted;
    }
  }
  if (to.lines.size() != expected.size())
    return "the copy has " + std::to_string(to.lines.size()) + " lines where " + std::to_string(expected.size()) +
           " are due";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string line = "line " + std::to_string(i + 1);
    std::string due = expected[i];
    if (marked[i]) {
      const std::optional<std::string> read = MarkedLineDue(raw[i], expected[i], from.encoding == "UTF-8");
      if (!read) return line + " as the load read it is no reading of the source's bytes";
      due = *read;
    }
    if (to.lines[i] == due) continue;
    if (Count(to.lines[i], kReplacement) > Count(due, kReplacement))
      return line + " of the copy keeps U+FFFD for undecodable bytes";
    return line + " of the copy is '" + to.lines[i] + "' where '" + due + "' is due";
  }
  if (copyEnds != from.lineEnds + inserted)
    return "the copy has " + std::to_string(copyEnds) + " line ends where " + std::to_string(from.lineEnds + inserted) +
           " are due";
  return {};
}

}  // namespace vnt::test
