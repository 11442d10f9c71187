// The place structure: hierarchy, phonetic and romanised variations, map co-ordinates and the
// GEDCOM-L place tags.
#include "checks/PlaceStructure.h"

#include <string>

#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

struct Coordinate {
  char letters[2];  // the two compass directions
  int limit;        // of the whole degrees
  int tooLargeText;
};
constexpr Coordinate kLatitude{{'N', 'S'}, 90, 489};
constexpr Coordinate kLongitude{{'E', 'W'}, 180, 491};

// Removes the first occurrence of `letter` (either case) from `text`.
void RemoveFirst(std::string& text, char letter) {
  const std::size_t at = IFind(text, std::string_view(&letter, 1));
  if (at != std::string::npos) text.erase(at, 1);
}

// A LATI or LONG value, unless it is a repeated one (which is not examined): compass direction
// first (488), whole degrees within the limit (489, 491), at most six decimals (note 490). Only the
// part before the first "." counts as degrees.
void CheckCoordinate(const Walk& walk, const Coordinate& c) {
  if (walk.rowCount() > 1) return;
  const std::string_view value = TrimLeft(walk.value());
  const char first = value.empty() ? '\0' : AsciiUpper(value.front());
  if (first != c.letters[0] && first != c.letters[1]) walk.error(488, walk.tag());
  std::string number(value);  // short: a co-ordinate fits the string's own buffer
  RemoveFirst(number, c.letters[0]);
  RemoveFirst(number, c.letters[1]);
  const std::string_view rest = number;
  if (Val(TrimLeft(NthField(rest, ".", 1))) > c.limit) walk.error(c.tooLargeText);
  if (TrimText(NthField(rest, ".", 2)).size() > 6) walk.noteAt(walk.index(), 490, walk.tag());
}
void Latitude(Walk& walk) { CheckCoordinate(walk, kLatitude); }
void Longitude(Walk& walk) { CheckCoordinate(walk, kLongitude); }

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

}  // namespace

LineIndex CheckPlaceStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kPlace, level, index, label);
}

}  // namespace vnt
