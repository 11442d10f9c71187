// The date grammar of the checks.
#include <array>
#include <cmath>
#include <string>

#include "checks/CheckContext.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

// Decides whether the text of a GEDCOM date is acceptable, from single dates up to periods,
// ranges, approximations and INT dates. CheckDateValue takes the whole value and tries the forms;
// each form cuts away its keywords and hands the dates that remain to CheckDate. CheckDate turns a
// calendar escape into a calendar name, Gregorian by default, and CheckDateCalendar judges day,
// month and year by the number of fields. CheckDateExact stays outside this path and applies its
// own rules. Nothing is kept between calls.
struct Escape {
  std::string_view escape;
  std::string_view calendar;
};
// The calendar names must match the literals compared in CheckDateCalendar; a name it does not
// know makes the date invalid.
constexpr std::array<Escape, 6> kEscapes{{
    {"@#DGREGORIAN@", "#DGREGORIAN"},
    {"@#DJULIAN@", "#DJULIAN"},
    {"@#DHEBREW@", "#DHEBREW"},
    {"@#DFRENCH R@", "#DFRENCH"},
    {"@#DROMAN@", "#DROMAN"},
    {"@#DUNKNOWN@", "#DUNKNOWN"},
}};

// CheckDateCalendar also compares against this list to decide whether month lengths apply, so its
// content must differ from the Hebrew and French lists.
constexpr std::string_view kMonthsGregorian = "JAN | FEB | MAR | APR | MAY | JUN | JUL | AUG | SEP | OCT | NOV | DEC ";
constexpr std::string_view kMonthsHebrew = " TSH | CSH | KSL | TVT | SHV | ADR | ADS | NSN | IYR | SVN | TMZ | AAV | ELL";
constexpr std::string_view kMonthsFrench =
    "VEND | BRUM | FRIM | NIVO | PLUV | VENT | GERM | FLOR | PRAI | MESS | THER | FRUC | COMP";
constexpr std::string_view kDualYearMonths = "JAN | FEB | MAR |";
// Separated by "#", not "|": the separator must agree with the InList call in CheckDateExact.
constexpr std::string_view kExactMonths = "JAN#FEB#MAR#APR#MAY#JUN#JUL#AUG#SEP#OCT#NOV#DEC";

// The text with the first occurrence of `part` (ignoring case) removed.
std::string RemoveFirst(std::string_view text, std::string_view part) {
  std::string result(text);
  // CheckDateINT relies on this when it finds no phrase: the value comes back unchanged.
  if (part.empty()) return result;
  if (const std::size_t at = IFind(text, part); at != std::string_view::npos) result.erase(at, part.size());
  return result;
}

// Turns "05" into "5" and "000" into an empty view. The result points into the caller's text and
// must not outlive it.
std::string_view StripLeadingZeros(std::string_view field) {
  while (!field.empty() && field.front() == '0') field.remove_prefix(1);
  return field;
}

// The part of `text` after the first occurrence of `keyword`, up to a further occurrence.
std::string_view After(std::string_view text, std::string_view keyword) { return NthField(text, keyword, 2); }
std::string_view Before(std::string_view text, std::string_view keyword) { return NthField(text, keyword, 1); }

bool Digits(std::string_view text) {
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // Empty text is not a number, although the loop finds nothing wrong with it.
  return !text.empty();
}

// Gregorian dual year "1750/51": a year of at least three digits and at most 1751, one "/" and two
// digits (the month, JAN-MAR, is the caller's). A date written the American way ("12/24/1950",
// "5/12") is no dual year.
bool DualYearOk(std::string_view year) {
  const std::size_t slash = year.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view first = year.substr(0, slash);
  const std::string_view second = year.substr(slash + 1);
  // "1750/51" passes: four digits, two digits, and 1750 is at most 1751. "5/12" fails because "5"
  // is shorter than three digits.
  return first.size() >= 3 && Digits(first) && second.size() == 2 && Digits(second) && Val(first) <= 1751;
}

// A slash is read as a dual year only in the Gregorian calendar, and then only with a month from
// JAN to MAR. Otherwise the year must be a plain whole number from 1 up.
bool YearRule(std::string_view year, std::string_view month, bool gregorian) {
  if (gregorian && year.find('/') != std::string_view::npos)
    return InList(month, kDualYearMonths, "|") && DualYearOk(year);
  return IsPlainWholeNumber(year) && Val(year) >= 1;
}

// The days of `month` (one of JAN..DEC, any case) in `year`; February has 29 in a leap year, by the
// Gregorian 4/100/400 rule or the Julian every fourth year. 0 for no month of that list.
int MonthLength(std::string_view month, double year, bool gregorian) {
  constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (std::size_t m = 0; m < 12; ++m) {
    if (!IEquals(TrimText(month), kMonths[m])) continue;
    if (m != 1) return kDays[m];
    const auto divides = [year](double n) { return std::fmod(year, n) == 0; };  // years of any length
    // 1900 divides by 4 and 100 but not by 400, so February has 28 days in the Gregorian calendar
    // and 29 in the Julian; 2000 gives 29 in both.
    const bool leap = divides(4) && (!gregorian || !divides(100) || divides(400));
    return leap ? 29 : 28;
  }
  return 0;
}

// A day within its month, for a Gregorian or Julian date with a plain year; a dual year ("1699/00")
// is not tested for leap years, so 29 FEB passes there.
bool DayFitsMonth(std::string_view day, std::string_view month, std::string_view year, bool gregorian) {
  const bool plainYear = year.find('/') == std::string_view::npos;
  // Year 4 stands in for a dual year because it is a leap year under both rules, which gives
  // February 29 days.
  const int length = MonthLength(month, plainYear ? Val(year) : 4, gregorian);
  // A length of 0 means an unknown month, which passes here, so callers must test the month name
  // themselves. Only the upper bound is checked; the lower one is theirs too.
  return length == 0 || Val(day) <= length;
}

bool LoneYearRule(std::string_view f1, bool gregorian) {
  const std::string y = RemoveFirst(f1, "B.C.");
  if (!gregorian) return IsPlainWholeNumber(y) && Val(y) >= 1;
  if (Val(y) < 1) return false;
  // DualYearOk gets the field with any "B.C." still in it, so "750/51B.C." fails on its second
  // part: a dual year cannot be combined with B.C.
  if (y.find('/') != std::string::npos) return !IContains(y, "B.C.") && DualYearOk(f1);
  return IsPlainWholeNumber(y);
}

}  // namespace

bool CheckDateCalendar(std::string_view date, std::string_view calendar) {
  return Guarded("CheckDateCalendar", false, [&]() -> bool {
    const std::string_view d = TrimText(date);
    const int n = d.empty() ? 0 : CountFields(d, " ");
    const std::string_view f1 = StripLeadingZeros(NthField(d, " ", 1));
    const std::string_view f2 = StripLeadingZeros(NthField(d, " ", 2));
    const std::string_view f3 = StripLeadingZeros(NthField(d, " ", 3));

    // These two calendars have no grammar here, so any text passes, even an empty one.
    if (calendar == "#DROMAN" || calendar == "#DUNKNOWN") return true;
    std::string_view months;
    // A first bound for the day; for Gregorian and Julian dates DayFitsMonth then narrows it to
    // the actual month.
    int dayLimit = 31;
    if (calendar == "#DGREGORIAN" || calendar == "#DJULIAN") {
      months = kMonthsGregorian;
    } else if (calendar == "#DHEBREW") {
      months = kMonthsHebrew;
      dayLimit = 30;
    } else if (calendar == "#DFRENCH") {
      months = kMonthsFrench;
    } else {
      return false;
    }
    const bool gregorian = calendar == "#DGREGORIAN";
    switch (n) {
      case 3:
        // "31 APR 1900" passes the limit of 31 but fails in DayFitsMonth, as April has 30 days.
        // The list comparison is by content and holds for both Gregorian and Julian dates.
        return IsPlainWholeNumber(f1) && Val(f1) >= 1 && Val(f1) <= dayLimit && InList(f2, months, "|") &&
               YearRule(f3, f2, gregorian) &&
               (months != kMonthsGregorian || DayFitsMonth(f1, f2, f3, gregorian));
      case 2:
        return InList(f1, months, "|") && YearRule(f2, f1, gregorian);
      case 1:
        return LoneYearRule(f1, gregorian);
      // Reached by an empty date, counted as 0 fields, and by one with more than three.
      default:
        return false;
    }
  });
}

bool CheckDate(std::string_view value) {
  return Guarded("CheckDate", false, [&]() -> bool {
    for (const Escape& e : kEscapes) {
      // The escape may stand anywhere in the value. "@#DJULIAN@ 29 FEB 1700" is checked as "29 FEB
      // 1700" and passes, while the same date without the escape fails as Gregorian.
      if (IContains(value, e.escape)) {
        const std::string rest = RemoveFirst(value, e.escape);
        return CheckDateCalendar(TrimText(rest), e.calendar);
      }
    }
    return CheckDateCalendar(TrimText(value), "#DGREGORIAN");
  });
}

bool CheckDatePeriod(std::string_view value) {
  return Guarded("CheckDatePeriod", false, [&]() -> bool {
    // Only truly empty text passes; a value of blanks has no keyword and fails at the end.
    if (value.empty()) return true;
    const std::string_view d = TrimText(value);
    const std::string_view s = TrimText(After(d, "TO"));
    if (IStartsWith(d, "TO")) return CheckDate(s);
    if (IStartsWith(d, "FROM")) {
      const std::string_view f = TrimText(After(d, "FROM"));
      // "FROM 1900 TO 1910" checks "1900" here and then "1910", already cut out as s. Without "TO"
      // the period is open and its single date decides.
      if (IContains(f, "TO")) {
        if (!CheckDate(TrimText(Before(f, "TO")))) return false;
        return CheckDate(s);
      }
      return CheckDate(f);
    }
    return false;
  });
}

bool CheckDateRange(std::string_view value) {
  return Guarded("CheckDateRange", false, [&]() -> bool {
    const std::string_view t = TrimText(value);
    if (IStartsWith(t, "BEF")) return CheckDate(TrimText(After(t, "BEF")));
    if (IStartsWith(t, "AFT")) return CheckDate(TrimText(After(t, "AFT")));
    if (IStartsWith(t, "BET")) {
      if (!CheckDate(TrimText(After(t, "AND")))) return false;
      // For "BET 1900 AND 1910" the text after "BET" is cut again at "AND", leaving "1900"; the
      // second date was tested just before.
      return CheckDate(TrimText(Before(TrimText(After(t, "BET")), "AND")));
    }
    return false;
  });
}

bool CheckDateApproximated(std::string_view value) {
  return Guarded("CheckDateApproximated", false, [&]() -> bool {
    const std::string_view t = TrimText(value);
    for (std::string_view keyword : {"ABT", "CAL", "EST"})
      if (IStartsWith(t, keyword)) return CheckDate(TrimText(After(t, keyword)));
    return false;
  });
}

bool CheckDateINT(std::string_view value) {
  return Guarded("CheckDateINT", false, [&]() -> bool {
    const std::string withoutInt = RemoveFirst(value, "INT");
    const std::string_view t = TrimText(withoutInt);
    std::string phrase(Before(After(t, "("), ")"));
    // The parentheses are put back so that they are removed together with the phrase. "INT 1900
    // (about then)" becomes "INT 1900", then "1900", which goes to CheckDate.
    if (!phrase.empty()) phrase = "(" + phrase + ")";
    const std::string u = RemoveFirst(value, phrase);
    const std::string v = RemoveFirst(TrimText(u), "INT");
    return CheckDate(TrimText(v));
  });
}

bool CheckDateValue(std::string_view value) {
  return Guarded("CheckDateValue", false, [&]() -> bool {
    if (value.empty()) return true;
    const std::string_view t = TrimText(value);
    // INT is decided here alone: if CheckDateINT fails, the other forms are not tried.
    if (IStartsWith(t, "INT")) return CheckDateINT(value);
    if (!t.empty() && t.front() == '(') return true;  // a date phrase
    // One accepting form is enough. "BEF 1900" fails as a plain date, since BEF is no month, and
    // as a period, then passes as a range.
    return CheckDate(value) || CheckDatePeriod(value) || CheckDateRange(value) || CheckDateApproximated(value);
  });
}

bool CheckDateExact(std::string_view value) {
  return Guarded("CheckDateExact", false, [&]() -> bool {
    if (value.empty()) return true;
    const std::string_view day = NthField(value, " ", 1);
    const std::string_view month = NthField(value, " ", 2);
    const std::string_view year = NthField(value, " ", 3);
    // Needed before DayFitsMonth, which lets an unknown month through.
    if (!InList(month, kExactMonths, "#")) return false;
    const double d = Val(day);
    if (d < 1 || d > 31) return false;
    // The year must be 1900 or later, and leap years follow the Gregorian rule: "29 FEB 1900"
    // fails, "29 FEB 2000" passes.
    return Val(year) >= 1900 && DayFitsMonth(day, month, year, true);
  });
}

}  // namespace vnt
