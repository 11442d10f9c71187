// The conversions and line rewrites of the date, age and trailing-blank repairs.
#include <gtest/gtest.h>

#include "analysis/AgeRepair.h"
#include "analysis/DateRepair.h"
#include "analysis/TrailingBlankRepair.h"
#include "core/RunLog.h"

using namespace vnt;

namespace {

struct Case {
  const char* in;
  const char* out;
};

}  // namespace

TEST(DateRepairTest, SynonymTableLongestTextFirst) {
  const auto& table = GEDCOMDateReplaces();
  ASSERT_EQ(table.size(), 82u);
  EXPECT_EQ(table.front().text, "errechnet");
  EXPECT_EQ(table.front().marker, "°C°A°L°");
  EXPECT_EQ(table.back().text, "ca");
  EXPECT_EQ(table.back().marker, "°A°B°T°");
  // Equal lengths keep the order the exchange sort leaves; characters, not bytes, are counted.
  EXPECT_EQ(table[6].text, "ungefähr");
  EXPECT_EQ(table[21].text, "Febr.");
  EXPECT_EQ(table[26].text, "Febr.");
  EXPECT_EQ(table[44].text, "März");
  EXPECT_EQ(table[65].text, "Mär");
  EXPECT_EQ(table[80].text, "TO");
  EXPECT_EQ(table[27].marker, "°B°.°C°.°");
}

TEST(DateRepairTest, FreeTextDates) {
  const Case cases[] = {
      {"", ""},
      {"1900", "1900"},
      {"5.3.1900", "05 MAR 1900"},
      {"12/3/1900", "12 MAR 1900"},
      {"1-2-1900", "01 FEB 1900"},
      {"3.1900", "MAR 1900"},
      {"3/1900", "MAR 1900"},
      {"31.12.1900", "31 DEC 1900"},
      // A year needs three digits: "85" may be 1885 or 1985.
      {"1.1.85", "(1.1.85)"},
      {"12. Januar 1900", "12 JAN 1900"},
      {"12. 1. 1900", "12 JAN 1900"},
      {"15 Okt. 1900", "15 OCT 1900"},
      {"1 JAN 1900", "01 JAN 1900"},
      {"März 1900", "MAR 1900"},
      {"MÄRZ 1900", "MAR 1900"},
      {"31.4.1900", "(31.4.1900)"},
      {"29.2.1900", "(29.2.1900)"},
      {"29.2.1904", "29 FEB 1904"},
      {"29.2.2000", "29 FEB 2000"},
      {"30.2.1900", "(30.2.1900)"},
      {"1.13.1900", "(1.13.1900)"},
      {"1.1.0", "(1.1.0)"},
      {"12.Jan.1900", "(12.Jan.1900)"},
      {"15.Okt 1900", "(15.Okt 1900)"},
      {"abc", "(abc)"},
      {"ca. 1900", "ABT 1900"},
      {"ABT 1900", "ABT 1900"},
      {"vor 1900", "BEF 1900"},
      {"nach 5.3.1900", "AFT 05 MAR 1900"},
      {"errechnet 1900", "CAL 1900"},
      {"geschätzt 1900", "EST 1900"},
      {"zwischen 1900 und 1910", "BET 1900 AND 1910"},
      {"von 1900 bis 1910", "FROM 1900 TO 1910"},
      {"von 1.1.1900 bis 3.1900", "FROM 01 JAN 1900 TO MAR 1900"},
      {"von 1900", "FROM 1900"},
      {"bis 1910", "TO 1910"},
      {"BET 1.1.1900 AND 1910", "BET 01 JAN 1900 AND 1910"},
      {"1900 (?)", "INT 1900 (?)"},
      {"1.1.1900 (laut Taufbuch)", "INT 01 JAN 1900 (laut Taufbuch)"},
      {"1900 (a (b))", "INT 1900 (a (b))"},
      {"100 B.C.", "100B.C."},
      {"ca. 100 v. Chr.", "ABT 100B.C."},
      // What a GEDCOM date cannot carry stays the user's text, as a phrase.
      {"vor 1900 (unsicher)", "(vor 1900 (unsicher))"},
      {"zwischen 1900 und 1910 (Kirchenbuch)", "(zwischen 1900 und 1910 (Kirchenbuch))"},
      {"zwischen 1900", "(zwischen 1900)"},
      {"abc B.C.", "(abc B.C.)"},
      {"Januar", "(Januar)"},
      {"ca.", "(ca.)"},
      {"12 1 1900", "(12 1 1900)"},
      {"   ", "(   )"},
      {"12.5.1900.3", "(12.5.1900.3)"},
      {"1.1.99999999999", "(1.1.99999999999)"},
      // A field left empty or signed is no date that drops it.
      {"-1900", "(-1900)"},
      {"/1900", "(/1900)"},
      {".1900", "(.1900)"},
      {"1.-1900", "(1.-1900)"},
      {"5. /1900", "(5. /1900)"},
      {"von -1900", "(von -1900)"},
      {"zwischen 1900 und -1910", "(zwischen 1900 und -1910)"},
  };
  for (const Case& c : cases) EXPECT_EQ(CreateGEDCOMDate(c.in), c.out) << c.in;
}

TEST(DateRepairTest, CalendarCheck) {
  EXPECT_TRUE(CheckDatum(29, 2, 1904));
  EXPECT_TRUE(CheckDatum(29, 2, 2000));
  EXPECT_FALSE(CheckDatum(29, 2, 1900));
  EXPECT_FALSE(CheckDatum(31, 4, 1900));
  EXPECT_TRUE(CheckDatum(31, 12, 1900));
  EXPECT_FALSE(CheckDatum(0, 1, 1900));
}

TEST(DateRepairTest, ConversionWritesItsStartToTheCappedRunLog) {
  FehlerprotokollAktuelleMethode().clear();
  for (int i = 0; i < 1500; ++i) CreateGEDCOMDate("1900");
  const auto lines = FehlerprotokollAktuelleMethode().lines();
  EXPECT_EQ(lines.size(), RunLog::kMaxLines);
  EXPECT_NE(lines.back().find(" CreateGEDCOMDate (Start)"), std::string::npos);

  // The repair of a line converts through the same logged step, with or without a mark of a year
  // before Christ.
  for (const char* line : {"2 DATE 12.5.1900", "2 DATE 100 v. Chr."}) {
    FehlerprotokollAktuelleMethode().clear();
    ASSERT_TRUE(RepairDateLine(line));
    const auto logged = FehlerprotokollAktuelleMethode().lines();
    ASSERT_EQ(logged.size(), 1u) << line;
    EXPECT_NE(logged.back().find(" CreateGEDCOMDate (Start)"), std::string::npos) << line;
  }
}

TEST(DateRepairTest, DateValuesOfRepairedLines) {
  const Case cases[] = {
      {"12.5.1900", "12 MAY 1900"},
      {"100 v. Chr.", "100B.C."},
      {"100 BC", "100B.C."},
      {"100 b.c.", "100B.C."},
      {"100 V CHR", "100B.C."},
      {"100vChr.", "100B.C."},
      {"100bc", "100B.C."},
      {"ABT 50 B.C.", "ABT 50B.C."},
      {"BC", "(BC)"},
      // "BC" is a mark only at the end, never taken out of a word.
      {"ABC 100BC", "(ABC 100BC)"},
      {"1900 v. Chr. (ungefähr)", "(1900 v. Chr. (ungefähr))"},
      {"12.5.1900 v. Chr.", "(12.5.1900 v. Chr.)"},
      {"  12.5.1900 ", "12 MAY 1900"},
  };
  for (const Case& c : cases) EXPECT_EQ(RepairDateValue(c.in).value_or("-"), c.out) << c.in;
  EXPECT_FALSE(RepairDateValue(""));
  EXPECT_FALSE(RepairDateValue("   "));
}

TEST(DateRepairTest, OnlyDateLinesAreRewrittenInPlace) {
  const Case cases[] = {
      {"2 DATE 12.5.1900", "2 DATE 12 MAY 1900"},
      {"2 DATE 2", "2 DATE (2)"},
      {"3 date ca. 1900", "3 date ABT 1900"},
      {"2 DATE 100 v. Chr.", "2 DATE 100B.C."},
      {"2 DATE", "-"},
      {"2 DATE ", "-"},
      {"2 DATE    ", "-"},
      {"1 BIRT", "-"},
      {"2 AGE 3 Jahre", "-"},
      {"2 NOTE DATE 12.5.1900", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(RepairDateLine(c.in).value_or("-"), c.out) << c.in;
}

TEST(AgeRepairTest, FreeTextAges) {
  const Case cases[] = {
      {"3 years", "3y"},
      {"3 YEARS", "3y"},
      {"3y 2m 5d", "3y 2m 5d"},
      {"about 3 years", "3y"},
      {"ABT 3", "3y"},
      {"abt. 3", ""},
      {"~3", "3y"},
      {"3 Jahre 2 Monate", "3y 2m"},
      {"3 years 2 months 1 day", "3y 2m 1d"},
      {"3 J 2 M 1 T", "3y 2m 1d"},
      {"18 J.", "18y"},
      {"3 mos", "3m"},
      {"2 Wochen", "14d"},
      {"2 Jahre 3 Wochen", "2y 21d"},
      {"1 year 2 months 3 weeks 4 days", "1y 2m 25d"},
      {"1y 2m 3w", "1y 2m 21d"},
      {"1.5 weeks", ""},
      {"1 2 3", "1y 2m 3d"},
      {"1-2-3", "1y 2m 3d"},
      {"3y2m", "3y 2m"},
      {"3.5", ""},
      {"1y 14m", "1y 14m"},
      {"1y 40d", "1y 40d"},
      {"2y -1m", "1y 11m"},
      {"-5d", ""},
      {"0y 0m 5d", "5d"},
      {"1y 0m 0d", "1y"},
      {"0", ""},
      {"-3", ""},
      {"03", ""},
      {"3,5", ""},
      {"2 3", ""},
      {"", ""},
      {"-99999999999999999999d", ""},
      // A fraction or a number left without its unit: no age that drops a part of it.
      {"3 1/2 Jahre", ""},
      {"1/2 Jahr", ""},
      {"4 y 6", ""},
      {"3y 2", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseAgeValue(c.in), c.out) << c.in;
}

TEST(AgeRepairTest, OnlyAgeLinesWithAValidResultAreRewritten) {
  const Case cases[] = {
      {"2 AGE 3 years", "2 AGE 3y"},
      {"2 AGE 2", "2 AGE 2y"},
      {"2 AGE < 3 years", "2 AGE < 3y"},
      {"2 AGE >5 Jahre", "2 AGE > 5y"},
      {"2 AGE child", "2 AGE CHILD"},
      {"2 AGE Infant", "2 AGE INFANT"},
      {"2 AGE stillborn", "2 AGE STILLBORN"},
      {"2 AGE 3 1/2 Jahre", "-"},
      {"2 AGE 4 y 6", "-"},
      // A keyword keeps its sign, and the line stays when that form is no valid age.
      {"2 AGE < child", "-"},
      {"2 AGE > INFANT", "-"},
      {"2 AGE <STILLBORN", "-"},
      {"2 AGE 0", "-"},
      {"2 AGE abt. 3", "-"},
      {"2 AGE 1000 years", "-"},
      {"2 AGE", "-"},
      {"2 DATE 3 years", "-"},
      {"1 BIRT", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(RepairAgeLine(c.in, 0).value_or("-"), c.out) << c.in;
  EXPECT_EQ(RepairAgeLine("2 AGE <3 years", 2).value_or("-"), "2 AGE < 3y");
}

// A repaired line never says something other than the user wrote: what no value can carry stays a
// date phrase or stays as written ("-"), and the sound repairs stay.
TEST(RepairMeaningTest, RepairedLinesKeepTheirMeaning) {
  const Case cases[] = {
      // A day, a month or a short year never becomes the year.
      {"2 DATE 12.5", "2 DATE (12.5)"},
      {"2 DATE 12/5", "2 DATE (12/5)"},
      {"2 DATE 5/12", "2 DATE (5/12)"},
      {"2 DATE Mai 5", "2 DATE (Mai 5)"},
      {"2 DATE 1.2.3", "2 DATE (1.2.3)"},
      {"2 DATE 5.12", "2 DATE (5.12)"},
      {"2 DATE 3. März 85", "2 DATE (3. März 85)"},
      {"2 DATE vor 85", "2 DATE (vor 85)"},
      // A year before Christ standing alone is no short year; with a day or month it needs its digits.
      {"2 DATE ABT 50 B.C.", "2 DATE ABT 50B.C."},
      {"2 DATE 5 v. Chr.", "2 DATE 5B.C."},
      {"2 DATE 12.5 v. Chr.", "2 DATE (12.5 v. Chr.)"},
      // A sign that the value cannot carry, or a fraction, keeps the age as written.
      {"2 AGE -1m", "-"},
      {"2 AGE -5d", "-"},
      {"2 AGE -1y 13m", "-"},
      {"2 AGE 2y - 1m", "-"},
      {"2 AGE 3.5 Jahre", "-"},
      {"2 AGE 1.5 weeks", "-"},
      {"2 AGE 3y 2.5m", "-"},
      {"2 AGE 3,5 Jahre", "-"},
      {"2 AGE 2y .5m", "-"},
      // The sound repairs.
      {"2 DATE 12.03.1890", "2 DATE 12 MAR 1890"},
      {"2 DATE ca. 1850", "2 DATE ABT 1850"},
      {"2 DATE 3. März 1901", "2 DATE 03 MAR 1901"},
      {"2 DATE 12/3/1900", "2 DATE 12 MAR 1900"},
      {"2 DATE 3.1900", "2 DATE MAR 1900"},
      {"2 DATE Mai 742", "2 DATE MAY 742"},
      {"2 DATE 31.4.1900", "2 DATE (31.4.1900)"},
      {"2 AGE 3 mos", "2 AGE 3m"},
      {"2 AGE 18 J.", "2 AGE 18y"},
      {"2 AGE 70 years", "2 AGE 70y"},
      {"2 AGE 2y -1m", "2 AGE 1y 11m"},
      {"2 AGE 1m -5d", "2 AGE 25d"},
      {"2 AGE 1w -3d", "2 AGE 4d"},
      {"2 AGE < 3 years", "2 AGE < 3y"},
  };
  for (const Case& c : cases) {
    const bool date = std::string_view(c.in).find("DATE") != std::string_view::npos;
    const auto repaired = date ? RepairDateLine(c.in) : RepairAgeLine(c.in, 0);
    EXPECT_EQ(repaired.value_or("-"), c.out) << c.in;
  }
}

TEST(TrailingBlankRepairTest, KeepsTheJoinedValue) {
  struct BlankCase {
    const char* line;
    const char* next;
    const char* repaired;
    const char* repairedNext;  // nullptr: the next line stays
  };
  const BlankCase cases[] = {
      {"1 NOTE Hello ", "2 CONC world", "1 NOTE Hell", "2 CONC o world"},
      {"2 CONC abc  ", "2 CONC def", "2 CONC ab", "2 CONC c  def"},
      {"1 NOTE Grüß ", "2 CONC Gott", "1 NOTE Grü", "2 CONC ß Gott"},
      {"1 NOTE Hello ", "2 CONT world", "1 NOTE Hello", nullptr},
      {"1 NOTE Hello  ", "1 NOTE x", "1 NOTE Hello", nullptr},
      {"1 NOTE Hello\t", "", "1 NOTE Hello", nullptr},
      {"1 NOTE ", "2 CONC world", "1 NOTE", nullptr},
  };
  for (const BlankCase& c : cases) {
    const auto repair = RepairTrailingBlanks(c.line, c.next);
    ASSERT_TRUE(repair) << c.line;
    EXPECT_EQ(repair->line, c.repaired);
    EXPECT_EQ(repair->next.value_or("-"), c.repairedNext ? c.repairedNext : "-") << c.line;
  }
  EXPECT_FALSE(RepairTrailingBlanks("1 NOTE Hello", "2 CONC world"));  // nothing to remove
  EXPECT_FALSE(RepairTrailingBlanks("1 NOTE a ", "2 CONC b"));        // no split keeps "a b"
}
