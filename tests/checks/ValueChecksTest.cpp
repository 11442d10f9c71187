// Tables of valid and invalid dates, times and ages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/ValueChecks.h"

namespace vnt {
namespace {

// One row of a table: the text given to the check and the answer it must return.
struct Case {
  const char* value;
  bool valid;
};

// The check is a template parameter so that plain functions and lambdas both fit. A function
// carries no printable name, hence the separate name for the failure message.
template <class Check>
void ExpectAll(const std::vector<Case>& cases, Check check, const char* name) {
  // EXPECT_EQ does not stop the loop, so one run shows each row that fails, with its text.
  for (const Case& c : cases)
    EXPECT_EQ(check(c.value), c.valid) << name << "(\"" << c.value << "\")";
}

// The empty text is valid but blanks alone are not. The year 1900 separates the two leap-year
// rules: it is divisible by 100 but not by 400, so 29 FEB fails in the Gregorian calendar and
// passes in the Julian one, which asks only for a multiple of 4. B.C. must touch the year and goes
// with a bare year only.
TEST(DateValue, SingleDatesAndCalendars) {
  // Dual years are accepted here for January to March or without a month, so "1 APR 1750/51"
  // fails. They also have an upper limit: 1750/51 passes with 1 JAN, 1752/53 does not. The Julian
  // calendar refuses them. Month codes belong to their calendar, so JAN is no month in a Hebrew
  // date.
  ExpectAll({{"", true},
             {"   ", false},
             {"1 JAN 1900", true},
             {"01 JAN 01900", true},
             {"0 JAN 1900", false},
             {"32 JAN 1900", false},
             {"1st JAN 1900", false},
             // Month lengths, February by the leap-year rule of the date's calendar.
             {"31 FEB 1900", false},
             {"30 FEB 2000", false},
             {"29 FEB 1900", false},
             {"29 FEB 2000", true},
             {"29 FEB 1904", true},
             {"28 FEB 1900", true},
             {"31 APR 1900", false},
             {"30 APR 1900", true},
             {"31 dec 1900", true},
             {"@#DJULIAN@ 29 FEB 1900", true},
             {"@#DJULIAN@ 29 FEB 1901", false},
             {"@#DJULIAN@ 31 JUN 1900", false},
             {"29 FEB 1699/00", true},  // a dual year is not tested for leap years
             {"30 FEB 1699/00", false},
             {"@#DFRENCH R@ 30 VEND 3", true},
             {"JAN 1900", true},
             {"1900", true},
             {"1900B.C.", true},
             {"1900 B.C.", false},
             {"1 JAN 1900B.C.", false},
             {"jan 1900", true},
             {"abt 1900", true},
             // Month lists match whole codes only: a fragment or the separator is no month.
             {"AN 1900", false},
             {"| 1900", false},
             {"1 J 1900", false},
             {"1  1900", false},
             // Gregorian dual years.
             {"1 JAN 1750/51", true},
             {"MAR 1700/01", true},
             {"1750/51", true},
             {"1 APR 1750/51", false},
             {"1 JAN 1752/53", false},
             {"1 JAN 1750/5", false},
             {"12 MAR 1637/38", true},
             {"1637/38", true},
             {"24 DEC 1950/51", false},
             // A dual year is digits, one "/" and two digits: a date written the American way is none.
             {"12/24/1950", false},
             {"5/12/1900", false},
             {"12/5/1900", false},
             {"5/12", false},
             {"1 JAN 1750/5x", false},
             {"1 JAN 17x0/51", false},
             {"1750/51/52", false},
             {"JAN 1750/051", false},
             {"@#DJULIAN@ 1 JAN 1750/51", false},
             {"1 JAN 1900 @#DJULIAN@", true},
             {"@#DHEBREW@ 30 TSH 5700", true},
             {"@#DHEBREW@ 31 TSH 5700", false},
             {"@#DHEBREW@ 1 JAN 5700", false},
             {"@#DFRENCH R@ 1 VEND 3", true},
             {"@#DFRENCH R@ 1 VEN 3", false},
             {"@#DROMAN@", true},
             {"@#DUNKNOWN@ whatever it says", true},
             {"@#DGREGORIAN@ 1 JAN 1900", true}},
            CheckDateValue, "CheckDateValue");
}

// BET needs both dates, while FROM and TO may each stand alone; a keyword without its date fails.
// Text after a complete period is not tested, as the row with a second TO shows. INT needs a date,
// and its phrase may be left out, but once opened it must be closed. A phrase standing alone
// passes even without the closing parenthesis.
TEST(DateValue, PeriodsRangesApproximationsAndPhrases) {
  ExpectAll({{"FROM 1900", true},
             {"TO 1910", true},
             {"FROM 1900 TO 1910", true},
             {"from 1 jan 1900 to 1910", true},
             {"FROM TO 1910", false},
             {"FROM 1900 TO", false},
             {"FROM 1900 TO 1910 TO anything", true},
             {"BEF 1900", true},
             {"AFT 1 JAN 1900", true},
             {"BET 1900 AND 1910", true},
             {"BET 1900", false},
             {"BET AND 1910", false},
             {"BEF", false},
             {"ABT 1900", true},
             {"CAL JAN 1900", true},
             {"EST 1 JAN 1900", true},
             {"ABT", false},
             {"INT 1900 (from a census)", true},
             {"INT 1900", true},
             {"INT (from a census)", false},
             {"INT 1900 (from a census", false},
             {"(unreadable entry)", true},
             {"(no closing parenthesis", true},
             {"sometime in spring", false}},
            CheckDateValue, "CheckDateValue");
}

// Of these four forms only the period accepts the empty text, so the checks cannot be swapped for
// one another on empty input.
TEST(DateValue, FormsOnTheEmptyText) {
  EXPECT_TRUE(CheckDatePeriod(""));
  EXPECT_FALSE(CheckDateRange(""));
  EXPECT_FALSE(CheckDateApproximated(""));
  EXPECT_FALSE(CheckDate(""));
  // A calendar name the check does not know makes the date fail, even when the date itself would
  // be valid.
  EXPECT_FALSE(CheckDateCalendar("1 JAN 1900", "#DMAYAN"));
}

// Stricter than the general date value: day, month and year are all required, no qualifier may
// come first, and the year must be at least 1900, since 1899 fails. Leading blanks are not
// removed, so a caller has to trim first. Text after the year does not matter.
TEST(DateExact, Table) {
  ExpectAll({{"", true},
             {"1 JAN 1900", true},
             {"31 DEC 2023", true},
             {"1 jan 2000", true},
             {"1 JAN 1899", false},
             {"32 DEC 2023", false},
             {"31 FEB 1900", false},
             {"29 FEB 1900", false},
             {"29 FEB 2000", true},
             {"31 NOV 2000", false},
             {"0 DEC 2023", false},
             {"1 AN 2000", false},  // a fragment of a month code is no month
             {"1 # 2000", false},
             {"1  2000", false},
             {" 1 JAN 2000", false},  // the value is not trimmed
             {"1 JAN 2000 12:00", true},
             {"1x JAN 2000y", true},
             {"ABT 1 JAN 2000", false}},
            CheckDateExact, "CheckDateExact");
}

// Hours run to 23, minutes and seconds to 59, and one digit is enough for hour or minute. The
// fraction is limited by its length, not by its value: "0000" is zero and still fails for having
// four digits. Seconds or fraction may be empty after their separator, but the empty text is no
// time, although it is a valid date and age.
TEST(TimeValue, Table) {
  ExpectAll({{"12:30", true},
             {"7:5", true},
             {"0:00", true},
             {"12:30:45", true},
             {"23:59:59", true},
             {"12:30:45.123", true},
             {"00:00:00.000", true},
             {"12:30:", true},
             {"12:30:45.", true},
             {"24:00", false},
             {"12:60", false},
             {"12:30:60", false},
             {"12:30:45.1000", false},
             {"12:30:45.0000", false},
             {"12:30:45.abc", false},
             {"12", false},
             {"12:30:45:00", false},
             {"", false},
             {"ab:30", false},
             {"12:cd", false}},
            CheckTimeValue, "CheckTimeValue");
}

// Units must come in the order years, months, days, with none repeated, and must be in lower case,
// while the keywords ignore case. A qualifier goes with a count only, so "< CHILD" fails. Counts
// are limited by their digits: "99m" passes and "120m" does not, while years and days may have
// three.
TEST(AgeAtEvent, TableWithoutAddendum) {
  // ExpectAll calls its check with the text alone, so the lambda fixes the addendum at 0.
  const auto check = [](const char* v) { return CheckAgeAtEvent(v, 0); };
  ExpectAll({{"", true},
             {"CHILD", true},
             {"infant", true},
             {"Stillborn", true},
             {"< CHILD", false},
             {" CHILD", false},
             {"ILD", false},  // a fragment of a keyword is no keyword
             {"5y", true},
             {"12m", true},
             {"99m", true},
             {"100d", true},
             {"1000y", false},
             {"120m", false},
             {"1000d", false},
             {"5Y", false},
             {"5 y", false},
             {"5", false},
             {"y", true},
             // A written count is digits: words do not pass as ages.
             {"old", false},
             {"xy", false},
             {"day", false},
             {"ay", false},
             {"5y am", false},
             {"5.5y", false},
             {"5y 3m", true},
             {"100y 3m", true},
             {"3m 5d", true},
             {"5y 5d", true},
             {"5y 3m 2d", true},
             {"100y 3m 120d", true},
             {"100y 5d", false},
             {"5d 3m", false},
             {"3m 5y", false},
             {"5y 3y", false},
             {"5y 2d 3d", false},
             {"5y 0d", false},
             {"5y 00d", false},
             {"5y 000d", true},
             {"5y 005d", true},
             {"5y 1234d", false},
             {"< 5y", true},
             {"> 5y", true},
             {"<5y", true},
             {"#", false}},
            check, "CheckAgeAtEvent(addendum 0)");
}

TEST(AgeAtEvent, AddendumTightensQualifiersAndWidensDays) {
  // Both settings must give the same answers here.
  for (int addendum : {1, 2}) {
    // At addendum 0 the qualifier may touch the count; here a blank is required between them.
    EXPECT_FALSE(CheckAgeAtEvent("<5y", addendum));
    EXPECT_FALSE(CheckAgeAtEvent(">5y", addendum));
    EXPECT_TRUE(CheckAgeAtEvent("< 5y", addendum));
    EXPECT_TRUE(CheckAgeAtEvent("> 5y", addendum));
    // Four digits for days are refused at addendum 0. Here they pass, but not when they are filled
    // up with leading zeros, as the next line shows.
    EXPECT_TRUE(CheckAgeAtEvent("5y 1234d", addendum));
    EXPECT_FALSE(CheckAgeAtEvent("5y 0005d", addendum));
    EXPECT_TRUE(CheckAgeAtEvent("CHILD", addendum));
    // Only the days are widened; a year count of four digits is still refused.
    EXPECT_FALSE(CheckAgeAtEvent("1000y", addendum));
  }
}

}  // namespace
}  // namespace vnt
