#include "core/RowWidth.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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

// Whether a character of a joining type joins the one after it, or the one before it.
constexpr unsigned kJoinsNext = 1u << static_cast<unsigned>(Joining::Dual) | 1u << static_cast<unsigned>(Joining::Left) |
                                1u << static_cast<unsigned>(Joining::Causing);
constexpr unsigned kJoinsPrevious = 1u << static_cast<unsigned>(Joining::Dual) |
                                    1u << static_cast<unsigned>(Joining::Right) | 1u << static_cast<unsigned>(Joining::Causing);
// The joining types whose letters take their shapes from their neighbours.
constexpr unsigned kShaped = 1u << static_cast<unsigned>(Joining::Dual) | 1u << static_cast<unsigned>(Joining::Right) |
                             1u << static_cast<unsigned>(Joining::Left);
bool JoinsNext(Joining joining) { return (kJoinsNext >> static_cast<unsigned>(joining)) & 1u; }
bool JoinsPrevious(Joining joining) { return (kJoinsPrevious >> static_cast<unsigned>(joining)) & 1u; }

}  // namespace

std::int64_t ShownRowAdvance(std::string_view utf8, const CharAdvances& advances) {
  // One plain loop over the row, its state in locals: it runs over every row of a file. A joining
  // letter's shape depends on the next letter, so its advance waits until the next character that
  // is not transparent (a vowel sign) comes, or the row ends: it waits as its two advances, the
  // next character joining it or not (0 and 0 where nothing waits), so that no branch decides it.
  const std::int32_t* const table = advances.units.data();
  const Joining* const joinings = advances.joining.data();
  const auto* const forms = advances.forms.data();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::int64_t sum = 0;
  bool joinsNext = false;     // the last character that is not transparent joins the next one
  std::int64_t waitingAlone = 0;   // the waiting letter's advance if the next does not join it
  std::int64_t waitingJoined = 0;  // and if it does
  // A character that is not transparent comes: the waiting letter is added in its shape.
  const auto settle = [&](bool nextJoinsPrevious) {
    sum += nextJoinsPrevious ? waitingJoined : waitingAlone;
    waitingAlone = waitingJoined = 0;
  };
  // A character that joins by `joining` comes (not transparent), whose advance is `code`'s: no
  // branch on the letter, as letters that join and letters that do not come mixed.
  static constexpr std::array<std::int32_t, 4> kNoShapes{};
  const auto join = [&](char32_t code, Joining joining) {
    const bool joinsPrevious = JoinsPrevious(joining);
    settle(joinsPrevious);
    const std::size_t before = joinsNext && joinsPrevious ? 1 : 0;
    joinsNext = JoinsNext(joining);
    const bool inForms = code - CharAdvances::kFormsFirst < CharAdvances::kFormsEnd - CharAdvances::kFormsFirst;
    const auto& shapes = inForms ? forms[code - CharAdvances::kFormsFirst] : kNoShapes;
    const bool shaped = ((kShaped >> static_cast<unsigned>(joining)) & 1u) && shapes[CharAdvances::Alone] > 0;
    const std::int64_t alone = shapes[before];
    const std::int64_t joined = shapes[before + (joinsNext ? 2 : 0)];
    waitingAlone = shaped ? alone : 0;
    waitingJoined = shaped ? joined : 0;
    sum += shaped ? 0 : table[code];
  };
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < size && units < kShownRowUnits) {
    // A run of ASCII other than tabs, the most of what rows hold, in a plain loop.
    const std::size_t runEnd = std::min(size, at + (kShownRowUnits - units));
    const std::size_t runStart = at;
    std::int64_t run = 0;
    while (at < runEnd && bytes[at] < 0x80 && bytes[at] != '\t') run += table[bytes[at++]];
    if (at > runStart) {
      settle(false);
      joinsNext = false;
      sum += run;
      units += at - runStart;
      continue;
    }
    // A run of characters of two bytes (Latin, Greek, Cyrillic, Hebrew, Arabic, Syriac ...), none
    // of them past the plane or a separator.
    const std::size_t pairsStart = at;
    while (at + 1 < size && bytes[at] >= 0xC2 && bytes[at] <= 0xDF && (bytes[at + 1] & 0xC0) == 0x80) {
      const auto code = static_cast<char32_t>((bytes[at] & 0x1F) << 6 | (bytes[at + 1] & 0x3F));
      at += 2;
      ++units;
      const Joining joining = joinings[code];
      if (joining == Joining::Transparent)  // takes no part in joining
        sum += table[code];
      else
        join(code, joining);
      if (units >= kShownRowUnits) break;
    }
    if (at > pairsStart) continue;
    const unsigned char lead = bytes[at];
    if (lead == '\t') {
      settle(false);
      joinsNext = false;
      if (advances.tabStop > 0)
        sum = (sum / advances.tabStop + 1) * advances.tabStop;
      else
        sum += table[std::size_t{'\t'}];
      ++units;
      ++at;
      continue;
    }
    const auto [code, length] = Decode(utf8, at);
    if (length == 0) {  // one U+FFFD for the faulty byte
      settle(false);
      joinsNext = false;
      sum += table[0xFFFD];
      ++units;
      ++at;
      continue;
    }
    const std::size_t width = code >= 0x10000 ? 2 : 1;
    if (units + width > kShownRowUnits) break;
    units += width;
    at += length;
    if (code >= CharAdvances::kUnits) {
      settle(false);
      joinsNext = false;
      if (code < 0x20000 && advances.plane1[(code >> 8) & 0xFF] > 0)
        sum += advances.plane1[(code >> 8) & 0xFF];
      else if (code < 0xE0000 || code > 0xE0FFF)  // tags and variation selectors draw nothing
        sum += advances.pair;
      continue;
    }
    if (code == 0x2028 || code == 0x2029) {  // a row shows a line or paragraph separator as a blank
      settle(false);
      joinsNext = false;
      sum += table[std::size_t{' '}];
      continue;
    }
    const Joining joining = joinings[code];
    if (joining == Joining::Transparent)
      sum += table[code];
    else
      join(code, joining);
  }
  settle(false);
  return sum;
}

std::int64_t WidestByteAdvance(const CharAdvances& advances) {
  // A character of k bytes adds its advance, that is at most k times its advance divided by k.
  const auto perByte = [](std::int64_t advance, std::int64_t bytes) { return (advance + bytes - 1) / bytes; };
  std::int64_t widest = std::max<std::int64_t>(advances.units[0xFFFD], perByte(advances.pair, 4));
  for (std::int32_t block : advances.plane1) widest = std::max(widest, perByte(block, 4));
  for (char32_t code = 0; code < CharAdvances::kUnits; ++code) {
    if ((code >= 0xD800 && code <= 0xDFFF) || code == '\t') continue;
    const std::int64_t bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
    std::int64_t advance = advances.units[code];
    if (code >= CharAdvances::kFormsFirst && code < CharAdvances::kFormsEnd)
      for (std::int32_t form : advances.forms[code - CharAdvances::kFormsFirst]) advance = std::max<std::int64_t>(advance, form);
    widest = std::max(widest, perByte(advance, bytes));
  }
  return widest;
}

std::int64_t TabAdvance(const CharAdvances& advances) {
  return advances.tabStop > 0 ? advances.tabStop : advances.units['\t'];
}

ByteAdvances WidestByteAdvances(const CharAdvances& advances) {
  ByteAdvances widest;
  for (char32_t code = 0; code < 0x80; ++code)
    if (code != '\t') widest.ascii = std::max<std::int64_t>(widest.ascii, advances.units[code]);
  widest.tab = TabAdvance(advances);
  widest.other = WidestByteAdvance(advances);
  return widest;
}

std::int64_t RowAdvanceBound(std::string_view utf8, const ByteAdvances& widest) {
  // Eight bytes at a time: the tabs and the bytes past ASCII are counted in each word's lanes.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = kOnes * 0x80;
  constexpr std::uint64_t kLows = kOnes * 0x7F;
  constexpr std::uint64_t kTabs = kOnes * '\t';
  // Past 4 bytes a unit, no byte is shown.
  const std::size_t size = std::min(utf8.size(), 4 * kShownRowUnits);
  std::uint64_t tabs = 0;
  std::uint64_t others = 0;
  const auto count = [&](std::uint64_t word) {
    // A lane's high bit, shifted to its low bit; the lanes summed by the multiply into the top byte.
    others += (((word & kHighs) >> 7) * kOnes) >> 56;
    const std::uint64_t x = word ^ kTabs;  // a tab's lane becomes 0
    tabs += (((~(((x & kLows) + kLows) | x | kLows)) >> 7) * kOnes) >> 56;
  };
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, utf8.data() + at, 8);
    count(word);
  }
  if (at < size) {
    std::uint64_t word = kOnes * ' ';  // lanes past the row: neither
    std::memcpy(&word, utf8.data() + at, size - at);
    count(word);
  }
  const auto ascii = static_cast<std::int64_t>(size - tabs - others);
  return ascii * widest.ascii + static_cast<std::int64_t>(tabs) * widest.tab + static_cast<std::int64_t>(others) * widest.other;
}

void WidestRow::offer(std::string_view row, std::size_t tag) {
  // Where rows keep passing their bounds (rows of wide letters), the bound is read for only a few
  // of them, until it turns rows away again.
  constexpr unsigned kFailuresToSkip = 8;
  if (candidates_.size() == kLaidRows && (failures_ < kFailuresToSkip || ++skipped_ % kFailuresToSkip == 0)) {
    if (RowAdvanceBound(row, byteAdvances()) <= passed_) {
      failures_ = 0;
      return;
    }
    ++failures_;
  }
  add(row, tag);
}

std::int64_t WidestRow::add(std::string_view row, std::size_t tag) {
  const std::int64_t sum = ShownRowAdvance(row, advances_);
  if (sum <= passed_) return sum;
  widest_ = -1;
  const auto later = [](const Candidate& a, const Candidate& b) { return a.sum > b.sum; };
  if (candidates_.size() == kLaidRows) {
    if (sum <= candidates_.front().sum) {
      passed_ = sum;
      return sum;
    }
    std::pop_heap(candidates_.begin(), candidates_.end(), later);
    passed_ = std::max(passed_, candidates_.back().sum);
    candidates_.pop_back();
  }
  // Past 4 bytes a unit, no byte is shown.
  candidates_.push_back({sum, tag, std::string(row.substr(0, 4 * kShownRowUnits))});
  std::push_heap(candidates_.begin(), candidates_.end(), later);
  return sum;
}

std::int64_t WidestRow::widest() {
  if (widest_ >= 0) return widest_;
  widest_ = passed_;
  laid_.clear();
  std::vector<std::string> rows;
  rows.reserve(candidates_.size());
  for (const Candidate& candidate : candidates_) rows.push_back(candidate.row);
  const std::vector<std::int64_t> advances =
      advances_.laidAdvances && !rows.empty() ? advances_.laidAdvances(rows) : std::vector<std::int64_t>();
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const std::int64_t advance = i < advances.size() ? advances[i] : candidates_[i].sum;
    if (i < advances.size()) laid_.emplace_back(candidates_[i].tag, advance);
    widest_ = std::max(widest_, advance);
  }
  return widest_;
}

std::int64_t LaidRowAdvance(std::string_view utf8, const CharAdvances& advances) {
  WidestRow row(advances);
  row.add(utf8);
  return row.widest();
}

}  // namespace vnt
