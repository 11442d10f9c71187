// The child-to-family (FAMC) and spouse-to-family (FAMS) links of an individual.
#include "checks/IndividualChecks.h"
#include "checks/SubStructures.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

using namespace grammar;

// The last argument names the separator the list is written with, so the two must change together;
// the list below uses "|" instead.
bool IsPedigree(std::string_view value) { return InList(value, "adopted#birth#foster#sealing", "#"); }
bool IsChildState(std::string_view value) { return InList(value, "challenged | disproven | proven", "|"); }

// The opening "@" was already tested in CheckLink, so only the closing one is left to check: "@F1"
// gets this far and is reported as 164.
constexpr Step kChildHead[] = {valid(EndsWithAt, 164, Fill::Nothing, ValueForm::Trimmed)};
// PEDI may occur once under either version, while STAT has a row only by GEDCOM 5.5.1.
constexpr Row kChildRows[] = {
    row("PEDI", once(165, Fill::Nothing), valid(IsPedigree, 166)),
    rowIf(Only551, "STAT", valid(IsChildState, 509, Fill::Value, ValueForm::Trimmed), once(167, Fill::Nothing)),
    row("NOTE", sub(CheckNoteStructure)),
};
constexpr Structure kChildLink{.name = "CheckChildToFamilyLinkStructure", .rows = kChildRows, .head = kChildHead};

// Same test as for a child link, but with its own finding number, 266.
constexpr Step kSpouseHead[] = {valid(EndsWithAt, 266, Fill::Nothing, ValueForm::Trimmed)};
constexpr Row kSpouseRows[] = {
    row("NOTE", sub(CheckNoteStructure)),
};
constexpr Structure kSpouseLink{.name = "CheckSouseToFamilyLinkStructure", .rows = kSpouseRows, .head = kSpouseHead};

// Only a value that begins with "@" is a link whose lines are examined.
LineIndex CheckLink(const CheckContext& ctx, const Structure& link, int level, LineIndex index,
                    std::string_view label) {
  // Returning the link line's own index consumes nothing below it, so its sub-lines are left to
  // the caller.
  if (!IsPointer(ctx.valueAt(index))) return index;
  return RunStructure(ctx, link, level, index, label);
}

}  // namespace

LineIndex CheckChildToFamilyLinkStructure(const CheckContext& ctx, int level, LineIndex index,
                                          std::string_view label) {
  return CheckLink(ctx, kChildLink, level, index, label);
}

// `index` is the link line itself, not the first line below it.
LineIndex CheckSpouseToFamilyLinkStructure(const CheckContext& ctx, int level, LineIndex index,
                                           std::string_view label) {
  return CheckLink(ctx, kSpouseLink, level, index, label);
}

}  // namespace vnt
