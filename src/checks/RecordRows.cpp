/*
 * Adapts checks to the signatures that row steps call: two functions cut a value out of the walk's
 * current line, the third fixes a flag argument.
 */
#include "checks/RecordRows.h"

#include "checks/SubStructures.h"

namespace vnt {

void UidLine(Walk& walk) { UIDCheck(walk.ctx(), ValueIn(walk.line(), ValueForm::SplitOnTag), walk.index()); }

void LinkPointer(Walk& walk) {
  CheckPointer(walk.ctx(), TrimText(ValueIn(walk.line(), ValueForm::ThirdField)), walk.index());
}

LineIndex CheckSourceCitationQuietly(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  return CheckSourceCitationStructure(ctx, level, index, label, false);
}

}  // namespace vnt
