#pragma once
// The fixed texts of the about window and its author line.
#include <string>
#include <string_view>

namespace vnt::language {

inline constexpr std::string_view kAuthor = "\xC2\xA9 Varnolt team";
// The maker's web address, shown and opened as written. Empty while the program has no web site
// of its own: the about window then shows no link rather than a dead one.
inline constexpr std::string_view kMakerAddress = "";
// The web address of the GEDCOM translation that the information texts draw on, shown without
// its scheme.
inline constexpr std::string_view kThanksAddress = "wiki.genealogy.net/GEDCOM";

// The author, a blank and the part of the long date between its first and second comma
// (to the end without a second one, nothing without a comma), white space trimmed: for
// "Monday, 25 September 2023" the date without its weekday.
std::string AuthorLine(std::string_view longDate);

}  // namespace vnt::language
