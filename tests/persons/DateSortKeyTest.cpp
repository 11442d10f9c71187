#include <gtest/gtest.h>

#include "persons/DateSortKey.h"

namespace vnt::persons {
namespace {

struct KeyCase {
  const char* input;
  const char* key;
};

// Free forms, GEDCOM keywords, month names in two languages, unknown digits and remarks.
TEST(DateSortKey, TurnsDateTextsIntoYearMonthDay) {
  const KeyCase cases[] = {
      {"", "00000000"},
      {" ", "00000000"},
      {"1900", "19000000"},
      {"12 MAR 1900", "19000312"},
      {"31 DEC 1999", "19991231"},
      {"12.03.1900", "19000312"},
      {"12.Mar.1900", "19000312"},
      {"3.12.1900", "19001203"},
      {"12031900", "19000312"},
      {"1900-03-12", "19000312"},
      {"17/05/1900", "19000517"},
      {"MAR 1900", "19000300"},
      {"Mai 1900", "19000500"},
      {"Jan. 1900", "19000100"},
      {"2. Jan. 1900", "19000102"},
      {"12. M\xC3\xA4rz 1900", "19000312"},
      {"12. M\xC3\x84RZ 1900", "19000312"},
      {"12 July 1900", "19000712"},
      {"OKT 1850", "18501000"},
      {"ABT 1900", "19000000"},
      {"BET 1900 AND 1910", "19000000"},
      {"FROM 1900 TO 1910", "19100000"},
      {"FROM 12 MAR 1900 TO 5 APR 1901", "19010405"},
      {"um 1900 und 1901", "19000000"},
      {"und 1900", "00000000"},
      {"1900 ?", "19000000"},
      {"1900?", "19000000"},
      {"185?", "18500000"},
      {"??.05.1900", "19000500"},
      {"1?.05.1900", "19000510"},
      {"12.03.19001", "99990312"},
      {"12.5.1900 - 1910", "99990512"},
      {"1.2.850", "08500201"},
      {"5.3.85", "00000000"},
      {"850", "08500000"},
      {"ABT 850", "00000000"},
      {"17-05-1900", "00000000"},
      {"ca. 17-05-1900", "19000517"},
      {"5.1900", "19000500"},
      {"1850-1851", "18505000"},
      {"1850/51", "00515000"},
      {"ca 1900-1910-1920", "19200000"},
      {"1900 B.C.", "00000000"},
      // A year of more than four digits gives a longer key, without overflow.
      {"5.123456", "1234560500"},
      // A character that ASCII lacks is an unknown digit.
      {"1\xC3\xA9.05.1900", "19000510"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(sortierwert(c.input), c.key) << '"' << c.input << '"';
}

}  // namespace
}  // namespace vnt::persons
