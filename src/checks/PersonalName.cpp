// The personal name structure below a NAME line, and the runs of name pieces of its variations.
#include <array>
#include <iterator>

#include "checks/IndividualChecks.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

using namespace grammar;

IndividualScratch& Scratch(const Walk& walk) { return walk.state<IndividualScratch>(); }

// The first GIVN of a name gives its given names (a later run of pieces may give them again).
void KeepGiven(Walk& walk) {
  if (walk.rowCount() == 1) Scratch(walk).Given = ValueIn(walk.line(), ValueForm::SplitOnTag);
}
void KeepCallName(Walk& walk) {
  if (walk.rowCount() == 1) Scratch(walk).Rufname = ValueIn(walk.line(), ValueForm::SplitOnTag);
}

constexpr std::string_view kPieceTags[] = {"NPFX", "GIVN", "NICK", "SPFX", "SURN", "NSFX"};

// The place of a name piece's tag in kPieceTags; -1 for another tag.
int PieceOf(std::string_view tag) {
  for (std::size_t i = 0; i < std::size(kPieceTags); ++i)
    if (IEquals(kPieceTags[i], tag)) return static_cast<int>(i);
  return -1;
}

// A phonetic or romanised variation: one TYPE, and its name pieces in one run. A hand-written walk,
// since a run of pieces is a walk of its own that ends at the first line that is no piece.
struct Variation {
  int sameType;     // TYPE once
  int missingType;  // TYPE required, named at the NAME line
};
void CheckVariation(Walk& walk, const Variation& v) {
  const CheckContext& ctx = walk.ctx();
  Walk lines(ctx, walk.level(), walk.index(), walk.label());
  int types = 0, runs = 0;
  while (lines.next()) {
    if (lines.is("TYPE")) {
      if (++types > 1) lines.error(v.sameType);
      continue;
    }
    const LineIndex last = CheckPersonalNamePieces(ctx, lines.headLevel(), lines.index(), lines.label(), Scratch(walk));
    if (last < lines.index()) {  // no piece: a tag the variation does not name
      lines.fallback();
      continue;
    }
    lines.setLast(last);
    if (++runs > 1) lines.errorAt(last, 586, walk.tag());
  }
  if (types == 0 && !lines.stopped()) lines.errorAt(walk.headIndex(), v.missingType);
  walk.setLast(lines.last());
}
void Phonetic(Walk& walk) { CheckVariation(walk, Variation{248, 276}); }
void Romanised(Walk& walk) { CheckVariation(walk, Variation{249, 277}); }

bool CallNameRule(const RunConfig& c) { return c.CheckBy_5_5_1 && c.CheckAddendum > 0; }

// Lines deeper than the name's own that no check took are passed over without a finding; a
// user-defined tag gets the fallback, which tests its characters and passes over its lines.
constexpr Row kNameRows[] = {
    rowIf(Only551, "TYPE", once(237)),
    rowIf(Only551, "FONE", custom(Phonetic)),
    rowIf(Only551, "ROMN", custom(Romanised)),
    rowIf(CallNameRule, "_RUFNAME", once(237), custom(KeepCallName)),
    row("NPFX", once(237)),
    row("GIVN", once(237), custom(KeepGiven)),
    row("NICK", once(237)),
    row("SPFX", once(237)),
    row("SURN", once(237)),
    row("NSFX", once(237)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
};
constexpr Structure kName{.name = "CheckPersonalNameStructure", .rows = kNameRows, .deeper = Deeper::PassOver};

}  // namespace

LineIndex CheckPersonalNamePieces(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                  IndividualScratch& scratch) {
  if (!ctx.hasLine(index)) return index;
  // A hand-written walk: the run ends before the first line that is no piece, which no row can say.
  return Guarded("CheckPersonalNamePieces", index, [&] {
    Walk walk(ctx, level, index - 1, label);
    std::array<int, std::size(kPieceTags)> counts{};
    while (walk.next()) {
      const int piece = PieceOf(walk.tag());
      if (piece >= 0) {
        if (++counts[static_cast<std::size_t>(piece)] > 1) walk.error(237, walk.tag());
        else if (walk.is("GIVN")) scratch.Given = ValueIn(walk.line(), ValueForm::SplitOnTag);
      } else if (walk.is("NOTE")) {
        walk.sub(CheckNoteStructure);
      } else if (walk.is("SOUR")) {
        walk.sub(CheckSourceCitation);
      } else if (IsUserTag(walk.tag())) {
        walk.fallback();
      } else {
        return walk.index() - 1;  // no piece: left to the caller
      }
    }
    return walk.last();
  });
}

LineIndex CheckPersonalNameStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                     IndividualScratch& scratch) {
  return RunStructure(ctx, kName, level, index, label, RunOptions{.state = &scratch});
}

}  // namespace vnt
