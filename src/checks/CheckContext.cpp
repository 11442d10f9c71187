#include "checks/CheckContext.h"

#include <string>

#include "checks/TagTables.h"
#include "core/ErrorHandler.h"

namespace vnt {

std::string_view CheckContext::text(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= texts_->size()) return {};
  return (*texts_)[static_cast<std::size_t>(n)];
}

LineIndex CheckContext::lastDeeperLine(int level, LineIndex index) const {
  LineIndex last = index;
  while (hasLine(last + 1) && levelAt(last + 1) > level) ++last;
  return last;
}

void CheckContext::report(std::string_view area, FindingCategory category, int lineNumber,
                          std::string message) const {
  if (stopRequested()) return;
  sink_->add(Finding{std::string(area), category, lineNumber, std::move(message)});
}

void CheckContext::finding(std::string_view area, FindingCategory category, LineIndex index, int textNo,
                           std::string_view var1, std::string_view var2) const {
  // A structure that runs to the end of the table names its last line, never one past it.
  if (index >= lineCount()) index = lineCount() - 1;
  if (stopRequested()) return;
  // Stored by number with its variable parts: the message is made only when it is shown.
  sink_->add(area, category, index >= 0 ? index + 1 : 0, textNo, var1, var2, *texts_);
}

void ReportCheckFailure(std::string_view checkName) {
  ReportCurrentException(std::string("GEDCOMStrukturen/").append(checkName));
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kUserTagCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";

}  // namespace

bool IsStandardTag(std::string_view tag, bool by551) {
  return IsTagOfVersion(tag, by551);
}

LineIndex CheckForIndividualTag(const CheckContext& ctx, int level, LineIndex index, std::string_view label) {
  if (!ctx.hasLine(index)) return index;
  return Guarded("CheckForIndividualTag", index, [&] {
    const std::string_view tag = ctx.tagAt(index);
    if (IsUserTag(tag)) {
      for (char c : tag) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // rest of a UTF-8 character
        if (kUserTagCharacters.find(c) == std::string_view::npos) ctx.error(label, index, 579, tag);
      }
      return ctx.lastDeeperLine(level, index);
    }
    if (IEquals(tag, "CONT") || IEquals(tag, "CONC")) return index;
    const bool by551 = ctx.by551();
    const int textNo = IsStandardTag(tag, by551) ? 181 : (by551 ? 195 : 493);
    ctx.error(label, index, textNo, tag);
    return index;
  });
}

bool CheckPointer(const CheckContext& ctx, std::string_view pointer, LineIndex index) {
  const bool begins = !pointer.empty() && pointer.front() == '@';
  const bool ends = !pointer.empty() && pointer.back() == '@';
  if (begins && ends) return true;
  ctx.error(ctx.text(290), index, !begins && !ends ? 337 : (!begins ? 338 : 339));
  return false;
}

LineIndex CheckUnterstrukturUnzulaessig(const CheckContext& ctx, std::string_view label, int level,
                                        std::string_view tag, LineIndex index) {
  if (!ctx.hasLine(index)) return index;
  return Guarded("CheckUnterstrukturUnzulaessig", index, [&] {
    const LineIndex last = ctx.lastDeeperLine(level, index);
    if (last != index) ctx.error(label, index, 561, tag);
    return last;
  });
}

}  // namespace vnt
