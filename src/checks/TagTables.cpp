/*
 * Answers whether a tag belongs to GEDCOM 5.5 or 5.5.1. Each version's tags stand in one
 * "#"-joined literal, which is split and sorted on the first valid or invalid query and then kept
 * for the program's life. A lookup folds the tag to upper case and searches the list of the chosen
 * version.
 */
#include "checks/TagTables.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/TextOps.h"

namespace vnt {

// Besides the tags of the lineage-linked grammar's structures, the tables hold the record and
// header tags (CHAR, FAM, GEDC, SUBN) and ORDI, so a misplaced one is reported as misplaced.
const std::string_view AllGEDCOMTags_5_5_1 =
    "ABBR#ADDR#ADOP#ADR1#ADR2#ADR3#AFN#AGE#AGNC#ALIA#ANCE#ANCI#ANUL#ASSO#AUTH#BAPL#BAPM#BARM#BASM#"
    "BIRT#BLES#BURI#CALN#CAST#CAUS#CENS#CHAN#CHAR#CHIL#CHR#CHRA#CITY#CONC#CONF#CONL#CONT#COPR#CORP#"
    "CREM#CTRY#DATA#DATE#DEAT#DESC#DESI#DEST#DIV#DIVF#DSCR#EDUC#EMAIL#EMIG#ENDL#ENGA#EVEN#FACT#FAM#"
    "FAMC#FAMF#FAMS#FAX#FCOM#FILE#FONE#FORM#GEDC#GIVN#GRAD#HEAD#HUSB#IDNO#IMMI#INDI#LANG#LATI#LONG#"
    "MAP#MARB#MARC#MARL#MARR#MARS#MEDI#NAME#NATI#NATU#NCHI#NICK#NMR#NOTE#NPFX#NSFX#OBJE#OCCU#ORDI#"
    "ORDN#PAGE#PEDI#PHON#PLAC#POST#PROB#PROP#PUBL#QUAY#REFN#RELA#RELI#REPO#RESI#RESN#RETI#RFN#RIN#"
    "ROLE#ROMN#SEX#SLGC#SLGS#SOUR#SPFX#SSN#STAE#STAT#SUBM#SUBN#SURN#TEMP#TEXT#TIME#TITL#TRLR#TYPE#"
    "VERS#WIFE#WILL#WWW";

const std::string_view AllGEDCOMTags_5_5 =
    "ABBR#ADDR#ADOP#ADR1#ADR2#ADR3#AFN#AGE#AGNC#ALIA#ANCE#ANCI#ANUL#ASSO#AUTH#BAPL#BAPM#BARM#BASM#"
    "BIRT#BLES#BLOB#BURI#CALN#CAST#CAUS#CENS#CHAN#CHAR#CHIL#CHR#CHRA#CITY#CONC#CONF#CONL#CONT#COPR#"
    "CORP#CREM#CTRY#DATA#DATE#DEAT#DESC#DESI#DEST#DIV#DIVF#DSCR#EDUC#EMIG#ENDL#ENGA#EVEN#FAM#FAMC#"
    "FAMF#FAMS#FCOM#FILE#FONE#FORM#GEDC#GIVN#GRAD#HEAD#HUSB#IDNO#IMMI#INDI#LANG#MARB#MARC#MARL#MARR#"
    "MARS#MEDI#NAME#NATI#NATU#NCHI#NICK#NMR#NOTE#NPFX#NSFX#OBJE#OCCU#ORDI#ORDN#PAGE#PEDI#PHON#PLAC#"
    "POST#PROB#PROP#PUBL#QUAY#REFN#RELA#RELI#REPO#RESI#RESN#RETI#RFN#RIN#ROLE#SEX#SLGC#SLGS#SOUR#"
    "SPFX#SSN#STAE#STAT#SUBM#SUBN#SURN#TEMP#TEXT#TIME#TITL#TRLR#TYPE#VERS#WIFE#WILL";

namespace {

// The entries are views into `table`, not copies, so its characters must outlive the result; the
// string literals do.
std::vector<std::string_view> Entries(std::string_view table) {
  std::vector<std::string_view> entries;
  std::size_t start = 0;
  // The last entry has no "#" after it: for "A#B" it ends at 3, start becomes 4 and the loop
  // stops.
  while (start <= table.size()) {
    std::size_t end = table.find('#', start);
    if (end == std::string_view::npos) end = table.size();
    entries.push_back(table.substr(start, end - start));
    start = end + 1;
  }
  // The binary search in IsTagOfVersion relies on this order, so the literals need not be sorted
  // byte by byte.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

bool IsTagOfVersion(std::string_view tag, bool by551) {
  static const std::vector<std::string_view> tags551 = Entries(AllGEDCOMTags_5_5_1);
  static const std::vector<std::string_view> tags55 = Entries(AllGEDCOMTags_5_5);
  // Must come before the copy, since `upper` holds 8 characters; the longest table entry, EMAIL,
  // has 5.
  if (tag.empty() || tag.size() > 8) return false;
  char upper[8];
  for (std::size_t i = 0; i < tag.size(); ++i) upper[i] = AsciiUpper(tag[i]);
  std::string_view key(upper, tag.size());
  const auto& tags = by551 ? tags551 : tags55;
  return std::binary_search(tags.begin(), tags.end(), key);
}

}  // namespace vnt
