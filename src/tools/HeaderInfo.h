#pragma once
// The facts the header information window and the address window show, read from the line
// table: the header up to the first record line with an identifier, and the address structure
// under the sending system's corporation. Values are as written in the file (untrimmed).
#include <array>
#include <string>

#include "document/LineTable.h"

namespace vnt::tools {

struct HeaderFacts {
  // The eleven facts of the window; "-" where the header gives none.
  std::string file = "-";         // 1 FILE
  std::string submission = "-";   // 1 SUBN
  std::string submitter = "-";    // 1 SUBM
  std::string dateTime = "-";     // 1 DATE, and " / " and 2 TIME directly under it
  std::string destination = "-";  // 1 DEST
  std::string source = "-";       // 1 SOUR: the sending system's identifier
  std::string charset = "-";      // 1 CHAR, and " / " and 2 VERS directly under it
  std::string copyright = "-";    // 1 COPR
  std::string gedcom = "-";       // 2 VERS and 2 FORM under 1 GEDC, joined by a blank
  std::string language = "-";     // 1 LANG
  std::string placeForm = "-";    // 2 FORM directly under 1 PLAC
  bool charsetInvalid = false;    // 1 CHAR is none of ANSEL, ASCII, UNICODE, UTF-8
  bool hasSubmitter = false;      // a 1 SUBM line was read
  bool hasSubmission = false;     // a 1 SUBN line was read
  bool hasSource = false;         // a 1 SOUR line was read
  bool hasNote = false;
  std::string note;               // 1 NOTE with its CONT lines (joined by "\n") and CONC lines
  // The sending system: 2 VERS, 2 NAME (the identifier when there is none) and 2 CORP.
  std::string sourceVersion;
  std::string sourceName;
  std::string corporation;
  // The first line under 2 CORP when that line is one level deeper; -1 when the corporation has
  // no sub-lines (the address button stays hidden then).
  LineIndex addressLine = -1;
};

// Reads the header from the first line up to the line that ends it (ScanHeader), or the first line
// starting "0 @" before that.
HeaderFacts ReadHeader(const LineTable& lines);

struct CorporationAddress {
  std::string addr;  // ADDR
  std::string cont;  // every CONT line, each followed by "\n"
  std::string adr1, adr2, adr3, city, state, postalCode, country;
  std::array<std::string, 3> phones, emails, faxes, webs;  // the first three of each
};

// Reads the address structure whose first line is `first` (HeaderFacts::addressLine), up to the
// first line of a lower level: ADDR, PHON, EMAIL, FAX and WWW at that line's level, the parts of
// the address one level deeper. An index outside the table gives an empty address.
CorporationAddress ReadCorporationAddress(const LineTable& lines, LineIndex first);

}  // namespace vnt::tools
