// The GEDCOM-L location record and the structures below its level-1 lines.
#include <string>

#include "checks/EventDetail.h"
#include "checks/PlaceStructure.h"
#include "checks/RecordChecks.h"
#include "checks/RecordRows.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

// A DATE line below NAME, TYPE, _POST, _LOC, _DMGD or _AIDN: a date value, then its "once" finding.
constexpr Row DateOnce(int onceText, Fill fill = Fill::Nothing) {
  // The fill matters below NAME, where DATE and LANG share text 171 and the tag tells which of
  // them is repeated. The other users have a text for DATE alone.
  return row("DATE", valid(CheckDateValue, 512, Fill::Nothing, ValueForm::AfterKeyword), once(onceText, fill));
}

constexpr Row kSourceQuietly = row("SOUR", sub(CheckSourceCitationQuietly));

// The row has no steps, so a TYPE below ABBR is accepted with whatever value and however often it
// stands.
constexpr Row kAbbreviationRows[] = {row("TYPE")};
constexpr Structure kAbbreviation{.rows = kAbbreviationRows};

constexpr Row kNameRows[] = {
    DateOnce(171, Fill::Tag),
    row("ABBR", children(kAbbreviation)),
    row("LANG", once(171)),
    kSourceQuietly,
};
constexpr Structure kName{.name = "Check_LOCRecord", .rows = kNameRows};

constexpr Row kTypeRows[] = {
    row("_GOVTYPE", once(533, Fill::Nothing)),
    DateOnce(172),
    kSourceQuietly,
};
constexpr Structure kType{.name = "Check_LOCRecord", .rows = kTypeRows};

constexpr Row kPostRows[] = {DateOnce(174), kSourceQuietly};
constexpr Structure kPost{.name = "Check_LOCRecord", .rows = kPostRows};

// A coordinate, once: a further one gets 149 and nothing more.
void Coordinate(Walk& walk, bool latitude) {
  // The count includes the current line, so the second LATI already stops here and its value is
  // not judged.
  if (walk.rowCount() > 1) return walk.error(149, walk.tag());
  CheckCoordinateLine(walk, latitude);
}
void Latitude(Walk& walk) { Coordinate(walk, true); }
void Longitude(Walk& walk) { Coordinate(walk, false); }

// Missing coordinates are named at the record's line.
void MapEnd(const Walk& walk) {
  // The index that Check_LOCMapStructure put into the walk's state, not the line of MAP. A MAP
  // with neither coordinate gets both findings, each at the record's line.
  const LineIndex record = walk.state<const LineIndex>();
  if (walk.count("LATI") == 0) walk.errorAt(record, 285);
  if (walk.count("LONG") == 0) walk.errorAt(record, 286);
}

constexpr Row kMapRows[] = {row("LATI", custom(Latitude)), row("LONG", custom(Longitude))};
constexpr Structure kMap{.name = "Check_LOCRecord", .rows = kMapRows, .end = MapEnd};

bool IsHierarchy(std::string_view value) { return InList(value, "POLI#RELI#GEOG#CULT", "#"); }

// The first TYPE of demographic data by release R1: one of HSHO, CITI.
void DemographicType(Walk& walk) {
  // A further TYPE is skipped here because the row's once step already reports it with 155. With
  // addendum value 1 a first TYPE of another value gives 549; with 2 it passes.
  if (walk.rowCount() == 1 && walk.addendum() < 2 && !InList(TrimText(walk.value()), "HSHO#CITI", "#"))
    walk.error(549);
}

// Exactly one TYPE line, else `text` at `index`.
void OneType(const Walk& walk, int text, LineIndex index) {
  // Covers none as well as several. Two TYPE lines therefore give this finding in addition to the
  // one from the row's once step.
  if (walk.count("TYPE") != 1) walk.errorAt(index, text);
}
void LinkEnd(const Walk& walk) { OneType(walk, 271, walk.last()); }
void DemographicEnd(const Walk& walk) { OneType(walk, 287, walk.headIndex()); }
void AidnEnd(const Walk& walk) { OneType(walk, 151, walk.last()); }

// Head steps judge the structure's own line, here the pointer behind _LOC, while the rows judge
// the lines below it.
constexpr Step kLinkHead[] = {custom(LinkPointer)};
constexpr Row kLinkRows[] = {
    row("TYPE", once(269, Fill::Nothing), valid(IsHierarchy, 548, Fill::Nothing, ValueForm::Trimmed)),
    DateOnce(270),
    kSourceQuietly,
};
constexpr Structure kLink{.name = "Check_LOCRecord", .rows = kLinkRows, .head = kLinkHead, .end = LinkEnd};

constexpr Row kDemographicRows[] = {
    row("TYPE", once(155, Fill::Nothing), custom(DemographicType)),
    DateOnce(154),
    kSourceQuietly,
};
constexpr Structure kDemographic{.name = "Check_LOCRecord", .rows = kDemographicRows, .end = DemographicEnd};

constexpr Row kAidnRows[] = {
    row("TYPE", once(153, Fill::Nothing)),
    DateOnce(152),
    kSourceQuietly,
};
constexpr Structure kAidn{.name = "Check_LOCRecord", .rows = kAidnRows, .end = AidnEnd};

// A custom step instead of sub(), because the map check needs a fifth argument: the record's line,
// which is the line this walk began with.
void Map(Walk& walk) {
  walk.setLast(Check_LOCMapStructure(walk.ctx(), walk.level(), walk.index(), walk.label(), walk.structureIndex()));
}

void LocationEvent(Walk& walk) {
  // CheckEventDetail starts with the first detail line, so it gets the line after EVEN. The
  // default owner sets this apart from an individual's event, which passes its own flags and tag.
  walk.setLast(CheckEventDetail(walk.ctx(), walk.level(), walk.index() + 1, walk.label(), EventOwner{}, CheckPlaceStructure));
}

// NAME, TYPE, _POST, EVEN and the link, demographic and _AIDN lines may repeat, as they have no
// once step. The rows that may stand only once share text 149. PassOver in kLoc matters for rows
// such as _GOV or RELI that have no check for lines below them: those lines are passed over.
constexpr Row kLocRows[] = {
    row("NAME", sub(Check_LOCNameStructure), required(150, At::Next, Fill::Nothing)),
    row("TYPE", sub(Check_LOCTypeStructure)),
    row("_POST", sub(Check_LOCPostStructure)),
    row("_GOV", once(149)),
    row("MAP", once(149), custom(Map)),
    row("_MAIDENHEAD", once(149)),
    row("RELI", once(149)),
    row("EVEN", custom(LocationEvent)),
    row("_FCTRY", once(149)),
    row("_LOC", sub(Check_LOCLinkStructure)),
    row("_DMGD", sub(Check_LOCDemographicStructure)),
    row("_AIDN", sub(Check_LOCAidnStructure)),
    row("OBJE", sub(CheckMultimediaLink)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
    row("CHAN", once(149), sub(CheckChangeDateStructure)),
};
constexpr Structure kLoc{.name = "Check_LOCRecord", .rows = kLocRows, .deeper = Deeper::PassOver};

}  // namespace

LineIndex Check_LOCNameStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kName, level, index, area);
}
LineIndex Check_LOCTypeStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kType, level, index, area);
}
LineIndex Check_LOCPostStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kPost, level, index, area);
}

// `recordIndex` is the line of the _LOC record, used for the findings on missing coordinates;
// `index` is the MAP line.
LineIndex Check_LOCMapStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area,
                                LineIndex recordIndex) {
  // Hands over the address of a parameter, which stays valid because the walk ends before this
  // function returns. The type must match the one MapEnd asks the state for.
  return RunStructure(ctx, kMap, level, index, area, {.state = &recordIndex});
}

LineIndex Check_LOCLinkStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kLink, level, index, area);
}
LineIndex Check_LOCDemographicStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kDemographic, level, index, area);
}
LineIndex Check_LOCAidnStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  return RunStructure(ctx, kAidn, level, index, area);
}

// Drops the index of the last line that RunStructure returns, unlike the structure checks above,
// whose callers need it to go on behind the structure.
void Check_LOCRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  RunStructure(ctx, kLoc, level, index, area);
}

}  // namespace vnt
