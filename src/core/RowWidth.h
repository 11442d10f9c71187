#pragma once
// How wide a list draws a row, counted where the rows are made (a search's worker, a table build)
// from a font's advances taken once on the GUI thread, so that a list knows its widest row without
// asking its rows. Any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vnt {

// The most of a line that a row shows, in UTF-16 units: more than any row can show, and few enough
// that laying it out stays quick, however long a line of the file is.
inline constexpr std::size_t kShownRowUnits = 2048;

// A font's advances in 1/64 pixel, each rounded up: the code points of the table (ASCII and the
// Latin, Greek and Cyrillic letters of names) one by one, and for every other UTF-16 unit the widest advance
// the font gives, so that a sum never falls short of what the font draws.
struct CharAdvances {
  static constexpr std::size_t kTable = 0x530;
  std::array<std::int32_t, kTable> table{};
  std::int32_t other = 0;
};

// The advance of what a row shows of `utf8` (its first kShownRowUnits UTF-16 units, a surrogate
// pair never split), in 1/64 pixel: the sum of its characters' advances. A byte that is not part
// of well-formed UTF-8 counts as one `other` unit, as it shows as U+FFFD.
std::int64_t ShownRowAdvance(std::string_view utf8, const CharAdvances& advances);

// The widest advance of one UTF-16 unit in `advances`: no row of `n` bytes is wider than `n` times it.
std::int32_t WidestUnitAdvance(const CharAdvances& advances);

}  // namespace vnt
