/*
 * Turns a GEDCOM header held in a line table into plain text fields. ReadHeader finds where the
 * header ends and hands that range to a HeaderWalk, which goes through it once from top to bottom;
 * the level 1 handlers share its index and take the sub-lines they need by moving it on. The
 * corporation's address is not read on that walk: only the index of its first line is noted, and
 * ReadCorporationAddress collects the fields from such an index later. Both readers recognise a
 * line by its level and tag as one prefix and cut the value out with CutValue.
 */
#include "tools/HeaderInfo.h"

#include <string_view>

#include "core/TextOps.h"
#include "document/GedcomLine.h"
#include "document/HeaderModel.h"

namespace vnt::tools {

namespace {

// The value of a line taken for `prefix` (level, blank, tag, compared ignoring case): the line
// with the first occurrence of `prefix` and a blank removed; empty when the line ends at the tag.
std::string CutValue(std::string_view line, std::string_view prefix) {
  // Callers have already matched the prefix, so equal length means the line is nothing but level
  // and tag.
  if (line.size() == prefix.size()) return {};
  const std::string cut = std::string(prefix) + " ";
  const std::size_t at = IFind(line, cut);
  // The prefix test does not need a blank after the tag, so "1 SOURCE X" passes for "1 SOUR";
  // without "1 SOUR " in it, the line comes back whole.
  if (at == std::string_view::npos) return std::string(line);
  std::string value(line.substr(0, at));
  value.append(line.substr(at + cut.size()));
  return value;
}

bool Is(std::string_view line, std::string_view prefix) { return IStartsWith(line, prefix); }

// Good for one read(): the facts are moved out at its end. It keeps a reference to the line table,
// which must outlive it.
class HeaderWalk {
 public:
  HeaderWalk(const LineTable& lines, std::size_t end) : lines_(lines), end_(end) {}

  HeaderFacts read() {
    // A handler leaves the index on the last line it took, so the increment lands on the first
    // unread one. Sub-lines nobody took pass through readLevelOne without a match, since its
    // prefixes all start with level 1.
    for (i_ = 0; i_ < end_; ++i_) {
      const std::string_view line = lines_[i_];
      // The first record with an identifier ends the walk too, which matters when the header is
      // not closed and the range runs to the end of the table.
      if (line.substr(0, 3) == "0 @") break;
      readLevelOne(line);
    }
    return std::move(facts_);
  }

 private:
  // Whether the line after the current one is in the header and has exactly `level`.
  bool nextHasLevel(int level) const { return i_ + 1 < end_ && LevelOf(lines_[i_ + 1]) == level; }

  // Moves to the next line of a deeper structure (level 2 or more); false at its end, the index
  // then stays on the structure's last line.
  bool nextSubLine() {
    if (i_ + 1 >= end_ || LevelOf(lines_[i_ + 1]) < 2) return false;
    ++i_;
    return true;
  }

  void readLevelOne(std::string_view line) {
    if (Is(line, "1 SOUR")) return readSource(line);
    if (Is(line, "1 DEST")) { facts_.destination = CutValue(line, "1 DEST"); return; }
    if (Is(line, "1 DATE")) {
      facts_.dateTime = CutValue(line, "1 DATE");
      // Only the line directly below counts. It is taken even when it is not TIME, which loses
      // nothing, as a level 2 line matches no level 1 prefix. "1 DATE 1 JAN 2000" followed by "2
      // TIME 12:00" gives "1 JAN 2000 / 12:00".
      if (nextHasLevel(2) && Is(lines_[++i_], "2 TIME")) facts_.dateTime += " / " + CutValue(lines_[i_], "2 TIME");
      return;
    }
    if (Is(line, "1 SUBM")) { facts_.submitter = CutValue(line, "1 SUBM"); facts_.hasSubmitter = true; return; }
    if (Is(line, "1 SUBN")) { facts_.submission = CutValue(line, "1 SUBN"); facts_.hasSubmission = true; return; }
    if (Is(line, "1 FILE")) { facts_.file = CutValue(line, "1 FILE"); return; }
    if (Is(line, "1 COPR")) { facts_.copyright = CutValue(line, "1 COPR"); return; }
    if (Is(line, "1 GEDC")) return readGedcom();
    if (Is(line, "1 CHAR")) {
      facts_.charset = CutValue(line, "1 CHAR");
      // Judged on the bare value, before the version is appended to it below.
      facts_.charsetInvalid = !ClassifyCharValue(facts_.charset).gedcomName;
      if (nextHasLevel(2) && Is(lines_[++i_], "2 VERS")) facts_.charset += " / " + CutValue(lines_[i_], "2 VERS");
      return;
    }
    if (Is(line, "1 LANG")) { facts_.language = CutValue(line, "1 LANG"); return; }
    if (Is(line, "1 PLAC")) {
      if (nextHasLevel(2) && Is(lines_[++i_], "2 FORM")) facts_.placeForm = CutValue(lines_[i_], "2 FORM");
      return;
    }
    if (Is(line, "1 NOTE")) {
      facts_.hasNote = true;
      facts_.note = CutValue(line, "1 NOTE");
      while (nextSubLine()) {
        const std::string_view sub = lines_[i_];
        // CONT starts a new line, CONC joins on without a blank: "ab", CONC "cd", CONT "ef" become
        // "abcd", a line feed and "ef".
        if (Is(sub, "2 CONT")) facts_.note += "\n" + CutValue(sub, "2 CONT");
        else if (Is(sub, "2 CONC")) facts_.note += CutValue(sub, "2 CONC");
      }
    }
  }

  void readSource(std::string_view line) {
    facts_.hasSource = true;
    facts_.source = CutValue(line, "1 SOUR");
    if (nextHasLevel(2)) {
      facts_.sourceVersion.clear();
      while (nextSubLine()) {
        const std::string_view sub = lines_[i_];
        if (Is(sub, "2 VERS")) {
          facts_.sourceVersion = CutValue(sub, "2 VERS");
        } else if (Is(sub, "2 NAME")) {
          facts_.sourceName = CutValue(sub, "2 NAME");
        } else if (Is(sub, "2 CORP")) {
          facts_.corporation = CutValue(sub, "2 CORP");
          // The index stays on CORP; the loop then passes over the deeper lines, whose level keeps
          // them from matching the level 2 prefixes.
          if (nextHasLevel(3)) facts_.addressLine = static_cast<LineIndex>(i_ + 1);
        }
      }
    }
    // Without a NAME the value of the SOUR line itself serves as the name.
    if (facts_.sourceName.empty()) facts_.sourceName = facts_.source;
  }

  void readGedcom() {
    if (!nextHasLevel(2)) return;
    std::string version;
    std::string form;
    while (nextSubLine()) {
      const std::string_view sub = lines_[i_];
      if (Is(sub, "2 VERS")) version = CutValue(sub, "2 VERS");
      else if (Is(sub, "2 FORM")) form = CutValue(sub, "2 FORM");
    }
    facts_.gedcom = version + " " + form;
  }

  const LineTable& lines_;
  const std::size_t end_;  // one past the header's last line
  std::size_t i_ = 0;
  HeaderFacts facts_;
};

// The first empty one of three fields, or none when all hold text.
std::string* FirstEmpty(std::array<std::string, 3>& fields) {
  for (std::string& field : fields)
    if (field.empty()) return &field;
  return nullptr;
}

}  // namespace

HeaderFacts ReadHeader(const LineTable& lines) {
  const HeaderModel header = ScanHeader(lines);
  // An unclosed header has no end line to go by, so the whole table is the range and the walk
  // stops at the first record.
  const std::size_t end = header.closed() ? static_cast<std::size_t>(header.endLine) : lines.size();
  return HeaderWalk(lines, end).read();
}

CorporationAddress ReadCorporationAddress(const LineTable& lines, LineIndex first) {
  CorporationAddress address;
  if (first < 0 || static_cast<std::size_t>(first) >= lines.size()) return address;
  // Levels are taken relative to the first line: if that is level 3, ADDR and the phone group are
  // looked for at 3, and CITY or CONT at 4.
  const int base = LevelOf(lines[static_cast<std::size_t>(first)]);
  const std::string top = std::to_string(base);
  const std::string sub = std::to_string(base + 1);
  struct Single {
    // Refers to `top` or `sub` above, so the table must not outlive them.
    const std::string& level;
    const char* tag;
    std::string CorporationAddress::*field;
  };
  const Single singles[] = {
      {top, " ADDR", &CorporationAddress::addr},       {sub, " ADR1", &CorporationAddress::adr1},
      {sub, " ADR2", &CorporationAddress::adr2},       {sub, " ADR3", &CorporationAddress::adr3},
      {sub, " CITY", &CorporationAddress::city},       {sub, " STAE", &CorporationAddress::state},
      {sub, " POST", &CorporationAddress::postalCode}, {sub, " CTRY", &CorporationAddress::country},
  };
  struct Group {
    const char* tag;
    std::array<std::string, 3> CorporationAddress::*fields;
  };
  const Group groups[] = {{" PHON", &CorporationAddress::phones},
                          {" EMAIL", &CorporationAddress::emails},
                          {" FAX", &CorporationAddress::faxes},
                          {" WWW", &CorporationAddress::webs}};
  for (std::size_t i = static_cast<std::size_t>(first); i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (LevelOf(line) < base) break;  // the end of the corporation's structure
    const std::string cont = sub + " CONT";
    if (Is(line, cont)) {
      // Every continuation line ends in a line feed, the last one included.
      address.cont += CutValue(line, cont) + "\n";
      continue;
    }
    bool taken = false;
    for (const Single& single : singles) {
      const std::string prefix = single.level + single.tag;
      if (!Is(line, prefix)) continue;
      address.*single.field = CutValue(line, prefix);
      taken = true;
      break;
    }
    if (taken) continue;
    for (const Group& group : groups) {
      const std::string prefix = top + group.tag;
      if (!Is(line, prefix)) continue;
      // With all three fields filled, a further value of the group is dropped.
      if (std::string* field = FirstEmpty(address.*group.fields)) *field = CutValue(line, prefix);
      break;
    }
  }
  return address;
}

}  // namespace vnt::tools
