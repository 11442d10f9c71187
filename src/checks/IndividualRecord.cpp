// The individual record: its single-value lines, the NAME value with the call-name rule, and the
// hand-over of every structure to its own check.
#include "checks/EventDetail.h"
#include "checks/IndividualChecks.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

IndividualScratch& Scratch(const Walk& walk) { return walk.state<IndividualScratch>(); }

bool IsSex(std::string_view value) { return InList(value, "M#F#U", "#"); }
// The addendum knows a fourth sex, X.
bool IsSexOrX(std::string_view value) { return IsSex(value) || IEquals(value, "X"); }

// The NAME value: at most two "/" (578), not empty (577); then the name structure and the call-name
// rule: the call name must be part of the NAME's given names or of its GIVN (541, at the name's
// last line).
void Name(Walk& walk) {
  const std::string_view name = TrimText(NthField(walk.line().text, " NAME ", 2));
  if (CountFields(name, "/") > 3) walk.error(578);
  bool empty = true;
  for (int field = 1; field <= 3; ++field)
    if (!TrimText(NthField(name, "/", field)).empty()) empty = false;
  if (empty) walk.error(577);

  IndividualScratch& scratch = Scratch(walk);
  scratch.Rufname = {};
  scratch.Given = {};
  const LineIndex last = CheckPersonalNameStructure(walk.ctx(), walk.level(), walk.index(), walk.label(), scratch);
  walk.setLast(last);
  if (walk.addendum() == 0 || scratch.Rufname.empty()) return;
  const std::string_view given = TrimText(NthField(TrimText(NthField(walk.line().text, " NAME", 2)), "/", 1));
  if (!ContainsIgnoringCase(given, scratch.Rufname) && !ContainsIgnoringCase(scratch.Given, scratch.Rufname))
    walk.errorAt(last, 541);
}

// The REFN's TYPE, once per REFN line.
constexpr Row kReferenceRows[] = {
    row("TYPE", once(212, Fill::Nothing)),
};
constexpr Structure kReference{.rows = kReferenceRows, .fresh = true};

// A level-1 line that no row names: an event, an attribute, an ordinance, or the fallback.
void EventAttributeOrOrdinance(Walk& walk) {
  const CheckContext& ctx = walk.ctx();
  IndividualScratch& scratch = Scratch(walk);
  const int level = walk.headLevel();
  const LineIndex index = walk.index();
  scratch.FoundIndividualEvent = false;
  LineIndex last = CheckIndividualEventStructure(ctx, level, index, walk.label(), scratch);
  if (!scratch.FoundIndividualEvent) {
    scratch.FoundIndividualAttribute = false;
    last = CheckIndividualAttributeStructure(ctx, level, index, walk.label(), scratch);
    if (!scratch.FoundIndividualAttribute) {
      scratch.FoundIndividualOrdinance = false;
      last = CheckLDSIndividualOrdinance(ctx, level, index, walk.label(), scratch);
      if (!scratch.FoundIndividualOrdinance) last = CheckForIndividualTag(ctx, level + 1, index, walk.label());
    }
  }
  walk.setLast(last);
}

void Uid(Walk& walk) { UIDCheck(walk.ctx(), ValueIn(walk.line(), ValueForm::SplitOnTag), walk.index()); }

// Lines below a line that takes none (SEX, RESN, the pointers, RFN, AFN, RIN) are passed over.
constexpr Row kIndividualRows[] = {
    row("RESN", once(211), valid(IsRestriction, 179)),
    row("NAME", custom(Name)),
    rowIf(WithAddendum, "SEX", once(211), valid(IsSexOrX, 208)),
    row("SEX", once(211), valid(IsSex, 208)),
    row("FAMC", sub(CheckChildToFamilyLinkStructure)),
    row("FAMS", sub(CheckSpouseToFamilyLinkStructure)),
    row("SUBM", valid(PointerClosed, 191)),
    row("ASSO", sub(CheckAssociationStructure)),
    row("ALIA", valid(PointerClosed, 210, Fill::Tag)),
    row("ANCI", valid(PointerClosed, 210, Fill::Tag)),
    row("DESI", valid(PointerClosed, 210, Fill::Tag)),
    row("RFN", once(211)),
    row("AFN", once(211)),
    row("REFN", children(kReference)),
    row("RIN", once(211)),
    row("CHAN", once(211), sub(CheckChangeDateStructure)),
    rowIf(WithAddendum, "_UID", custom(Uid)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
    row("OBJE", sub(CheckMultimediaLink)),
    row(kAnyTag, custom(EventAttributeOrOrdinance)),
};
constexpr Structure kIndividual{
    .name = "CheckIndividualRecord", .rows = kIndividualRows, .deeper = Deeper::PassOver};

}  // namespace

void CheckIndividualRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  IndividualScratch scratch;
  RunStructure(ctx, kIndividual, level, index, label, RunOptions{.state = &scratch});
}

}  // namespace vnt
