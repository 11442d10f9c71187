// Thousands of generated date and age texts through both repairs: every value written keeps what
// the user wrote (the fuzz target fuzz_repairs runs the same rule on the fuzzer's choices).
#include <gtest/gtest.h>

#include "RepairTexts.h"

using namespace vnt;
using namespace vnt::test;

TEST(RepairPropertyTest, GeneratedDatesKeepTheirMeaning) {
  SeededChoices choices(37);
  int values = 0, phrases = 0;
  for (int i = 0; i < 5000; ++i) {
    const DateText g = MakeDateText(choices);
    EXPECT_EQ(DateRepairFault(g), "") << "2 DATE " << g.text;
    const auto line = RepairDateLine("2 DATE " + g.text);
    (line && line->find('(') == std::string::npos ? values : phrases)++;
  }
  // Both outcomes are common, so the rule is tried on each.
  EXPECT_GT(values, 500);
  EXPECT_GT(phrases, 500);
}

TEST(RepairPropertyTest, GeneratedAgesKeepTheirMeaning) {
  for (int addendum : {0, 2}) {
    SeededChoices choices(37 + addendum);
    int repaired = 0, refused = 0;
    for (int i = 0; i < 5000; ++i) {
      const AgeText g = MakeAgeText(choices);
      EXPECT_EQ(AgeRepairFault(g, addendum), "") << "2 AGE " << g.text << " (addendum " << addendum << ")";
      (RepairAgeLine("2 AGE " + g.text, addendum) ? repaired : refused)++;
    }
    EXPECT_GT(repaired, 500);
    EXPECT_GT(refused, 500);
  }
}
