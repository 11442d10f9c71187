// The family record, its events and LDS sealings.
#include "checks/EventDetail.h"
#include "checks/PlaceStructure.h"
#include "checks/RecordChecks.h"
#include "checks/RecordRows.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

// What the value of a family event may be: nothing (by both versions' grammars, only a marriage
// takes "Y"), "Y", a residence's text, anything.
enum class EventValue { None, Yes, Resi, Any };

struct FamilyEvent {
  std::string_view tag;
  EventValue value;
};

constexpr FamilyEvent kFamilyEvents[] = {
    {"ANUL", EventValue::None}, {"CENS", EventValue::None}, {"DIV", EventValue::None},
    {"DIVF", EventValue::None}, {"ENGA", EventValue::None}, {"MARB", EventValue::None},
    {"MARC", EventValue::None}, {"MARR", EventValue::Yes},  {"MARL", EventValue::None},
    {"MARS", EventValue::None}, {"RESI", EventValue::Resi}, {"EVEN", EventValue::Any},
};

// The family event named by a whole tag; RESI is one by GEDCOM 5.5.1 only.
const FamilyEvent* FindFamilyEvent(std::string_view tag, bool by551) {
  for (const FamilyEvent& event : kFamilyEvents)
    if (IEquals(event.tag, tag)) return event.value == EventValue::Resi && !by551 ? nullptr : &event;
  return nullptr;
}

// The value finding of a family event line, if any: the value is the text after the tag and one blank.
void EventValueRule(const CheckContext& ctx, std::string_view area, LineIndex index, const FamilyEvent& event) {
  const GedcomLine line = ctx.read(index);
  if (line.value.empty()) return;
  switch (event.value) {
    case EventValue::Yes:
      if (!IEquals(line.value, "Y")) ctx.error(area, index, 198, line.tag);
      break;
    case EventValue::None:
      ctx.error(area, index, 201, line.tag);
      break;
    case EventValue::Resi:
      if (ctx.addendum() == 0) ctx.error(area, index, 182);
      break;
    case EventValue::Any:
      break;
  }
}


// By GEDCOM 5.5.1 a sealing's status has exactly one DATE, named with the STAT tag as written.
void StatusDates(const Walk& walk) {
  if (walk.by551() && walk.count("DATE") != 1) walk.errorAtHead(383, TagOf(walk.ctx().line(walk.headIndex())));
}

constexpr Row kSealingStatusRows[] = {
    rowIf(Only551, "DATE", valid(CheckDateExact, 160, Fill::Nothing, ValueForm::AfterKeyword), once(382)),
};
constexpr Structure kSealingStatus{.rows = kSealingStatusRows, .fresh = true, .end = StatusDates};

// The sealing's "once" findings name the SLGS tag as written.
constexpr Row kSealingRows[] = {
    row("DATE", valid(CheckDateValue, 513, Fill::Nothing, ValueForm::AfterKeyword), once(378, Fill::OwnTagAndTag)),
    row("TEMP", once(379, Fill::OwnTagAndTag)),
    row("PLAC", once(380, Fill::OwnTagAndTag)),
    row("STAT", once(381, Fill::OwnTagAndTag), children(kSealingStatus)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
};
constexpr Structure kSealing{.rows = kSealingRows, .fresh = true};  // counted per SLGS

void Status(Walk& walk) {
  walk.setLast(CheckStatusStructure(walk.ctx(), walk.level() - 1, walk.index(), walk.label(), CheckPlaceStructure));
}

void FamilyEventLine(Walk& walk) {
  walk.setLast(CheckFamilyEventStructure(walk.ctx(), walk.level() - 1, walk.index(), walk.label()));
}

constexpr Row kFamRows[] = {
    row("RESN", once(183, Fill::Nothing), valid(IsRestriction, 179, Fill::Nothing, ValueForm::Trimmed), noSubLines()),
    row("HUSB", once(185, Fill::Nothing), valid(PointerClosed, 186), noSubLines()),
    row("WIFE", once(187, Fill::Nothing), valid(PointerClosed, 188), noSubLines()),
    row("CHIL", custom(LinkPointer), noSubLines()),
    row("NCHI", once(190, Fill::Nothing), noSubLines()),
    row("SUBM", custom(LinkPointer), noSubLines()),
    row("SLGS", valid(IsEmpty, 377, Fill::Tag), children(kSealing)),
    row("REFN", children(kReferenceLines<192>)),
    row("RIN", once(193, Fill::Nothing), noSubLines()),
    rowIf(WithAddendum, "_ASSO", sub(CheckAssociationStructure)),
    rowIf(WithAddendum, "_STAT", once(193, Fill::Nothing), custom(Status)),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
    row("CHAN", once(194, Fill::Nothing), sub(CheckChangeDateStructure)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
    row("OBJE", sub(CheckMultimediaLink)),
    row(kAnyTag, custom(FamilyEventLine)),  // the family events, and every tag they do not name
};
constexpr Structure kFam{.name = "CheckFamRecord", .rows = kFamRows, .deeper = Deeper::PassOver};

}  // namespace

void CheckFamRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  RunStructure(ctx, kFam, level, index, area);
}

LineIndex CheckFamilyEventStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  if (!ctx.hasLine(index)) return index;
  return Guarded("CheckFamilyEventStructure", index, [&] {
    const FamilyEvent* event = FindFamilyEvent(ctx.tagAt(index), ctx.by551());
    if (!event) return CheckForIndividualTag(ctx, level + 1, index, area);
    EventValueRule(ctx, area, index, *event);
    return CheckFamilyEventDetail(ctx, level + 1, index, area);
  });
}

LineIndex CheckFamilyEventDetail(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  // The partners' ages are part of the event detail in its family form.
  return CheckEventDetail(ctx, level, index + 1, area, EventOwner{false, true, {}}, CheckPlaceStructure);
}

}  // namespace vnt
