// The event detail with its partner ages, family links and contact lines; the address and the
// association structure.
#include "checks/EventDetail.h"

#include <string>

#include "checks/RecordRows.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

bool Only551WithoutAddendum(const RunConfig& c) { return c.CheckBy_5_5_1 && c.CheckAddendum == 0; }

// What one event detail check knows beyond its lines.
struct EventState {
  EventOwner owner;
  SubCheck place = nullptr;
  bool lastAddressEmpty = true;
};

constexpr Row kPartnerRows[] = {row("AGE", custom(AgeLine))};
constexpr Structure kPartner{.name = "CheckEventDetail", .rows = kPartnerRows};

// HUSB and WIFE belong to a family event only.
void Partner(Walk& walk) {
  if (walk.state<EventState>().owner.family) walk.sub(CheckPartnerAges); else walk.fallback();
}

// The one line that may follow a DATE line: TIME by addendum R1, anything else to the fallback with
// the detail's level, so that a user tag there takes the DATE line's further sub-lines with it.
void LineBelowDate(Walk& walk) {
  const CheckContext& ctx = walk.ctx();
  const LineIndex below = walk.index() + 1;
  if (!ctx.hasLine(below) || ctx.levelAt(below) != walk.level() + 1) return;
  if (IEquals(ctx.tagAt(below), "TIME") && ctx.addendum() == 1) return walk.setLast(below);
  walk.setLast(CheckForIndividualTag(ctx, walk.level(), below, walk.label()));
}

void Place(Walk& walk) {
  if (const SubCheck place = walk.state<EventState>().place) walk.sub(place); else walk.passOver();
}

void RememberAddress(Walk& walk) { walk.state<EventState>().lastAddressEmpty = AddressEmpty(walk); }

// AGE by GEDCOM 5.5.1: part of an individual's event only, a valid age, once.
void IndividualAge(Walk& walk) {
  if (!walk.state<EventState>().owner.individual) return walk.fallback();
  AgeLine(walk);
  if (walk.rowCount() > 1) walk.error(180);
}

// The family link of a birth, christening or adoption; any other event has none.
void FamilyLink(Walk& walk) {
  const std::string_view event = walk.state<EventState>().owner.eventTag;
  if (!IEquals(event, "ADOP") && !IEquals(event, "BIRT") && !IEquals(event, "CHR")) return walk.fallback();
  EventFamilyLink(walk, event);
}

constexpr Row kEventDetailOwnRows[] = {
    row("HUSB", custom(Partner)),
    row("WIFE", custom(Partner)),
    row("TYPE", once(169, Fill::Nothing)),
    row("DATE", valid(CheckDateValue, 512, Fill::Nothing, ValueForm::AfterKeyword), once(170, Fill::Nothing),
        custom(LineBelowDate)),
    row("PLAC", custom(Place)),
    row("ADDR", custom(RememberAddress), sub(CheckAddressStructure)),
    rowIf(Only55, "AGE", once(180, Fill::Nothing)),
    row("AGNC", once(175, Fill::Nothing)),
    rowIf(Only551, "RELI", once(176, Fill::Nothing)),
    row("CAUS", once(177, Fill::Nothing)),
    row("RESN", once(178, Fill::Nothing), valid(IsRestriction, 179, Fill::Nothing, ValueForm::Trimmed)),
    rowIf(WithAddendum, "ASSO", sub(CheckAssociationStructure)),
    rowIf(AddendumR2, "_WITN", once(581, Fill::Nothing)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
    row("OBJE", sub(CheckMultimediaLink)),
    row("AGE", custom(IndividualAge)),
    row("FAMC", custom(FamilyLink)),
};

constexpr auto kEventDetailRows = joinRows(kEventDetailOwnRows, kContactRows);

// After the detail, at its last line: contact lines without an address, and the TYPE that FACT and
// IDNO require under the addendum.
void EventDetailEnd(const Walk& walk) {
  const EventState& state = walk.state<EventState>();
  ReportContactsWithoutAddress(walk, walk.last(), state.lastAddressEmpty);
  const std::string_view event = state.owner.eventTag;
  const bool typeRequired = walk.addendum() > 0 && !state.owner.family &&
                            (IEquals(event, "FACT") || IEquals(event, "IDNO"));
  if (typeRequired && walk.count("TYPE") == 0) walk.errorAt(walk.last(), 539);
}

constexpr Structure kEventDetail{.name = "CheckEventDetail", .rows = kEventDetailRows, .end = EventDetailEnd};

constexpr Row kAddressRows[] = {
    row("CONT", onlyIf(Only551WithoutAddendum, upTo(3, 239)), noSubLines()),
    rowIf(WithAddendum, "_NAME", once(252)),
    row("ADR1", once(252)),
    row("ADR2", once(252)),
    rowIf(Only551, "ADR3", once(252)),
    row("CITY", once(252)),
    row("STAE", once(252)),
    row("POST", once(252)),
    row("CTRY", once(252)),
};
constexpr Structure kAddress{.name = "CheckAdressStructure", .rows = kAddressRows};

// One line below RELA is looked at, with the RELA line's level bounding a user tag's lines.
void LineBelowRela(Walk& walk) {
  const LineIndex below = walk.index() + 1;
  if (walk.ctx().hasLine(below) && walk.ctx().levelAt(below) == walk.level() + 1)
    walk.setLast(CheckForIndividualTag(walk.ctx(), walk.level(), below, walk.label()));
}

// By GEDCOM 5.5 the record type is required exactly once.
void AssociationEnd(const Walk& walk) {
  if (!walk.by551() && walk.count("TYPE") != 1) walk.errorAtHead(333);
}

constexpr Row kAssociationRows[] = {
    rowIf(Only55, "TYPE", once(332, Fill::Nothing)),
    row("RELA", once(157, Fill::Nothing), custom(LineBelowRela), required(158, At::Own, Fill::Nothing)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
};
constexpr Structure kAssociation{.name = "CheckAssociationStructure", .rows = kAssociationRows, .end = AssociationEnd};

constexpr Row kAdoptionRows[] = {row("ADOP", valid(IsAdoptingParent, 204, Fill::Nothing, ValueForm::ThirdField))};
constexpr Structure kAdoption{.name = "CheckEventDetail", .rows = kAdoptionRows};

}  // namespace

void AgeLine(Walk& walk) {
  const std::string_view age = ValueIn(walk.line(), ValueForm::AfterKeyword);
  if (CheckAgeAtEvent(age, walk.addendum())) return;
  // The finding quotes the value after the text.
  const std::string suffix = std::string("    (").append(age).append(")");
  walk.ctx().findingWithSuffix(walk.label(), FindingCategory::Error, walk.index(), 168, {}, suffix);
}

void EventFamilyLink(Walk& walk, std::string_view eventTag) {
  LinkPointer(walk);
  if (walk.rowCount() > 1) walk.error(422, eventTag);
  if (IEquals(eventTag, "ADOP"))
    walk.setLast(RunStructure(walk.ctx(), kAdoption, walk.level(), walk.index(), walk.label()));
}

// The value is the text after the tag and one blank: a split at the tag would also cut inside a value
// such as "Address line".
bool AddressEmpty(const Walk& walk) { return ValueIn(walk.line(), ValueForm::Trimmed).empty(); }

void ReportContactsWithoutAddress(const Walk& walk, LineIndex at, bool lastAddressEmpty) {
  if (walk.addendum() != 0) return;
  const int addresses = walk.count("ADDR");
  if (addresses > 1 || (addresses == 1 && !lastAddressEmpty)) return;
  for (std::string_view tag : {"PHON", "EMAIL", "FAX", "WWW"})
    if (walk.count(tag) > 0) walk.errorAt(at, 536, tag);
}

LineIndex CheckPartnerAges(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kPartner, level, index, label);
}

LineIndex CheckEventDetail(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                           const EventOwner& owner, SubCheck placeCheck) {
  // The walk begins at `index` itself: the walk below the line before it.
  EventState state{owner, placeCheck};
  return RunStructure(ctx, kEventDetail, level, index - 1, label, {.state = &state});
}

LineIndex CheckAddressStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kAddress, level, index, label);
}

LineIndex CheckAssociationStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return RunStructure(ctx, kAssociation, level, index, label);
}

}  // namespace vnt
