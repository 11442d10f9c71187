// The LDS ordinances of an individual: BAPL and CONL, ENDL, SLGC.
#include "checks/IndividualChecks.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;


// The texts of the BAPL family name the ordinance and the line: "under 'DATE'/'BAPL'".
std::string_view OrdinanceTag(const Walk& walk) { return walk.ctx().tagAt(walk.structureIndex()); }
void SecondBaptismStatusDate(Walk& walk) {
  if (walk.rowCount() > 1) walk.error(218, OrdinanceTag(walk), walk.tag());
}
void BaptismStatusWithoutDate(const Walk& walk) {
  if (walk.by551() && walk.count("DATE") == 0) walk.errorAt(walk.headIndex(), 219, OrdinanceTag(walk), "STAT");
}

// The DATE of a status (GEDCOM 5.5.1 only; under 5.5 the line is misplaced), one per STAT line.
constexpr Row kBaptismStatusRows[] = {
    rowIf(Only551, "DATE", valid(CheckDateExact, 160, Fill::Nothing, ValueForm::AfterKeyword),
          custom(SecondBaptismStatusDate)),
};
constexpr Structure kBaptismStatus{.rows = kBaptismStatusRows, .fresh = true, .end = BaptismStatusWithoutDate};

constexpr Row kEndowmentStatusRows[] = {
    rowIf(Only551, "DATE", valid(CheckDateExact, 160, Fill::Nothing, ValueForm::AfterKeyword), once(225),
          withName("STAT", required(226))),
};
constexpr Structure kEndowmentStatus{.rows = kEndowmentStatusRows, .fresh = true};

constexpr Row kSealingStatusRows[] = {
    rowIf(Only551, "DATE", valid(CheckDateExact, 160, Fill::Nothing, ValueForm::AfterKeyword), once(234),
          withName("STAT", required(235))),
};
constexpr Structure kSealingStatus{.rows = kSealingStatusRows, .fresh = true};

// The rows every ordinance has; "<VAR1>" of their texts is the ordinance's tag.
constexpr Row kDate = row("DATE", valid(CheckDateValue, 513, Fill::Nothing, ValueForm::AfterKeyword),
                          once(214, Fill::OwnTagAndTag));
constexpr Row kTemple = row("TEMP", once(215, Fill::OwnTagAndTag));
constexpr Row kPlace = row("PLAC", once(216, Fill::OwnTagAndTag));
constexpr Row kNote = row("NOTE", sub(CheckNoteStructure));
constexpr Row kSource = row("SOUR", sub(CheckSourceCitation));
constexpr Row Status(const Structure& status) { return row("STAT", once(217, Fill::OwnTagAndTag), children(status)); }

constexpr Step kHead[] = {valid(IsEmpty, 213, Fill::Tag)};

constexpr Row kBaptismRows[] = {kDate, kTemple, kPlace, Status(kBaptismStatus), kNote, kSource};
constexpr Structure kBaptism{.name = "CheckLDSIndividualOrdinance", .rows = kBaptismRows, .head = kHead};

constexpr Row kEndowmentRows[] = {kDate, kTemple, kPlace, Status(kEndowmentStatus), kNote, kSource};
constexpr Structure kEndowment{.name = "CheckLDSIndividualOrdinance", .rows = kEndowmentRows, .head = kHead};

// A sealing needs exactly one family: none, or a second one, gives the finding (a second one
// also gets its own "only once" finding). It names the structure's last line and the tag of the
// line the walk itself handled last (not a continuation or deeper line that went with it); the
// SLGC tag when the walk took none.
void SealingNeedsOneFamily(const Walk& walk) {
  if (walk.count("FAMC") == 1) return;
  const std::string_view tag = walk.tag().empty() ? walk.ctx().tagAt(walk.headIndex()) : walk.tag();
  walk.errorAt(walk.last(), 236, tag);
}
constexpr Row kSealingRows[] = {
    kDate, kTemple, kPlace,
    row("FAMC", once(231, Fill::Nothing), valid(PointerClosed, 232)),
    Status(kSealingStatus), kNote, kSource,
};
constexpr Structure kSealing{
    .name = "CheckLDSIndividualOrdinance", .rows = kSealingRows, .head = kHead, .end = SealingNeedsOneFamily};

const Structure* OrdinanceOf(std::string_view tag) {
  if (IEquals(tag, "BAPL") || IEquals(tag, "CONL")) return &kBaptism;
  if (IEquals(tag, "ENDL")) return &kEndowment;
  if (IEquals(tag, "SLGC")) return &kSealing;
  return nullptr;
}

}  // namespace

LineIndex CheckLDSIndividualOrdinance(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                      IndividualScratch& scratch) {
  if (!ctx.hasLine(index)) return index;
  if (ctx.levelAt(index) <= level) return index - 1;
  const Structure* ordinance = OrdinanceOf(ctx.tagAt(index));
  if (!ordinance) return index;
  scratch.FoundIndividualOrdinance = true;
  return RunStructure(ctx, *ordinance, level + 1, index, label);
}

}  // namespace vnt
