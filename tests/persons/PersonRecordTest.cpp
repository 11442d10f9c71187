#include <gtest/gtest.h>

#include "document/Document.h"
#include "persons/PersonRecord.h"

namespace vnt::persons {
namespace {

// A small family file: the person @I1@ has events and links both before and after its last
// NAME line, two families, notes inline and by record.
const char* const kFamily =
    "0 HEAD\n"
    "1 CHAR UTF-8\n"
    "0 @I1@ INDI\n"
    "1 BIRT\n"
    "2 DATE 1 JAN 1900\n"
    "2 PLAC  Berlin \n"
    "2 NOTE Born at home\n"
    "3 CONT early in the morning\n"
    "1 FAMC @F9@\n"
    "1 NAME Karl /Muster/\n"
    "2 GIVN Karl\n"
    "2 PLAC nowhere\n"
    "1 CHRA\n"
    "2 PLAC Kirche 2 PLAC Dorf\n"
    "2 RELI rk\n"
    "1 RELI  ev \n"
    "1 OCCU  Bauer \n"
    "1 NAME Carl /Muster/\n"
    "1 BURI\n"
    "2 PLAC Friedhof\n"
    "1 CREM\n"
    "2 PLAC Krematorium\n"
    "1 FAMS @F1@\n"
    "1 FAMS @F2@\n"
    "1 FAMS @F404@\n"
    "1 NOTE @N1@\n"
    "0 @I2@ INDI\n"
    "1 SEX F\n"
    "1 NAME\n"
    "1 NAME Anna /Beispiel/\n"
    "0 @I3@ INDI\n"
    "1 NAME Paul (Pauli) /Muster/\n"
    "0 @I4@ INDI\n"
    "1 NAME Vater /Muster/\n"
    "1 NOTE @N404@\n"
    "1 FAMS @F9@\n"
    "1 NOTE Other\n"
    "2 CONC , more\n"
    "0 @I5@ INDI\n"
    "1 SEX M\n"
    "0 @I6@ INDI\n"
    "1 NAME Berta /Zweit/\n"
    "0 @F1@ FAM\n"
    "1 HUSB @i1@\n"
    "1 WIFE @I2@\n"
    "1 CHIL @I3@\n"
    "2 PEDI birth\n"
    "1 CHIL @I99@\n"
    "0 @F2@ FAM\n"
    "1 WIFE @I6@\n"
    "1 CHIL @I3@\n"
    "0 @F9@ FAM\n"
    "1 HUSB @I4@\n"
    "1 WIFE @I5@\n"
    "1 CHIL @I1@\n"
    "0 @N1@ NOTE First\n"
    "1 CONC  part\n"
    "1 CONT Second\n"
    "0 TRLR\n";

class PersonRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(doc.loadBytes(kFamily, "family.ged").outcome, LoadOutcome::Loaded); }
  PersonDetails Read(std::int64_t person) {
    return ReadPerson(doc.lines(), *doc.recordIndex(), *doc.persons(), person);
  }
  Document doc;
};

TEST_F(PersonRecordTest, ReadsTheWholeRecordFromItsLevelZeroLine) {
  const PersonDetails d = Read(1);
  // The birth and the parents stand before the last NAME line and are still read.
  EXPECT_EQ(d.Geburtsort, " Berlin ");
  EXPECT_EQ(d.GeburtsBemerkung, "Born at home\nearly in the morning");
  EXPECT_EQ(d.father, " (@I4@) Vater /Muster/");
  EXPECT_EQ(d.mother, "");  // @I5@ has no name line
  // CHRA is a baptism; a place is cut at a second prefix; the later RELI line decides.
  EXPECT_EQ(d.Taufort, "Kirche ");
  EXPECT_EQ(d.Religion, "ev");
  EXPECT_EQ(d.Beruf, "Bauer");
  EXPECT_EQ(d.Bestattungsort, "Krematorium");
  // Level-2 lines under the name line fill nothing.
  EXPECT_EQ(d.Sterbeort, "");
  // Partners of both families, the own spouse line (in small letters) left out; a child
  // without a record and a family missing from the file give nothing.
  EXPECT_EQ(d.partners, (std::vector<std::string>{"(@I2@) Anna /Beispiel/", "(@I6@) Berta /Zweit/"}));
  EXPECT_EQ(d.children, (std::vector<std::string>{"(@I3@) Paul (Pauli) /Muster/", "(@I3@) Paul (Pauli) /Muster/"}));
  EXPECT_EQ(d.Bemerkung, "First part\nSecond");
}

TEST_F(PersonRecordTest, EveryReadStartsEmpty) {
  Read(1);
  const PersonDetails d = Read(4);
  EXPECT_EQ(d.Geburtsort, "");
  EXPECT_EQ(d.Religion, "");
  EXPECT_EQ(d.father, "");
  // A note pointer that leads nowhere gives way to the next NOTE line of its level.
  EXPECT_EQ(d.Bemerkung, "Other, more");
  EXPECT_TRUE(d.partners.empty());  // himself, and a wife without a name line
  EXPECT_EQ(d.children, (std::vector<std::string>{"(@I1@) Karl /Muster/"}));  // the first name line
  EXPECT_THROW(Read(0), std::out_of_range);
  EXPECT_THROW(Read(7), std::out_of_range);
}

TEST(PersonRecord, StopsAtTheEndOfTheTableWithoutATrailer) {
  Document doc;
  ASSERT_EQ(doc.loadBytes("0 HEAD\n0 @F1@ FAM\n1 HUSB @I1@\n0 @I1@ INDI\n1 NAME Eva /Ende/\n1 FAMC @F1@\n"
                          "1 NOTE Last\n2 CONT words",
                          "end.ged")
                .outcome,
            LoadOutcome::Loaded);
  const PersonDetails d = ReadPerson(doc.lines(), *doc.recordIndex(), *doc.persons(), 1);
  EXPECT_EQ(d.father, " (@I1@) Eva /Ende/");
  EXPECT_EQ(d.Bemerkung, "Last\nwords");
}

TEST(PersonRecord, NotesInlineAndByRecord) {
  Document doc;
  ASSERT_EQ(doc.loadBytes("0 HEAD\n0 @I1@ INDI\n1 NOTE\n2 CONC Text\n2 CONT\n2 CONT \n1 NOTE ask @\n1 BIRT\n"
                          "0 @N2@ NOTE\n1 CONT Text\n0 TRLR",
                          "notes.ged")
                .outcome,
            LoadOutcome::Loaded);
  const RecordReader reader(doc.lines(), *doc.recordIndex());
  // A note line without a value takes its continuation lines ("2 CONT" without its blank adds
  // nothing); a value ending in "@" is a pointer, here to no record, and a line of another tag
  // then stands in for it.
  EXPECT_EQ(reader.BemerkungZusammensuchen(2, 1), "Text\n");
  EXPECT_EQ(reader.BemerkungZusammensuchen(6, 1), "");
  Document rec;
  ASSERT_EQ(rec.loadBytes("0 HEAD\n0 @I1@ INDI\n1 NOTE @N2@\n0 @N2@ NOTE\n1 CONT Text\n0 TRLR", "n.ged").outcome,
            LoadOutcome::Loaded);
  EXPECT_EQ(RecordReader(rec.lines(), *rec.recordIndex()).BemerkungZusammensuchen(2, 1), "\nText");
}

TEST(PersonRecord, EventLinesNamesRemarksAndLinks) {
  const std::tuple<const char*, const char*, const char*, bool, const char*> lines[] = {
      {"*", "1 JAN 1900", "Berlin", false, "* 1 JAN 1900 in Berlin"},
      {"*", "", "Berlin", false, "* - in Berlin"},
      {"~", "", "Dorf", true, "~  - in Dorf"},
      {"\xE2\x80\xA0", "5 MAY 1950", "", false, "\xE2\x80\xA0 5 MAY 1950"},
      {"[]", "", "", false, "[]"},
      {"*", " ", "", false, "*  "},
  };
  for (const auto& [sign, date, place, baptism, line] : lines) EXPECT_EQ(EventLine(sign, date, place, "in", baptism), line);
  EXPECT_EQ(NameOfLine("1 NAME Karl /Muster/ jr."), "Karl /Muster/ jr.");
  EXPECT_EQ(NameOfLine("0 HEAD"), "");

  std::vector<std::pair<int, int>> headings;
  const QString text = RemarksText({{"Remarks person:", "Lived in X."}, {"Remarks birth:", ""},
                                    {"Remarks death:", "Died at home."}},
                                   headings);
  EXPECT_EQ(text, QStringLiteral("Remarks person:\nLived in X.\nRemarks death:\nDied at home."));
  EXPECT_EQ(headings, (std::vector<std::pair<int, int>>{{0, 15}, {28, 14}}));
  RemarksText({{"Remarks person:", ""}}, headings);
  EXPECT_TRUE(headings.empty());

  const std::pair<const char*, const char*> links[] = {
      {"(@I3@) Paul (Pauli) /Muster/", "@I3@"}, {" (@I4@) Vater", "@I4@"}, {"Partner:", ""},
      {"", ""}, {"Father not specified", ""}, {"x ) (@I1@)", ""}};
  for (const auto& [text, id] : links) EXPECT_EQ(LinkIdentifier(text), id) << text;
}

}  // namespace
}  // namespace vnt::persons
