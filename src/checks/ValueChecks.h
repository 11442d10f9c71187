#pragma once
// The value grammar of the checks: dates, times and ages. Each function is true for a valid value,
// records nothing (its caller reports) and keeps no state, so any thread may call it.
// Letter case is ignored for keywords and months; month and keyword lists match whole entries only.
#include <string_view>

#include "core/TextOps.h"

namespace vnt {

// Value tests that several checks share, each defined once here.
// A value that begins with "@" is meant as a pointer.
constexpr bool IsPointer(std::string_view value) { return !value.empty() && value.front() == '@'; }
constexpr bool EndsWithAt(std::string_view value) { return !value.empty() && value.back() == '@'; }
// A pointer ends with "@" too (trailing blanks aside); a value that is no pointer is not examined.
constexpr bool PointerClosed(std::string_view value) { return !IsPointer(value) || TrimText(value).back() == '@'; }
constexpr bool IsEmpty(std::string_view value) { return value.empty(); }
// A RESN value.
constexpr bool IsRestriction(std::string_view value) { return InList(value, "confidential#locked#privacy", "#"); }
// A MEDI value without the addendum.
constexpr bool IsMediaType(std::string_view value) {
  return InList(value,
                "audio | book | card | electronic | fiche | film | magazine | manuscript | map | newspaper | "
                "photo | tombstone | video",
                "|");
}
// The ADOP value below an adoption's FAMC.
constexpr bool IsAdoptingParent(std::string_view value) { return InList(value, "HUSB#WIFE#BOTH", "#"); }

// A DATE_VALUE: empty, interpreted date, date phrase, single date, period, range or approximation.
bool CheckDateValue(std::string_view value);
// One date, with or without a calendar escape anywhere in it (Gregorian without one).
bool CheckDate(std::string_view value);
// Day, month and year of a date without escape by the rules of `calendar` ("#DGREGORIAN", "#DJULIAN",
// "#DHEBREW", "#DFRENCH", "#DROMAN", "#DUNKNOWN").
bool CheckDateCalendar(std::string_view date, std::string_view calendar);
// "FROM d", "TO d", "FROM d TO d", or empty.
bool CheckDatePeriod(std::string_view value);
// "BEF d", "AFT d", "BET d AND d".
bool CheckDateRange(std::string_view value);
// "ABT d", "CAL d", "EST d".
bool CheckDateApproximated(std::string_view value);
// "INT d" with an optional phrase in parentheses.
bool CheckDateINT(std::string_view value);
// A DATE_EXACT: day 1-31, month JAN-DEC, year from 1900 (fields of the untrimmed value); or empty.
bool CheckDateExact(std::string_view value);

// hh:mm[:ss[.fff]] with hours to 23, minutes and seconds to 59, fraction to 999.
bool CheckTimeValue(std::string_view value);
// An AGE_AT_EVENT; `checkAddendum` above 0 requires a blank after "<" / ">" and allows 4-digit days
// in the years-or-months-and-days form.
bool CheckAgeAtEvent(std::string_view value, int checkAddendum);

}  // namespace vnt
