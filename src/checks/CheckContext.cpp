/*
 * Turns what the checks find into findings with line numbers, and gives them two fallbacks for
 * lines they do not handle themselves. Each fallback returns the index of the last line it
 * consumed, so the caller can go on with the line after it. If one throws, the exception is
 * reported and the starting index returned, so the caller still gets a usable position.
 */
#include "checks/CheckContext.h"

#include <string>

#include "checks/TagTables.h"
#include "core/ErrorHandler.h"

namespace vnt {

std::string_view CheckContext::text(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= texts_->size()) return {};
  return (*texts_)[static_cast<std::size_t>(n)];
}

// For levels 1, 2, 3, 1 from index 4 on, level 1 and index 4 give 6: the line at 7 is not deeper
// and ends the run.
LineIndex CheckContext::lastDeeperLine(int level, LineIndex index) const {
  LineIndex last = index;
  while (hasLine(last + 1) && levelAt(last + 1) > level) ++last;
  return last;
}

int CheckContext::lineNumberOf(LineIndex index) const {
  // A structure that runs to the end of the table names its last line, never one past it.
  if (index >= lineCount()) index = lineCount() - 1;
  return index >= 0 ? index + 1 : 0;
}

void CheckContext::finding(std::string_view area, FindingCategory category, LineIndex index, int textNo,
                           std::string_view var1, std::string_view var2) const {
  if (stopRequested()) return;
  sink_->add(area, category, lineNumberOf(index), textNo, var1, var2, *texts_);
}

void CheckContext::findingWithSuffix(std::string_view area, FindingCategory category, LineIndex index, int textNo,
                                     std::string_view var1, std::string_view suffix) const {
  if (stopRequested()) return;
  sink_->add(area, category, lineNumberOf(index), textNo, var1, suffix, *texts_, MessageForm::Appended);
}

void CheckContext::quote(std::string_view area, FindingCategory category, LineIndex index,
                         std::string_view data) const {
  if (stopRequested()) return;
  sink_->add(Finding{std::string(area), category, lineNumberOf(index), std::string(data)});
}

// Call this only from a catch block, as CatchAll does: it reports the exception being handled.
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
      // Each unfit character gets its own finding, so "_A-B-" gives two. A UTF-8 character of
      // several bytes gives one, for its first byte.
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
    // Lines below a misplaced tag are not passed over, unlike those below a user-defined tag, so
    // the caller meets them next.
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
    // The finding names the line at index itself, not the first deeper one.
    if (last != index) ctx.error(label, index, 561, tag);
    return last;
  });
}

}  // namespace vnt
