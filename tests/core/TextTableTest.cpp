#include <gtest/gtest.h>

#include "core/TextTable.h"

TEST(TextTable, ReplacesFirstPlaceholdersOnly) {
  EXPECT_EQ(vnt::WithVars("a <VAR1> b <VAR2> <VAR1>", "1", "2"), "a 1 b 2 <VAR1>");
  EXPECT_EQ(vnt::WithVars("no placeholder", "1", "2"), "no placeholder");
}
