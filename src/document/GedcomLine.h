#pragma once
// The one reader of a GEDCOM line's fields, shared by the checks, the analyses and the record table.
//
// A line is cut at single blanks: field 1 is the level, field 2 the tag (a record line's
// identifier), and the value is the rest after the blank that follows the tag. The level is the
// numeric value of field 1 (Val: sign, digits, fraction, exponent), the fraction cut off; a field
// that does not start with a number gives 0. Levels are clamped to kMinLevel..kMaxLevel, so that
// level arithmetic (level + 1, level + 2) can never overflow; every level below 0 reads as -1 and
// ends a walk like level 0 does.
#include <string_view>

#include "document/LineTable.h"

namespace vnt {

inline constexpr int kMinLevel = -1;
inline constexpr int kMaxLevel = 1000000;

// Field 1 read as a level.
struct LevelRead {
  int level = 0;
  // The written number is not whole (as "1.5" or "5e-1"): a rule that compares the level with its
  // fraction finds it unequal to every whole level.
  bool fraction = false;
  // The written number itself (within the clamp), for the rules that compare it with its fraction.
  double number = 0;
};
LevelRead ReadLevel(std::string_view line);

// The level of a line (ReadLevel without the fraction flag).
inline int LevelOf(std::string_view line) { return ReadLevel(line).level; }
// Field 2 (a record line's identifier, every other line's tag); empty when the line has none.
std::string_view TagOf(std::string_view line);
// The text after level, blank, tag and blank, untrimmed; empty when nothing follows the tag.
std::string_view ValueOf(std::string_view line);

// A line read once: its index, text, level (with the fraction flag), tag and value as views.
struct GedcomLine {
  LineIndex index = -1;
  std::string_view text;
  int level = 0;
  bool fraction = false;
  std::string_view tag;
  std::string_view value;
};
GedcomLine ReadLine(std::string_view line, LineIndex index = -1);

}  // namespace vnt
