#pragma once
// The anonymiser: replaces names, dates, notes, occupations, multimedia file names and contact
// data of a line table with fixed dummy values. Every rewritten line keeps its index,
// its level text and its tag; no line is added or removed, identifiers and pointers stay, and the
// first line of the table is never looked at. Tags are matched ignoring letter case.
//
// The passes run one after the other over lines 1..last, in the order of the options below, so a
// NAME line can be rewritten by the given-name pass and then by the surname pass, and a pass reads
// the lines as the passes before it left them.
#include <cstddef>
#include <optional>
#include <stop_token>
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

// What the anonymiser made of a table: its lines, all in one buffer of their own (none held
// apart), and how many rewrites changed a line (a line two passes changed counts twice). With
// none, `lines` is the table it was given.
struct Anonymised {
  LineTable lines;
  std::size_t changed = 0;
};

// Runs the passes the options switch on over a copy of `lines`, which stay as they were: a
// worker runs it over the document's snapshot while the document keeps its lines. The stop is
// read every so many lines the passes look at; a stop seen before the end gives nullopt.
std::optional<Anonymised> AnonymisedCopy(const LineTable& lines, const AnonymiseOptions& options,
                                         std::stop_token stop = {});

// The document takes what AnonymisedCopy made of its lines, in one step that walks no line. With
// a line changed it is detached from its file and marked changed (Document::detachFromFile), so
// that only a save under a chosen name writes it and the original file stays as it
// was; with none, nothing happens. Gives the lines the document held (empty when none changed),
// for the caller to let go. The caller has stopped every reader of the lines and rebuilds the
// record table afterwards.
LineTable TakeAnonymised(Document& document, Anonymised made);

// The year a date value ends in, for the dates-after-a-year mode: the last one to four digits of
// the trimmed value once trailing non-digits are cut; none for a value without digits or one
// ending in "B.C." or "BC".
std::optional<int> TrailingYear(std::string_view value);

}  // namespace vnt::tools
