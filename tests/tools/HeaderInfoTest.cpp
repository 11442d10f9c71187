/*
 * Feeds small GEDCOM line tables to ReadHeader and ReadCorporationAddress and compares the facts
 * they return. ReadHeader collects display texts, with "-" standing for a fact the header lacks,
 * and addressLine, a table index counted from 0. ReadCorporationAddress takes such an index as its
 * start and walks the lines below it. The cases cover a full header, missing and odd lines, and
 * tables that end early.
 */
#include <gtest/gtest.h>

#include "TestLines.h"
#include "tools/HeaderInfo.h"

using namespace vnt;
using namespace vnt::tools;
using vnt::test::Lines;

TEST(HeaderInfo, RegularHeader) {
  const LineTable lines = Lines({
      "0 HEAD", "1 SOUR PROG", "2 VERS 5.1", "2 NAME Prog Deluxe", "2 CORP Acme", "3 ADDR Main St 1",
      "4 CITY Town", "3 PHON 123", "1 DEST ANY", "1 DATE 1 JAN 2020", "2 TIME 12:00", "1 SUBM @U1@",
      "1 FILE x.ged", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 CHAR utf-8", "1 LANG German",
      "1 PLAC", "2 FORM Ort, Kreis", "1 NOTE first", "2 CONT second", "2 CONC  third", "0 @I1@ INDI",
      "1 NOTE never read"});
  const HeaderFacts h = ReadHeader(lines);
  EXPECT_EQ(h.source, "PROG");
  EXPECT_EQ(h.sourceVersion, "5.1");
  EXPECT_EQ(h.sourceName, "Prog Deluxe");
  EXPECT_EQ(h.corporation, "Acme");
  // Index 5 is "3 ADDR Main St 1", the first line below CORP, with "0 HEAD" as index 0.
  EXPECT_EQ(h.addressLine, 5);
  EXPECT_EQ(h.destination, "ANY");
  EXPECT_EQ(h.dateTime, "1 JAN 2020 / 12:00");
  EXPECT_EQ(h.submitter, "@U1@");
  EXPECT_EQ(h.submission, "-");
  EXPECT_EQ(h.copyright, "-");
  EXPECT_EQ(h.file, "x.ged");
  EXPECT_EQ(h.gedcom, "5.5.1 LINEAGE-LINKED");
  EXPECT_EQ(h.charset, "utf-8");
  EXPECT_FALSE(h.charsetInvalid);
  EXPECT_EQ(h.language, "German");
  EXPECT_EQ(h.placeForm, "Ort, Kreis");
  // CONT starts a new line while CONC joins directly; the blank before "third" is the second of
  // the two after CONC, so it belongs to the value.
  EXPECT_EQ(h.note, "first\nsecond third");
}

TEST(HeaderInfo, EdgeCases) {
  // A record line first, or nothing at all: every fact stays "-", no address.
  for (const LineTable& lines : {Lines({"0 @I1@ INDI", "1 SOUR X"}), Lines({})}) {
    const HeaderFacts h = ReadHeader(lines);
    EXPECT_EQ(h.source, "-");
    EXPECT_EQ(h.addressLine, -1);
  }
  struct CharsetCase {
    const char* line;
    const char* shown;
    bool invalid;
  };
  // The value is shown as written, trailing blank included, and that blank makes the charset
  // invalid. A CHAR without a value shows an empty text, not "-". Letter case matters neither in
  // the tag nor in the value.
  for (const CharsetCase& c : {CharsetCase{"1 CHAR ANSI", "ANSI", true}, CharsetCase{"1 CHAR", "", true},
                               CharsetCase{"1 CHAR UTF-8 ", "UTF-8 ", true},
                               CharsetCase{"1 char unicode", "unicode", false}}) {
    const HeaderFacts h = ReadHeader(Lines({"0 HEAD", c.line, "0 TRLR"}));
    EXPECT_EQ(h.charset, c.shown) << c.line;
    EXPECT_EQ(h.charsetInvalid, c.invalid) << c.line;
  }
  const HeaderFacts h = ReadHeader(Lines({"0 HEAD", "1 CHAR UNICODE", "2 VERS 2.0", "1 GEDC", "2 VERS 5.5",
                                          "1 PLAC", "1 SOUR ID", "2 DATA Src", "3 DATE 2000", "2 CORP C",
                                          "2 VERS 7", "0 TRLR"}));
  EXPECT_EQ(h.charset, "UNICODE / 2.0");
  // Version and form are joined by a blank, which stays when FORM is absent.
  EXPECT_EQ(h.gedcom, "5.5 ");
  EXPECT_EQ(h.placeForm, "-");
  EXPECT_EQ(h.sourceName, "ID");  // no NAME: the identifier
  EXPECT_EQ(h.sourceVersion, "7");
  EXPECT_EQ(h.addressLine, -1);  // DATA alone, or a CORP without sub-lines, shows no address
}

TEST(HeaderInfo, TableEndingInsideTheHeaderIsRead) {
  // No look-ahead reads past the last line.
  for (const char* last : {"1 SOUR X", "1 DATE 2000", "1 CHAR ANSEL", "1 PLAC", "1 GEDC", "1 NOTE n"}) {
    const HeaderFacts h = ReadHeader(Lines({"0 HEAD", "1 LANG en", last}));
    EXPECT_EQ(h.language, "en") << last;
  }
  const HeaderFacts h = ReadHeader(Lines({"0 HEAD", "1 SOUR X", "2 CORP C", "3 PHON 1"}));
  // PHON at index 3 is enough for an address; no ADDR is needed, even on the table's last line.
  EXPECT_EQ(h.addressLine, 3);
}

TEST(CorporationAddress, FillsFieldsAndStopsAtTheStructureEnd) {
  const LineTable lines = Lines({
      "0 HEAD", "1 SOUR X", "2 CORP Acme", "3 ADDR Main St", "4 CONT line 1", "4 cont", "4 CONC gone",
      "4 CITY Town", "4 PHON wrong level", "3 ADR1 wrong level", "3 PHON 1", "3 phon 2", "3 PHON 3",
      "3 PHON 4", "3 EMAIL a@b", "3 WWW w", "2 VERS 1", "3 FAX not ours", "1 PHON not ours", "0 TRLR"});
  const CorporationAddress a = ReadCorporationAddress(lines, 3);
  EXPECT_EQ(a.addr, "Main St");
  // Each CONT adds its text and a line end, so the empty one adds a bare "\n"; CONC adds nothing.
  EXPECT_EQ(a.cont, "line 1\n\n");
  EXPECT_EQ(a.city, "Town");
  EXPECT_EQ(a.adr1, "");
  // There are three slots, so the fourth level 3 PHON is dropped, and the PHON at level 4 takes
  // none.
  EXPECT_EQ(a.phones, (std::array<std::string, 3>{"1", "2", "3"}));
  EXPECT_EQ(a.emails[0], "a@b");
  EXPECT_EQ(a.webs[0], "w");
  // "2 VERS 1" closes the corporation, so the level 3 FAX after it is not taken.
  EXPECT_EQ(a.faxes[0], "");
  // An index outside the table (lines removed since) gives an empty address.
  EXPECT_EQ(ReadCorporationAddress(lines, 99).addr, "");
  EXPECT_EQ(ReadCorporationAddress(lines, -1).addr, "");
  // The walk ends at the table's end too.
  EXPECT_EQ(ReadCorporationAddress(Lines({"3 ADDR x"}), 0).addr, "x");
}
