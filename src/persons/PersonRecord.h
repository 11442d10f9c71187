#pragma once
// Reading one person's individual record for the person details window: places, remarks,
// religion and occupation, the parents, and the partners and children of every family, gathered
// from the line table through the record dictionaries. Reads only; the result is a fresh object
// for every read, held by the details window (the person table stays read-only).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

#include "document/LineTable.h"
#include "document/PersonTable.h"
#include "document/RecordIndex.h"

namespace vnt::persons {

// What the details window shows beyond the person table's fields.
struct PersonDetails {
  std::string Geburtsort, GeburtsBemerkung;
  std::string Taufort, TaufBemerkung;
  std::string Sterbeort, SterbeBemerkung;
  std::string Bestattungsort, BestattungsBemerkung;  // burial and cremation share them
  std::string Religion;
  std::string Beruf;
  std::string Bemerkung;  // the remark on the person
  // A found parent as " (@I1@) Name"; empty when the record names none that can be found.
  std::string father, mother;
  // "(@I2@) Name" for every partner and child of the person's families, in line order.
  std::vector<std::string> partners, children;
};

// Reads the records of one document. Every walk ends at the next level-0 line or at the end of
// the line table, whichever comes first.
class RecordReader {
 public:
  RecordReader(const LineTable& lines, const RecordIndex& index) : lines_(lines), index_(index) {}

  // `DatenSuchen`: the whole individual record that begins at `recordLine` (its level-0 line);
  // `personId` ("@I1@") tells the person's own spouse lines apart.
  PersonDetails DatenSuchen(std::int64_t recordLine, std::string_view personId) const;
  // `ElternSuchen`: the husband and wife of the family at `familyLine`, the last of each deciding.
  void ElternSuchen(std::int64_t familyLine, std::string& father, std::string& mother) const;
  // `KinderUndPartnerSuchen`: the spouses other than `personId` and the children of the family.
  void KinderUndPartnerSuchen(std::int64_t familyLine, std::string_view personId,
                              std::vector<std::string>& partners, std::vector<std::string>& children) const;
  // `BemerkungZusammensuchen`: the text of the note at `noteLine` of level `level` (1 or 2), or of
  // the NOTE record it points to; CONT lines add a line break, CONC lines join directly.
  std::string BemerkungZusammensuchen(std::int64_t noteLine, int level) const;

 private:
  // The line at `index` into `out`; false past either end of the table.
  bool line(std::int64_t index, std::string_view& out) const;
  // The value of the first "1 NAME " line of the individual record `key`; false without one.
  bool NameOfRecord(std::string_view key, std::string& name) const;

  const LineTable& lines_;
  const RecordIndex& index_;
};

// The level-0 line of person `person`'s individual record; -1 when the person has none.
std::int64_t RecordLineOfPerson(const PersonTable& persons, const RecordIndex& index, std::int64_t person);

// Everything the details window shows of person `person`, read afresh. Throws std::out_of_range
// for a number that names no person.
PersonDetails ReadPerson(const LineTable& lines, const RecordIndex& index, const PersonTable& persons,
                         std::int64_t person);

// The name shown for a name line: the text after its first "1 NAME ", up to a second one.
std::string NameOfLine(std::string_view line);

// One event line of the window: `sign` ("*", "†", "~", "[]"), the date and the place joined with
// `in` (text 138). The baptism line with a place and no date has two blanks before its dash.
std::string EventLine(std::string_view sign, std::string_view date, std::string_view place, std::string_view in,
                      bool baptism = false);

// The remarks area: each non-empty remark under its heading; `headings` receives (position,
// length) of each heading in the QString's characters.
struct RemarkSection {
  QString heading;
  std::string text;
};
QString RemarksText(const std::vector<RemarkSection>& sections, std::vector<std::pair<int, int>>& headings);

// The record identifier of a person link ("(@I1@) Name", " (@I1@) Name"): the text before the
// first ")" from its first "(" on, up to a further "("; empty when there is no "(".
std::string LinkIdentifier(std::string_view text);

}  // namespace vnt::persons
