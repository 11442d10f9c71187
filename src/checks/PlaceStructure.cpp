// The place structure: hierarchy, phonetic and romanised variations, map co-ordinates and the
// GEDCOM-L place tags.
#include "checks/PlaceStructure.h"

#include <string>

#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

// A repeated coordinate is not examined (its "once" finding is the row's).
void Latitude(Walk& walk) {
  if (walk.rowCount() == 1) CheckCoordinateLine(walk, true);
}
void Longitude(Walk& walk) {
  if (walk.rowCount() == 1) CheckCoordinateLine(walk, false);
}

// The findings of a variation or a map without its lines name the PLAC line.
constexpr Row kPhoneticRows[] = {
    row("TYPE", once(250, Fill::Nothing), required(278, At::Structure)),
};
constexpr Structure kPhonetic{.rows = kPhoneticRows, .fresh = true};

constexpr Row kRomanisedRows[] = {
    row("TYPE", once(251, Fill::Nothing), required(279, At::Structure)),
};
constexpr Structure kRomanised{.rows = kRomanisedRows, .fresh = true};

constexpr Row kMapRows[] = {
    row("LATI", once(238), custom(Latitude), required(280, At::Structure)),
    row("LONG", once(238), custom(Longitude), required(281, At::Structure)),
};
constexpr Structure kMap{.rows = kMapRows, .fresh = true};

constexpr Row kPostRows[] = {
    row("DATE", valid(CheckDateValue, 512, Fill::Nothing, ValueForm::AfterKeyword), once(542, Fill::Nothing)),
};
constexpr Structure kPost{.rows = kPostRows, .fresh = true};

constexpr Row kPlaceRows[] = {
    row("FORM"),
    rowIf(Only551, "FONE", children(kPhonetic)),
    rowIf(Only551, "ROMN", children(kRomanised)),
    rowIf(Only551, "MAP", once(238), children(kMap)),
    rowIf(WithAddendum, "_POST", children(kPost)),
    rowIf(WithAddendum, "_MAIDENHEAD", once(543, Fill::Nothing)),
    rowIf(WithAddendum, "_GOV", once(544, Fill::Nothing)),
    rowIf(WithAddendum, "_LOC", once(545, Fill::Nothing)),
    rowIf(Only55, "SOUR", sub(CheckSourceCitation)),
    row("NOTE", sub(CheckNoteStructure)),
};  // any other tag: CheckForIndividualTag
constexpr Structure kPlace{.name = "CheckPlaceStructure", .rows = kPlaceRows};

// Removes the first occurrence of `letter` (either case) from `text`.
void RemoveFirst(std::string& text, char letter) {
  const std::size_t at = IFind(text, std::string_view(&letter, 1));
  if (at != std::string::npos) text.erase(at, 1);
}

}  // namespace

void CheckCoordinateLine(const Walk& walk, bool latitude) {
  const char north = latitude ? 'N' : 'E';
  const char south = latitude ? 'S' : 'W';
  const std::string_view value = TrimLeft(walk.value());
  const char first = value.empty() ? '\0' : AsciiUpper(value.front());
  if (first != north && first != south) walk.error(488, walk.tag());
  std::string number(value);  // the first of each compass letter taken out
  RemoveFirst(number, north);
  RemoveFirst(number, south);
  const std::string_view rest = number;
  // Only the part before the first "." counts as degrees.
  if (Val(TrimLeft(NthField(rest, ".", 1))) > (latitude ? 90 : 180)) walk.error(latitude ? 489 : 491);
  std::size_t decimals = 0;
  for (unsigned char c : TrimText(NthField(rest, ".", 2)))
    if ((c & 0xC0) != 0x80) ++decimals;  // characters, not bytes
  if (decimals > 6) walk.noteAt(walk.index(), 490, walk.tag());
}

LineIndex CheckPlaceStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kPlace, level, index, label);
}

}  // namespace vnt
