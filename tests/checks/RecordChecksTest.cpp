// One or two small records per record type, checked as a record thread checks them, with the exact
// findings (category, line number, German text, area where it is not the record's) in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckTestSupport.h"
#include "analysis/AnalysisRun.h"
#include "checks/IndividualChecks.h"
#include "checks/RecordChecks.h"

namespace vnt {
namespace {

using test::CheckRun;
using test::Texts;

using Lines = std::initializer_list<const char*>;
// Suffix for findings filed under another area than the record's. It is a std::string, not a char
// pointer, so that + can join it to the literal beside it.
const std::string kWrongLink = " [area Fehlerhafter Verweis]";

// The findings of `check` on the record at line 1 of `lines`.
Texts Check(RecordCheck check, Lines lines, bool by551 = true, int addendum = 0) {
  CheckRun run(lines, by551, addendum);
  // The check starts at level 0 and index 0, so the record under test has to come first in
  // `lines`. A closing TRLR is optional; some cases leave it out to test the end of the table.
  check(run.ctx(), 0, 0, "A");
  return run.findings();
}

using test::ErrorAt;

// The choice is tested by comparing function addresses, so a type wired to the wrong check fails
// here even where both checks would give the same findings.
TEST(RecordCheckFor, EveryRecordTypeHasItsOwnCheck) {
  const RunConfig by551{true, 0}, by55{false, 0};
  // OBJE is the one type in this test whose check depends on the version; the types in the table
  // below must give the same function for both.
  EXPECT_EQ(RecordCheckFor(RecordType::OBJE, by551), &CheckObjeRecord);
  EXPECT_EQ(RecordCheckFor(RecordType::OBJE, by55), &CheckObjeRecord_5_5);
  const std::pair<RecordType, RecordCheck> checks[] = {
      {RecordType::FAM, &CheckFamRecord},          {RecordType::INDI, &CheckIndividualRecord},
      {RecordType::NOTE, &CheckNoteRecord},        {RecordType::REPO, &CheckRepositoryRecord},
      {RecordType::SOUR, &CheckSourceRecord},      {RecordType::SUBM, &CheckSubmitterRecord},
      {RecordType::SUBN, &CheckSubmissionRecord},  {RecordType::LOC, &Check_LOCRecord}};
  // Eight types with three configurations make 24 comparisons. The third configuration has the
  // addendum at 2, which must not change the choice either.
  for (const auto& [type, check] : checks)
    for (const RunConfig config : {by551, by55, RunConfig{true, 2}})
      EXPECT_EQ(RecordCheckFor(type, config), check) << RecordTag(type);
  // The multimedia record without content, by each version's own grammar.
  const Lines empty = {"0 @M1@ OBJE", "1 RIN 1", "0 TRLR"};
  EXPECT_EQ(Check(RecordCheckFor(RecordType::OBJE, by551), empty),
            (Texts{"E 1 Im <MULTIMEDIA_RECORD> fehlt die Angabe 'FILE'."}));
  EXPECT_EQ(Check(RecordCheckFor(RecordType::OBJE, by55), empty, false),
            (Texts{"E 2 Angabe BINARY_OBJECT (BLOB) fehlt.", "E 2 Angabe FORM MULTIMEDIA_FORMAT fehlt"}));
}

TEST(NoteRecord, Findings) {
  const Lines note = {
      "0 @N1@ NOTE text",
      "1 CONC abc",
      "2 CONT x",
      "1 REFN 7",
      "2 TYPE a",
      "2 TYPE b",
      "1 RIN 1",
      "2 ABBR x",
      "1 RIN 2",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "1 chan",
      "2 DATE 1 JAN 2000",
      "1 _UID abc",
      "1 NOTE x",
      "0 TRLR",
  };
  const Texts common = {
      "E 2 Das Kennzeichen CONC erlaubt keine Unterstruktur.",
      "E 6 Im <FAM_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig.",
      "E 8 Das Kennzeichen 'ABBR' ist an dieser Stelle unzulässig.",
      "E 9 <AUTOMATED_RECORD_ID> (RIN) darf es nur einmal geben.",
      "E 12 Im <INDIVIDUAL_RECORD> ist die Angabe 'chan' nur einmal zulässig."};
  Texts without = common;
  without.push_back("E 15 Das Kennzeichen 'NOTE' ist an dieser Stelle unzulässig.");
  EXPECT_EQ(Check(CheckNoteRecord, note), without);
  Texts with = common;
  // With the addendum on, the _UID is measured: abc has 3 characters where 36 are expected. The
  // finding is an N, not an E.
  with.push_back("N 14 Die _UID ist nicht 36 Zeichen lang. [area _UID]");
  with.push_back("E 15 Das Kennzeichen 'NOTE' ist an dieser Stelle unzulässig.");
  EXPECT_EQ(Check(CheckNoteRecord, note, true, 1), with);
}

// The walks below REFN and RIN end at a deeper line, which the record walk then dispatches by its
// own tag: a misplaced standard tag is named wherever it stands.
TEST(NoteRecord, DeeperLinesAreDispatchedByTheirTag) {
  EXPECT_EQ(Check(CheckNoteRecord, {"0 @N1@ NOTE t", "1 RIN 1", "2 ABBR x", "3 NOTE y", "1 REFN 1", "2 TYPE a",
                                    "3 DATE 1900", "0 TRLR"}),
            (Texts{ErrorAt(3, 181, "ABBR"), ErrorAt(4, 181, "NOTE"), ErrorAt(7, 181, "DATE")}));
  // A CONC below a TYPE ends the REFN walk; as the record's CONC it takes the next TYPE as its sub-line.
  EXPECT_EQ(Check(CheckNoteRecord, {"0 @N1@ NOTE t", "1 REFN 7", "2 TYPE a", "3 CONC b", "2 TYPE c", "0 TRLR"}),
            (Texts{ErrorAt(4, 561, "CONC")}));
}

TEST(MultimediaRecord, By551) {
  EXPECT_EQ(Check(CheckObjeRecord, {
      "0 @M1@ OBJE",
      "1 FILE a.jpg",
      "2 FORM jpeg",
      "2 TITL x",
      "1 FILE b.jpg",
      "2 TITL y",
      "1 REFN 1",
      "2 TYPE a",
      "2 TYPE b",
      "1 BLOB",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "1 _UID x",
      "0 TRLR",
  }), (Texts{
      "E 5 Im <MULTIMEDIA_FORMAT> fehlt die Angabe 'FORM'.",
      "E 9 Im <INDIVIDUAL_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig.",
      "E 10 Das Kennzeichen 'BLOB' ist in GEDCOM 5.5.1 unzulässig.",
      "E 13 In der <NOTE_RECORD> ist die Angabe CHAN nur einmal zulässig."}));
  // The _UID value with the addendum on.
  EXPECT_EQ(Check(CheckObjeRecord, {"0 @M1@ OBJE", "1 FILE a.jpg", "2 FORM jpeg", "1 _UID x", "0 TRLR"}, true, 1),
            (Texts{"N 4 Die _UID ist nicht 36 Zeichen lang. [area _UID]"}));
}

// The 5.5 grammar turns the rules of the test above round: FILE is misplaced, and FORM and BLOB
// are required in the record itself.
TEST(MultimediaRecord, By55) {
  EXPECT_EQ(Check(CheckObjeRecord_5_5, {
      "0 @M1@ OBJE",
      "1 FORM bmp",
      "1 FORM gif",
      "1 OBJE M2@",
      "1 OBJE @M3",
      "1 FILE x",
      "1 REFN 1",
      "2 TYPE a",
      "2 TYPE b",
      "0 TRLR",
  }, false), (Texts{
      "E 3 Im MULTIMEDIA_RECORD ist die Angabe FORM nur einmal zulässig.",
      "E 4 Verweise müssen mit einem @-Zeichen beginnen." + kWrongLink,
      "E 5 Im MULTIMEDIA_RECORD ist die Angabe OBJE nur einmal zulässig.",
      "E 6 Das Kennzeichen 'FILE' ist an dieser Stelle unzulässig.",
      "E 9 Im <FAM_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig.",
      "E 9 Angabe BINARY_OBJECT (BLOB) fehlt."}));
  // The written form of the continuing record's pointer; the change date once.
  EXPECT_EQ(Check(CheckObjeRecord_5_5, {"0 @M1@ OBJE", "1 FORM bmp", "1 BLOB", "2 CONT x", "1 OBJE M2", "1 CHAN",
                                        "2 DATE 1 JAN 2000", "1 CHAN", "2 DATE 1 JAN 2000", "0 TRLR"}, false),
            (Texts{ErrorAt(5, 337) + kWrongLink, ErrorAt(8, 194)}));
  // Here the pointer without its closing @ is the record's first OBJE, so its form is examined and
  // reported.
  EXPECT_EQ(Check(CheckObjeRecord_5_5, {"0 @M1@ OBJE", "1 FORM bmp", "1 BLOB", "1 OBJE @M2", "0 TRLR"}, false),
            (Texts{ErrorAt(4, 339) + kWrongLink}));
  // A record that runs to the end of the table names its last line, never one beyond it.
  EXPECT_EQ(Check(CheckObjeRecord_5_5, {"0 @M1@ OBJE", "1 BLOB", "2 CONT abcd", "3 CONC x"}, false), (Texts{
      "E 3 Das Kennzeichen CONT erlaubt keine Unterstruktur.",
      "E 4 Angabe FORM MULTIMEDIA_FORMAT fehlt"}));
}

TEST(RepositoryRecord, Findings) {
  const Lines repo = {
      "0 @R1@ REPO",
      "1 name Archive",
      "1 NAME Second",
      "1 ADDR",
      "2 CITY Town",
      "2 CITY Other",
      "1 PHON 1", "1 PHON 2", "1 PHON 3", "1 PHON 4",
      "1 EMAIL a@b.de",
      "1 REFN 1",
      "2 TYPE a",
      "2 TYPE b",
      "1 OBJE @M1@",
      "0 @R2@ REPO",
  };
  const std::string phon = "In der <ADDRESS_STRUCTURE> ist die Angabe 'PHON' nur zulässig, wenn eine ADDRESS_LINE (ADDR) angegeben ist.";
  EXPECT_EQ(Check(CheckRepositoryRecord, repo), (Texts{
      "E 3 Im REPOSITORY_RECORD ist das Kennzeichen 'NAME' nur einmal zulässig.",
      "E 6 In der <ADDRESS_STRUCTURE> ist die Angabe CITY nur einmal zulässig.",
      "E 10 In der <ADDRESS_STRUCTURE> ist die Angabe 'PHON' nur dreimal zulässig.",
      "E 14 In der <ADDRESS_STRUCTURE> ist die Angabe TYPE nur einmal zulässig.",
      "E 15 Das Kennzeichen 'OBJE' ist an dieser Stelle unzulässig.",
      "E 16 " + phon,
      "E 16 In der <ADDRESS_STRUCTURE> ist die Angabe 'EMAIL' nur zulässig, wenn eine ADDRESS_LINE (ADDR) angegeben ist."}));
  // Under 5.5 EMAIL is refused as a tag and no longer takes part in the address rule, which leaves
  // the PHON finding last.
  const Texts by55 = Check(CheckRepositoryRecord, repo, false);
  EXPECT_EQ(by55.at(3), "E 11 Das Kennzeichen 'EMAIL' ist in GEDCOM 5.5 unzulässig.");
  EXPECT_EQ(by55.back(), "E 16 " + phon);
  EXPECT_EQ(Check(CheckRepositoryRecord, repo, true, 2).back(), "E 15 Das Kennzeichen 'OBJE' ist an dieser Stelle unzulässig.");
  // Without a name, by GEDCOM 5.5.1 only; contact lines at the end of the table name its last line.
  EXPECT_EQ(Check(CheckRepositoryRecord, {"0 @R1@ REPO", "1 NAME A", "1 PHON 1", "1 ADDR Town"}), Texts{});
  // An address whose value holds the tag's letters is an address all the same.
  for (const char* address : {"1 ADDR Address in Free Form Line 1", "1 ADDR Addr", "1 ADDR x ADDR"})
    EXPECT_EQ(Check(CheckRepositoryRecord, {"0 @R1@ REPO", "1 NAME A", "1 PHON 1", address}), Texts{}) << address;
  EXPECT_EQ(Check(CheckRepositoryRecord, {"0 @R1@ REPO", "1 PHON 1"}), (Texts{
      "E 2 " + phon, "E 1 Im <REPOSITORY_RECORD> fehlt  <NAME_OF_REPOSITORY> (NAME)."}));
  // 5.5 does not require a NAME in a repository, so only the address finding remains.
  EXPECT_EQ(Check(CheckRepositoryRecord, {"0 @R1@ REPO", "1 PHON 1"}, false), (Texts{"E 2 " + phon}));
}

TEST(SubmitterRecord, Findings) {
  const Lines subm = {
      "0 @U1@ SUBM",
      "1 LANG a", "1 LANG b", "1 LANG c", "1 LANG d",
      "1 RFN 1",
      "1 RFN 2",
      "1 NOTE x",
      "1 REFN 1",
      "1 PHON 1",
      "0 TRLR",
  };
  const Texts head = {
      "E 5 In der <ADDRESS_STRUCTURE> ist die Angabe 'LANG' nur dreimal zulässig.",
      "E 7 Im SUBMITTER_RECORD ist die Angabe RFN nur einmal zulässig."};
  const Texts tail = {
      "E 9 Das Kennzeichen 'REFN' ist an dieser Stelle unzulässig.",
      "E 11 In der <ADDRESS_STRUCTURE> ist die Angabe 'PHON' nur zulässig, wenn eine ADDRESS_LINE (ADDR) angegeben ist.",
      "E 1 Im <SUBMITTER_RECORD> fehlt  <SUBMITTER_NAME> (NAME)."};
  Texts by551 = head;
  by551.insert(by551.end(), tail.begin(), tail.end());
  EXPECT_EQ(Check(CheckSubmitterRecord, subm), by551);
  Texts by55 = head;
  // A NOTE in a submitter record is accepted by 5.5.1 and misplaced under 5.5.
  by55.push_back("E 8 Das Kennzeichen 'NOTE' ist an dieser Stelle unzulässig.");
  by55.insert(by55.end(), tail.begin(), tail.end());
  EXPECT_EQ(Check(CheckSubmitterRecord, subm, false), by55);
}

TEST(SourceRecord, Findings) {
  const Lines sour = {
      "0 @S1@ SOUR",
      "1 DATA x",
      "2 EVEN BIRT",
      "3 DATE 1900",
      "3 DATE FROM 1900 TO 1950",
      "2 AGNC a",
      "1 data",
      "2 AGNC b",
      "1 TITL t",
      "2 CONC u",
      "3 CONT v",
      "1 REPO @R1@",
      "2 CALN 1",
      "3 MEDI hardcover",
      "3 MEDI Book",
      "1 REPO Archive",
      "2 CALN 2",
      "3 MEDI news",
      "1 REPO @R2",
      "1 REFN 1",
      "2 TYPE a",
      "2 TYPE b",
      "0 TRLR",
  };
  const Texts head = {
      "E 2 Im SOURCE_RECORD ist hinter dem Kennzeichen DATA kein weiterer Text zulässig.",
      "E 4 Die Angabe zu <DATE_PERIOD> ist unzulässig.",
      "E 5 Im SOURCE_RECORD unter EVEN ist die Angabe DATE nur einmal zulässig.",
      "E 7 Im SOURCE_RECORD ist die Angabe data nur einmal zulässig.",
      "E 8 Im SOURCE_RECORD unter DATA ist die Angabe AGNC nur einmal zulässig.",
      "E 10 Das Kennzeichen CONC erlaubt keine Unterstruktur."};
  Texts without = head;
  without.insert(without.end(), {
      "E 14 Angabe 'hardcover' hinter MEDI nicht zulässig.",
      "E 15 In der  SOURCE_REPOSITORY_CITATION ist die Angabe MEDI nur einmal zulässig.",
      "E 16 Hinter REPO ist, außer der Referenz auf einen Record, kein Text erlaubt.",
      "E 18 Angabe 'news' hinter MEDI nicht zulässig.",
      "E 19 Für den REPO-Record fehlt ein abschließendes @.",
      "E 22 Im SOURCE_RECORD ist die Angabe TYPE unter REFN nur einmal zulässig."});
  EXPECT_EQ(Check(CheckSourceRecord, sour), without);
  Texts with = head;
  with.insert(with.end(), {
      "E 15 In der  SOURCE_REPOSITORY_CITATION ist die Angabe MEDI nur einmal zulässig.",
      "E 16 Hinter REPO ist, außer der Referenz auf einen Record, kein Text erlaubt.",
      "E 19 Für den REPO-Record fehlt ein abschließendes @.",
      "E 22 Im SOURCE_RECORD ist die Angabe TYPE unter REFN nur einmal zulässig."});
  EXPECT_EQ(Check(CheckSourceRecord, sour, true, 2), with);
}

TEST(SubmissionRecord, Findings) {
  // The continuation lines below NOTE and FAMF give no finding in either version; only CHAN and
  // NOTE are treated differently.
  const Lines subn = {
      "0 @SUB1@ SUBN",
      "1 ANCE 1",
      "1 ance x",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "1 NOTE x",
      "2 CONT y",
      "1 FAMF a",
      "2 CONT b",
      "0 TRLR",
  };
  // The second ance is reported as a repeat of ANCE; its value x gives no finding of its own.
  EXPECT_EQ(Check(CheckSubmissionRecord, subn), (Texts{
      "E 3 Im SUBMISSION_RECORD ist die Angabe ance nur einmal zulässig.",
      "E 6 Im SUBMISSION_RECORD ist die Angabe CHAN nur einmal zulässig."}));
  EXPECT_EQ(Check(CheckSubmissionRecord, subn, false), (Texts{
      "E 3 Im SUBMISSION_RECORD ist die Angabe ance nur einmal zulässig.",
      "E 4 Das Kennzeichen 'CHAN' ist an dieser Stelle unzulässig.",
      "E 6 Das Kennzeichen 'CHAN' ist an dieser Stelle unzulässig.",
      "E 8 Das Kennzeichen 'NOTE' ist an dieser Stelle unzulässig."}));
}

TEST(FamilyRecord, Findings) {
  const Lines fam = {
      "0 @F1@ FAM",
      "1 RESN lock",
      "1 husb @I1",
      "1 HUSB @I2@",
      "2 AGE 30",
      "1 CHIL I4@",
      "1 SLGS Y",
      "2 DATE 12 JAN 1990",
      "2 DATE 13 JAN 1990",
      "2 STAT COMPLETED",
      "3 DATE 5 MAY 1885",
      "1 MAR",
      "1 MARR MARRIED",
      "2 HUSB",
      "3 AGE abc",
      "2 DATE 1 JAN 1900",
      "1 DIV Y",
      "1 RESI x",
      "1 REFN 12",
      "2 TYPE A",
      "2 TYPE B",
      "1 _STAT x",
      "0 TRLR",
  };
  const Texts head = {
      "E 2 Der Text hinter RESN ist unzulässig.",
      "E 3 Für die Referenz auf den Mann fehlt ein abschließendes @.",
      "E 4 Im <FAM_RECORD> ist die Angabe HUSB nur einmal zulässig.",
      "E 4 Das Kennzeichen HUSB erlaubt keine Unterstruktur.",
      "E 6 Verweise müssen mit einem @-Zeichen beginnen." + kWrongLink,
      "E 7 Im LDS_SPOUSE_SEALING ist hinter dem Kennzeichen 'SLGS' kein weiterer Text zulässig.",
      "E 9 Unter 'SLGS' Im LDS_SPOUSE_SEALING ist die Angabe DATE nur einmal zulässig."};
  Texts by551 = head;
  by551.insert(by551.end(), {
      "E 11 Die Angabe zu <CHANGE_DATE> ist unzulässig.",
      "E 12 Das Kennzeichen 'MAR' ist in GEDCOM 5.5.1 unzulässig.",
      "E 13 Hinter dem Kennzeichen 'MARR' ist nur ein Y zulässig.",
      "E 15 Der hinter AGE angegebene Text ist unzulässig.    (abc)",
      "E 17 Hinter dem Kennzeichen 'DIV' ist kein weiterer Text zulässig.",  // only MARR takes Y
      "E 18 Hinter dem Kennzeichen RESI ist kein Text zulässig.",
      "E 21 Im <FAM_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig."});
  EXPECT_EQ(Check(CheckFamRecord, fam), by551);
  Texts by55 = head;
  // 5.5 refuses that DATE and the RESI by their place, so their values are not judged. MARR keeps
  // its Y rule in both versions, unlike an individual's BIRT or DEAT, where 5.5 allows no text.
  by55.insert(by55.end(), {
      "E 11 Das Kennzeichen 'DATE' ist an dieser Stelle unzulässig.",
      "E 12 Das Kennzeichen 'MAR' ist in GEDCOM 5.5 unzulässig.",
      "E 13 Hinter dem Kennzeichen 'MARR' ist nur ein Y zulässig.",
      "E 15 Der hinter AGE angegebene Text ist unzulässig.    (abc)",
      "E 17 Hinter dem Kennzeichen 'DIV' ist kein weiterer Text zulässig.",
      "E 18 Das Kennzeichen 'RESI' ist an dieser Stelle unzulässig.",
      "E 21 Im <FAM_RECORD> ist die Angabe TYPE unter REFN nur einmal zulässig."});
  EXPECT_EQ(Check(CheckFamRecord, fam, false), by55);
}

TEST(FamilyRecord, AddendumLinesAndSealingStatus) {
  EXPECT_EQ(Check(CheckFamRecord, {
      "0 @F1@ FAM",
      "1 SLGS",
      "2 STAT COMPLETED",
      "1 SLGS",
      "2 STAT COMPLETED",
      "3 DATE 5 MAY 1985",
      "3 DATE 6 MAY 1985",
      "1 _ASSO @I3@",
      "2 TYPE INDI",
      "1 _STAT NEVER MARRIED",
      "2 DATE 1900",
      "2 DATE 1901",
      "1 _STAT x",
      "1 _UID x",
      "0 TRLR",
  }, true, 1), (Texts{
      "E 3 Unter SLGS/STAT im LDS_SPOUSE_SEALING ist die Angabe DATE erforderlich.",
      "E 7 Unter SLGS/DATE im LDS_SPOUSE_SEALING ist die Angabe DATE nur einmal zulässig.",
      "E 5 Unter SLGS/STAT im LDS_SPOUSE_SEALING ist die Angabe DATE erforderlich.",
      "E 9 Das Kennzeichen 'TYPE' ist an dieser Stelle unzulässig.",
      "E 8 In der ASSOCIATION_STRUCTURE  fehlt das Kennzeichen RELA.",
      "E 12 Unter _STAT darf es das Kennzeichen DATE nur einmal geben.",
      "E 13 Im <FAM_RECORD> ist die Angabe RIN nur einmal zulässig.",
      "N 14 Die _UID ist nicht 36 Zeichen lang. [area _UID]"}));
}

TEST(LocationRecord, Findings) {
  const Lines loc = {
      "0 @L1@ _LOC",
      "1 NAME Town",
      "2 DATE FROM 1900 TO 1950",
      "2 date foo",
      "2 ABBR Twn",
      "3 TYPE short",
      "1 TYPE town",
      "2 _GOVTYPE 12",
      "2 _GOVTYPE 13",
      "1 MAP",
      "2 LATI N50.1234567",
      "2 LONG W181",
      "1 map",
      "1 _LOC L2",
      "1 _DMGD 120",
      "2 TYPE FAMI",
      "1 _AIDN 123",
      "2 DATE 1900",
      "1 EVEN",
      "2 DATE 1900",
      "2 CAUS a",
      "2 CAUS b",
      "1 SEX M",
      "0 TRLR",
  };
  const Texts head = {
      "E 4 Die Angabe zu <DATE_VALUE>ist unzulässig.",
      "E 4 Unter NAME darf es das Kennzeichen date nur einmal geben.",
      "E 9 Im LOCATION_RECORD ist die Angabe _GOVTYPE nur einmal zulässig.",
      "N 11 Zum Kennzeichen LATI sind maximal 6 Nachkommastellen sinnvoll.",
      "E 12 Angaben zum Längengrad dürfen nicht größer als 180 sein.",
      "E 13 Im LOCATION_RECORD darf es das Kennzeichen map nur einmal geben.",
      "E 1 Im <LOCATION_RECORD> fehlt zum Kennzeichen MAP die Angabe LATI.",
      "E 1 Im <LOCATION_RECORD> fehlt zum Kennzeichen MAP die Angabe LONG.",
      "E 14 Verweise müssen in @-Zeichen eingeschlossen sein." + kWrongLink,
      "E 14 Unter _LOC im _LOC_RECORD ist das Kennzeichen TYPE zwingend erforderlich."};
  const Texts tail = {
      "E 18 Unter _AIDN ist das Kennzeichen TYPE zwingend erforderlich.",
      "E 22 Im <EVENT_DETAIL> ist die Angabe CAUS nur einmal zulässig.",
      "E 23 Das Kennzeichen 'SEX' ist an dieser Stelle unzulässig."};
  Texts r1 = head;
  r1.push_back("E 16 Die Angabe zu TYPE_OF_DEMOGRAPICAL_DATA ist unzulässig.");
  r1.insert(r1.end(), tail.begin(), tail.end());
  EXPECT_EQ(Check(Check_LOCRecord, loc, true, 1), r1);
  Texts r2 = head;
  r2.insert(r2.end(), tail.begin(), tail.end());
  EXPECT_EQ(Check(Check_LOCRecord, loc, true, 2), r2);
}

// Each DATE and TYPE at most once below the structures of a location record.
TEST(LocationRecord, RepeatedDatesAndTypes) {
  EXPECT_EQ(Check(Check_LOCRecord, {
      "0 @L1@ _LOC", "1 NAME X",
      "1 TYPE t", "2 DATE 1900", "2 DATE 1901",
      "1 _POST 1", "2 DATE 1900", "2 DATE 1901",
      "1 _LOC @L2@", "2 TYPE POLI", "2 TYPE GEOG", "2 DATE 1900", "2 DATE 1901",
      "1 _AIDN x", "2 TYPE a", "2 DATE 1900", "2 DATE 1901", "2 TYPE b", "0 TRLR"}, true, 1),
      (Texts{ErrorAt(5, 172), ErrorAt(8, 174), ErrorAt(11, 269), ErrorAt(13, 270), ErrorAt(13, 271), ErrorAt(17, 152), ErrorAt(18, 153), ErrorAt(18, 151)}));
}

TEST(LocationRecord, RequiredNameAndCoordinates) {
  EXPECT_EQ(Check(Check_LOCRecord, {"0 @L1@ _LOC", "1 _GOV x", "0 TRLR"}, true, 1),
            (Texts{"E 3 Im LOCATION_RECORD ist die Angabe NAME erforderlich."}));
  EXPECT_EQ(Check(Check_LOCRecord, {"0 @L1@ _LOC", "1 _GOV x"}, true, 1),
            (Texts{"E 2 Im LOCATION_RECORD ist die Angabe NAME erforderlich."}));
  // Letters in either case, degrees up to the limit, commas not read as decimals.
  EXPECT_EQ(Check(Check_LOCRecord, {
      "0 @L1@ _LOC", "1 NAME X", "1 MAP", "2 LATI s90.9", "2 LONG E180,5", "2 LATI N91", "1 MAP", "2 LATI 50.5",
      "2 LONG -45.5", "2 LONG E8", "1 _DMGD 1", "2 TYPE HSHO", "2 TYPE x", "1 _LOC @L2@", "2 TYPE POL"}, true, 1), (Texts{
      "E 6 Im LOCATION_RECORD darf es das Kennzeichen LATI nur einmal geben.",
      "E 7 Im LOCATION_RECORD darf es das Kennzeichen MAP nur einmal geben.",
      "E 8 Zum Kennzeichen LATI fehlt die Angabe der Himmelsrichtung.",
      "E 9 Zum Kennzeichen LONG fehlt die Angabe der Himmelsrichtung.",
      "E 10 Im LOCATION_RECORD darf es das Kennzeichen LONG nur einmal geben.",
      "E 13 Unter _DMGD darf es das Kennzeichen TYPE nur einmal geben.",
      "E 11 Unter _DMGD ist das Kennzeichen TYPE zwingend erforderlich.",
      "E 15 Die Angabe zu HIERARCHICAL_RELATIONSHIP ist unzulässig."}));
  // The same coordinate rule as the place structure's: degree limits, decimals counted in characters,
  // the value after the tag and one blank (a tag's letters inside it do not cut it).
  EXPECT_EQ(Check(Check_LOCRecord, {"0 @L1@ _LOC", "1 NAME X", "1 MAP", "2 LATI S90.5", "2 LONG W180.5"}, true, 1),
            Texts{});
  // N91 and E181 are just over the limits, and the seven decimals add an N of their own. The _LOC
  // link has its pointer and an accepted TYPE, so it adds nothing.
  EXPECT_EQ(Check(Check_LOCRecord, {
      "0 @L1@ _LOC", "1 NAME X", "1 MAP", "2 LATI N91", "2 LONG E181.1234567", "1 _LOC @L2@", "2 TYPE POLI"}, true, 1),
      (Texts{"E 4 Angaben zum Breitengrad dürfen nicht größer als 90 sein.",
             "E 5 Angaben zum Längengrad dürfen nicht größer als 180 sein.",
             "N 5 Zum Kennzeichen LONG sind maximal 6 Nachkommastellen sinnvoll."}));
  // 12345ä is six characters but seven bytes in UTF-8, so counting bytes would give a finding.
  // ELONG holds the tag's own letters: a value cut behind them would lose its E, and the direction
  // would be reported missing.
  EXPECT_EQ(Check(Check_LOCRecord, {
      "0 @L1@ _LOC", "1 NAME X", "1 MAP", "2 LATI N50.12345ä", "2 LONG ELONG"}, true, 1), Texts{});
}

// A line deeper than a walk expects is passed over with its own sub-lines, and the walk goes on: the
// lines after it are still checked and counted.
TEST(RecordChecks, DeeperLinesDoNotHideLaterLines) {
  // FORM and BLOB both stand after the deeper _SUB and CONC; a walk that ended there would report
  // them missing.
  EXPECT_EQ(Check(CheckObjeRecord_5_5, {
      "0 @M1@ OBJE", "1 TITL x", "2 _SUB y", "3 CONC z", "1 FORM bmp", "1 BLOB", "2 CONT abcd", "0 TRLR"}, false), Texts{});
  // The FORM follows a CONC below TITL and must still be credited to its FILE.
  EXPECT_EQ(Check(CheckObjeRecord, {
      "0 @M1@ OBJE", "1 FILE a.jpg", "2 TITL x", "3 CONC y", "2 FORM jpeg", "0 TRLR"}), Texts{});
  EXPECT_EQ(Check(Check_LOCRecord, {
      "0 @L1@ _LOC", "1 NAME X", "2 DATE 1900", "3 TIME 10:00", "2 DATE 1901", "1 MAP", "2 LATI N50.5", "3 NOTE x",
      "2 LONG E8", "0 TRLR"}, true, 1), (Texts{"E 5 Unter NAME darf es das Kennzeichen DATE nur einmal geben."}));
  // Two levels are passed over here, _TIME at level 3 and _ZONE at level 4, before the walk
  // reaches both TYPE lines and finds the second to be a repeat.
  EXPECT_EQ(Check(CheckFamRecord, {
      "0 @F1@ FAM", "1 MARR", "2 DATE 1900", "3 _TIME 10:00", "4 _ZONE x", "2 TYPE a", "2 TYPE b", "0 TRLR"}),
      (Texts{"E 7 Im <EVENT_DETAIL> ist die Angabe TYPE nur einmal zulässig."}));
}

}  // namespace
}  // namespace vnt
