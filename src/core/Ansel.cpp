#include "core/Ansel.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/TextTable.h"

namespace vnt {

using detail::EncodeUtf8;
using detail::Utf8Seq;

namespace {

// The spacing graphics (and the one-way entry of U+00B2), by ANSEL code.
struct SingleEntry {
  std::uint8_t code;
  std::uint16_t codePoint;
};
constexpr SingleEntry kSingles[] = {
    {0x3F, 0x00B2}, {0xA1, 0x0141}, {0xA2, 0x00D8}, {0xA3, 0x00D0}, {0xA4, 0x00DE}, {0xA5, 0x00C6},
    {0xA6, 0x0152}, {0xA7, 0x02B9}, {0xA8, 0x00B7}, {0xA9, 0x266D}, {0xAA, 0x00AE}, {0xAB, 0x00B1},
    {0xAC, 0x01A0}, {0xAD, 0x01AF}, {0xAE, 0x02BC}, {0xB0, 0x02BB}, {0xB1, 0x0142}, {0xB2, 0x00F8},
    {0xB3, 0x0111}, {0xB4, 0x00FE}, {0xB5, 0x00E6}, {0xB6, 0x0153}, {0xB7, 0x02BA}, {0xB8, 0x0131},
    {0xB9, 0x00A3}, {0xBA, 0x00F0}, {0xBC, 0x01A1}, {0xBD, 0x01B0}, {0xBE, 0x25A1}, {0xBF, 0x25A0},
    {0xC0, 0x00B0}, {0xC1, 0x2113}, {0xC2, 0x2117}, {0xC3, 0x00A9}, {0xC4, 0x266F}, {0xC5, 0x00BF},
    {0xC6, 0x00A1}, {0xCE, 0x00BA}, {0xCF, 0x00DF},
};

// Letters with one diacritic: diacritic byte, base letter, precomposed code point. Where this
// differs from Unicode's decomposition (0xFE for hook above and for ď ľ ť Ľ, 0xF7 for the
// cedilla letters of Latvian, 0xE7 for Ŀ ŀ) it follows what GEDCOM writers produce.
struct CombinedEntry {
  std::uint8_t diacritic;
  char base;
  std::uint16_t codePoint;
};
constexpr CombinedEntry kCombined[] = {
    {0xE1, 'A', 0x00C0}, {0xE1, 'a', 0x00E0}, {0xE1, 'E', 0x00C8}, {0xE1, 'e', 0x00E8},
    {0xE1, 'I', 0x00CC}, {0xE1, 'i', 0x00EC}, {0xE1, 'N', 0x01F8}, {0xE1, 'n', 0x01F9},
    {0xE1, 'O', 0x00D2}, {0xE1, 'o', 0x00F2}, {0xE1, 'U', 0x00D9}, {0xE1, 'u', 0x00F9},
    {0xE1, 'W', 0x1E80}, {0xE1, 'w', 0x1E81}, {0xE1, 'Y', 0x1EF2}, {0xE1, 'y', 0x1EF3},
    {0xE2, 'A', 0x00C1}, {0xE2, 'a', 0x00E1}, {0xE2, 'C', 0x0106}, {0xE2, 'c', 0x0107},
    {0xE2, 'E', 0x00C9}, {0xE2, 'e', 0x00E9}, {0xE2, 'G', 0x01F4}, {0xE2, 'g', 0x01F5},
    {0xE2, 'I', 0x00CD}, {0xE2, 'i', 0x00ED}, {0xE2, 'K', 0x1E30}, {0xE2, 'k', 0x1E31},
    {0xE2, 'L', 0x0139}, {0xE2, 'l', 0x013A}, {0xE2, 'M', 0x1E3E}, {0xE2, 'm', 0x1E3F},
    {0xE2, 'N', 0x0143}, {0xE2, 'n', 0x0144}, {0xE2, 'O', 0x00D3}, {0xE2, 'o', 0x00F3},
    {0xE2, 'P', 0x1E54}, {0xE2, 'p', 0x1E55}, {0xE2, 'R', 0x0154}, {0xE2, 'r', 0x0155},
    {0xE2, 'S', 0x015A}, {0xE2, 's', 0x015B}, {0xE2, 'U', 0x00DA}, {0xE2, 'u', 0x00FA},
    {0xE2, 'W', 0x1E82}, {0xE2, 'w', 0x1E83}, {0xE2, 'Y', 0x00DD}, {0xE2, 'y', 0x00FD},
    {0xE2, 'Z', 0x0179}, {0xE2, 'z', 0x017A},
    {0xE3, 'A', 0x00C2}, {0xE3, 'a', 0x00E2}, {0xE3, 'C', 0x0108}, {0xE3, 'c', 0x0109},
    {0xE3, 'E', 0x00CA}, {0xE3, 'e', 0x00EA}, {0xE3, 'G', 0x011C}, {0xE3, 'g', 0x011D},
    {0xE3, 'H', 0x0124}, {0xE3, 'h', 0x0125}, {0xE3, 'I', 0x00CE}, {0xE3, 'i', 0x00EE},
    {0xE3, 'J', 0x0134}, {0xE3, 'j', 0x0135}, {0xE3, 'O', 0x00D4}, {0xE3, 'o', 0x00F4},
    {0xE3, 'S', 0x015C}, {0xE3, 's', 0x015D}, {0xE3, 'U', 0x00DB}, {0xE3, 'u', 0x00FB},
    {0xE3, 'W', 0x0174}, {0xE3, 'w', 0x0175}, {0xE3, 'Y', 0x0176}, {0xE3, 'y', 0x0177},
    {0xE3, 'Z', 0x1E90}, {0xE3, 'z', 0x1E91},
    {0xE4, 'A', 0x00C3}, {0xE4, 'a', 0x00E3}, {0xE4, 'E', 0x1EBC}, {0xE4, 'e', 0x1EBD},
    {0xE4, 'I', 0x0128}, {0xE4, 'i', 0x0129}, {0xE4, 'N', 0x00D1}, {0xE4, 'n', 0x00F1},
    {0xE4, 'O', 0x00D5}, {0xE4, 'o', 0x00F5}, {0xE4, 'U', 0x0168}, {0xE4, 'u', 0x0169},
    {0xE4, 'V', 0x1E7C}, {0xE4, 'v', 0x1E7D}, {0xE4, 'Y', 0x1EF8}, {0xE4, 'y', 0x1EF9},
    {0xE5, 'A', 0x0100}, {0xE5, 'a', 0x0101}, {0xE5, 'E', 0x0112}, {0xE5, 'e', 0x0113},
    {0xE5, 'G', 0x1E20}, {0xE5, 'g', 0x1E21}, {0xE5, 'I', 0x012A}, {0xE5, 'i', 0x012B},
    {0xE5, 'O', 0x014C}, {0xE5, 'o', 0x014D}, {0xE5, 'U', 0x016A}, {0xE5, 'u', 0x016B},
    {0xE5, 'Y', 0x0232}, {0xE5, 'y', 0x0233},
    {0xE6, 'A', 0x0102}, {0xE6, 'a', 0x0103}, {0xE6, 'E', 0x0114}, {0xE6, 'e', 0x0115},
    {0xE6, 'G', 0x011E}, {0xE6, 'g', 0x011F}, {0xE6, 'I', 0x012C}, {0xE6, 'i', 0x012D},
    {0xE6, 'O', 0x014E}, {0xE6, 'o', 0x014F}, {0xE6, 'U', 0x016C}, {0xE6, 'u', 0x016D},
    {0xE7, 'A', 0x0226}, {0xE7, 'a', 0x0227}, {0xE7, 'B', 0x1E02}, {0xE7, 'b', 0x1E03},
    {0xE7, 'C', 0x010A}, {0xE7, 'c', 0x010B}, {0xE7, 'D', 0x1E0A}, {0xE7, 'd', 0x1E0B},
    {0xE7, 'E', 0x0116}, {0xE7, 'e', 0x0117}, {0xE7, 'F', 0x1E1E}, {0xE7, 'f', 0x1E1F},
    {0xE7, 'G', 0x0120}, {0xE7, 'g', 0x0121}, {0xE7, 'H', 0x1E22}, {0xE7, 'h', 0x1E23},
    {0xE7, 'I', 0x0130}, {0xE7, 'L', 0x013F}, {0xE7, 'l', 0x0140}, {0xE7, 'M', 0x1E40},
    {0xE7, 'm', 0x1E41}, {0xE7, 'N', 0x1E44}, {0xE7, 'n', 0x1E45}, {0xE7, 'O', 0x022E},
    {0xE7, 'o', 0x022F}, {0xE7, 'P', 0x1E56}, {0xE7, 'p', 0x1E57}, {0xE7, 'R', 0x1E58},
    {0xE7, 'r', 0x1E59}, {0xE7, 'S', 0x1E60}, {0xE7, 's', 0x1E61}, {0xE7, 'T', 0x1E6A},
    {0xE7, 't', 0x1E6B}, {0xE7, 'W', 0x1E86}, {0xE7, 'w', 0x1E87}, {0xE7, 'X', 0x1E8A},
    {0xE7, 'x', 0x1E8B}, {0xE7, 'Y', 0x1E8E}, {0xE7, 'y', 0x1E8F}, {0xE7, 'Z', 0x017B},
    {0xE7, 'z', 0x017C},
    {0xE8, 'A', 0x00C4}, {0xE8, 'a', 0x00E4}, {0xE8, 'E', 0x00CB}, {0xE8, 'e', 0x00EB},
    {0xE8, 'H', 0x1E26}, {0xE8, 'h', 0x1E27}, {0xE8, 'I', 0x00CF}, {0xE8, 'i', 0x00EF},
    {0xE8, 'O', 0x00D6}, {0xE8, 'o', 0x00F6}, {0xE8, 't', 0x1E97}, {0xE8, 'U', 0x00DC},
    {0xE8, 'u', 0x00FC}, {0xE8, 'W', 0x1E84}, {0xE8, 'w', 0x1E85}, {0xE8, 'X', 0x1E8C},
    {0xE8, 'x', 0x1E8D}, {0xE8, 'Y', 0x0178}, {0xE8, 'y', 0x00FF},
    {0xE9, 'A', 0x01CD}, {0xE9, 'a', 0x01CE}, {0xE9, 'C', 0x010C}, {0xE9, 'c', 0x010D},
    {0xE9, 'D', 0x010E}, {0xE9, 'E', 0x011A}, {0xE9, 'e', 0x011B}, {0xE9, 'G', 0x01E6},
    {0xE9, 'g', 0x01E7}, {0xE9, 'H', 0x021E}, {0xE9, 'h', 0x021F}, {0xE9, 'I', 0x01CF},
    {0xE9, 'i', 0x01D0}, {0xE9, 'j', 0x01F0}, {0xE9, 'K', 0x01E8}, {0xE9, 'k', 0x01E9},
    {0xE9, 'N', 0x0147}, {0xE9, 'n', 0x0148}, {0xE9, 'O', 0x01D1}, {0xE9, 'o', 0x01D2},
    {0xE9, 'R', 0x0158}, {0xE9, 'r', 0x0159}, {0xE9, 'S', 0x0160}, {0xE9, 's', 0x0161},
    {0xE9, 'T', 0x0164}, {0xE9, 'U', 0x01D3}, {0xE9, 'u', 0x01D4}, {0xE9, 'Z', 0x017D},
    {0xE9, 'z', 0x017E},
    {0xEA, 'A', 0x00C5}, {0xEA, 'a', 0x00E5}, {0xEA, 'U', 0x016E}, {0xEA, 'u', 0x016F},
    {0xEA, 'w', 0x1E98}, {0xEA, 'y', 0x1E99},
    {0xEE, 'O', 0x0150}, {0xEE, 'o', 0x0151}, {0xEE, 'U', 0x0170}, {0xEE, 'u', 0x0171},
    {0xF0, 'C', 0x00C7}, {0xF0, 'c', 0x00E7}, {0xF0, 'E', 0x0228}, {0xF0, 'e', 0x0229},
    {0xF0, 'H', 0x1E28}, {0xF0, 'h', 0x1E29}, {0xF0, 'S', 0x015E}, {0xF0, 's', 0x015F},
    {0xF0, 'T', 0x0162}, {0xF0, 't', 0x0163},
    {0xF1, 'A', 0x0104}, {0xF1, 'a', 0x0105}, {0xF1, 'E', 0x0118}, {0xF1, 'e', 0x0119},
    {0xF1, 'I', 0x012E}, {0xF1, 'i', 0x012F}, {0xF1, 'O', 0x01EA}, {0xF1, 'o', 0x01EB},
    {0xF1, 'U', 0x0172}, {0xF1, 'u', 0x0173},
    {0xF2, 'A', 0x1EA0}, {0xF2, 'a', 0x1EA1}, {0xF2, 'B', 0x1E04}, {0xF2, 'b', 0x1E05},
    {0xF2, 'D', 0x1E0C}, {0xF2, 'd', 0x1E0D}, {0xF2, 'E', 0x1EB8}, {0xF2, 'e', 0x1EB9},
    {0xF2, 'H', 0x1E24}, {0xF2, 'h', 0x1E25}, {0xF2, 'I', 0x1ECA}, {0xF2, 'K', 0x1E32},
    {0xF2, 'k', 0x1E33}, {0xF2, 'L', 0x1E36}, {0xF2, 'l', 0x1E37}, {0xF2, 'M', 0x1E42},
    {0xF2, 'm', 0x1E43}, {0xF2, 'N', 0x1E46}, {0xF2, 'n', 0x1E47}, {0xF2, 'O', 0x1ECC},
    {0xF2, 'o', 0x1ECD}, {0xF2, 'R', 0x1E5A}, {0xF2, 'r', 0x1E5B}, {0xF2, 'S', 0x1E62},
    {0xF2, 's', 0x1E63}, {0xF2, 'T', 0x1E6C}, {0xF2, 't', 0x1E6D}, {0xF2, 'U', 0x1EE4},
    {0xF2, 'u', 0x1EE5}, {0xF2, 'V', 0x1E7E}, {0xF2, 'v', 0x1E7F}, {0xF2, 'W', 0x1E88},
    {0xF2, 'w', 0x1E89}, {0xF2, 'Y', 0x1EF4}, {0xF2, 'y', 0x1EF5}, {0xF2, 'Z', 0x1E92},
    {0xF2, 'z', 0x1E93},
    {0xF3, 'U', 0x1E72}, {0xF3, 'u', 0x1E73},
    {0xF4, 'A', 0x1E00}, {0xF4, 'a', 0x1E01},
    {0xF7, 'D', 0x1E10}, {0xF7, 'd', 0x1E11}, {0xF7, 'G', 0x0122}, {0xF7, 'K', 0x0136},
    {0xF7, 'k', 0x0137}, {0xF7, 'L', 0x013B}, {0xF7, 'l', 0x013C}, {0xF7, 'N', 0x0145},
    {0xF7, 'n', 0x0146}, {0xF7, 'R', 0x0156}, {0xF7, 'r', 0x0157}, {0xF7, 'S', 0x0218},
    {0xF7, 's', 0x0219}, {0xF7, 'T', 0x021A}, {0xF7, 't', 0x021B},
    {0xF9, 'H', 0x1E2A}, {0xF9, 'h', 0x1E2B},
    {0xFE, 'a', 0x1EA3}, {0xFE, 'd', 0x010F}, {0xFE, 'e', 0x1EBB}, {0xFE, 'i', 0x1EC9},
    {0xFE, 'L', 0x013D}, {0xFE, 'l', 0x013E}, {0xFE, 'o', 0x1ECF}, {0xFE, 't', 0x0165},
    {0xFE, 'u', 0x1EE7}, {0xFE, 'Y', 0x1EF6}, {0xFE, 'y', 0x1EF7},
};

// The Unicode combining mark of each diacritic byte 0xE0..0xFF; 0 where there is none.
constexpr std::uint32_t kMarks[32] = {
    0x0309,  // E0 hook above
    0x0300,  // E1 grave
    0x0301,  // E2 acute
    0x0302,  // E3 circumflex
    0x0303,  // E4 tilde
    0x0304,  // E5 macron
    0x0306,  // E6 breve
    0x0307,  // E7 dot above
    0x0308,  // E8 diaeresis
    0x030C,  // E9 caron
    0x030A,  // EA ring above
    0xFE20,  // EB ligature, first half
    0xFE21,  // EC ligature, second half
    0x0315,  // ED comma above right
    0x030B,  // EE double acute
    0x0310,  // EF candrabindu
    0x0327,  // F0 cedilla
    0x0328,  // F1 ogonek
    0x0323,  // F2 dot below
    0x0324,  // F3 diaeresis below
    0x0325,  // F4 ring below
    0x0333,  // F5 double low line
    0x0332,  // F6 low line
    0x0326,  // F7 comma below
    0x031C,  // F8 left half ring below
    0x032E,  // F9 breve below
    0xFE22,  // FA double tilde, first half
    0xFE23,  // FB double tilde, second half
    0,       // FC
    0,       // FD
    0x0313,  // FE comma above
    0,       // FF
};

constexpr std::size_t kMaxMarks = 32;      // more marks on one letter follow it uncomposed
constexpr std::size_t kBlock = 64 * 1024;  // bytes converted between progress reports

struct Tables {
  std::vector<std::uint16_t> anselOf = std::vector<std::uint16_t>(0x10000, 0);
  std::vector<std::uint16_t> unicodeOf = std::vector<std::uint16_t>(0x10000, 0);
  std::size_t anselCount = 0;
  std::size_t utfCount = 0;
  std::array<Utf8Seq, 0xE0> single{};           // bytes below the diacritics
  std::array<std::uint32_t, 0xE0> singleCode{};
  std::array<bool, 0xE0> undefined{};           // graphics the tables lack
  std::vector<Utf8Seq> pair = std::vector<Utf8Seq>(32 * 256, Utf8Seq{});  // (diacritic - 0xE0) * 256 + byte
};

Tables BuildTables() {
  Tables t;
  for (std::uint16_t c = 1; c <= 0x7F; ++c) t.anselOf[c] = c;
  for (const SingleEntry& e : kSingles) t.anselOf[e.codePoint] = e.code;
  for (const CombinedEntry& e : kCombined)
    t.anselOf[e.codePoint] = static_cast<std::uint16_t>(e.diacritic << 8 | static_cast<unsigned char>(e.base));
  // The reverse. 0x3F has two sources, the question mark and U+00B2; the question mark, met
  // first, keeps it.
  for (std::uint32_t cp = 1; cp < 0x10000; ++cp) {
    const std::uint16_t code = t.anselOf[cp];
    if (code == 0) continue;
    ++t.anselCount;
    if (t.unicodeOf[code] == 0) {
      t.unicodeOf[code] = static_cast<std::uint16_t>(cp);
      ++t.utfCount;
    }
  }
  for (std::uint32_t b = 0; b < 0xE0; ++b) {
    // A byte the table does not know is the character of the same number.
    const std::uint32_t cp = (b != 0 && t.unicodeOf[b] != 0) ? t.unicodeOf[b] : b;
    t.singleCode[b] = cp;
    t.undefined[b] = b >= 0x80 && t.unicodeOf[b] == 0;
    t.single[b] = EncodeUtf8(cp);
  }
  for (std::uint32_t d = 0xE0; d <= 0xFF; ++d)
    for (std::uint32_t c = 0; c < 0x100; ++c)
      if (const std::uint16_t cp = t.unicodeOf[d << 8 | c]; cp != 0) t.pair[(d - 0xE0) << 8 | c] = EncodeUtf8(cp);
  return t;
}

const Tables& AnselTables() {
  static const Tables tables = BuildTables();
  return tables;
}

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

// A block is converted into a small buffer that stays in the cache and then appended to the
// result, which was reserved once for the whole text.
class Output {
 public:
  // A block of `block` bytes gives at most three bytes each, and its last write may reach a few
  // bytes further; the buffer is sized by the largest block, so a short text zeroes no more than
  // it needs (a long cluster makes more room itself).
  static constexpr std::size_t roomFor(std::size_t block) { return 3 * block + 64 + 8; }
  Output(std::size_t largestBlock, std::size_t capacity)
      : room_(roomFor(largestBlock)), scratch_(room_, '\0'), result_(detail::ReserveLarge(capacity)) {}
  char* at() { return scratch_.data() + used_; }
  // The offset in the result of the next byte written.
  std::size_t offset() const { return result_.size() + used_; }
  void advance(std::size_t n) { used_ += n; }
  // Makes room for `more` bytes after a block's worth (a long cluster).
  void ensure(std::size_t more) {
    if (used_ + more + 8 > scratch_.size()) scratch_.resize(used_ + more + 8);
  }
  void flush() {
    result_.append(scratch_.data(), used_);
    used_ = 0;
    if (scratch_.size() > 2 * room_) {
      scratch_.resize(room_);
      scratch_.shrink_to_fit();
    }
  }
  std::string take() {
    flush();
    return std::move(result_);
  }

 private:
  std::size_t room_;
  std::string scratch_;
  std::string result_;
  std::size_t used_ = 0;
};

// Where bytes that ANSEL does not define were read as the ISO 8859-1 character of their number:
// the output offset of the first of them in each line (line ends are copied as they stand, so the
// input's lines are the output's).
class Latin1Reads {
 public:
  explicit Latin1Reads(BadByteOffsets* out) : out_(out) {}
  void hit(const unsigned char* s, std::size_t at, std::size_t offset) {
    if (out_ == nullptr) return;
    if (out_->empty() || std::any_of(s + from_, s + at, [](unsigned char c) { return c == '\r' || c == '\n'; }))
      out_->push_back(offset);
    from_ = at;
  }

 private:
  BadByteOffsets* out_;
  std::size_t from_ = 0;
};

// A run of diacritics at s[i] with no precomposed entry for it and its letter: the letter
// followed by its marks, composed. Marks before a control character or the end of the text have
// no letter to sit on (a value split between a mark and its letter leaves the letter on the next
// line): they stay as the combining marks themselves, so no byte is lost. A byte that stands for
// no mark is a character of its own, as a graphic the tables lack.
std::size_t ConvertCluster(const unsigned char* s, std::size_t n, std::size_t i, const Tables& t, Output& out,
                           Latin1Reads& reads) {
  icu::UnicodeString marks;
  icu::UnicodeString overflow;  // marks past kMaxMarks, not composed
  std::size_t count = 0;
  std::size_t q = i;
  for (; q < n && s[q] >= 0xE0 && kMarks[s[q] - 0xE0] != 0; ++q, ++count)
    (count < kMaxMarks ? marks : overflow).append(static_cast<UChar32>(kMarks[s[q] - 0xE0]));
  icu::UnicodeString cluster;
  if (q < n && !IsControl(s[q])) {
    const unsigned char letter = s[q];
    const bool undefined = letter >= 0xE0 || t.undefined[letter];
    if (undefined) reads.hit(s, q, out.offset());
    cluster.append(static_cast<UChar32>(letter >= 0xE0 ? letter : t.singleCode[letter]));
    ++q;
  }
  cluster.append(marks);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status) && nfc != nullptr) {
    icu::UnicodeString composed = nfc->normalize(cluster, status);
    if (U_SUCCESS(status)) cluster = composed;
  }
  cluster.append(overflow);
  std::string utf8;
  cluster.toUTF8String(utf8);
  out.ensure(utf8.size());
  std::memcpy(out.at(), utf8.data(), utf8.size());
  out.advance(utf8.size());
  return q;
}

// Converts the units that start in s[i, stop); returns the position after the last one.
std::size_t ConvertBlock(const unsigned char* s, std::size_t n, std::size_t i, std::size_t stop, const Tables& t,
                         Output& out, Latin1Reads& reads) {
  while (i < stop) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      if (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, s + i, 8);
        if ((word & 0x8080808080808080ull) == 0) {
          std::memcpy(out.at(), &word, 8);
          out.advance(8);
          i += 8;
          continue;
        }
      }
      *out.at() = static_cast<char>(b);
      out.advance(1);
      ++i;
    } else if (b < 0xE0) {
      if (t.undefined[b]) reads.hit(s, i, out.offset());
      const Utf8Seq& seq = t.single[b];
      std::memcpy(out.at(), seq.bytes, 4);
      out.advance(seq.length);
      ++i;
    } else {
      if (i + 1 < n) {
        const Utf8Seq& seq = t.pair[static_cast<std::size_t>(b - 0xE0) << 8 | s[i + 1]];
        if (seq.length != 0) {
          std::memcpy(out.at(), seq.bytes, 4);
          out.advance(seq.length);
          i += 2;
          continue;
        }
      }
      i = ConvertCluster(s, n, i, t, out, reads);
    }
  }
  return i;
}

}  // namespace

void ANSELCodesBelegen() {
  try {
    (void)AnselTables();
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/ANSELCodesBelegen");
  }
}

std::uint16_t AnselCode(std::uint32_t codePoint) {
  return codePoint < 0x10000 ? AnselTables().anselOf[codePoint] : 0;
}

std::uint32_t UnicodeOfAnsel(std::uint16_t anselCode) { return AnselTables().unicodeOf[anselCode]; }

std::size_t AnselCodesCount() { return AnselTables().anselCount; }
std::size_t UtfCodesCount() { return AnselTables().utfCount; }

std::string AnselToUtf8(std::string_view ansel, const ConversionProgress& progress, bool* stopped,
                        BadByteOffsets* latin1) {
  if (stopped) *stopped = false;
  if (latin1) latin1->clear();
  const std::size_t n = ansel.size();
  if (n == 0) return std::string(ansel);
  bool started = false;
  const auto finish = [&] {
    if (started && progress.finish) progress.finish();
    started = false;
  };
  try {
    const Tables& t = AnselTables();
    // Each byte gives at most three bytes of UTF-8, an ASCII byte exactly one.
    std::size_t high = 0;
    for (const unsigned char c : ansel) high += c >> 7;
    Output out(std::min(n, kBlock), n + 2 * high + 8);
    if (progress.start) progress.start(n);
    started = true;
    const auto* s = reinterpret_cast<const unsigned char*>(ansel.data());
    Latin1Reads reads(latin1);
    std::size_t i = 0;
    while (i < n) {
      i = ConvertBlock(s, n, i, std::min(n, i + kBlock), t, out, reads);
      out.flush();
      if (progress.progress) progress.progress(std::min(i, n));
      if (i < n && progress.stop.stop_requested()) {
        if (stopped) *stopped = true;
        break;
      }
    }
    std::string result = out.take();
    finish();
    return result;
  } catch (const std::bad_alloc&) {
    finish();
    if (latin1) latin1->clear();
    hinweis(Text(30));
    return std::string(ansel);
  } catch (...) {
    finish();
    if (latin1) latin1->clear();
    ReportCurrentException("VariablenUndMethoden/ANSELToUTF8");
    return std::string(ansel);
  }
}

}  // namespace vnt
