// One small record per sub-structure, walked as a record check would walk it, with the exact
// findings (category, line number, German text) it gives.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FailureWatch.h"
#include "CheckTestSupport.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

using test::CheckRun;
using test::Texts;

// A record walk that hands each line with tag `tag` to `check` and every other one to the fallback.
void WalkRecord(const CheckContext& ctx, std::string_view tag, SubCheck check) {
  // The walk starts from the header at index 0, so only tables whose record header is the first
  // line can be used here.
  Walk walk = Walk::Record(ctx, 0, "A");
  while (walk.next()) {
    // sub() runs the check and takes over its result, so the walk continues behind the whole block
    // that the check covered. Lines with another tag still need fallback(), otherwise they would
    // be left without any handling.
    if (walk.is(tag)) walk.sub(check); else walk.fallback();
  }
}

// ---------------------------------------------------------------------------------------------

const std::initializer_list<const char*> kNotes = {
    "0 @I1@ INDI",
    "1 NOTE @N1@",
    "2 CONT accepted under a pointer",
    "1 NOTE @N2",
    "1 NOTE @@home is where the heart is",
    "2 CONT a",
    "3 DEEP",
    "2 conc b",
    "2 SOUR @S1@",
    "2 _MY.TAG",
    "3 ANY",
    "1 NOTE",
    "3 TOO DEEP",
    "1 NOTE @FOOTNOTE1@",
};

TEST(NoteStructure, Findings551) {
  CheckRun run(kNotes, /*by551=*/true);
  WalkRecord(run.ctx(), "NOTE", CheckNoteStructure);
  EXPECT_EQ(run.findings(), (Texts{
      "E 4 Für den NOTE-Record fehlt ein abschließendes @.",
      "E 6 Das Kennzeichen CONT erlaubt keine Unterstruktur.",
      "E 9 Das Kennzeichen 'SOUR' ist an dieser Stelle unzulässig.",
      "E 10 Das Kennzeichen '_MY.TAG' enthält unzulässige Zeichen."}));
}

TEST(NoteStructure, SourceCitationUnder55AndResults) {
  CheckRun run(kNotes, /*by551=*/false);
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckNoteStructure(ctx, 1, 1, "A"), 2);
  EXPECT_EQ(CheckNoteStructure(ctx, 1, 4, "A"), 10);
  EXPECT_EQ(CheckNoteStructure(ctx, 1, 11, "A"), 12);  // a line two levels deeper is passed over
  EXPECT_EQ(CheckNoteStructure(ctx, 1, 13, "A"), 13);  // last line of the table
  // An index behind the table comes back unchanged and adds no finding.
  EXPECT_EQ(CheckNoteStructure(ctx, 1, 99, "A"), 99);
  EXPECT_EQ(run.findings(), (Texts{
      "E 6 Das Kennzeichen CONT erlaubt keine Unterstruktur.",
      "E 10 Das Kennzeichen '_MY.TAG' enthält unzulässige Zeichen."}));
}

// ---------------------------------------------------------------------------------------------

TEST(SourceCitation, PointerForm) {
  CheckRun run({
      "0 @I1@ INDI",
      "1 SOUR @S1",
      "2 PAGE 1",
      "2 PAGE 2",
      "2 PAGE 3",
      "2 EVEN BIRT",
      "3 ROLE CHIL",
      "2 EVEN DEAT",
      "3 ROLE HUSB",
      "2 DATA",
      "3 DATE sometime",
      "3 TEXT abc",
      "4 CONT def",
      "5 SUB",
      "4 _X-Y",
      "5 SKIPPED",
      "4 CONC ghi",
      "2 DATA",
      "3 DATE sometime",
      "2 QUAY 7",
      "2 OBJE @M1@",
      "2 NOTE @N1@",
      "2 CONT x",
      "2 FOO",
      "1 NAME next",
  });
  // Index 23 is the FOO line, the last one before NAME at level 1. An unknown tag is reported but
  // does not end the citation.
  EXPECT_EQ(CheckSourceCitationStructure(run.ctx(), 1, 1, "A"), 23);
  EXPECT_EQ(run.findings(), (Texts{
      "E 2 Für den SOUR-Record fehlt ein abschließendes @.",
      "E 4 PAGE nur einmal in der SOURCE_CITATION zulässig.",
      "E 5 PAGE nur einmal in der SOURCE_CITATION zulässig.",
      "E 8 EVEN nur einmal in der SOURCE_CITATION zulässig.",
      "E 9 ROLE nur einmal in der SOURCE_CITATION zulässig.",
      "E 11 Die Angabe zu <ENTRY_RECORDING_DATE> ist unzulässig.",
      "E 13 Das Kennzeichen CONT erlaubt keine Unterstruktur.",
      "E 15 Das Kennzeichen '_X-Y' enthält unzulässige Zeichen.",
      "E 18 DATA nur einmal in der SOURCE_CITATION zulässig.",
      "E 19 Die Angabe zu <ENTRY_RECORDING_DATE> ist unzulässig.",
      "E 19 DATE nur einmal in der SOURCE_CITATION zulässig.",
      "E 24 Das Kennzeichen 'FOO' ist in GEDCOM 5.5.1 unzulässig."}));
}

// The table has static lifetime, and so has the array behind the initializer_list, so both runs of
// the next test can be built from it.
const std::initializer_list<const char*> kTextCitation = {
    "0 @I1@ INDI",
    "1 SOUR  @S1@",  // two blanks: the text form
    "2 PAGE 5",
    "2 CONT more",
    "2 TEXT t",
    "3 CONC u",
    "2 QUAY 1",
    "2 QUAY 2",
    "2 OBJE",
    "1 NAME",
};

// Both versions refuse PAGE in the text form and cover the same lines, ending at index 8. They
// differ in QUAY and OBJE: 5.5.1 accepts them, so it reports only the second QUAY and the missing
// FILE, while 5.5 refuses the tags themselves. The repeat message names SOURCE_DESCRIPTION here,
// not SOURCE_CITATION as in the pointer form.
TEST(SourceCitation, TextFormByVersion) {
  CheckRun run551(kTextCitation, true);
  EXPECT_EQ(CheckSourceCitationStructure(run551.ctx(), 1, 1, "A"), 8);
  EXPECT_EQ(run551.findings(), (Texts{
      "E 3 Das Kennzeichen 'PAGE' ist an dieser Stelle unzulässig.",
      "E 8 QUAY nur einmal in der SOURCE_DESCRIPTION zulässig.",
      "E 9 Im <MULTIMEDIA_LINK> fehlt die Angaben 'FILE'."}));

  // A second run keeps its findings apart from those of the 5.5.1 run.
  CheckRun run55(kTextCitation, false);
  EXPECT_EQ(CheckSourceCitationStructure(run55.ctx(), 1, 1, "A"), 8);
  EXPECT_EQ(run55.findings(), (Texts{
      "E 3 Das Kennzeichen 'PAGE' ist an dieser Stelle unzulässig.",
      "E 7 Das Kennzeichen 'QUAY' ist an dieser Stelle unzulässig.",
      "E 8 Das Kennzeichen 'QUAY' ist an dieser Stelle unzulässig.",
      "E 9 Das Kennzeichen 'OBJE' ist an dieser Stelle unzulässig."}));
}

TEST(SourceCitation, WithoutReportingOthersUnknownLinesPassSilently) {
  // FOO would be reported as an unknown tag with the default setting, as in the pointer test. With
  // reportOthers off only that kind of finding goes away; the repeated PAGE is still reported.
  CheckRun run({"0 @L1@ _LOC", "1 SOUR @S1@", "2 FOO", "2 PAGE 1", "2 BAR", "3 BAZ", "2 PAGE 2"});
  // The line below BAR is passed over with it, and the citation goes on to its second PAGE.
  EXPECT_EQ(CheckSourceCitationStructure(run.ctx(), 1, 1, "A", /*reportOthers=*/false), 6);
  EXPECT_EQ(run.findings(), Texts{"E 7 PAGE nur einmal in der SOURCE_CITATION zulässig."});
}

// ---------------------------------------------------------------------------------------------

const std::initializer_list<const char*> kMedia = {
    "0 @I1@ INDI",
    "1 OBJE @M1",
    "2 _PRIM",
    "2 _PRIM y",
    "1 OBJE",
    "2 FILE a.jpg",
    "3 FORM jpg",
    "4 MEDI photo",
    "4 MEDI painting",
    "3 FORM png",
    "2 FILE b.jpg",
    "3 _X-1",
    "4 Y",
    "2 TITL t",
    "2 TITL u",
    "2 _PRIM Y",
    "1 OBJE",
    "2 TITL only",
    "2 FILE c.png",
    "3 FORM png",
    "4 MEDI PHOTO",
    "4 _SUB",
    "5 SKIPPED",
    "4 MEDI map",
};

TEST(MultimediaLink, Findings551WithoutAddendum) {
  CheckRun run(kMedia, true, 0);
  WalkRecord(run.ctx(), "OBJE", CheckMultimediaLink);
  EXPECT_EQ(run.findings(), (Texts{
      "E 2 Für den OBJE-Record fehlt ein abschließendes @.",
      "E 2 Zum Kennzeichen _PRIM ist nur der Parameter 'Y' zulässig.",
      "E 4 Im MULTIMEDIA_LINK ist die Angabe _PRIM nur einmal zulässig.",
      "E 9 Angabe 'painting' hinter MEDI nicht zulässig.",
      "E 9 Angabe 'MEDI' hinter MEDI nicht zulässig.",
      "E 10 Im MULTIMEDIA_LINK ist die Angabe FORM nur einmal zulässig.",
      "E 12 Das Kennzeichen '_X-1' enthält unzulässige Zeichen.",
      "E 5 Zu FILE im <MULTIMEDIA_LINK> fehlt die FORM Angabe.",
      "E 15 Im MULTIMEDIA_LINK ist die Angabe TITL nur einmal zulässig.",
      "E 24 Angabe 'MEDI' hinter MEDI nicht zulässig."}));
}

TEST(MultimediaLink, AddendumAcceptsAnyMediaTypeAndCountsPrim) {
  CheckRun run(kMedia, true, 2);
  const CheckContext ctx = run.ctx();
  // Index 15 is the _PRIM line just before the next OBJE at index 16.
  EXPECT_EQ(CheckMultimediaLink(ctx, 1, 4, "A"), 15);
  EXPECT_EQ(CheckMultimediaLink(ctx, 1, 16, "A"), 23);  // to the end of the table
  EXPECT_EQ(run.findings(), (Texts{
      "E 9 Angabe 'MEDI' hinter MEDI nicht zulässig.",
      "E 10 Im MULTIMEDIA_LINK ist die Angabe FORM nur einmal zulässig.",
      "E 12 Das Kennzeichen '_X-1' enthält unzulässige Zeichen.",
      "E 5 Zu FILE im <MULTIMEDIA_LINK> fehlt die FORM Angabe.",
      "E 15 Im MULTIMEDIA_LINK ist die Angabe TITL nur einmal zulässig.",
      "E 24 Angabe 'MEDI' hinter MEDI nicht zulässig."}));
}

// The walk is given the general CheckMultimediaLink, and the version setting alone brings in the
// 5.5 rules, where FORM and FILE stand side by side below OBJE.
TEST(MultimediaLink, EmbeddedFormUnder55) {
  CheckRun run({
      "0 @I1@ INDI",
      "1 OBJE",
      "2 FORM jpg",
      "2 FORM gif",
      "2 FILE a",
      "2 FILE b",
      "2 NOTE text",
      "2 _PRIM Y",
      "1 OBJE",
      "1 OBJE @M1@",
      "2 _PRIM N",
      "1 OBJE",
      "2 TITL x",
  }, /*by551=*/false);
  WalkRecord(run.ctx(), "OBJE", CheckMultimediaLink);
  EXPECT_EQ(run.findings(), (Texts{
      "E 4 Im MULTIMEDIA_RECORD ist die Angabe FORM nur einmal zulässig.",
      "E 6 Im MULTIMEDIA_LINK ist die Angabe FILE nur einmal zulässig.",
      "E 9 Angabe FORM MULTIMEDIA_FORMAT fehlt",
      "E 9 Angabe FILE MULTIMEDIA_FILE_REFERENCE fehlt",
      "E 10 Zum Kennzeichen _PRIM ist nur der Parameter 'Y' zulässig.",
      "E 13 Angabe FORM MULTIMEDIA_FORMAT fehlt",
      "E 13 Angabe FILE MULTIMEDIA_FILE_REFERENCE fehlt"}));
}

// ---------------------------------------------------------------------------------------------

TEST(ChangeDate, Findings) {
  CheckRun run({
      "0 @F1@ FAM",
      "1 CHAN",
      "2 DATE 1 JAN 2000",
      "3 TIME 12:00",
      "3 _X-Y",
      "4 SKIP",
      "3 TIME 25:00",
      "2 NOTE @N1@",
      "2 DATE ABT 1 JAN 2000",
      "2 TIME 12:00",
      "1 CHAN",
      "2 NOTE x",
      "1 CHAN",
  });
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckChangeDateStructure(ctx, 1, 1, "A"), 9);
  EXPECT_EQ(CheckChangeDateStructure(ctx, 1, 10, "A"), 11);
  EXPECT_EQ(CheckChangeDateStructure(ctx, 1, 12, "A"), 12);
  EXPECT_EQ(run.findings(), (Texts{
      "E 5 Das Kennzeichen '_X-Y' enthält unzulässige Zeichen.",
      "E 7 Im CHANGE_DATE ist unter DATE die Angabe TIME nur einmal zulässig.",
      "E 7 Im CHANGE_DATE ist die Angabe hinter TIME unzulässig.",
      "E 9 Die Angabe zu <CHANGE_DATE> ist unzulässig.",
      "E 9 Im CHANGE_DATE ist die Angabe DATE nur einmal zulässig.",
      "E 10 Das Kennzeichen 'TIME' ist an dieser Stelle unzulässig.",
      "E 11 <CHANGE_DATE> (DATE) fehlt.",
      "E 13 <CHANGE_DATE> (DATE) fehlt."}));
}

TEST(ChangeDate, LineTwoLevelsBelowDateIsPassedOverAndTheChangeDateGoesOn) {
  // The table starts at level 1 with CHAN at index 0, so the check depends on the level it is
  // given and not on a record header above. Result 5 is the line below the refused tag, just
  // before NEXT.
  CheckRun run({"1 CHAN", "2 DATE 1 JAN 2000", "4 X", "2 NOTE after", "3 _BAD.TAG", "4 NEXT", "1 NEXT"});
  EXPECT_EQ(CheckChangeDateStructure(run.ctx(), 1, 0, "A"), 5);
  EXPECT_EQ(run.findings(), Texts{"E 5 Das Kennzeichen '_BAD.TAG' enthält unzulässige Zeichen."});
}

// ---------------------------------------------------------------------------------------------

// A place check that takes its line and the lines below it.
int TakePlace(const CheckContext& ctx, int level, int index, std::string_view) {
  while (ctx.hasLine(index + 1) && ctx.levelAt(index + 1) > level) ++index;
  // If nothing deeper follows, this is the index that came in. For PLAC at index 3 it is 4, the
  // FORM line, so the status walk resumes at NOTE.
  return index;
}

// The second PLAC is in lower case to show that tags are counted without regard to case, while the
// message repeats the tag as written.
const std::initializer_list<const char*> kStatus = {
    "0 @F1@ FAM",
    "1 _STAT married",
    "2 DATE 1 JAN 1900",
    "2 PLAC Berlin",
    "3 FORM City",
    "2 NOTE n",
    "2 SOUR @S1@",
    "3 PAGE 1",
    "2 DATE sometime",
    "2 plac again",
    "1 NEXT",
};

TEST(StatusStructure, WalksTheBlockBelowStat) {
  CheckRun run(kStatus, true, 1);
  // Unlike the other checks, this one takes the level above its own line: 0 for a _STAT at level
  // 1.
  EXPECT_EQ(CheckStatusStructure(run.ctx(), 0, 1, "A", TakePlace), 9);
  EXPECT_EQ(run.findings(), (Texts{
      "E 9 Die Angabe zu <DATE_VALUE>ist unzulässig.",
      "E 9 Unter _STAT darf es das Kennzeichen DATE nur einmal geben.",
      "E 10 Unter _STAT darf es das Kennzeichen plac nur einmal geben."}));
}

TEST(StatusStructure, PlacesGoToThePlaceStructure) {
  CheckRun run(kStatus, true, 1);
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckStatusStructure(ctx, 0, 1, "A"), 9);
  EXPECT_EQ(CheckStatusStructure(ctx, 0, 10, "A"), 10);  // nothing below
  EXPECT_EQ(CheckStatusStructure(ctx, 0, 20, "A"), 20);  // beyond the table
  // The two calls that have nothing to walk must add no findings, so the total stays at three.
  EXPECT_EQ(run.findings().size(), 3u);
}

int ThrowingPlace(const CheckContext&, int, int, std::string_view) { throw std::runtime_error("place check failed"); }

TEST(StatusStructure, AFailedCheckReturnsItsOwnLineSoTheCallerMovesOn) {
  test::FailureCollector failures;
  CheckRun run(kStatus, true, 1);
  const CheckContext ctx = run.ctx();
  // The exception is raised at PLAC, index 3, yet the result is the index of _STAT, not the place
  // reached so far.
  EXPECT_EQ(CheckStatusStructure(ctx, 0, 1, "A", ThrowingPlace), 1);  // never 0: the header is not re-walked
  Walk record = Walk::Record(ctx, 0, "A");
  std::vector<int> seen;
  while (record.next()) {
    seen.push_back(record.index());
    record.setLast(CheckStatusStructure(ctx, 0, record.index(), "A", ThrowingPlace));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 10}));
  // The exception does not leave the check, so this record is the only sign that it happened.
  EXPECT_FALSE(failures.locations().empty());
}

// ---------------------------------------------------------------------------------------------

TEST(UniqueIdentifier, LengthAndCheckDigits) {
  // A null finding means that the value must pass without any.
  struct Case { const char* value; const char* finding; };
  // The first value shows the sum: its sixteen bytes add up to 2040, whose low byte is F8, and
  // their running sums add up to 11560, whose low byte is 28, giving the ending F828. Length is
  // counted in characters: the value starting with a two-byte letter has 37 bytes but 36
  // characters, so it fails on the sum. Its literal is split because a hex escape would otherwise
  // swallow the digits that follow.
  const Case cases[] = {
      {"00112233445566778899AABBCCDDEEFFF828", nullptr},
      {"00112233445566778899aabbccddeefff828", nullptr},
      {"000000000000000000000000000000000000", nullptr},
      {"000000000000000000000000000000010101", nullptr},
      {"00112233445566778899AABBCCDDEEFFF829", "N 8 Checksumme der _UID fehlerhaft."},
      {"123e4567-e89b-12d3-a456-426614174000", "N 8 Checksumme der _UID fehlerhaft."},
      {"\xC3\xA4" "0112233445566778899AABBCCDDEEFFF828", "N 8 Checksumme der _UID fehlerhaft."},
      {"00112233445566778899AABBCCDDEEFF", "N 8 Die _UID ist nicht 36 Zeichen lang."},
      {"", "N 8 Die _UID ist nicht 36 Zeichen lang."},
  };
  for (const Case& c : cases) {
    CheckRun run({"0 @I1@ INDI", "1 NAME", "1 SEX", "1 BIRT", "2 DATE", "1 DEAT", "1 CHAN", "1 _UID"});
    // The value is passed in directly, so the _UID line in the table can stay empty.
    UIDCheck(run.ctx(), c.value, 7);
    EXPECT_EQ(run.findings("_UID"), c.finding ? Texts{c.finding} : Texts{}) << c.value;
  }
}

}  // namespace
}  // namespace vnt
