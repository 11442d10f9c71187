/*
 * Gathers one person's details from the lines of a GEDCOM file and shapes texts for display.
 * ReadPerson finds the person's level-0 line through RecordLineOfPerson; DatenSuchen walks from
 * there to the next level-0 line and follows family and note pointers through the record index
 * into other records. Relatives come back as labels with the identifier in brackets, the form
 * LinkIdentifier takes apart again. EventLine and RemarksText only join texts they are given.
 */
#include "persons/PersonRecord.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "checks/CheckContext.h"
#include "core/TextOps.h"

namespace vnt::persons {
namespace {

// The level of a line; a line that does not begin with a number is level 0.
int Level(std::string_view line) { return LevelOf(line); }

// The value of a line cut at its prefix: after the first occurrence, up to a second one.
std::string Cut(std::string_view line, std::string_view prefix) { return std::string(NthField(line, prefix, 2)); }

// "@I1@" of the key "@I1@ INDI".
std::string IdOfKey(const std::string& key) { return key.substr(0, key.rfind(' ')); }

}  // namespace

bool RecordReader::line(std::int64_t index, std::string_view& out) const {
  // This check is what ends every walk at the last line of the table; on false, out keeps its old
  // value.
  if (index < 0 || index > lines_.lastIndex()) return false;
  out = lines_[static_cast<std::size_t>(index)];
  return true;
}

bool RecordReader::NameOfRecord(std::string_view key, std::string& name) const {
  const std::int64_t start = index_.DictionaryINDI().line(key);
  if (start < 0) return false;
  std::string_view text;
  // Starts one line below the record's own, whose level 0 would end the loop at once. The first
  // name line wins; without one, name is left untouched.
  for (std::int64_t i = start + 1; line(i, text) && Level(text) != 0; ++i) {
    if (IStartsWith(text, "1 NAME ")) {
      name = Cut(text, "1 NAME ");
      return true;
    }
  }
  return false;
}

PersonDetails RecordReader::DatenSuchen(std::int64_t recordLine, std::string_view personId) const {
  PersonDetails d;
  std::string_view text;
  // The step is missing here because the body moves i itself: by one line, or past an event's
  // whole block.
  for (std::int64_t i = recordLine + 1; line(i, text);) {
    const int level = Level(text);
    if (level == 0) break;
    if (level != 1) {
      ++i;
      continue;
    }
    // place also marks the line as an event: while it stays null, no block is read below.
    std::string* place = nullptr;
    std::string* remark = nullptr;
    bool baptism = false;
    if (IStartsWith(text, "1 BIRT")) {
      place = &d.Geburtsort, remark = &d.GeburtsBemerkung;
    } else if (IStartsWith(text, "1 CHR")) {  // CHRA too
      place = &d.Taufort, remark = &d.TaufBemerkung, baptism = true;
    } else if (IStartsWith(text, "1 DEAT")) {
      place = &d.Sterbeort, remark = &d.SterbeBemerkung;
    } else if (IStartsWith(text, "1 BURI") || IStartsWith(text, "1 CREM")) {
      place = &d.Bestattungsort, remark = &d.BestattungsBemerkung;
    } else if (IStartsWith(text, "1 RELI ")) {
      d.Religion = std::string(TrimText(Cut(text, "1 RELI ")));
    } else if (IStartsWith(text, "1 OCCU ")) {
      d.Beruf = std::string(TrimText(Cut(text, "1 OCCU ")));
    } else if (IStartsWith(text, "1 FAMC ")) {
      const std::int64_t family = index_.DictionaryFAM().line(RecordKey(text, RecordType::FAM));
      // ElternSuchen clears both names first, so with several FAMC lines the last family found
      // decides. A pointer that leads nowhere keeps the earlier parents.
      if (family >= 0) ElternSuchen(family, d.father, d.mother);
    } else if (IStartsWith(text, "1 FAMS ")) {
      const std::int64_t family = index_.DictionaryFAM().line(RecordKey(text, RecordType::FAM));
      if (family >= 0) {
        // KinderUndPartnerSuchen clears the lists it is given, so each family fills fresh ones,
        // which are then appended. That keeps the relatives of all the person's families.
        std::vector<std::string> partners, children;
        KinderUndPartnerSuchen(family, personId, partners, children);
        d.partners.insert(d.partners.end(), partners.begin(), partners.end());
        d.children.insert(d.children.end(), children.begin(), children.end());
      }
    } else if (IStartsWith(text, "1 NOTE ")) {
      // i stays on the note line; its continuation lines are passed over by the level test above.
      // A later note replaces this one.
      d.Bemerkung = BemerkungZusammensuchen(i, 1);
    }
    ++i;
    if (!place) continue;
    // The event's block: its level-2 lines up to the next line of level 1 or less.
    for (; line(i, text) && Level(text) > 1; ++i) {
      // Deeper lines match none of these prefixes and are passed over. A second event of the same
      // kind writes to the same fields, so its place or remark replaces the first.
      if (IStartsWith(text, "2 PLAC ")) *place = Cut(text, "2 PLAC ");
      else if (IStartsWith(text, "2 NOTE ")) *remark = BemerkungZusammensuchen(i, 2);
      else if (baptism && IStartsWith(text, "2 RELI ")) d.Religion = Cut(text, "2 RELI ");
    }
  }
  return d;
}

void RecordReader::ElternSuchen(std::int64_t familyLine, std::string& father, std::string& mother) const {
  father.clear();
  mother.clear();
  std::string_view text;
  for (std::int64_t i = familyLine + 1; line(i, text) && Level(text) != 0; ++i) {
    std::string* label = IStartsWith(text, "1 HUSB") ? &father : IStartsWith(text, "1 WIFE") ? &mother : nullptr;
    if (!label) continue;
    const std::string key = RecordKey(text, RecordType::INDI);
    std::string name;
    // Gives " (@I1@) " and the name, with a blank in front that the labels of partners and
    // children lack. A parent whose record or name is not found leaves the text empty.
    if (!key.empty() && NameOfRecord(key, name)) *label = " (" + IdOfKey(key) + ") " + name;
  }
}

void RecordReader::KinderUndPartnerSuchen(std::int64_t familyLine, std::string_view personId,
                                          std::vector<std::string>& partners,
                                          std::vector<std::string>& children) const {
  partners.clear();
  children.clear();
  std::string_view text;
  for (std::int64_t i = familyLine + 1; line(i, text) && Level(text) != 0; ++i) {
    const bool child = IStartsWith(text, "1 CHIL");
    if (!child && !IStartsWith(text, "1 HUSB") && !IStartsWith(text, "1 WIFE")) continue;
    const std::string key = RecordKey(text, RecordType::INDI);
    if (key.empty()) continue;
    const std::string id = IdOfKey(key);
    // Only spouse lines are compared with the person; whichever of HUSB and WIFE is left is the
    // partner.
    if (!child && IEquals(id, personId)) continue;  // the person's own spouse line
    std::string name;
    if (NameOfRecord(key, name)) (child ? children : partners).push_back("(" + id + ") " + name);
  }
}

std::string RecordReader::BemerkungZusammensuchen(std::int64_t noteLine, int level) const {
  // Continuation lines lie one level below their note: level 2 reads "2 NOTE " with "3 CONT " and
  // "3 CONC ".
  const std::string notePrefix = std::to_string(level) + " NOTE ";
  const std::string cont = std::to_string(level + 1) + " CONT ";
  const std::string conc = std::to_string(level + 1) + " CONC ";
  std::string_view text;
  for (std::int64_t i = noteLine; line(i, text); ++i) {
    const int l = Level(text);
    // A lower level ends the structure the note belongs to, so the search for a replacement line
    // stops there.
    if (l < level) return {};
    if (l > level) continue;
    const std::string value = Cut(text, notePrefix);
    // A value ending in "@" is taken as a pointer to a note record; other values are the remark
    // itself.
    if (IEndsWith(TrimText(value), "@")) {
      const std::int64_t record = index_.DictionaryNOTE().line(RecordKey(value, RecordType::NOTE));
      if (record < 0) continue;  // leads nowhere: the next line of this level takes its place
      std::string_view head;
      line(record, head);
      // The record line's value: what follows "0 @N1@ NOTE" and a blank.
      const std::string_view afterId = ValueOf(head);
      // With "NOTE Born at sea" the text starts after the first blank. Without a blank the record
      // line carries no text, and the remark comes from the lines below it.
      const std::size_t blank = afterId.find(' ');
      std::string result = blank == std::string_view::npos ? std::string() : std::string(afterId.substr(blank + 1));
      for (std::int64_t j = record + 1; line(j, text) && Level(text) != 0; ++j) {
        if (IStartsWith(text, "1 CONT ")) result += "\n" + Cut(text, "1 CONT ");
        else if (IStartsWith(text, "1 CONC ")) result += Cut(text, "1 CONC ");
      }
      return result;
    }
    std::string result = value;
    // CONT begins a new line, while CONC joins on without a blank: "sea" and "side" become
    // "seaside".
    for (std::int64_t j = i + 1; line(j, text) && Level(text) > level; ++j) {
      if (IStartsWith(text, cont)) result += "\n" + Cut(text, cont);
      else if (IStartsWith(text, conc)) result += Cut(text, conc);
    }
    return result;
  }
  return {};
}

std::int64_t RecordLineOfPerson(const PersonTable& persons, const RecordIndex& index, std::int64_t person) {
  if (person < 1 || person > persons.lastIndex()) return -1;
  const Datensatz record = persons[static_cast<std::size_t>(person)];
  const std::optional<RecordEntry> entry = index.DictionaryINDI().find(std::string(record.Indexnummer) + " INDI");
  // Where several records share an identifier, the index may answer with another person's record,
  // so the entry counts only if it names this person.
  if (entry && entry->person == person) return entry->line;
  // A repeated identifier names the other record: the person's own record holds its name line.
  if (record.GEDCOMzeile > 0) {
    // The last record row at or before the name line is the record's level-0 line.
    auto after = std::upper_bound(index.rows.begin(), index.rows.end(), record.GEDCOMzeile,
                                  [](std::int64_t line, const RecordRow& row) { return line < row.line; });
    if (after != index.rows.begin()) return std::prev(after)->line;
  }
  // Last resort: the record that shares the identifier, or -1 when there is none.
  return entry ? entry->line : -1;
}

PersonDetails ReadPerson(const LineTable& lines, const RecordIndex& index, const PersonTable& persons,
                         std::int64_t person) {
  // A number outside the table throws, whereas a person whose record cannot be found gives empty
  // details below.
  if (person < 1 || person > persons.lastIndex()) throw std::out_of_range("person " + std::to_string(person));
  const std::int64_t start = RecordLineOfPerson(persons, index, person);
  if (start < 0) return {};
  // The identifier goes along so that the person is not listed as their own partner.
  return RecordReader(lines, index).DatenSuchen(start, persons[static_cast<std::size_t>(person)].Indexnummer);
}

std::string NameOfLine(std::string_view line) { return Cut(line, "1 NAME "); }

std::string EventLine(std::string_view sign, std::string_view date, std::string_view place, std::string_view in,
                      bool baptism) {
  std::string s(sign);
  // With sign "*" and in "in": date and place give "* 1900 in Bonn", the date alone "* 1900", the
  // place alone "* - in Bonn" (two blanks before the dash for a baptism), and neither just "*".
  if (!date.empty() && !place.empty()) return s + " " + std::string(date) + " " + std::string(in) + " " + std::string(place);
  if (!date.empty()) return s + " " + std::string(date);
  if (!place.empty()) return s + (baptism ? "  - " : " - ") + std::string(in) + " " + std::string(place);
  return s;
}

QString RemarksText(const std::vector<RemarkSection>& sections, std::vector<std::pair<int, int>>& headings) {
  headings.clear();
  QString t;
  for (const RemarkSection& section : sections) {
    // A section without text is dropped together with its heading.
    if (section.text.empty()) continue;
    if (!t.isEmpty()) t += QLatin1Char('\n');
    t += section.heading;
    // Start and length of the heading, measured in the finished text once it is appended. After
    // "Birth" with the text "at home", a heading "Death" is noted as (14, 5): 5 + 1 + 7 characters
    // and one more line break precede it.
    headings.emplace_back(static_cast<int>(t.size() - section.heading.size()), static_cast<int>(section.heading.size()));
    if (!t.isEmpty()) t += QLatin1Char('\n');
    t += QString::fromStdString(section.text);
  }
  return t;
}

std::string LinkIdentifier(std::string_view text) {
  // From " (@I1@) Anna" this keeps " (@I1@" and then what follows the bracket, "@I1@". Cutting at
  // the first ")" keeps brackets within the name out of it. Without an opening bracket before that
  // point the result is empty.
  const std::string_view before = text.substr(0, text.find(')'));
  const std::size_t open = before.find('(');
  if (open == std::string_view::npos) return {};
  const std::string_view rest = before.substr(open + 1);
  return std::string(rest.substr(0, rest.find('(')));
}

}  // namespace vnt::persons
