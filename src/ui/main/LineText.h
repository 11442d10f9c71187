#pragma once
// Small readers of a GEDCOM line as the main window sees it: the leading level number and
// blank-separated fields. Pure functions over views; no allocation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vnt::mainwin {

// The value of the decimal number at the start of `text` (sign, digits, fraction, exponent),
// cut toward zero; 0 when the text does not start with a number. `hasNumber` tells which.
std::int64_t LeadingNumber(std::string_view text, bool* hasNumber = nullptr);

// Field `n` (1-based) of `text` split at single blanks; empty beyond the last field.
std::string_view BlankField(std::string_view text, int n);

}  // namespace vnt::mainwin

namespace vnt::mainwin {

// The identifier a line refers to, for the jump to its record: the text between the first two
// "@" of the line once every "@@" is removed (empty when there is no "@"). Nothing for a line
// whose level is not above 0.
std::optional<std::string> ReferencedId(std::string_view line);

}  // namespace vnt::mainwin
