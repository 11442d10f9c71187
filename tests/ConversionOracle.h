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
#include <string>
#include <string_view>
#include <vector>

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

// The code points of well-formed UTF-8 (the lines of a load are).
inline std::vector<std::uint32_t> CodePoints(std::string_view text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < n && i + k < text.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    out.push_back(cp);
    i += n;
  }
  return out;
}

inline std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// How many ISO 8859-1 characters, from `at` of `copy`, stand for the bytes one U+FFFD of a UTF-8
// text replaced: Unicode's maximal subpart (a lead byte and the continuation bytes that may follow
// it, or one byte). 0 when no such bytes stand there.
inline std::size_t Utf8SubpartAt(const std::vector<std::uint32_t>& copy, std::size_t at) {
  if (at >= copy.size() || copy[at] < 0x80 || copy[at] > 0xFF) return 0;
  const std::uint32_t lead = copy[at];
  std::size_t need = 0;
  std::uint32_t lo = 0x80, hi = 0xBF;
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
    if (at + k >= copy.size()) break;
    const std::uint32_t c = copy[at + k];
    if (c < (k == 1 ? lo : 0x80u) || c > (k == 1 ? hi : 0xBFu)) break;
  }
  return k > need ? 0 : k;  // a whole sequence would have been read as its character
}

// Whether `copy` is the marked line `source` with each U+FFFD for undecodable bytes read as ISO
// 8859-1 (`utf8`: the source was read as UTF-8, so one U+FFFD may stand for several bytes).
// `keptReplacements` counts the U+FFFD the copy keeps, which the source may hold as text.
inline bool MatchesWithLatin1(std::string_view source, std::string_view copy, bool utf8,
                              std::size_t& keptReplacements) {
  const std::vector<std::uint32_t> s = CodePoints(source);
  const std::vector<std::uint32_t> c = CodePoints(copy);
  std::size_t j = 0;
  for (const std::uint32_t cp : s) {
    if (j >= c.size()) return false;
    if (cp != 0xFFFD) {
      if (c[j++] != cp) return false;
      continue;
    }
    if (c[j] == 0xFFFD) {
      ++keptReplacements;
      ++j;
      continue;
    }
    const std::size_t bytes = utf8 ? Utf8SubpartAt(c, j) : (c[j] >= 0x80 && c[j] <= 0xFF ? 1 : 0);
    if (bytes == 0) return false;
    j += bytes;
  }
  return j == c.size();
}

struct Loaded {
  bool loaded = false;
  std::vector<std::string> lines;
  std::vector<bool> marked;  // per line: it holds U+FFFD for undecodable bytes
  bool anyMarked = false;
  std::string encoding;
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
  for (std::size_t i = 0; i < doc.lines().size(); ++i) {
    out.lines.emplace_back(doc.lines()[i]);
    out.marked.push_back(doc.badByteMarks().marks(doc.lines()[i]));
    out.anyMarked = out.anyMarked || out.marked.back();
  }
  // The conversion takes the first line for the header's record line (its test found "0 HEAD" there
  // before decoding; ANSEL marks may split it since): the header is read so.
  out.header = ScanHeader(doc.lines(), HeadLine::First);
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

  std::vector<std::string> expected = from.lines;
  std::vector<bool> marked = from.marked;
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
    ++inserted;
  }
  if (from.header.closed()) {
    const std::size_t noteAt = headerEnd + inserted;
    if (noteAt < to.lines.size() && to.lines[noteAt] == kNote) {
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(noteAt), std::string(kNote));
      marked.insert(marked.begin() + static_cast<std::ptrdiff_t>(noteAt), false);
      ++inserted;
    }
  }
  if (to.lines.size() != expected.size())
    return "the copy has " + std::to_string(to.lines.size()) + " lines where " + std::to_string(expected.size()) +
           " are due";
  std::size_t keptReplacements = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (to.lines[i] == expected[i] && !marked[i]) continue;
    if (marked[i] && MatchesWithLatin1(expected[i], to.lines[i], from.encoding == "UTF-8", keptReplacements)) continue;
    return "line " + std::to_string(i + 1) + " of the copy is '" + to.lines[i] + "' where '" + expected[i] +
           "' is due";
  }
  // A U+FFFD that a marked line keeps must be one the source holds as text.
  if (keptReplacements > Count(source, kReplacement)) return "the copy keeps U+FFFD for undecodable bytes";
  if (copyEnds != from.lineEnds + inserted)
    return "the copy has " + std::to_string(copyEnds) + " line ends where " + std::to_string(from.lineEnds + inserted) +
           " are due";
  return {};
}

}  // namespace vnt::test
