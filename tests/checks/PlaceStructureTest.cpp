// The place structure below a PLAC line at level 2, with the exact findings it gives.
#include <gtest/gtest.h>

#include <array>

#include "CheckTestSupport.h"
#include "checks/PlaceStructure.h"

namespace vnt {
namespace {

using test::CheckRun;
using test::Texts;

const std::initializer_list<const char*> kPlace = {
    "0 @I1@ INDI",
    "1 BIRT",
    "2 PLAC Berlin",
    "3 FORM a",
    "3 FORM b",
    "3 FONE Berlyn",    // no TYPE
    "3 FONE x",
    "4 TYPE a",
    "4 TYPE b",         // a second TYPE: "only once", not "missing"
    "3 ROMN x",
    "4 _ABC y",         // a user-defined tag takes only its own sub-lines
    "4 TYPE a",
    "3 MAP",
    "4 LATI N52.516667",
    "4 LONG E13.383333",
    "3 MAP",
    "4 LATI s33.868",
    "4 LONG w151.209",
    "4 LATI N52.6",     // a second LATI: "only once", its value not examined
    "3 map",
    "4 LATI 52.5",
    "4 LONG E181.1234567",
    "3 MAP",            // neither LATI nor LONG
    "3 _POST 10115",
    "4 DATE 1990",
    "4 DATE 1995",
    "4 DATE nonsense",
    "3 _GOV a",
    "3 _GOV b",
    "3 _MAIDENHEAD x",
    "3 _MAIDENHEAD y",
    "3 _LOC @L1@",
    "3 _LOC @L2@",
    "3 note text",
    "4 CONT more",
    "3 SOUR @S1@",
    "2 DATE 1900",
};

TEST(PlaceStructure, Findings551WithAddendum) {
  CheckRun run(kPlace, /*by551=*/true, /*addendum=*/1);
  // The two numbers passed are the level of the PLAC line and its index; the result is the index
  // of the last line that belongs to the structure.
  EXPECT_EQ(CheckPlaceStructure(run.ctx(), 2, 2, "A"), 35);
  EXPECT_EQ(run.findings(), (Texts{
      "E 3 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen FONE die Angabe TYPE.",
      "E 9 In der <PLACE_STRUCTURE> ist die Angabe TYPE unter FONE nur einmal zulässig.",
      "E 16 In der PLACE_STRUCTURE ist die Angabe 'MAP' nur einmal zulässig.",
      "E 19 In der PLACE_STRUCTURE ist die Angabe 'LATI' nur einmal zulässig.",
      "E 20 In der PLACE_STRUCTURE ist die Angabe 'map' nur einmal zulässig.",
      "E 21 Zum Kennzeichen LATI fehlt die Angabe der Himmelsrichtung.",
      "E 22 Angaben zum Längengrad dürfen nicht größer als 180 sein.",
      "N 22 Zum Kennzeichen LONG sind maximal 6 Nachkommastellen sinnvoll.",
      "E 23 In der PLACE_STRUCTURE ist die Angabe 'MAP' nur einmal zulässig.",
      "E 3 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen MAP die Angabe LATI.",
      "E 3 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen MAP die Angabe LONG.",
      "E 26 In der <PLACE_STRUCTURE> ist die Angabe DATE unter _POST nur einmal zulässig.",
      "E 27 Die Angabe zu <DATE_VALUE>ist unzulässig.",
      "E 27 In der <PLACE_STRUCTURE> ist die Angabe DATE unter _POST nur einmal zulässig.",
      "E 29 In der <PLACE_STRUCTURE> ist die Angabe _GOV nur einmal zulässig.",
      "E 31 In der <PLACE_STRUCTURE> ist die Angabe _MAIDENHEAD nur einmal zulässig.",
      "E 33 In der <PLACE_STRUCTURE> ist die Angabe _LOC nur einmal zulässig.",
      "E 36 Das Kennzeichen 'SOUR' ist an dieser Stelle unzulässig."}));
}

TEST(PlaceStructure, Gedcom55WithoutAddendum) {
  // Under 5.5 the variations and the map are no place tags; without the addendum the GEDCOM-L tags
  // are user-defined ones; SOUR is a citation.
  CheckRun run({"1 BIRT", "2 PLAC Berlin", "3 FONE x", "3 _POST 1", "4 DATE nonsense", "3 _GOV a",
                "3 _GOV b", "3 SOUR @S1@", "4 PAGE 12", "3 FORM a", "1 DEAT"},
               /*by551=*/false, /*addendum=*/0);
  // FORM at index 9 stands after the citation and its PAGE, so this result shows that the walk
  // resumes there and stops before DEAT.
  EXPECT_EQ(CheckPlaceStructure(run.ctx(), 2, 1, "A"), 9);
  EXPECT_EQ(run.findings(), (Texts{"E 3 Das Kennzeichen 'FONE' ist an dieser Stelle unzulässig."}));
}

TEST(PlaceStructure, RomanisedVariationsHaveOneType) {
  CheckRun run({"2 PLAC x", "3 ROMN a", "4 TYPE t", "4 TYPE u", "3 ROMN b", "2 DATE 1900"}, true, 0);
  EXPECT_EQ(CheckPlaceStructure(run.ctx(), 2, 0, "A"), 4);
  EXPECT_EQ(run.findings(), (Texts{"E 4 In der <PLACE_STRUCTURE> ist die Angabe TYPE unter ROMN nur einmal zulässig.",
                                   "E 1 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen ROMN die Angabe TYPE."}));
}

TEST(PlaceStructure, Coordinates) {
  struct Case { const char* line; std::vector<std::string> findings; };
  // The limit applies to whole degrees, so N90.9 and W180.5 pass while S91 and E181 fail. The
  // array size must equal the number of rows: a surplus element would hold a null line, which must
  // not reach the string_view in the loop.
  const std::array<Case, 11> cases{{
      {"4 LATI N90.9", {}},
      {"4 LATI S91", {"E 3 Angaben zum Breitengrad dürfen nicht größer als 90 sein."}},
      {"4 LONG W180.5", {}},
      {"4 LONG E181", {"E 4 Angaben zum Längengrad dürfen nicht größer als 180 sein."}},
      {"4 LATI N52.1234567", {"N 3 Zum Kennzeichen LATI sind maximal 6 Nachkommastellen sinnvoll."}},
      {"4 LATI N52.123456", {}},
      {"4 LATI N52.12345ä", {}},  // decimals are counted in characters
      {"4 LATI N 52.5", {}},
      {"4 LATI", {"E 3 Zum Kennzeichen LATI fehlt die Angabe der Himmelsrichtung."}},
      {"4 LONG 52.5", {"E 4 Zum Kennzeichen LONG fehlt die Angabe der Himmelsrichtung."}},
      {"4 LONG 200.1234567", {"E 4 Zum Kennzeichen LONG fehlt die Angabe der Himmelsrichtung.",
                               "E 4 Angaben zum Längengrad dürfen nicht größer als 180 sein.",
                               "N 4 Zum Kennzeichen LONG sind maximal 6 Nachkommastellen sinnvoll."}},
  }};
  for (const Case& c : cases) {
    const bool lati = std::string_view(c.line).find("LATI") != std::string_view::npos;
    CheckRun run({"2 PLAC x", "3 MAP", lati ? c.line : "4 LATI N1", lati ? "4 LONG E1" : c.line}, true, 0);
    // The structure ends at index 3 whatever the values are: a bad coordinate does not stop the
    // walk.
    EXPECT_EQ(CheckPlaceStructure(run.ctx(), 2, 0, "A"), 3) << c.line;
    EXPECT_EQ(run.findings(), c.findings) << c.line;
  }
}

// The three calls report into one run, so the single finding at the end also shows that the first
// and the last call add none.
TEST(PlaceStructure, EndsOfTheStructure) {
  CheckRun run({"2 PLAC Berlin", "2 DATE 1900", "2 PLAC Rom", "3 FONE Roma"}, true, 1);
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckPlaceStructure(ctx, 2, 0, "A"), 0);  // nothing below the PLAC line
  EXPECT_EQ(CheckPlaceStructure(ctx, 2, 2, "A"), 3);  // the table ends inside a variation
  // Index 9 lies beyond the four lines of the table; it comes back unchanged and without a
  // finding.
  EXPECT_EQ(CheckPlaceStructure(ctx, 2, 9, "A"), 9);
  EXPECT_EQ(run.findings(), (Texts{"E 3 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen FONE die Angabe TYPE."}));
}

TEST(PlaceStructure, DeeperLinesAreSkippedAndTheWalkGoesOn) {
  CheckRun run({"2 PLAC Berlin", "3 FORM a", "4 _X y", "4 NOTE z", "3 MAP", "4 LATI N1", "5 NOTE x", "4 LONG E1",
                "3 _GOV g", "4 _SUB x", "3 _G.OV h", "3 NOTE n", "1 DEAT"},
               true, 1);
  // Index 11 is the NOTE before DEAT. If the level 5 NOTE ended the map, the LONG behind it would
  // be reported missing.
  EXPECT_EQ(CheckPlaceStructure(run.ctx(), 2, 0, "A"), 11);
  EXPECT_EQ(run.findings(), (Texts{"E 11 Das Kennzeichen '_G.OV' enthält unzulässige Zeichen."}));
}

}  // namespace
}  // namespace vnt
