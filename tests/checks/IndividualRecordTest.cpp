// Individual records and their structures, each fixture checked as a whole record with the exact
// findings (category, line number, German text) in order.
#include <gtest/gtest.h>

#include "IndividualTestSupport.h"

namespace vnt {
namespace {

using test::CheckRecord;
using test::CheckRun;
using test::Texts;
using test::ErrorAt;

TEST(IndividualRecord, SingleValueLines) {
  EXPECT_EQ(CheckRecord({
      "0 @I1@ INDI",
      "1 SEX M",
      "1 sex F",           // counted with SEX, quoted as written
      "1 SEX #",           // a separator of the value list is no sex
      "1 SEX X",           // a sex of the addendum
      "2 DATE 1900",       // below a line without structure: passed over
      "1 RESN lock",       // part of an entry only
      "1 RESN privacy",
      "1 SUBM @U1",
      "1 SUBM U1",
      "1 ALIA @I2",
      "1 ANCI @U1@  ",
      "1 REFN 123",
      "2 TYPE a",
      "2 TYPE b",
      "2 _X y",
      "3 TYPE c",          // in the user-defined tag's block, not counted
      "1 RFN 1",
      "1 RFN 2",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "1 CHAN",
      "1 _UID 1234",
      "1 BIR",             // a part of an event tag is no event
      "2 DATE 1900",
      "1 FOO",
      "2 BAR",
      "0 @I2@ INDI",
      "1 SEX Q"}, true, 1),
      (Texts{
          "E 3 Im <INDIVIDUAL_RECORD> ist die Angabe 'sex' nur einmal zulässig.",
          "E 4 Im <INDIVIDUAL_RECORD> ist die Angabe 'SEX' nur einmal zulässig.",
          "E 4 Der Text hinter SEX ist unzulässig.",
          "E 5 Im <INDIVIDUAL_RECORD> ist die Angabe 'SEX' nur einmal zulässig.",
          "E 7 Der Text hinter RESN ist unzulässig.",
          "E 8 Im <INDIVIDUAL_RECORD> ist die Angabe 'RESN' nur einmal zulässig.",
          "E 9 Für die Referenz auf den SUBMISSION_RECORD fehlt ein abschließendes @.",
          "E 11 Für die Referenz auf 'ALIA' fehlt ein abschließendes @.",
          "E 15 Im <INDIVIDUAL_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig.",
          "E 19 Im <INDIVIDUAL_RECORD> ist die Angabe 'RFN' nur einmal zulässig.",
          "E 22 Im <INDIVIDUAL_RECORD> ist die Angabe 'CHAN' nur einmal zulässig.",
          "E 22 <CHANGE_DATE> (DATE) fehlt.",
          "N 23 Die _UID ist nicht 36 Zeichen lang. [area _UID]",
          "E 24 Das Kennzeichen 'BIR' ist in GEDCOM 5.5.1 unzulässig.",
          "E 26 Das Kennzeichen 'FOO' ist in GEDCOM 5.5.1 unzulässig."}));
}

TEST(IndividualRecord, PointersNumbersAndLinks) {
  EXPECT_EQ(CheckRecord({
      "0 @I1@ INDI",
      "1 DESI @I2",
      "1 AFN 1",
      "1 AFN 2",
      "1 RIN 1",
      "1 RIN 2",
      "1 OBJE @M1",
      "1 ASSO @I3@",
      "2 RELA Pate",
      "2 RELA Zeuge",
      "1 NAME A /B/",
      "2 ROMN a",
      "3 TYPE x",
      "3 TYPE y"}, true, 0),
      (Texts{ErrorAt(2, 210, "DESI"), ErrorAt(4, 211, "AFN"), ErrorAt(6, 211, "RIN"), ErrorAt(7, 241),
             ErrorAt(10, 157), ErrorAt(14, 249)}));
}

TEST(IndividualRecord, SexAndUidByAddendum) {
  // Without the addendum X is no sex and _UID a user-defined tag; an empty sex is none either.
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 SEX X", "1 _UID 1234", "1 SEX"}, false, 0),
            (Texts{"E 2 Der Text hinter SEX ist unzulässig.",
                   "E 4 Im <INDIVIDUAL_RECORD> ist die Angabe 'SEX' nur einmal zulässig.",
                   "E 4 Der Text hinter SEX ist unzulässig."}));
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 SEX X"}, true, 2), Texts{});
}

TEST(IndividualRecord, NameValueAndCallName) {
  EXPECT_EQ(CheckRecord({
      "0 @I1@ INDI",
      "1 NAME Anna Maria /Smith/",
      "2 _RUFNAME Maria",
      "1 NAME Marie /Curie/",
      "2 GIVN Marie",
      "2 _RUFNAME Mimi",     // in neither the name nor GIVN
      "2 NOTE x",
      "1 NAME Jürgen /Roth/",
      "2 _RUFNAME JÜRGEN",   // case is ignored beyond ASCII too
      "1 NAME Otto /Roth/",
      "2 GIVN Otto Ludwig",
      "2 _RUFNAME ludwig",   // found in GIVN
      "1 NAME John /Smith/ Jr/",
      "1 NAME //",
      "1 NAME",
      "1 NAME ///",
      "1 NAME /Smith/"}, true, 1),
      (Texts{
          "E 7 Der Rufname muss Bestandteil von NAME oder GIVN sein.",
          "E 13 Die Angabe zu NAME darf maximal zwei / enthalten.",
          "E 14 Die Angabe zu <NAME_TEXT> ist leer.",
          "E 15 Die Angabe zu <NAME_TEXT> ist leer.",
          "E 16 Die Angabe zu NAME darf maximal zwei / enthalten.",
          "E 16 Die Angabe zu <NAME_TEXT> ist leer."}));
  // Without the addendum, or under GEDCOM 5.5, no call name is taken.
  for (const auto& [by551, addendum] : {std::pair{true, 0}, std::pair{false, 1}})
    EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 NAME Marie /Curie/", "2 _RUFNAME Mimi"}, by551, addendum), Texts{});
}

TEST(PersonalName, Structure551) {
  EXPECT_EQ(CheckRecord({
      "0 @I1@ INDI",
      "1 NAME Anna /Doe/",
      "2 TYPE birth",
      "2 TYPE aka",
      "2 FONE a",
      "3 GIVN a",
      "3 TYPE kana",
      "3 SURN b",          // a second run of pieces
      "2 FONE b",          // its own TYPE, twice
      "3 TYPE x",
      "3 TYPE y",
      "2 ROMN r",          // no TYPE
      "3 DATE x",          // no name piece
      "2 givn Anna",
      "2 GIVN Anne",
      "2 _NAME-X",
      "3 ANY",
      "2 SURN Doe",
      "3 SOUR @S1@",       // below a piece: passed over
      "2 _RUFNAME Anna",
      "2 _RUFNAME Bob",
      "1 SEX F"}, true, 2),
      (Texts{
          "E 4 In der PERSONAL_NAME_STRUCTURE ist die Angabe 'TYPE' nur einmal zulässig.",
          "E 8 PERSONAL_NAME_PIECES sind unter  FONE nur einmal zulässig.",
          "E 11 Zum Kennzeichen FONE in der <PERSONAL_NAME_STRUCTURE> ist die Angabe TYPE nur einmal zulässig.",
          "E 13 Das Kennzeichen 'DATE' ist an dieser Stelle unzulässig.",
          "E 2 In der <PERSONAL_NAME_STRUCTURE> fehlt zum Kennzeichen ROMN die Angabe TYPE.",
          "E 15 In der PERSONAL_NAME_STRUCTURE ist die Angabe 'GIVN' nur einmal zulässig.",
          "E 16 Das Kennzeichen '_NAME-X' enthält unzulässige Zeichen.",
          "E 21 In der PERSONAL_NAME_STRUCTURE ist die Angabe '_RUFNAME' nur einmal zulässig."}));
}

TEST(PersonalName, Structure55) {
  // Under 5.5 a name has neither type nor variations; their sub-lines are passed over.
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 NAME a /b/", "2 TYPE x", "2 FONE y", "3 TYPE z", "2 _RUFNAME x",
                         "2 NPFX Dr", "2 NPFX Prof"}, false, 1),
            (Texts{"E 3 Das Kennzeichen 'TYPE' ist an dieser Stelle unzulässig.",
                   "E 4 Das Kennzeichen 'FONE' ist an dieser Stelle unzulässig.",
                   "E 8 In der PERSONAL_NAME_STRUCTURE ist die Angabe 'NPFX' nur einmal zulässig."}));
}

TEST(PersonalName, EachVariationHasItsOwnTypeAndPieces) {
  // Non-piece lines below a variation are checked one after the other; the walk always moves on.
  CheckRun run({"1 NAME x", "2 FONE a", "3 TYPE kana", "3 GIVN a", "2 FONE b", "3 CONC c", "3 GIVN b",
                "4 DEEP", "3 DATE d", "3 DATE e", "2 ROMN r", "3 TYPE romaji"}, true, 0);
  IndividualScratch scratch;
  EXPECT_EQ(CheckPersonalNameStructure(run.ctx(), 1, 0, "A", scratch), 11);
  EXPECT_EQ(run.findings(), (Texts{
      "E 9 Das Kennzeichen 'DATE' ist an dieser Stelle unzulässig.",
      "E 10 Das Kennzeichen 'DATE' ist an dieser Stelle unzulässig.",
      "E 1 In der <PERSONAL_NAME_STRUCTURE> fehlt zum Kennzeichen FONE die Angabe TYPE."}));
}

TEST(PersonalName, GivenNamesAndPieceRuns) {
  CheckRun run({"1 NAME x", "2 FONE f", "3 GIVN hiro", "3 TYPE kana", "2 GIVN Hiroshi", "2 ROMN r",
                "3 TYPE romaji", "3 GIVN hiro2", "3 NOTE n", "4 CONC m", "3 GIVN again", "1 SEX M"},
               true, 1);
  IndividualScratch scratch;
  EXPECT_EQ(CheckPersonalNameStructure(run.ctx(), 1, 0, "A", scratch), 10);
  EXPECT_EQ(scratch.Given, "hiro2");  // the GIVN met last that set it
  EXPECT_EQ(run.findings(), (Texts{"E 11 In der PERSONAL_NAME_STRUCTURE ist die Angabe 'GIVN' nur einmal zulässig."}));
  IndividualScratch pieces;
  EXPECT_EQ(CheckPersonalNamePieces(run.ctx(), 2, 3, "A", pieces), 2);  // TYPE is no piece
  EXPECT_EQ(pieces.Given, "");
}

}  // namespace
}  // namespace vnt
