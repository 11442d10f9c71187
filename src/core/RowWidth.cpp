#include "core/RowWidth.h"

#include <algorithm>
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

bool JoinsNext(Joining joining) {
  return joining == Joining::Dual || joining == Joining::Left || joining == Joining::Causing;
}
bool JoinsPrevious(Joining joining) {
  return joining == Joining::Dual || joining == Joining::Right || joining == Joining::Causing;
}

// Sums a row's advances. A joining letter's shape depends on the next letter, so its advance
// waits until the next character that is not transparent (a vowel sign) comes, or the row ends.
class RowSum {
 public:
  explicit RowSum(const CharAdvances& advances) : advances_(advances) {}

  // Characters that join no letter, as ASCII and most scripts, of `advance` together.
  void plain(std::int64_t advance) {
    settle(false);
    joinsNext_ = false;
    sum_ += advance;
  }
  void tab() {
    settle(false);
    joinsNext_ = false;
    if (advances_.tabStop > 0)
      sum_ = (sum_ / advances_.tabStop + 1) * advances_.tabStop;
    else
      sum_ += advances_.units['\t'];
  }
  // A line or paragraph separator: the list lays out what follows on a line of its own, and the
  // row is as wide as its widest line.
  void lineBreak() {
    settle(false);
    joinsNext_ = false;
    widestLine_ = std::max(widestLine_, sum_);
    sum_ = 0;
  }
  void character(char32_t code) {
    const Joining joining = code < CharAdvances::kUnits ? advances_.joining[code] : Joining::None;
    if (joining == Joining::Transparent) {  // takes no part in joining
      sum_ += advances_.units[code];
      return;
    }
    settle(JoinsPrevious(joining));
    const bool joinedBefore = joinsNext_ && JoinsPrevious(joining);
    joinsNext_ = JoinsNext(joining);
    if (code >= CharAdvances::kFormsFirst && code < CharAdvances::kFormsEnd && joining != Joining::None &&
        joining != Joining::Causing && advances_.forms[code - CharAdvances::kFormsFirst][CharAdvances::Alone] > 0) {
      waiting_ = static_cast<int>(code - CharAdvances::kFormsFirst);
      waitingJoinedBefore_ = joinedBefore;
      return;
    }
    if (code < CharAdvances::kUnits)
      sum_ += advances_.units[code];
    else if (code < 0x20000 && advances_.plane1[(code >> 8) & 0xFF] > 0)
      sum_ += advances_.plane1[(code >> 8) & 0xFF];
    else if (code < 0xE0000 || code > 0xE0FFF)  // tags and variation selectors draw nothing
      sum_ += advances_.pair;
  }
  std::int64_t end() {
    settle(false);
    return std::max(widestLine_, sum_);
  }

 private:
  // Adds the waiting letter in its shape, the next character joining it or not.
  void settle(bool nextJoinsPrevious) {
    if (waiting_ < 0) return;
    const bool joinedAfter = nextJoinsPrevious && joinsNext_;
    const auto form = static_cast<std::size_t>(waitingJoinedBefore_ ? (joinedAfter ? CharAdvances::JoinedBoth : CharAdvances::JoinedBefore)
                                                                    : (joinedAfter ? CharAdvances::JoinedAfter : CharAdvances::Alone));
    sum_ += advances_.forms[static_cast<std::size_t>(waiting_)][form];
    waiting_ = -1;
  }

  const CharAdvances& advances_;
  std::int64_t sum_ = 0;         // of the line so far
  std::int64_t widestLine_ = 0;  // of the lines before
  bool joinsNext_ = false;  // the last character that is not transparent joins the next one
  int waiting_ = -1;        // the letter that waits, from kFormsFirst, or -1
  bool waitingJoinedBefore_ = false;
};

}  // namespace

std::int64_t ShownRowAdvance(std::string_view utf8, const CharAdvances& advances) {
  RowSum sum(advances);
  const std::int32_t* table = advances.units.data();
  std::size_t units = 0;
  std::size_t at = 0;
  while (at < utf8.size() && units < kShownRowUnits) {
    // A run of ASCII other than tabs, the most of what rows hold, in a plain loop.
    const std::size_t runEnd = std::min(utf8.size(), at + (kShownRowUnits - units));
    const std::size_t runStart = at;
    std::int64_t run = 0;
    while (at < runEnd) {
      const auto c = static_cast<unsigned char>(utf8[at]);
      if (c >= 0x80 || c == '\t') break;
      run += table[c];
      ++at;
    }
    if (at > runStart) {
      sum.plain(run);
      units += at - runStart;
      continue;
    }
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead == '\t') {
      sum.tab();
      ++units;
      ++at;
      continue;
    }
    const auto [code, length] = Decode(utf8, at);
    if (length == 0) {  // one U+FFFD for the faulty byte
      sum.plain(table[0xFFFD]);
      ++units;
      ++at;
      continue;
    }
    const std::size_t width = code >= 0x10000 ? 2 : 1;
    if (units + width > kShownRowUnits) break;
    if (code == 0x2028 || code == 0x2029)
      sum.lineBreak();
    else
      sum.character(code);
    units += width;
    at += length;
  }
  return sum.end();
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
