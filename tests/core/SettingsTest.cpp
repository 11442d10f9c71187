/*
 * Checks the default window slots and record colours, the rule that makes six shades from one base
 * colour, the lookup of colours by tag and the ja/nein option texts. The window and shade arrays
 * are globals, so a test of the defaults calls resetSettings first and then VorgabenSetzen; what
 * it finds afterwards was set by that call. Colours are compared as triples of red, green and
 * blue.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "core/Settings.h"

namespace {

using Rgb = std::tuple<int, int, int>;

// Alpha is left out of the triple, so a test that cares about it has to check it separately.
Rgb rgb(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// Clears what an earlier test may have left, so that old values cannot pass for defaults. The
// shades are reached through the pointers in RecordColours.
void resetSettings() {
  vnt::Fenstertop.fill(0);
  vnt::Fensterleft.fill(0);
  vnt::Fensterwidth.fill(0);
  vnt::Fensterheight.fill(0);
  for (const auto& entry : vnt::RecordColours()) *entry.shades = vnt::BlackShades();
}

TEST(SettingsDefaults, SetsSlotsZeroToFifteenAndLeavesTheRest) {
  resetSettings();
  vnt::VorgabenSetzen();
  // top, left, width, height
  const std::array<std::array<long long, 4>, 16> expected{{
      {50, 50, 750, 550}, {50, 50, 269, 299}, {50, 50, 510, 157}, {50, 50, 660, 362},
      {50, 50, 800, 598}, {50, 50, 613, 613}, {50, 50, 800, 560}, {50, 50, 600, 400},
      {50, 50, 335, 450}, {50, 50, 420, 163}, {50, 50, 600, 560}, {50, 50, 304, 495},
      {50, 50, 500, 400}, {50, 50, 751, 500}, {50, 50, 545, 465}, {50, 50, 650, 500},
  }};
  for (int slot = 0; slot < 16; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(vnt::Fenstertop[slot], expected[slot][0]);
    EXPECT_EQ(vnt::Fensterleft[slot], expected[slot][1]);
    EXPECT_EQ(vnt::Fensterwidth[slot], expected[slot][2]);
    EXPECT_EQ(vnt::Fensterheight[slot], expected[slot][3]);
  }
  // These slots must still hold the zeros from resetSettings, which shows that the defaults write
  // nothing past slot 15.
  for (int slot = 16; slot < vnt::kWindowSlots; ++slot) {
    EXPECT_EQ(vnt::Fenstertop[slot], 0);
    EXPECT_EQ(vnt::Fensterleft[slot], 0);
    EXPECT_EQ(vnt::Fensterwidth[slot], 0);
    EXPECT_EQ(vnt::Fensterheight[slot], 0);
  }
}

TEST(SettingsDefaults, DefaultColoursWithShadesHeldAt255) {
  resetSettings();
  vnt::VorgabenSetzen();
  // REPO is the one default that stays within 255.
  const std::array<Rgb, 6> repo{{{130, 130, 130}, {150, 150, 150}, {170, 170, 170},
                                 {190, 190, 190}, {210, 210, 210}, {230, 230, 230}}};
  // Each shade adds 20 to the one before: 130 + 5 * 20 = 230.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rgb(vnt::FarbeREPO[k]), repo[k]) << k;

  // FAM: green passes 255 at shade 3, red at shade 4; every later shade stays at 255.
  const std::array<Rgb, 6> fam{{{180, 200, 70}, {200, 220, 90}, {220, 240, 110},
                                {240, 255, 130}, {255, 255, 150}, {255, 255, 170}}};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(rgb(vnt::FarbeFAM[k]), fam[k]) << k;

  // Index 1 is one step above the base colour, index 0 the base itself.
  EXPECT_EQ(rgb(vnt::FarbeINDI[1]), Rgb(50, 170, 255));
  EXPECT_EQ(rgb(vnt::FarbeOBJE[1]), Rgb(255, 40, 255));
  EXPECT_EQ(rgb(vnt::Farbe_LOC[0]), Rgb(255, 128, 0));
  EXPECT_EQ(rgb(vnt::FarbeHEAD[0]), Rgb(50, 180, 130));
  for (const auto& entry : vnt::RecordColours())
    for (const QColor& shade : *entry.shades) EXPECT_TRUE(shade.isValid()) << entry.tag;
}

TEST(SettingsShades, EachShadeFollowsTheOneBeforeAndIsClamped) {
  struct Case {
    long long r, g, b;
    std::array<Rgb, 6> shades;
  };
  // In the last case green is held at 0 before the step is added, so the next shade is 20 and not
  // 15; blue goes from 240 to 260 and is held at 255.
  const Case cases[] = {
      {10, 20, 30, {{{10, 20, 30}, {30, 40, 50}, {50, 60, 70}, {70, 80, 90}, {90, 100, 110}, {110, 120, 130}}}},
      {0, 0, 0, {{{0, 0, 0}, {20, 20, 20}, {40, 40, 40}, {60, 60, 60}, {80, 80, 80}, {100, 100, 100}}}},
      // components outside 0..255 are held at the bounds
      {300, -5, 240, {{{255, 0, 240}, {255, 20, 255}, {255, 40, 255}, {255, 60, 255}, {255, 80, 255}, {255, 100, 255}}}},
  };
  for (const Case& c : cases) {
    vnt::ShadeArray shades = vnt::BlackShades();
    vnt::SetBaseColour(shades, c.r, c.g, c.b);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(rgb(shades[k]), c.shades[k]) << c.r << "/" << c.g << "/" << c.b << " shade " << k;
      EXPECT_EQ(shades[k].alpha(), 255);
    }
  }
}

TEST(SettingsColours, TagLookupIgnoresAsciiCase) {
  // Addresses are compared: the lookup returns a pointer to the global array itself, or nullptr
  // for an unknown or empty tag.
  EXPECT_EQ(vnt::ColoursForTag("INDI"), &vnt::FarbeINDI);
  EXPECT_EQ(vnt::ColoursForTag("_loc"), &vnt::Farbe_LOC);
  EXPECT_EQ(vnt::ColoursForTag("TRLR"), nullptr);
  EXPECT_EQ(vnt::ColoursForTag(""), nullptr);
}

// The whole text must be "nein" in some mix of cases. A blank before or after it, or an empty
// text, already gives true.
TEST(SettingsOptions, OnlyNeinIsFalse) {
  for (const char* text : {"nein", "NEIN", "NeIn"}) EXPECT_FALSE(vnt::StringToBool(text)) << text;
  for (const char* text : {"ja", "", "yes", "nein ", " nein", "no"}) EXPECT_TRUE(vnt::StringToBool(text)) << text;
  EXPECT_EQ(vnt::booltostring(true), "ja");
  EXPECT_EQ(vnt::booltostring(false), "nein");
  for (bool b : {true, false}) EXPECT_EQ(vnt::StringToBool(vnt::booltostring(b)), b);
}

}  // namespace
