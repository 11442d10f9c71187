#pragma once
// The colours of a search term shown as a regular expression: unescaped special characters red,
// unescaped grouping characters blue, everything else (an escaping backslash and what it
// escapes too) black.
#include <string_view>
#include <vector>

namespace vnt::tools {

enum class PatternColour { Black, Red, Blue };

// One colour per UTF-16 unit of `text` (the special characters are all ASCII).
std::vector<PatternColour> PatternColours(std::u16string_view text);

// Whether `text` holds any of the special characters "\()[]*.&^+{}|?$", escaped or not: the
// field's yellow background and the RegEx badge.
bool HasPatternCharacters(std::u16string_view text);

}  // namespace vnt::tools
