#pragma once
// Removing the blanks at the end of a GEDCOM line without changing the value that the line and
// its continuation lines make together. Pure functions; any thread may call them.
#include <optional>
#include <string>
#include <string_view>

namespace vnt {

struct TrailingBlankRepair {
  std::string line;                 // the repaired line
  std::optional<std::string> next;  // the repaired CONC line after it, when the split moved
};

// The repair of `line`, which ends in white space; `next` is the line after it (empty: none).
// Before a CONC line that continues the same value the split is moved so that both lines meet
// between two non-blank characters ("Hello " + "world" stays "Hello world"); elsewhere the
// trailing white space is cut. Nothing when the line does not end in white space, or when no such
// split exists (the value would change).
std::optional<TrailingBlankRepair> RepairTrailingBlanks(std::string_view line, std::string_view next);

}  // namespace vnt
