#pragma once
// Small readers of a GEDCOM line as the main window sees it: the leading level number and the
// identifier a line refers to (its blank-separated fields: NthField of core/TextOps.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vnt::ui {

// The value of the decimal number at the start of `text` (sign, digits, fraction, exponent),
// cut toward zero; 0 when the text does not start with a number. `hasNumber` tells which.
std::int64_t leadingNumber(std::string_view text, bool* hasNumber = nullptr);

}  // namespace vnt::ui

namespace vnt::ui {

// The identifier a line refers to, for the jump to its record: the text between the first two
// "@" of the line once every "@@" is removed (empty when there is no "@"). Nothing for a line
// whose level (LevelOf) is not above 0.
std::optional<std::string> referencedId(std::string_view line);

}  // namespace vnt::ui
