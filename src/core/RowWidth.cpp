#include "core/RowWidth.h"

#include <algorithm>

namespace vnt {

namespace {

// The code point of the well-formed sequence at `at` and its length in bytes, or length 0.
std::pair<char32_t, std::size_t> Decode(std::string_view utf8, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (at + length > utf8.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0, 0};
    code = (code << 6) | (byte(k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

}  // namespace

std::int64_t ShownRowAdvance(std::string_view utf8, const CharAdvances& advances) {
  std::int64_t sum = 0;
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < utf8.size() && units < kShownRowUnits) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      sum += advances.table[lead];
      ++units;
      ++at;
      continue;
    }
    const auto [code, length] = Decode(utf8, at);
    if (length == 0) {  // one U+FFFD for the faulty byte
      sum += advances.other;
      ++units;
      ++at;
      continue;
    }
    const std::size_t width = code >= 0x10000 ? 2 : 1;
    if (units + width > kShownRowUnits) break;
    sum += code < CharAdvances::kTable ? advances.table[code] : static_cast<std::int64_t>(width) * advances.other;
    units += width;
    at += length;
  }
  return sum;
}

std::int32_t WidestUnitAdvance(const CharAdvances& advances) {
  return std::max(advances.other, *std::max_element(advances.table.begin(), advances.table.end()));
}

}  // namespace vnt
