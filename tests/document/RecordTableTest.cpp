/*
 * Checks the table of records that BuildRecordTable makes from the lines of a GEDCOM text. Each
 * test but the ones for adopt and for the number helpers fills a LineTable, builds from it and
 * reads the two results side by side: the index, with its rows and one dictionary per record type,
 * and the persons, whose slots the INDI entries name by number. The build also edits the lines it
 * is given, so some tests read the line table again afterwards. Expected line numbers are
 * zero-based positions in the text; person numbers start at 1.
 */
#include <gtest/gtest.h>

#include "core/TextOps.h"

#include <string>
#include <vector>

#include "document/RecordTableBuild.h"

namespace vnt {
namespace {

// Appends in order, so a line's position in the braces of a test is the line number the build
// reports for it.
LineTable table(const std::vector<std::string>& lines) {
  LineTable t;
  for (const auto& line : lines) t.append(line);
  return t;
}

// The key is the identifier as written plus the type in capitals. The type must end the line,
// trailing blanks aside, and follow the identifier after one blank; only NOTE may have text behind
// it. "@ NOTE" further along the line counts as well, which is why the SOUR line goes in as "@S1@
// NOTE".
TEST(RecordTable, LevelZeroLinesEnterTheirTypeWithTheirKey) {
  struct Case {
    std::string line;
    const char* type;  // nullptr: no dictionary
    std::string key;
  };
  const std::vector<Case> cases = {
      {"0 @F12@ FAM", "FAM", "@F12@ FAM"},
      {"0 @f1@ fam", "FAM", "@f1@ FAM"},
      {"0 @F2@ FAM   ", "FAM", "@F2@ FAM"},
      {"0 @N1@ NOTE This is a note", "NOTE", "@N1@ NOTE"},
      {"0 @N2@ NOTE", "NOTE", "@N2@ NOTE"},
      {"0 @L1@ _LOC", "_LOC", "@L1@ _LOC"},
      {"0 @S1@ SOUR see @ NOTE", "NOTE", "@S1@ NOTE"},
      {"0 @R1@ REPO", "REPO", "@R1@ REPO"},
      {"0 @U1@ SUBM", "SUBM", "@U1@ SUBM"},
      {"0 @U2@ SUBN", "SUBN", "@U2@ SUBN"},
      {"0 @M1@ OBJE", "OBJE", "@M1@ OBJE"},
      {"0 @F1@ FAM extra", nullptr, ""},
      {"0 @F3@  FAM", nullptr, ""},
      {"0 FAM", nullptr, ""},
      {"0 HEAD", nullptr, ""},
      {"0 @X1@ _CUSTOM", nullptr, ""},
  };
  for (const Case& c : cases) {
    LineTable lines = table({c.line});
    RecordTableBuild build = BuildRecordTable(lines);
    // A level 0 line makes a row even when no dictionary takes it, as with "0 HEAD".
    ASSERT_EQ(build.index->rows.size(), 1u) << c.line;
    // Summed over all types, so a line that enters a second dictionary besides the expected one
    // fails the count below.
    std::size_t entered = 0;
    for (RecordType type : kAllRecordTypes) {
      const RecordDictionary& dictionary = build.index->dictionary(type);
      entered += dictionary.size();
      if (c.type && RecordTypeName(type) == c.type) {
        ASSERT_EQ(dictionary.size(), 1u) << c.line;
        EXPECT_EQ(dictionary.at(0).key, c.key);
        // The build takes the room for its keys from their lengths, made without the keys.
        EXPECT_EQ(RecordKeyLength(c.line, type), c.key.size()) << c.line;
        EXPECT_EQ(dictionary.line(c.key), 0);
        EXPECT_EQ(dictionary.ordinal(c.key), 0);
      }
    }
    EXPECT_EQ(entered, c.type ? 1u : 0u) << c.line;
  }
  // Lines that are malformed, empty or not at level 0: what key they give is left open here, but
  // the length must agree with it for each type.
  for (const char* line : {"0 FAM", "0 @F1 FAM", "1 FAMC @F7@", "@@", "0 @@ INDI", ""})
    for (RecordType type : kAllRecordTypes) EXPECT_EQ(RecordKeyLength(line, type), RecordKey(line, type).size()) << line;
}

TEST(RecordTable, OrdinalsLinesAndPersonsWithRepeatedIdentifiers) {
  LineTable lines = table({"0 HEAD", "0 @I1@ INDI", "0 @I2@ INDI", "0 @F1@ FAM", "0 @i1@ INDI", "0 @I3@ INDI",
                           "0 @I1@ FAM", "0 TRLR"});
  RecordTableBuild build = BuildRecordTable(lines);
  const RecordDictionary& indi = build.index->DictionaryINDI();
  ASSERT_EQ(indi.size(), 3u);
  // An entry's ordinal is the number of keys present when it was last entered, so it need not be
  // unique. @I1@ starts at 0 and is entered again by "@i1@" when two keys are in, giving 2; @I3@
  // is new but also finds two keys, giving 2 as well.
  EXPECT_EQ(indi.ordinal("@I1@ INDI"), 2);
  EXPECT_EQ(indi.ordinal("@I2@ INDI"), 1);
  EXPECT_EQ(indi.ordinal("@I3@ INDI"), 2);
  EXPECT_EQ(indi.line("@I1@ INDI"), 4);  // the later record
  EXPECT_EQ(indi.at(0).key, "@I1@ INDI");  // keeps its first position
  // Each entry names its own person, whatever the repeats before it.
  EXPECT_EQ(build.persons->personCount(), 4u);
  // Persons are counted per INDI line, repeats included: @I1@ 1, @I2@ 2, @i1@ 3, @I3@ 4. The entry
  // follows its latest record, hence 3, and the first @I1@ stays in slot 1 with no entry naming
  // it.
  EXPECT_EQ(indi.person("@I1@ INDI"), 3);
  EXPECT_EQ(indi.person("@I3@ INDI"), 4);
  EXPECT_EQ((*build.persons->table())[4].Indexnummer, "@I3@");
  // The same identifier as a family is its own record.
  EXPECT_EQ(build.index->DictionaryFAM().size(), 2u);
  EXPECT_EQ(build.index->buttonCaption(RecordType::FAM), "FAM (2)");
  EXPECT_EQ(build.index->buttonCaption(RecordType::SUBN), "SUBN (0)");
  EXPECT_FALSE(indi.contains("@I1@ FAM"));
}

// Filling a dictionary in one go with adopt must equal calling set record by record, repeats
// included. By the rule of the test above, the six keys leave four entries: A with ordinal 2, B
// with 3, C with 2 and D with 3, in that order.
TEST(RecordTable, AdoptGivesWhatSetGives) {
  RecordDictionary one, two;
  std::vector<RecordEntry> records;
  const std::vector<std::string> keys = {"@A@ INDI", "@B@ INDI", "@a@ INDI", "@C@ INDI", "@B@ INDI", "@D@ INDI"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    one.set(keys[i], static_cast<LineIndex>(i * 10), static_cast<std::int64_t>(i + 1));
    // The ordinal is handed over as 0 throughout, so adopt has to work it out itself to match.
    records.push_back(RecordEntry{keys[i], 0, static_cast<LineIndex>(i * 10), static_cast<std::int64_t>(i + 1)});
  }
  two.adopt(records);
  ASSERT_EQ(one.size(), two.size());
  for (std::size_t k = 0; k < one.size(); ++k) {
    EXPECT_EQ(one.at(k).key, two.at(k).key);
    EXPECT_EQ(one.at(k).ordinal, two.at(k).ordinal);
    EXPECT_EQ(one.at(k).line, two.at(k).line);
    EXPECT_EQ(one.at(k).person, two.at(k).person);
  }
}

TEST(RecordTable, RowsEndAtTheTrailer) {
  LineTable lines = table({"  0 HEAD", "1 SOUR X", "0 @I1@ INDI", "Welcome text without number", "", "   0 trlr  ",
                           "0 @I2@ INDI", "  1 NAME After /Trailer/"});
  RecordTableBuild build = BuildRecordTable(lines);
  const auto& rows = build.index->rows;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].line, 0);
  EXPECT_EQ(rows[1].line, 2);
  EXPECT_EQ(rows[2].line, 3);  // no leading number reads as level 0
  EXPECT_EQ(rows[3].line, 4);  // an empty line too
  EXPECT_EQ(rows[4].line, 5);
  EXPECT_TRUE(rows[4].trailer);
  EXPECT_FALSE(rows[3].trailer);
  // Visited lines lose their leading blanks; lines after the trailer are not visited.
  EXPECT_EQ(lines[0], "0 HEAD");
  // Only leading blanks go; the trailing ones stay in the table.
  EXPECT_EQ(lines[5], "0 trlr  ");
  EXPECT_EQ(lines[7], "  1 NAME After /Trailer/");
  EXPECT_EQ(build.persons->personCount(), 1u);
  EXPECT_EQ(build.index->DictionaryINDI().size(), 1u);

  // Text after TRLR makes it an ordinary level 0 line, so the build goes on and the record behind
  // it gets the third row.
  LineTable withWord = table({"0 HEAD", "0 TRLR X", "0 @I1@ INDI"});
  RecordTableBuild more = BuildRecordTable(withWord);
  EXPECT_EQ(more.index->rows.size(), 3u);
  EXPECT_FALSE(more.index->rows[1].trailer);

  LineTable empty;
  RecordTableBuild none = BuildRecordTable(empty);
  EXPECT_TRUE(none.index->rows.empty());
  // Slot 0 is always there and belongs to nobody, so a table without persons has size 1 while
  // personCount() is 0.
  EXPECT_EQ(none.persons->table()->size(), 1u);
  EXPECT_FALSE(none.stopped);
}

// Only level 1 lines inside an INDI record, and the level 2 date of an event, fill a person. The
// submitter's name therefore goes nowhere, and p1 is the first INDI. Where a field is given more
// than once, the later line wins.
TEST(RecordTable, PersonFieldsFromNameEventAndSexLines) {
  LineTable lines = table({
      "0 HEAD",
      "0 @U1@ SUBM",
      "1 NAME Submitter /Name/",
      "0 @I1@ INDI",
      "1 NAME First /Person/ Jr",
      "1 SEX  M  ",
      "1 BIRT",
      "2 PLAC Here",
      "1 BIRT",
      "2 DATE 1 JAN 1900  ",
      "1 chra",
      "2 date 2 JAN 1900",
      "1 BURI",
      "2 DATE 5 MAY 1980",
      "1 CREM",
      "2 DATE 6 MAY 1980",
      "1 DEAT",
      "2 SOUR @S1@",
      "3 DATE 1 JAN 2000",
      "1 NAME Second /Name",
      "0 @I2@ INDI",
      "1 BIRT",
      "2 DATE 3 MAR 1950",
      "1 BIRT",
      "0 @I3@ INDI",
      "1 NAME /Only/ Given",
      "STRAY",
      "1 SEX F",
      "0 @I4@ INDI",
      "1 NAME Just Given  ",
      "1 DEAT",
      "2 DATE 9 SEP 1999",
  });
  RecordTableBuild build = BuildRecordTable(lines);
  // Holds the table for the references taken below. From here on the name hides the helper
  // table(), so lines must be made before it.
  const std::shared_ptr<const PersonTable> table = build.persons->table();
  const PersonTable& persons = *table;
  ASSERT_EQ(persons.personCount(), 4u);
  EXPECT_TRUE(persons[0].Indexnummer.empty());

  const Datensatz& p1 = persons[1];
  EXPECT_EQ(p1.Indexnummer, "@I1@");
  EXPECT_EQ(p1.GEDCOMzeile, 19);  // the last name line decides
  EXPECT_EQ(p1.Vornamen, "Second ");
  EXPECT_EQ(p1.Nachname, "Name");
  // The sex value loses its blanks on both sides, while dates and given names keep their trailing
  // ones.
  EXPECT_EQ(p1.Geschlecht, "M");
  EXPECT_EQ(p1.Geburtsdatum, "1 JAN 1900  ");
  EXPECT_EQ(p1.Taufdatum, "2 JAN 1900");  // CHRA passes the christening test
  // BURI and CREM write the same field; the cremation stands later in the record and replaces 5
  // MAY.
  EXPECT_EQ(p1.Bestattungsdatum, "6 MAY 1980");
  EXPECT_EQ(p1.Sterbedatum, "");  // a date at level 3 does not count

  EXPECT_EQ(persons[2].Geburtsdatum, "3 MAR 1950");  // an event without date changes nothing
  EXPECT_EQ(persons[2].GEDCOMzeile, 0);
  EXPECT_EQ(persons[2].Vornamen, "");

  EXPECT_EQ(persons[3].Vornamen, "");
  EXPECT_EQ(persons[3].Nachname, "Only");
  EXPECT_EQ(persons[3].Geschlecht, "");  // the line without a number ended the record

  EXPECT_EQ(persons[4].Vornamen, "Just Given  ");
  EXPECT_EQ(persons[4].Nachname, "");
  EXPECT_EQ(persons[4].Sterbedatum, "9 SEP 1999");  // the scan stops at the table's end
}

TEST(RecordTable, LargeTablesGiveWhatSmallOnesGive) {
  // Past 100000 lines the dictionaries and persons are made on several threads.
  const std::vector<std::string> record = {"0 @I{}@ INDI", "1 NAME A{} /B/", "1 BIRT", "2 DATE {} JAN 1900",
                                           "1 SEX F", "0 @F{}@ FAM", "1 HUSB @I{}@", "0 @I{}@ INDI"};
  // Puts k in place of each {}; the loop ends because a number never brings in a new {}.
  auto fill = [](std::string text, int k) {
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;) text.replace(at, 2, std::to_string(k));
    return text;
  };
  LineTable lines;
  lines.append("0 HEAD");
  // Eight lines a copy plus head and trailer make 160002 lines, enough for the threaded way.
  const int copies = 20000;
  for (int k = 0; k < copies; ++k)
    for (const std::string& line : record) lines.append(fill(line, k));
  lines.append("0 TRLR");
  RecordTableBuild build = BuildRecordTable(lines);
  const std::shared_ptr<const PersonTable> table = build.persons->table();
  const PersonTable& persons = *table;
  ASSERT_EQ(persons.personCount(), 2u * copies);
  const RecordDictionary& indi = build.index->DictionaryINDI();
  EXPECT_EQ(indi.size(), static_cast<std::size_t>(copies));  // each identifier twice
  EXPECT_EQ(build.index->DictionaryFAM().size(), static_cast<std::size_t>(copies));
  for (int k : {0, 1, 4999, 12345, copies - 1}) {
    const Datensatz& first = persons[2 * k + 1];
    EXPECT_EQ(first.Indexnummer, fill("@I{}@", k));
    EXPECT_EQ(first.Vornamen, fill("A{} ", k));
    EXPECT_EQ(first.Geburtsdatum, fill("{} JAN 1900", k));
    EXPECT_EQ(first.Geschlecht, "F");
    EXPECT_EQ(first.GEDCOMzeile, 1 + 8 * k + 1);
    // The repeated record has no lines of its own and must not take over the name of the first.
    EXPECT_TRUE(persons[2 * k + 2].Vornamen.empty());
    const std::string key = fill("@I{}@ INDI", k);
    EXPECT_EQ(indi.ordinal(key), k + 1);  // re-entered when k + 1 keys were in
    EXPECT_EQ(indi.line(key), 1 + 8 * k + 7);
    EXPECT_EQ(indi.person(key), 2 * k + 2);
  }
  // Each copy has three level 0 lines, two INDI and one FAM; the other two rows are head and
  // trailer.
  EXPECT_EQ(build.index->rows.size(), 1u + 3u * copies + 1u);
}

// The given name is what stands before the first slash, its blank included; the surname runs to
// the next slash or the end of the line. Text after the closing slash is dropped, even a given
// name.
TEST(RecordTable, NameParts) {
  struct Case {
    std::string value, given, surname;
  };
  const std::vector<Case> cases = {
      {"Given /Surname/", "Given ", "Surname"},
      {"Given /Surname/ Suffix", "Given ", "Surname"},
      {"/Surname/ Given", "", "Surname"},
      {"Given Other", "Given Other", ""},
      {"Given /Surname", "Given ", "Surname"},
      // Texts of 128 bytes and more take a longer length in the packed table.
      {std::string(200, 'g') + " /" + std::string(20000, 's') + "/", std::string(200, 'g') + " ", std::string(20000, 's')},
  };
  for (const Case& c : cases) {
    LineTable lines = table({"0 @I1@ INDI", "1 NAME " + c.value});
    RecordTableBuild build = BuildRecordTable(lines);
    EXPECT_EQ((*build.persons->table())[1].Vornamen, c.given) << c.value;
    EXPECT_EQ((*build.persons->table())[1].Nachname, c.surname) << c.value;
  }
}

TEST(RecordTable, StopEmptiesIndexAndPersonsButNotTheLines) {
  std::vector<std::string> text = {"0 HEAD"};
  for (int i = 0; i < 200000; ++i) text.push_back("0 @I" + std::to_string(i) + "@ INDI");
  LineTable lines = table(text);
  std::stop_source stop;
  BuildHooks hooks;
  hooks.intervalMs = 0;
  // The token must come from the same source the progress hook stops, or the request would never
  // reach the build.
  hooks.stop = stop.get_token();
  std::size_t reached = 0;
  hooks.progress = [&](std::size_t done, std::size_t) {
    reached = done;
    if (done >= 100000) stop.request_stop();  // the user confirms the stop question
  };
  RecordTableBuild build = BuildRecordTable(lines, hooks);
  // Shows that the stop came midway through a running build, so the empty results below are work
  // thrown away and not work never begun.
  EXPECT_GE(reached, 100000u);
  EXPECT_TRUE(build.stopped);
  EXPECT_TRUE(build.index->stopped);
  EXPECT_TRUE(build.index->rows.empty());
  EXPECT_EQ(build.index->count(RecordType::INDI), 0u);
  EXPECT_EQ(build.persons->table()->size(), 1u);
  EXPECT_EQ(lines.size(), 200001u);
}

TEST(RecordTable, ProgressScaleAndLeadingNumber) {
  struct Scale {
    long long last, faktor, maximum;
  };
  // The factor grows tenfold at 30000 and again at 300000, and the maximum is the last index
  // divided by it, rounded down: 299999 / 10 gives 29999. A last index of -1, as an empty table
  // has, gives 0 and not a negative maximum.
  for (const Scale& s : std::vector<Scale>{{-1, 1, 0}, {0, 1, 0}, {29999, 1, 29999}, {30000, 10, 3000},
                                           {299999, 10, 29999}, {300000, 100, 3000}}) {
    ProgressScale scale = ProgressScaleFor(s.last);
    EXPECT_EQ(scale.faktor, s.faktor) << s.last;
    EXPECT_EQ(scale.maximum, s.maximum) << s.last;
  }
  // Val reads as much of the start as forms a number, fraction and exponent included, and gives 0
  // when there is none. That 0 is in keeping with lines without a number counting as level 0 in
  // the row test.
  EXPECT_EQ(Val("0 HEAD"), 0);
  EXPECT_EQ(Val("1 NAME"), 1);
  EXPECT_EQ(Val("01 NAME"), 1);
  EXPECT_EQ(Val("12X"), 12);
  EXPECT_EQ(Val("1.5 X"), 1.5);
  EXPECT_EQ(Val("-2"), -2);
  EXPECT_EQ(Val("1e1 X"), 10);
  EXPECT_EQ(Val("NAME"), 0);
  EXPECT_EQ(Val(""), 0);
}

}  // namespace
}  // namespace vnt
