/*
 * Colours a search term unit by unit in one pass from left to right, and tells whether it holds
 * special characters.
 */
#include "tools/PatternColours.h"

namespace vnt::tools {

namespace {

constexpr std::u16string_view kSpecial = u"\\()[]*.&^+{}|?$";
// Each is in kSpecial too; a character missing there would stay black.
constexpr std::u16string_view kGrouping = u"()[]{}";

bool In(std::u16string_view set, char16_t c) { return set.find(c) != std::u16string_view::npos; }

}  // namespace

bool HasPatternCharacters(std::u16string_view text) {
  for (char16_t c : text)
    if (In(kSpecial, c)) return true;
  return false;
}

std::vector<PatternColour> PatternColours(std::u16string_view text) {
  std::vector<PatternColour> colours(text.size(), PatternColour::Black);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!In(kSpecial, c)) continue;
    // A backslash escapes this character unless it is escaped itself (an odd run before it).
    bool escaped = false;
    if (i > 0 && text[i - 1] == u'\\') {
      std::size_t run = 0;
      for (std::size_t k = i - 1; k > 0 && text[k - 1] == u'\\'; --k) ++run;
      // `run` leaves out the backslash at i - 1, so even means odd in all: two backslashes before
      // "(" give 1, and it turns blue.
      escaped = run % 2 == 0;
    }
    if (escaped) {
      // Its own turn may have left this backslash red.
      colours[i - 1] = PatternColour::Black;
      colours[i] = PatternColour::Black;
    } else {
      colours[i] = In(kGrouping, c) ? PatternColour::Blue : PatternColour::Red;
    }
  }
  return colours;
}

}  // namespace vnt::tools
