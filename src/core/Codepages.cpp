/*
 * Turns text of a given encoding into UTF-8 and makes its line ends uniform. ConvertToUtf8 and
 * ConvertToUtf8InPlace pick the path: ANSEL goes to AnselToUtf8, UTF-16 and UTF-8 have their own
 * routines here, and the rest go byte by byte through a table that ICU fills on first use. The
 * routines here note undecodable spots through a BadRecorder, as positions in the output, not the
 * input. UnifyLineEndsToCr is a separate step after decoding; it shortens the text, so it takes
 * the same offset list and shifts it along.
 */
#include "core/Codepages.h"

#include <unicode/ucnv.h>

#include <array>
#include <cstring>
#include <mutex>

#include "core/Ansel.h"
#include "platform/HugePages.h"

namespace vnt {

using detail::BadRecorder;
using detail::EncodeUtf8;
using detail::Utf8Seq;

namespace {

struct EncodingInfo {
  TextEncoding encoding;
  const char* name;     // shown in notes and logs
  const char* icuName;  // converter name, nullptr when ICU has none
};

// Info indexes this table by the enum value, so the rows must stand in the order of TextEncoding
// with none left out. A row in the wrong place would give an encoding the name and converter of
// another.
constexpr EncodingInfo kEncodings[] = {
    {TextEncoding::Ansel, "ANSEL", nullptr},
    {TextEncoding::Utf8, "UTF-8", nullptr},
    {TextEncoding::Utf16, "UTF-16", nullptr},
    {TextEncoding::Ascii, "ASCII", "US-ASCII"},
    {TextEncoding::Windows1252, "windows-1252", "windows-1252"},
    {TextEncoding::MacRoman, "macintosh", "macintosh"},
    {TextEncoding::MacHebrew, "x-mac-hebrew", nullptr},
    {TextEncoding::MacGreek, "x-mac-greek", "x-mac-greek"},
    {TextEncoding::MacGeorgian, "x-mac-georgian", nullptr},
    {TextEncoding::MacCentralEurRoman, "x-mac-centraleurroman", "x-mac-centraleurroman"},
    {TextEncoding::MacTurkish, "x-mac-turkish", "x-mac-turkish"},
    {TextEncoding::Iso8859_1, "ISO-8859-1", "ISO-8859-1"},
    {TextEncoding::Iso8859_2, "ISO-8859-2", "ISO-8859-2"},
    {TextEncoding::Iso8859_3, "ISO-8859-3", "ISO-8859-3"},
    {TextEncoding::Iso8859_4, "ISO-8859-4", "ISO-8859-4"},
    {TextEncoding::Iso8859_5, "ISO-8859-5", "ISO-8859-5"},
    {TextEncoding::Iso8859_6, "ISO-8859-6", "ISO-8859-6"},
    {TextEncoding::Iso8859_7, "ISO-8859-7", "ISO-8859-7"},
    {TextEncoding::Iso8859_8, "ISO-8859-8", "ISO-8859-8"},
    {TextEncoding::Iso8859_9, "ISO-8859-9", "ISO-8859-9"},
    {TextEncoding::Iso8859_10, "ISO-8859-10", "ISO-8859-10"},
    {TextEncoding::Iso8859_13, "ISO-8859-13", "ISO-8859-13"},
    {TextEncoding::Iso8859_14, "ISO-8859-14", "ISO-8859-14"},
    {TextEncoding::Iso8859_15, "ISO-8859-15", "ISO-8859-15"},
    {TextEncoding::Dos437, "IBM437", "ibm-437"},
    {TextEncoding::Dos850, "IBM850", "ibm-850"},
    {TextEncoding::Dos852, "IBM852", "ibm-852"},
    {TextEncoding::Windows1250, "windows-1250", "windows-1250"},
    {TextEncoding::Windows1251, "windows-1251", "windows-1251"},
    {TextEncoding::Windows1253, "windows-1253", "windows-1253"},
    {TextEncoding::Windows1254, "windows-1254", "windows-1254"},
    {TextEncoding::Windows1255, "windows-1255", "windows-1255"},
};
constexpr std::size_t kEncodingCount = sizeof(kEncodings) / sizeof(kEncodings[0]);

// A value beyond the table is answered with the ISO-8859-1 row, so callers always get a valid
// reference.
const EncodingInfo& Info(TextEncoding encoding) {
  const auto index = static_cast<std::size_t>(encoding);
  return kEncodings[index < kEncodingCount ? index : static_cast<std::size_t>(TextEncoding::Iso8859_1)];
}

// A range test on the enum: it holds only while the ISO encodings stand together there, with
// Iso8859_1 first and Iso8859_15 last.
bool IsIsoLatin(TextEncoding e) {
  return e >= TextEncoding::Iso8859_1 && e <= TextEncoding::Iso8859_15;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// One decode table per single-byte encoding: byte -> UTF-8, length 0 for an undefined byte.
struct ByteTable {
  std::array<Utf8Seq, 256> seq{};
};

ByteTable BuildByteTable(TextEncoding encoding) {
  ByteTable table;
  const char* icuName = Info(encoding).icuName;
  if (icuName == nullptr) icuName = "ISO-8859-1";  // the encodings without a converter
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(icuName, &status);
  // Without a converter each byte becomes the character of the same number, so the table is
  // complete and decoding can go on.
  if (U_FAILURE(status) || converter == nullptr) {
    for (int b = 0; b < 256; ++b) table.seq[static_cast<std::size_t>(b)] = EncodeUtf8(static_cast<std::uint32_t>(b));
    return table;
  }
  // ICU by default puts a substitute character for a byte it cannot map. With the stop callback
  // such a byte gives an error instead, which is how the loop below tells undefined bytes from
  // real ones.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (int b = 0; b < 256; ++b) {
    // Each byte is converted on its own; the reset keeps an error at one byte from affecting the
    // next.
    ucnv_resetToUnicode(converter);
    const char source = static_cast<char>(b);
    UChar target[4];
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, target, 4, &source, 1, &status);
    Utf8Seq seq{};
    // Exactly one UTF-16 unit counts as a character. Any other outcome leaves the length at 0, the
    // sign for an undefined byte.
    if (U_SUCCESS(status) && length == 1) {
      const std::uint32_t cp = target[0];
      // ICU gives the holes of the Windows code pages the C1 controls; a Windows or DOS file
      // must not come out with those.
      const bool c1 = cp >= 0x80 && cp <= 0x9F;
      if (!(c1 && !IsIsoLatin(encoding))) seq = EncodeUtf8(cp);
    }
    table.seq[static_cast<std::size_t>(b)] = seq;
  }
  ucnv_close(converter);
  return table;
}

// Each encoding has its own once flag, so only the tables really used are built, and threads
// asking for the same one wait until it is filled. The reference stays valid because the tables
// are static and are not written again.
const ByteTable& TableOf(TextEncoding encoding) {
  static std::array<std::once_flag, kEncodingCount> once;
  static std::array<ByteTable, kEncodingCount> tables;
  const auto index = static_cast<std::size_t>(Info(encoding).encoding);
  std::call_once(once[index], [&] { tables[index] = BuildByteTable(encoding); });
  return tables[index];
}

std::size_t CountHighBytes(std::string_view bytes) {
  std::size_t high = 0;
  for (const unsigned char c : bytes) high += c >> 7;
  return high;
}

// ORs all bytes together and tests the top bits once at the end, so the loop has no early exit.
// The last one to seven bytes go into the lowest byte of `acc`, which the mask covers too. Empty
// input counts as ASCII.
bool AllAscii(std::string_view bytes) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  std::uint64_t acc = 0;
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    acc |= word;
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    acc |= *p++;
    --n;
  }
  return (acc & 0x8080808080808080ull) == 0;
}

// Length of the ill-formed piece at s[i] that one U+FFFD replaces (Unicode's "maximal
// subpart"), or 0 when a well-formed sequence starts there. `size` is set to the length of
// the well-formed sequence.
std::size_t IllFormedAt(const unsigned char* s, std::size_t n, std::size_t i, std::size_t& size) {
  const unsigned char b = s[i];
  if (b < 0x80) {
    size = 1;
    return 0;
  }
  std::size_t need;
  // The limits of the second byte only; later bytes may be anything from 80 to BF. The narrower
  // limits keep out overlong forms (after E0 and F0), surrogates (after ED) and code points above
  // U+10FFFF (after F4).
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    // 80 to C1 and F5 to FF cannot start a sequence, so the byte is replaced alone.
    return 1;
  }
  std::size_t k = 1;
  // The piece ends before the first byte that does not fit. E2 82 41 gives 2: one U+FFFD stands
  // for E2 82, and 41 is read again as a letter. A sequence cut off by the end of the text is one
  // piece as well.
  for (; k <= need; ++k) {
    if (i + k >= n) return k;
    const unsigned char c = s[i + k];
    const unsigned char l = k == 1 ? lo : 0x80;
    const unsigned char h = k == 1 ? hi : 0xBF;
    if (c < l || c > h) return k;
  }
  size = need + 1;
  return 0;
}

// Index of the first ill-formed byte at or after `from`, or n.
std::size_t FirstIllFormed(const unsigned char* s, std::size_t n, std::size_t from) {
  // `from` must be the start of a character; inside one, its trailing bytes would be taken for
  // ill-formed ones.
  std::size_t i = from;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t size = 0;
    if (IllFormedAt(s, n, i, size) != 0) return i;
    i += size;
  }
  return n;
}

std::string DecodeUtf16(std::string_view bytes, BadRecorder& recorder) {
  std::size_t start = 0;
  bool bigEndian = false;
  if (IsUtf16Bom(bytes)) {
    bigEndian = static_cast<unsigned char>(bytes[0]) == 0xFE;
    start = 2;
  } else {
    // The zero bytes of Latin text stand at the even offsets in big-endian order.
    std::size_t evenZeros = 0, oddZeros = 0;
    const std::size_t probe = std::min<std::size_t>(bytes.size(), 4096);
    for (std::size_t i = 0; i < probe; ++i)
      if (bytes[i] == '\0') ++((i % 2 == 0) ? evenZeros : oddZeros);
    // On a tie, as with no zero bytes at all, little-endian is taken.
    bigEndian = evenZeros > oddZeros;
  }
  const auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (static_cast<std::uint32_t>(a) << 8 | b) : (static_cast<std::uint32_t>(b) << 8 | a);
  };
  // A two-byte unit becomes at most three bytes of UTF-8, hence one and a half times the input.
  std::string out = detail::ReserveLarge(bytes.size() + bytes.size() / 2);
  std::size_t i = start;
  const auto replace = [&] {
    recorder.hit(out.data(), out.size());
    out.append(kReplacement, 3);
  };
  while (i + 1 < bytes.size()) {
    std::uint32_t u = unit(i);
    i += 2;
    // A high surrogate counts only together with a low one right after it. If that is missing,
    // just the high one is replaced, and the next unit is read again in its own right.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < bytes.size()) {
        const std::uint32_t low = unit(i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
          i += 2;
          // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, written as F0 9F 98 80. The four
          // bytes are put together here because EncodeUtf8 stops at the BMP.
          const std::uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
          out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
          out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
          out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
          continue;
        }
      }
      replace();
      continue;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      replace();
      continue;
    }
    const Utf8Seq seq = EncodeUtf8(u);
    out.append(seq.bytes, seq.length);
  }
  if (i < bytes.size()) replace();  // an odd last byte
  return out;
}

// UTF-8 in, well-formed UTF-8 out; nothing copied when it is well-formed already.
// Writes what stands for the undecodable `bytes` at the end of `out`.
void AppendUndecodable(std::string& out, std::string_view bytes, Undecodable undecodable) {
  if (undecodable == Undecodable::Replace) {
    out.append(kReplacement, 3);
    return;
  }
  // The cast keeps the byte in 0 to 255: EF becomes U+00EF, written C3 AF. A negative char would
  // turn into a huge code point and come out as U+FFFD.
  for (const char b : bytes) {
    const Utf8Seq seq = EncodeUtf8(static_cast<unsigned char>(b));
    out.append(seq.bytes, seq.length);
  }
}

void SanitizeUtf8InPlace(std::string& text, BadRecorder& recorder, Undecodable undecodable) {
  if (HasUtf8Bom(text)) text.erase(0, 3);
  // Taken only after the mark is erased, since that moves the text. `text` then stays unchanged
  // until the swap, so `s` remains valid throughout the loop.
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t bad = FirstIllFormed(s, n, 0);
  if (bad == n) return;
  std::string out = detail::ReserveLarge(n + n / 16 + 16);
  std::size_t from = 0;
  while (bad < n) {
    out.append(text, from, bad - from);
    std::size_t size = 0;
    const std::size_t skip = IllFormedAt(s, n, bad, size);
    // Must come before the replacement is appended, so that the offset is that of its first byte.
    // The pointer is passed anew each time because `out` may have moved while growing.
    recorder.hit(out.data(), out.size());
    AppendUndecodable(out, std::string_view(text).substr(bad, skip), undecodable);
    from = bad + skip;
    bad = FirstIllFormed(s, n, from);
  }
  out.append(text, from, n - from);
  text.swap(out);
}

std::string DecodeSingleByte(std::string_view bytes, TextEncoding encoding, BadRecorder& recorder,
                             Undecodable undecodable) {
  const ByteTable& table = TableOf(encoding);
  // An ASCII byte stays one byte and a high byte becomes at most three, so two extra per high byte
  // are enough. The 8 spare bytes leave room for copying a whole four-byte table entry at the very
  // end.
  std::string out = detail::ReserveLarge(bytes.size() + 2 * CountHighBytes(bytes) + 8);
  // The whole capacity is made part of the string so that it can be written through a plain
  // pointer; the last resize cuts it to what was written.
  out.resize(out.capacity());
  char* const begin = out.data();
  char* o = begin;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        std::memcpy(o, &word, 8);
        o += 8;
        i += 8;
        continue;
      }
    }
    const Utf8Seq& seq = table.seq[s[i]];
    if (seq.length == 0) {
      recorder.hit(begin, static_cast<std::size_t>(o - begin));
      if (undecodable == Undecodable::Replace) {
        std::memcpy(o, kReplacement, 3);
        o += 3;
      } else {
        const Utf8Seq latin1 = EncodeUtf8(s[i]);
        std::memcpy(o, latin1.bytes, latin1.length);
        o += latin1.length;
      }
    } else {
      std::memcpy(o, seq.bytes, 4);
      o += seq.length;
    }
    ++i;
  }
  out.resize(static_cast<std::size_t>(o - begin));
  return out;
}

}  // namespace

bool IsUtf16Bom(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  return (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
}

bool LooksLikeUtf16(std::string_view bytes) {
  if (HasUtf8Bom(bytes)) return false;  // the mark decides, whatever zero bytes follow
  if (IsUtf16Bom(bytes)) return true;
  // Rounded down to an even number, so that `bytes[i + 1]` stays inside the text.
  const std::size_t n = std::min<std::size_t>(bytes.size(), 4096) & ~static_cast<std::size_t>(1);
  if (n < 4) return false;
  std::size_t zeroEven = 0, zeroOdd = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    if (bytes[i] == 0) ++zeroEven;
    if (bytes[i + 1] == 0) ++zeroOdd;
  }
  const std::size_t pairs = n / 2;
  const std::size_t more = std::max(zeroEven, zeroOdd), fewer = std::min(zeroEven, zeroOdd);
  // With 4096 bytes there are 2048 pairs: at least 615 must have a zero in the one place, and with
  // 615 the other place may have at most 76. Binary data with zeros in both places therefore
  // fails.
  return more * 10 >= pairs * 3 && fewer * 8 <= more;
}

// U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. The lead byte holds the top bits, and each
// byte after it holds six more under the mark 80.
Utf8Seq detail::EncodeUtf8(std::uint32_t cp) {
  Utf8Seq seq{};
  if (cp < 0x80) {
    seq.bytes[0] = static_cast<char>(cp);
    seq.length = 1;
  } else if (cp < 0x800) {
    seq.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    seq.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    seq.length = 2;
  } else if (cp < 0x10000 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
    seq.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    seq.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    seq.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    seq.length = 3;
  } else {
    std::memcpy(seq.bytes, kReplacement, 3);
    seq.length = 3;
  }
  return seq;
}

std::string detail::ReserveLarge(std::size_t bytes) {
  std::string text;
  text.reserve(bytes);
  AdviseHugePages(text.data(), text.capacity());
  return text;
}

// Looks for a CR or LF between the previous hit and this one, and lists the offset only if there
// is one or if it is the first hit. With hits at 5, 12 and 25 and a CR at 20, it lists 5 and 25.
// Offsets must rise from call to call, and the output below `offset` must already be written.
void detail::BadRecorder::hit(const char* text, std::size_t offset) {
  if (out_ == nullptr) return;
  bool newLine = !any_;
  if (!newLine) {
    for (std::size_t k = scanFrom_; k < offset; ++k) {
      if (text[k] == '\r' || text[k] == '\n') {
        newLine = true;
        break;
      }
    }
  }
  if (newLine) out_->push_back(offset);
  any_ = true;
  scanFrom_ = offset;
}

std::string_view EncodingName(TextEncoding encoding) { return Info(encoding).name; }

// A missing converter name cannot serve as the test, because ANSEL, UTF-8 and UTF-16 have none
// either and are decoded all the same.
bool EncodingAvailable(TextEncoding encoding) {
  return encoding != TextEncoding::MacHebrew && encoding != TextEncoding::MacGeorgian;
}

// ConvertToUtf8 sends everything that passes here to the byte tables, so an encoding with longer
// characters has to be excluded here.
bool IsSingleByte(TextEncoding encoding) {
  return encoding != TextEncoding::Ansel && encoding != TextEncoding::Utf8 && encoding != TextEncoding::Utf16;
}

bool HasUtf8Bom(std::string_view bytes) {
  return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
         static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  return FirstIllFormed(s, bytes.size(), 0) == bytes.size();
}

std::string ConvertToUtf8(std::string_view bytes, TextEncoding encoding, BadByteOffsets* bad,
                          Undecodable undecodable) {
  if (encoding == TextEncoding::Ansel) return AnselToUtf8(bytes);
  if (IsSingleByte(encoding)) {
    BadRecorder recorder(bad);
    if (AllAscii(bytes)) {
      std::string copy = detail::ReserveLarge(bytes.size());
      copy.assign(bytes);
      return copy;
    }
    return DecodeSingleByte(bytes, encoding, recorder, undecodable);
  }
  std::string text(bytes);
  ConvertToUtf8InPlace(text, encoding, bad, undecodable);
  return text;
}

// Offsets are added to `bad` without clearing it, so a caller that reuses a list must empty it
// first. ANSEL leaves the list alone and ignores `undecodable`.
void ConvertToUtf8InPlace(std::string& text, TextEncoding encoding, BadByteOffsets* bad, Undecodable undecodable) {
  BadRecorder recorder(bad);
  switch (encoding) {
    case TextEncoding::Ansel: {
      std::string out = AnselToUtf8(text);
      text.swap(out);
      return;
    }
    case TextEncoding::Utf16:
      // The one UTF-16 test decides here too; a text that fails it was decoded by the loader.
      if (LooksLikeUtf16(text)) {
        std::string out = DecodeUtf16(text, recorder);
        text.swap(out);
        return;
      }
      SanitizeUtf8InPlace(text, recorder, undecodable);
      return;
    case TextEncoding::Utf8:
      SanitizeUtf8InPlace(text, recorder, undecodable);
      return;
    default:
      if (AllAscii(text)) return;
      std::string out = DecodeSingleByte(text, encoding, recorder, undecodable);
      text.swap(out);
      return;
  }
}

void UnifyLineEndsToCr(std::string& text, BadByteOffsets* bad) {
  char* data = text.data();
  const char* end = data + text.size();
  auto next = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
  };
  // The bad offsets below `upTo` that are not yet remapped: those from `from` on move to `to`
  // onwards; those before it (inside a run of line ends) go to `to`, the run's first CR.
  std::size_t nextBad = 0;
  // `nextBad` only moves forward, so each offset is shifted once. This is why the list must be
  // sorted and the calls must go through the text from front to back.
  auto remap = [&](std::size_t upTo, const char* from, const char* to) {
    if (bad == nullptr) return;
    const auto f = static_cast<std::size_t>(from - data), t = static_cast<std::size_t>(to - data);
    for (; nextBad < bad->size() && (*bad)[nextBad] < upTo; ++nextBad) {
      std::size_t& offset = (*bad)[nextBad];
      offset = offset >= f ? offset - f + t : t;
    }
  };
  const char* nextCr = next(data, '\r');
  const char* nextLf = next(data, '\n');
  const char* r = data;  // read position
  char* w = data;        // write position, never ahead of r
  // Each round moves the text before the next run of line ends, then writes the run's CRs. A run
  // never gives more CRs than it had bytes, so `w` cannot overtake unread text.
  while (true) {
    const char* run = nextCr < nextLf ? nextCr : nextLf;
    remap(static_cast<std::size_t>(run - data), r, w);
    if (w != r) std::memmove(w, r, static_cast<std::size_t>(run - r));
    w += run - r;
    if (run == end) break;
    const char* p = run;
    std::size_t crs = 0, lfs = 0;
    while (p < end && (*p == '\r' || *p == '\n')) {
      if (*p == '\r') ++crs; else ++lfs;
      ++p;
    }
    // Must come before the CRs are written, while `w` still points at the first of them.
    remap(static_cast<std::size_t>(p - data), p, w);
    // CR LF CR LF has two CRs and gives two line ends; LF LF has none, so its two LFs count.
    for (std::size_t k = crs > 0 ? crs : lfs; k > 0; --k) *w++ = '\r';
    r = p;
    // Searches again only when the known position has been passed. Searching in every round would
    // scan the whole rest of the text each time for a character that does not occur.
    if (nextCr < p) nextCr = next(p, '\r');
    if (nextLf < p) nextLf = next(p, '\n');
  }
  remap(SIZE_MAX, end, w);  // offsets past the end, if any, stay past it
  text.resize(static_cast<std::size_t>(w - data));
}

}  // namespace vnt
