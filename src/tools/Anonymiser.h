#pragma once
// The anonymiser: replaces names, dates, notes, occupations, multimedia file names and contact
// data of a line table with fixed dummy values, in place. Every rewritten line keeps its index,
// its level text and its tag; no line is added or removed, identifiers and pointers stay, and the
// first line of the table is never looked at. Tags are matched ignoring letter case.
//
// The passes run one after the other over lines 1..last, in the order of the options below, so a
// NAME line can be rewritten by the given-name pass and then by the surname pass. The caller owns
// the table alone while this runs (no analysis or index build may read it).
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "document/LineTable.h"

namespace vnt {
class Document;
}

namespace vnt::tools {

struct AnonymiseOptions {
  bool givenNames = false;  // NAME (given part), NPFX, GIVN, NICK, SPFX, NSFX, _RUFNAME
  bool surnames = false;    // NAME (surname part), SURN
  bool dates = false;       // DATE
  // With dates: only dates whose value ends in a year after this one; none rewrites every date.
  std::optional<int> afterYear;
  bool notes = false;       // NOTE lines and note records with their CONT/CONC lines
  bool occupation = false;  // OCCU with its CONT/CONC lines
  bool files = false;       // FILE under a multimedia link or record
  bool contacts = false;    // EMAIL, PHON, FAX, WWW
};

// Runs the passes the options switch on; returns how many lines now read differently.
// `beforeFirstChange` (may be empty) is called once, just before the first line is rewritten.
std::size_t Anonymise(LineTable& lines, const AnonymiseOptions& options,
                      const std::function<void()>& beforeFirstChange = {});

// The anonymiser's run on a document: the rules over its lines; before the first line changes,
// the document is marked changed and detached from its file, so that only a save under a chosen
// name writes it and the original file stays as it was. The caller has stopped every reader of
// the lines and rebuilds the record table afterwards. Returns what Anonymise returns.
std::size_t AnonymiseDocument(Document& document, const AnonymiseOptions& options);

// The year a date value ends in, for the dates-after-a-year mode: the last one to four digits of
// the trimmed value once trailing non-digits are cut; none for a value without digits or one
// ending in "B.C." or "BC".
std::optional<int> TrailingYear(std::string_view value);

}  // namespace vnt::tools
