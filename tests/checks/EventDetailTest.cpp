// The event detail, address and association structures on small fixtures, with the exact findings
// (category, line number, German text) in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckTestSupport.h"
#include "checks/EventDetail.h"

namespace vnt {
namespace {

using test::CheckRun;
using test::Texts;

// CheckRun::findings adds this suffix when a finding's area is not the expected "A". Malformed
// links are filed under an area of their own, so their expected texts need it.
const std::string kWrongLink = " [area Fehlerhafter Verweis]";

// The detail below the event line at index 1 (level 1).
int Detail(const CheckRun& run, const EventOwner& owner, SubCheck place = nullptr) {
  return CheckEventDetail(run.ctx(), 1, 2, "A", owner, place);
}

// Repeats are counted whether or not the earlier value was valid: "AGE abc" is reported for its
// value, and the valid "AGE 42y" after it as a second AGE. Case is ignored for tags and for RESN
// values, so "type b" repeats TYPE and "Privacy" is accepted as a value.
TEST(EventDetail, IndividualEventBy551) {
  CheckRun run({
      "0 @I1@ INDI",
      "1 BIRT",
      "2 TYPE a",
      "2 type b",
      "2 DATE 1 JAN 1900",
      "3 TIME 10:00",
      "2 DATE foo",
      "2 AGE abc",
      "2 AGE 42y",
      "2 RESN lock",
      "2 RESN Privacy",
      "2 PHON 1", "2 PHON 2", "2 PHON 3", "2 PHON 4",
      "2 FAMC F1",
      "2 FAMC @F1@",
      "2 EMAIL a@b.de",
      "1 DEAT",
  });
  EXPECT_EQ(Detail(run, {true, false, "BIRT"}), 17);
  EXPECT_EQ(run.findings(), (Texts{
      "E 4 Im <EVENT_DETAIL> ist die Angabe TYPE nur einmal zulässig.",
      "E 6 Das Kennzeichen 'TIME' ist an dieser Stelle unzulässig.",
      "E 7 Die Angabe zu <DATE_VALUE>ist unzulässig.",
      "E 7 Im <EVENT_DETAIL> ist die Angabe DATE nur einmal zulässig.",
      "E 8 Der hinter AGE angegebene Text ist unzulässig.    (abc)",
      "E 9 im <INDIVIDUAL_EVENT_DETAIL> ist die Angabe AGE nur einmal zulässig.",
      "E 10 Der Text hinter RESN ist unzulässig.",
      "E 11 Im <EVENT_DETAIL> ist die Angabe RESN nur einmal zulässig.",
      "E 15 In der <ADDRESS_STRUCTURE> ist die Angabe 'PHON' nur dreimal zulässig.",
      "E 16 Verweise müssen in @-Zeichen eingeschlossen sein." + kWrongLink,
      "E 17 Unter BIRT darf FAMC nur einmal vorkommen.",
      "E 18 In der <ADDRESS_STRUCTURE> ist die Angabe 'PHON' nur zulässig, wenn eine ADDRESS_LINE (ADDR) angegeben ist.",
      "E 18 In der <ADDRESS_STRUCTURE> ist die Angabe 'EMAIL' nur zulässig, wenn eine ADDRESS_LINE (ADDR) angegeben ist."}));
}

TEST(EventDetail, FamilyEventBy55) {
  CheckRun run({
      "0 @F1@ FAM",
      "1 MARR",
      "2 HUSB",
      "3 AGE 42y",
      "3 AGE abc",
      "3 NOTE x",
      "2 WIFE",
      "2 AGE abc",
      "2 AGE 1y",
      "2 EMAIL a@b.de",
      "2 FAMC @F2@",
      "2 ADDR",
      "2 ADDR",
      "2 PHON 1",
  }, /*by551=*/false);
  EXPECT_EQ(Detail(run, {false, true, ""}), 13);
  EXPECT_EQ(run.findings(), (Texts{
      "E 5 Der hinter AGE angegebene Text ist unzulässig.    (abc)",
      "E 6 Das Kennzeichen 'NOTE' ist an dieser Stelle unzulässig.",
      "E 9 im <INDIVIDUAL_EVENT_DETAIL> ist die Angabe AGE nur einmal zulässig.",
      "E 10 Das Kennzeichen 'EMAIL' ist in GEDCOM 5.5 unzulässig.",
      "E 11 Das Kennzeichen 'FAMC' ist an dieser Stelle unzulässig."}));
}

// The same lines are run under both addendum releases, so each difference in the findings comes
// from the release alone. ASSO and a PHON without ADDR pass in both.
TEST(EventDetail, AddendumRules) {
  const std::initializer_list<const char*> lines = {
      "0 @I1@ INDI",
      "1 FACT Farmer",
      "2 DATE 1900",
      "3 TIME 10:00",
      "2 _WITN @I2@",
      "2 _WITN @I3@",
      "2 ASSO @I4@",
      "3 RELA Witness",
      "2 HUSB",
      "2 PHON 1",
  };
  CheckRun r1(lines, true, 1);
  // FACT needs a TYPE somewhere in its detail. Its absence is certain only at the end, so it is
  // reported at the last line, 10, rather than at the FACT line.
  EXPECT_EQ(Detail(r1, {true, false, "FACT"}), 9);
  EXPECT_EQ(r1.findings(), (Texts{  // TIME accepted, _WITN a user tag
      "E 9 Das Kennzeichen 'HUSB' ist an dieser Stelle unzulässig.",
      "E 10 Für die Kennzeichen FACT und IDNO ist eine TYPE-Angabe vorgeschrieben."}));

  CheckRun r2(lines, true, 2);
  Detail(r2, {true, false, "FACT"});
  EXPECT_EQ(r2.findings(), (Texts{
      "E 4 Das Kennzeichen 'TIME' ist an dieser Stelle unzulässig.",
      "E 6 Im <EVENT_DETAIL> ist die Angabe _WITN nur einmal zulässig.",
      "E 9 Das Kennzeichen 'HUSB' ist an dieser Stelle unzulässig.",
      "E 10 Für die Kennzeichen FACT und IDNO ist eine TYPE-Angabe vorgeschrieben."}));
}

// The check's signature leaves no room for a counter, so it lives here and must be reset before
// each run that reads it.
int placeCalls = 0;
// A place check that takes its line and the one below it.
int CountingPlace(const CheckContext&, int, int index, std::string_view) {
  ++placeCalls;
  // A sub-check returns the last index it has dealt with, and the walk goes on after it. For PLAC
  // at index 7 that is 8, so FORM is not examined again and FAMC at 9 comes next.
  return index + 1;
}

TEST(EventDetail, AdoptionLinksAndPlaces) {
  CheckRun run({
      "0 @I1@ INDI",
      "1 ADOP",
      "2 FAMC @F1",
      "3 ADOP BOTH",
      "3 ADOP mother",
      "3 ADOP WIFE#BOTH",
      "3 ADOP BOTH ",  // the value is the word after the tag: a trailing blank does not change it
      "2 PLAC Town",
      "3 FORM City",
      "2 FAMC F1@",
      "1 DEAT",
  });
  placeCalls = 0;
  // The owner's tag is recognised in lower case, so the ADOP lines below FAMC are accepted, and
  // messages quote it as given: "Unter adop".
  EXPECT_EQ(Detail(run, {true, false, "adop"}, CountingPlace), 9);
  EXPECT_EQ(placeCalls, 1);
  EXPECT_EQ(run.findings(), (Texts{
      "E 3 Verweise müssen mit einem @-Zeichen enden." + kWrongLink,
      "E 5 Angabe hinter ADOP unzulässig.",
      "E 6 Angabe hinter ADOP unzulässig.",
      "E 10 Verweise müssen mit einem @-Zeichen beginnen." + kWrongLink,
      "E 10 Unter adop darf FAMC nur einmal vorkommen."}));
  // Without a place check the place is passed over with its lines.
  CheckRun bare({"0 @I1@ INDI", "1 BIRT", "2 PLAC Town", "3 FORM City", "2 CAUS x", "2 CAUS y"});
  EXPECT_EQ(Detail(bare, {true, false, "BIRT"}), 5);
  EXPECT_EQ(bare.findings(), (Texts{"E 6 Im <EVENT_DETAIL> ist die Angabe CAUS nur einmal zulässig."}));
}

TEST(EventDetail, Bounds) {
  // The result is the last index examined, or the one before the start when there was nothing to
  // examine, so a caller can always go on at the result plus one.
  CheckRun run({"0 @I1@ INDI", "1 BIRT", "1 DEAT", "2 DATE 1900"});
  const CheckContext ctx = run.ctx();
  EXPECT_EQ(CheckEventDetail(ctx, 1, 2, "A", {}), 1);  // first line is no detail line
  EXPECT_EQ(CheckEventDetail(ctx, 1, 3, "A", {}), 3);  // the table ends inside the detail
  EXPECT_EQ(CheckEventDetail(ctx, 1, 4, "A", {}), 3);  // nothing left to examine
  EXPECT_TRUE(run.findings().empty());
}

// ---------------------------------------------------------------------------------------------

struct Case {
  std::vector<const char*> lines;  // below "0 @R1@ REPO", "1 ADDR" (or the association line)
  bool by551;
  int addendum;
  Texts expected;
};

void RunCases(const char* head, SubCheck check, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    CheckRun run({"0 @X@ INDI", head}, c.by551, c.addendum);
    for (const char* line : c.lines) run.lines.append(line);
    // A line on the head's level follows the structure, so the check must stop there and not just
    // at the end of the table.
    run.lines.append("1 NOTE next");
    const int last = check(run.ctx(), 1, 1, "A");
    // Five lines give 6, and a case without lines gives 1, the head itself.
    EXPECT_EQ(last, static_cast<int>(c.lines.size()) + 1) << c.lines.size();
    EXPECT_EQ(run.findings(), c.expected) << (c.lines.empty() ? "" : c.lines.front());
  }
}

TEST(AddressStructure, Cases) {
  const std::string cont3 = "In der <ADDRESS_STRUCTURE> ist die Angabe 'CONT' nur dreimal zulässig.";
  const std::vector<const char*> fiveCont = {"2 CONT a", "2 CONT b", "2 CONT c", "2 CONT d", "2 CONT e"};
  RunCases("1 ADDR Street", CheckAddressStructure, {
      {fiveCont, true, 0, {"E 6 " + cont3, "E 7 " + cont3}},
      {fiveCont, false, 0, {}},
      {fiveCont, true, 2, {}},
      {{"2 CITY A", "2 city B"}, true, 0, {"E 4 In der <ADDRESS_STRUCTURE> ist die Angabe city nur einmal zulässig."}},
      {{"2 ADR3 A", "2 ADR3 B"}, true, 0, {"E 4 In der <ADDRESS_STRUCTURE> ist die Angabe ADR3 nur einmal zulässig."}},
      {{"2 ADR3 A", "2 ADR3 B"}, false, 0, {"E 3 Das Kennzeichen 'ADR3' ist an dieser Stelle unzulässig.",
                                            "E 4 Das Kennzeichen 'ADR3' ist an dieser Stelle unzulässig."}},
      {{"2 _NAME A", "2 _NAME B"}, true, 1, {"E 4 In der <ADDRESS_STRUCTURE> ist die Angabe _NAME nur einmal zulässig."}},
      {{"2 _NAME A", "2 _NAME B"}, true, 0, {}},
      {{"2 CONT a", "3 CONC b", "2 POST 1", "2 POST 2"}, true, 0,
       {"E 3 Das Kennzeichen CONT erlaubt keine Unterstruktur.",
        "E 6 In der <ADDRESS_STRUCTURE> ist die Angabe POST nur einmal zulässig."}},
      {{}, true, 0, {}},
  });
}

// What is missing is reported at the ASSO line, 2, but decided only after the lines below it have
// been walked. That is why an "E 2" can come after "E 4" and "E 6" in the expected order. TYPE is
// demanded under 5.5 and out of place under 5.5.1.
TEST(AssociationStructure, Cases) {
  const std::string typeRequired =
      "In der ASSOCIATION_STRUCTURE ist die Angabe des  RECORD_TYPE (TYPE) zwingend erforderlich.";
  const std::string relaMissing = "In der ASSOCIATION_STRUCTURE  fehlt das Kennzeichen RELA.";
  RunCases("1 ASSO @I2@", CheckAssociationStructure, {
      {{"2 RELA godfather"}, true, 0, {}},
      {{"2 RELA godfather"}, false, 0, {"E 2 " + typeRequired}},
      {{"2 RELA godfather", "2 TYPE INDI"}, false, 0, {}},
      {{"2 RELA godfather", "2 TYPE INDI"}, true, 0, {"E 4 Das Kennzeichen 'TYPE' ist an dieser Stelle unzulässig."}},
      {{}, false, 0, {"E 2 " + relaMissing, "E 2 " + typeRequired}},
      {{"2 rela a", "2 RELA b", "2 TYPE INDI", "2 TYPE FAM"}, false, 0,
       {"E 4 In der ASSOCIATION_STRUCTURE ist die Angabe RELA nur einmal zulässig.",
        "E 6 In der ASSOCIATION_STRUCTURE ist die Angabe des  RECORD_TYPE (TYPE) nur einmal zuläsig.",
        "E 2 " + typeRequired}},
      {{"2 RELA a", "3 CONC b", "2 NOTE n", "3 CONT m", "2 SOUR @S1@", "3 PAGE 4"}, true, 0, {}},
      {{"2 RELA a", "3 DATE 1900"}, true, 0, {"E 4 Das Kennzeichen 'DATE' ist an dieser Stelle unzulässig."}},
  });
}

TEST(AssociationStructure, EndOfTable) {
  CheckRun run({"0 @I1@ INDI", "1 ASSO @I2@"}, false);
  EXPECT_EQ(CheckAssociationStructure(run.ctx(), 1, 1, "A"), 1);
  // A start past the table comes back unchanged, unlike CheckEventDetail, and adds nothing: both
  // findings below stem from the first call.
  EXPECT_EQ(CheckAssociationStructure(run.ctx(), 1, 5, "A"), 5);
  EXPECT_EQ(run.findings(), (Texts{
      "E 2 In der ASSOCIATION_STRUCTURE  fehlt das Kennzeichen RELA.",
      "E 2 In der ASSOCIATION_STRUCTURE ist die Angabe des  RECORD_TYPE (TYPE) zwingend erforderlich."}));
}

}  // namespace
}  // namespace vnt
