// The events, attributes, LDS ordinances and family links of an individual, checked through the
// record check with the exact findings in order.
#include <gtest/gtest.h>

#include "IndividualTestSupport.h"

namespace vnt {
namespace {

using test::CheckRecord;
using test::CheckRun;
using test::Texts;
using test::ErrorAt;

const std::initializer_list<const char*> kEvents = {
    "0 @I1@ INDI",
    "1 BIRT Y",
    "2 DATE 1 JAN 1900",
    "2 PLAC Berlin",
    "3 MAP",
    "1 DEAT yes",
    "1 CHR CHR",           // the value is all the text after the tag
    "1 BURI Y",
    "1 CHRA Y",
    "1 EVEN word",
    "1 RESI Berlin",
    "1 FACT x",
    "2 TYPE y",
    "1 DSCR tall",
    "2 CONC er",
    "2 CONT x",
    "3 NOTE y",
    "2 DATE 1900",
    "2 CONT z",
};

// One record, two grammars: a Y after BIRT is accepted by 5.5.1 and refused by 5.5, while MAP and
// FACT are refused as tags by 5.5 alone.
TEST(IndividualEvents, ValuesByVersionAndAddendum) {
  EXPECT_EQ(CheckRecord(kEvents, true, 1), (Texts{
      "E 4 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen MAP die Angabe LATI.",
      "E 4 In der <PLACE_STRUCTURE> fehlt zum Kennzeichen MAP die Angabe LONG.",
      "E 6 Hinter dem Kennzeichen 'DEAT' ist nur ein Y zulässig.",
      "E 7 Hinter dem Kennzeichen 'CHR' ist nur ein Y zulässig.",
      "E 8 Hinter dem Kennzeichen 'BURI' ist kein weiterer Text zulässig.",
      "E 9 Hinter dem Kennzeichen 'CHRA' ist kein weiterer Text zulässig.",
      "E 16 Das Kennzeichen CONT erlaubt keine Unterstruktur."}));
  EXPECT_EQ(CheckRecord(kEvents, false, 0), (Texts{
      "E 2 Hinter dem Kennzeichen 'BIRT' ist kein weiterer Text zulässig.",
      "E 5 Das Kennzeichen 'MAP' ist in GEDCOM 5.5 unzulässig.",
      "E 6 Hinter dem Kennzeichen 'DEAT' ist kein weiterer Text zulässig.",
      "E 7 Hinter dem Kennzeichen 'CHR' ist kein weiterer Text zulässig.",
      "E 10 Hinter dem Kennzeichen 'EVEN' ist kein weiterer Text zulässig.",
      "E 11 Hinter dem Kennzeichen RESI ist kein Text zulässig.",
      "E 12 Das Kennzeichen 'FACT' ist in GEDCOM 5.5 unzulässig.",
      "E 16 Das Kennzeichen CONT erlaubt keine Unterstruktur."}));
}

TEST(IndividualEvents, DetailLinesOfIndividuals) {
  EXPECT_EQ(CheckRecord({
      "0 @I1@ INDI",
      "1 BIRT",
      "2 FAMC F1",
      "2 FAMC @F1@",
      "2 AGE 12x",
      "2 AGE 12y",
      "1 ADOP",
      "2 FAMC @F1@",
      "3 ADOP MOTHER",
      "3 ADOP husb",
      "3 ADOP WIF",        // a part of an entry is none
      "3 ADOP BOTH ",      // the same row as below an event detail's FAMC: the word after the tag
      "3 NOTE x",
      "1 CHR",
      "2 _GODP @I7@",
      "2 _GODP Hans",
      "2 _GODP Otto",
      "1 DEAT",
      "2 FAMC @F1@",       // no family link below a death
      "1 BAPM",
      "2 _GODP @I7@"}, true, 2),
      (Texts{
          "E 3 Verweise müssen in @-Zeichen eingeschlossen sein. [area Fehlerhafter Verweis]",
          "E 4 Unter BIRT darf FAMC nur einmal vorkommen.",
          "E 5 Der hinter AGE angegebene Text ist unzulässig.    (12x)",
          "E 6 In der INDIVIDUAL_EVENT_STRUCTURE ist das Kennzeichen AGE nur einmal zulässig.",
          "E 9 Angabe hinter ADOP unzulässig.",
          "E 11 Angabe hinter ADOP unzulässig.",
          "E 13 Das Kennzeichen 'NOTE' ist an dieser Stelle unzulässig.",
          "E 15 Die Angabe zu _GODP darf lediglich einen textlichen Hinweis auf den Paten enthalten. "
          "Für Verweise auf andere Datensätze ist ASSO zu nutzen. [area Fehlerhafter Verweis]",
          "E 16 Die Angabe von _GODP unter CHR ist nur einmal zulässig.",
          "E 17 Die Angabe von _GODP unter CHR ist nur einmal zulässig.",
          "E 19 Das Kennzeichen 'FAMC' ist an dieser Stelle unzulässig.",
          "E 21 Die Angabe zu _GODP darf lediglich einen textlichen Hinweis auf den Paten enthalten. "
          "Für Verweise auf andere Datensätze ist ASSO zu nutzen. [area Fehlerhafter Verweis]"}));
}

// Several ordinances follow one another in one record, so the list also shows that counts start
// anew with each: the DATE or STAT of one ordinance is no repeat of those in the ordinance before
// it.
TEST(LdsOrdinance, Families) {
  EXPECT_EQ(CheckRecord({
      "0 @I1@ INDI",
      "1 CONL Y",
      "1 conl",
      "2 date 1 JAN 1900",
      "2 DATE 2 JAN 1900",
      "1 BAPL",
      "2 TEMP A",
      "2 TEMP B",
      "2 PLAC X",
      "2 PLAC Y",
      "2 FAMC @F1@",
      "2 STAT A",
      "3 DATE 1 JAN 2000",
      "2 STAT B",          // its own DATE: a status has one each
      "3 DATE 2 JAN 2000",
      "3 DATE 3 JAN 2000",
      "2 STAT C",
      "1 SLGC",
      "2 STAT X",
      "3 DATE 12 JAN 1899",
      "2 FAMC @F1",
      "2 FAMC @F2@",
      "1 SLGC",
      "2 DATE 1 JAN 1900",
      "1 ENDL",
      "2 STAT COMPLETED",
      "3 _MYTAG",
      "3 DATE 1 JAN 2000",
      "3 DATE 2 JAN 2000",
      "1 APL"}, true, 0),
      (Texts{
          "E 2 In der LDS_INDIVIDUAL_ORDINANCE ist hinter dem Kennzeichen 'CONL' kein weiterer Text zulässig.",
          "E 5 Unter 'conl' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal zulässig.",
          "E 8 Unter 'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe TEMP nur einmal zulässig.",
          "E 10 Unter 'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe PLAC nur einmal zulässig.",
          "E 11 Das Kennzeichen 'FAMC' ist an dieser Stelle unzulässig.",
          "E 14 Unter 'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe STAT nur einmal zulässig.",
          "E 16 Unter 'DATE'/'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal zulässig.",
          "E 17 Unter 'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe STAT nur einmal zulässig.",
          "E 17 Unter 'STAT'/'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE erforderlich.",
          "E 20 Die Angabe zu <CHANGE_DATE> ist unzulässig.",
          "E 21 Der FAMC-Referenz in der LDS_INDIVIDUAL_ORDINANCE fehlt ein abschließendes @.",
          "E 22 Unter SLGC in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe FAMC nur einmal zulässig.",
          "E 22 Unter SLGC/FAMC in der LDS_INDIVIDUAL_ORDINANCE unter SLGC ist die Angabe FAMC erforderlich.",
          "E 24 Unter SLGC/DATE in der LDS_INDIVIDUAL_ORDINANCE unter SLGC ist die Angabe FAMC erforderlich.",
          "E 29 Unter ENDL/'DATE' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe DATE nur einmal zulässig.",
          "E 30 Das Kennzeichen 'APL' ist in GEDCOM 5.5.1 unzulässig."}));
}

// 5.5.1 refuses 12 JAN 1899 as a value, as the test above shows. Here the line gets the one
// finding for its place and none for its value.
TEST(LdsOrdinance, StatusDateUnderGedcom55) {
  // Under 5.5 a status has no DATE line: the line is misplaced, and none is required.
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 SLGC", "2 STAT X", "3 DATE 12 JAN 1899", "2 FAMC @F1@", "1 ENDL",
                         "2 STAT Y"}, false, 0),
            (Texts{"E 4 Das Kennzeichen 'DATE' ist an dieser Stelle unzulässig."}));
}

// The ordinance check is called directly, because the index it returns and the flag it sets cannot
// be seen through the record check's findings.
TEST(LdsOrdinance, DeeperLinesDoNotEndTheOrdinance) {
  // There is no record header in this table: BAPL is index 0, and the NAME that ends the ordinance
  // is index 5.
  CheckRun run({"1 BAPL", "2 PLAC X", "3 FORM y", "2 TEMP z", "2 TEMP w", "1 NAME x"}, true, 0);
  IndividualScratch scratch;
  // The result is the index of the ordinance's last line, the second TEMP. A walk that stopped at
  // the deeper FORM would return a smaller index and miss the repeat.
  EXPECT_EQ(CheckLDSIndividualOrdinance(run.ctx(), 0, 0, "A", scratch), 4);
  EXPECT_TRUE(scratch.FoundIndividualOrdinance);
  EXPECT_EQ(run.findings(), (Texts{"E 5 Unter 'BAPL' in der LDS_INDIVIDUAL_ORDINANCE ist die Angabe TEMP nur einmal zulässig."}));
}

TEST(LdsOrdinance, DatesOfOrdinancesAndTheirStatus) {
  // Both SLGC carry a FAMC, as a sealing without one would add a finding of its own. A status
  // without DATE is expected under a different message number below ENDL (226) than below SLGC
  // (235).
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 BAPL", "2 DATE nonsense", "1 ENDL", "2 STAT COMPLETED", "1 SLGC",
                         "2 FAMC @F1@", "2 STAT X", "3 DATE 1 JAN 2000", "3 DATE 2 JAN 2000", "1 SLGC", "2 FAMC @F2@",
                         "2 STAT Y"}, true, 0),
            (Texts{ErrorAt(3, 513), ErrorAt(5, 226, "STAT"), ErrorAt(10, 234, "DATE"), ErrorAt(13, 235, "STAT")}));
}

// The line number and the tag in this finding can come from different lines: the number is the
// last line of the ordinance, the tag the last one the walk handled itself.
TEST(LdsOrdinance, SealingWithoutFamilyNamesTheTagTheWalkHandledLast) {
  const std::string text = "Unter SLGC/<VAR1> in der LDS_INDIVIDUAL_ORDINANCE unter SLGC ist die Angabe FAMC erforderlich.";
  const auto finding = [&](int line, const char* tag) {
    std::string message = text;
    // The 6 is the length of the placeholder; any other length would leave part of it standing or
    // swallow the text behind it.
    message.replace(message.find("<VAR1>"), 6, tag);
    return "E " + std::to_string(line) + " " + message;
  };
  // Continuation and deeper lines end the structure but are not what the walk handled.
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 SLGC", "2 NOTE x", "3 CONT y", "1 NAME A /B/"}, true, 0),
            (Texts{finding(4, "NOTE")}));
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 SLGC", "2 PLAC x", "3 FORM y", "1 NAME A /B/"}, true, 0),
            (Texts{finding(4, "PLAC")}));
  // With nothing below SLGC, its own line and tag fill both parts.
  EXPECT_EQ(CheckRecord({"0 @I1@ INDI", "1 SLGC", "1 NAME A /B/"}, true, 0), (Texts{finding(2, "SLGC")}));
}

TEST(FamilyLinks, ChildAndSpouse) {
  const std::initializer_list<const char*> lines = {
      "0 @I1@ INDI",
      "1 FAMC @F1",
      "2 PEDI birth",
      "2 PEDI bir",
      "2 STAT open",
      "2 STAT proven ",
      "2 NOTE x",
      "1 FAMC F1",          // no link: its lines are not examined
      "2 PEDI x",
      "1 FAMS @F2",
      "2 PEDI birth",
      "2 note y",
      "1 FAMS  @F3@",
      "2 NOTE y"};
  EXPECT_EQ(CheckRecord(lines, true, 0), (Texts{
      "E 2 Für den FAMC-Record fehlt ein abschließendes @.",
      "E 4 Unter FAMC darf es das Kennzeichen PEDI nur einmal geben.",
      "E 4 Der Text hinter PEDI ist unzulässig.",
      "E 5 Angabe 'open' hinter STAT (CHILD_LINKAGE_STATUS) nicht zulässig.",
      "E 6 Unter FAMC darf es das Kennzeichen STAT nur einmal geben.",
      "E 10 Für den FAMS-Record fehlt ein abschließendes @.",
      "E 11 Das Kennzeichen 'PEDI' ist an dieser Stelle unzulässig."}));
  EXPECT_EQ(CheckRecord(lines, false, 0), (Texts{
      "E 2 Für den FAMC-Record fehlt ein abschließendes @.",
      "E 4 Unter FAMC darf es das Kennzeichen PEDI nur einmal geben.",
      "E 4 Der Text hinter PEDI ist unzulässig.",
      "E 5 Das Kennzeichen 'STAT' ist an dieser Stelle unzulässig.",
      "E 6 Das Kennzeichen 'STAT' ist an dieser Stelle unzulässig.",
      "E 10 Für den FAMS-Record fehlt ein abschließendes @.",
      "E 11 Das Kennzeichen 'PEDI' ist an dieser Stelle unzulässig."}));
}

}  // namespace
}  // namespace vnt
