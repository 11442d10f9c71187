#pragma once
// Turning free-form ages into GEDCOM age values, and the repair of one AGE line. Pure functions;
// any thread may call them.
#include <optional>
#include <string>
#include <string_view>

namespace vnt {

// The age text in the notation of a GEDCOM age value ("3y 2m 5d"): English and German unit words
// and their abbreviations, the marks "About", "ABT" and "~" dropped, a bare number read as years,
// three bare numbers as years, months and days, weeks folded into days, negative days and months
// borrowed from the larger units. Empty when no part above 0 remains, and for a text that holds a
// fraction ("3.5", "1/2") or a negative part the larger units do not cover ("-5d"): any value
// written for those would say another age.
std::string NormaliseAgeValue(std::string_view ageText);

// The repaired AGE line: its value replaced in place, level and tag untouched; a leading "<" or ">"
// and the keywords CHILD, INFANT and STILLBORN kept. Nothing when the line is not an AGE line, or
// when the new value would be empty or fails the age grammar under `checkAddendum`.
std::optional<std::string> RepairAgeLine(std::string_view line, int checkAddendum);

}  // namespace vnt
