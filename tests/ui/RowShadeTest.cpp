/*
 * Checks that a row's shade is the entry for its level in the colour table of the record owning
 * it, and nullopt where no table applies.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "ui/main/RowShade.h"

using namespace vnt;
using vnt::ui::rowShade;

TEST(RowShade, ColourOfOwningRecordByLevel) {
  VorgabenSetzen();
  NurEbeneNull = false;
  EXPECT_EQ(rowShade("0 @F1@ FAM", 0), FarbeFAM[0]);
  EXPECT_EQ(rowShade("0 @F1@ FAM", 3), FarbeFAM[3]);
  // The tag is matched whatever its case.
  EXPECT_EQ(rowShade("0 @I1@ indi", 1), FarbeINDI[1]);
  EXPECT_EQ(rowShade("0 HEAD", 2), FarbeHEAD[2]);
  EXPECT_EQ(rowShade("0 @L1@ _LOC", 0), Farbe_LOC[0]);
  // White: other records, the trailer, levels beyond 5 and negative levels.
  EXPECT_EQ(rowShade("0 @X1@ _PLAC", 0), std::nullopt);
  EXPECT_EQ(rowShade("0 TRLR", 0), std::nullopt);
  // A cross-reference before HEAD makes it no header.
  EXPECT_EQ(rowShade("0 @X@ HEAD", 0), std::nullopt);
  EXPECT_EQ(rowShade("0 @F1@ FAM", 6), std::nullopt);
  EXPECT_EQ(rowShade("0 @F1@ FAM", -1), std::nullopt);
  // With this flag only level 0 keeps its colour.
  NurEbeneNull = true;
  EXPECT_EQ(rowShade("0 @F1@ FAM", 0), FarbeFAM[0]);
  EXPECT_EQ(rowShade("0 @F1@ FAM", 1), std::nullopt);
  // The flag is global and would otherwise reach later tests.
  NurEbeneNull = false;
}
