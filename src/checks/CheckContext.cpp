#include "checks/CheckContext.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "checks/TagTables.h"
#include "core/ErrorHandler.h"

namespace vnt {

int LevelOf(std::string_view line) {
  const double value = Val(line.substr(0, line.find(' ')));
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);  // fraction dropped
}

std::string_view TagOf(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t start = first + 1;
  const std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view ValueOf(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t second = line.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  return line.substr(second + 1);
}

GedcomLine ReadLine(std::string_view line) { return {LevelOf(line), TagOf(line), ValueOf(line)}; }

std::string_view CheckContext::text(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= texts_->size()) return {};
  return (*texts_)[static_cast<std::size_t>(n)];
}

void CheckContext::report(std::string_view area, FindingCategory category, int lineNumber,
                          std::string message) const {
  if (stopRequested()) return;
  sink_->add(Finding{std::string(area), category, lineNumber, std::move(message)});
}

void CheckContext::error(std::string_view area, int index, int textNo, std::string_view var1) const {
  report(area, FindingCategory::Error, index + 1, WithVars(std::string(text(textNo)), var1));
}

void CheckContext::note(std::string_view area, int index, int textNo, std::string_view var1) const {
  report(area, FindingCategory::Note, index + 1, WithVars(std::string(text(textNo)), var1));
}

void ReportCheckFailure(std::string_view checkName) {
  ReportCurrentException(std::string("GEDCOMStrukturen/").append(checkName));
}

// ---------------------------------------------------------------------------------------------

bool Walk::next() {
  if (current_ == -2) return false;  // ended
  // A handler never moves the walk backwards: a failed sub-check cannot make it re-walk lines.
  if (current_ >= 0 && last_ < current_) last_ = current_;
  for (int candidate = last_ + 1;; ++candidate) {
    if (ctx_->stopRequested()) {
      stopped_ = true;
      break;
    }
    if (!ctx_->hasLine(candidate)) break;
    const int lvl = ctx_->levelAt(candidate);
    if (lvl == level_ + 1 || (lvl > level_ + 1 && deeper_ == Deeper::Dispatch)) {
      current_ = candidate;
      currentLevel_ = lvl;
      return true;
    }
    if (lvl <= level_ || deeper_ == Deeper::EndWalk) break;
    last_ = candidate;  // Deeper::PassOver
  }
  current_ = -2;
  return false;
}

bool Walk::count(int& counter, int limit, int textNo, FindingCategory category) {
  ++counter;
  if (counter <= limit) return true;
  if (category == FindingCategory::Note)
    ctx_->note(label_, current_, textNo, tag());
  else
    ctx_->error(label_, current_, textNo, tag());
  return false;
}

int MatchRule(const Walk& walk, std::span<const TagRule> rules) {
  const std::string_view tag = walk.tag();
  for (std::size_t row = 0; row < rules.size() && row < kMaxRules; ++row) {
    const TagRule& rule = rules[row];
    if (IEquals(rule.tag, tag) && (!rule.when || rule.when(walk.ctx().config()))) return static_cast<int>(row);
  }
  return -1;
}

void ApplyRule(Walk& walk, const TagRule& rule, int& counter) {
  if (rule.limit > 0)
    walk.count(counter, rule.limit, rule.limitText);
  else
    ++counter;
  switch (rule.action) {
    case RuleAction::Sub:
      if (rule.sub) walk.sub(rule.sub); else walk.take();
      break;
    case RuleAction::NoSubLines:
      walk.noSubLines();
      break;
    case RuleAction::Value:
    case RuleAction::ValueNoSubLines:
      if (rule.valueCheck && !rule.valueCheck(TrimText(walk.value()))) walk.error(rule.valueText, TrimText(walk.value()));
      if (rule.action == RuleAction::Value) walk.take(); else walk.noSubLines();
      break;
    case RuleAction::Fallback:
      walk.fallback();
      break;
    case RuleAction::Take:
    case RuleAction::Custom:
      walk.take();
      break;
  }
}

void ApplyEndRules(const Walk& walk, std::span<const TagRule> rules, const RuleCounts& counts) {
  for (std::size_t row = 0; row < rules.size() && row < kMaxRules; ++row) {
    const TagRule& rule = rules[row];
    if (rule.missingText == 0 || counts.of(row) > 0) continue;
    // A row split by version conditions counts as present when any row of its tag was met.
    bool seen = false;
    for (std::size_t other = 0; other < rules.size() && other < kMaxRules; ++other)
      if (other != row && counts.of(other) > 0 && IEquals(rules[other].tag, rule.tag)) seen = true;
    if (seen) continue;
    if (rule.when && !rule.when(walk.ctx().config())) continue;
    walk.errorAtHead(rule.missingText, rule.tag);
  }
}

// ---------------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kUserTagCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";

// Index of the last line after `index` deeper than `level`; `index` when the next line is not deeper.
int LastDeeperLine(const CheckContext& ctx, int level, int index) {
  int last = index;
  while (ctx.hasLine(last + 1) && ctx.levelAt(last + 1) > level) ++last;
  return last;
}

}  // namespace

bool IsStandardTag(std::string_view tag, bool by551) {
  return IsTagOfVersion(tag, by551);
}

int CheckForIndividualTag(const CheckContext& ctx, int level, int index, std::string_view label) {
  try {
    if (!ctx.hasLine(index)) return index;
    const std::string_view tag = ctx.tagAt(index);
    if (!tag.empty() && tag.front() == '_') {
      for (char c : tag) {
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // rest of a UTF-8 character
        if (kUserTagCharacters.find(c) == std::string_view::npos) ctx.error(label, index, 579, tag);
      }
      return LastDeeperLine(ctx, level, index);
    }
    if (IEquals(tag, "CONT") || IEquals(tag, "CONC")) return index;
    const bool by551 = ctx.by551();
    const int textNo = IsStandardTag(tag, by551) ? 181 : (by551 ? 195 : 493);
    ctx.error(label, index, textNo, tag);
    return index;
  } catch (...) {
    ReportCheckFailure("CheckForIndividualTag");
    return index;
  }
}

bool CheckPointer(const CheckContext& ctx, std::string_view pointer, int index) {
  const bool begins = !pointer.empty() && pointer.front() == '@';
  const bool ends = !pointer.empty() && pointer.back() == '@';
  if (begins && ends) return true;
  const std::string area(ctx.text(290));
  ctx.error(area, index, !begins && !ends ? 337 : (!begins ? 338 : 339));
  return false;
}

int CheckUnterstrukturUnzulaessig(const CheckContext& ctx, std::string_view label, int level,
                                  std::string_view tag, int index) {
  try {
    if (!ctx.hasLine(index)) return index;
    const int last = LastDeeperLine(ctx, level, index);
    if (last != index) ctx.error(label, index, 561, tag);
    return last;
  } catch (...) {
    ReportCheckFailure("CheckUnterstrukturUnzulaessig");
    return index;
  }
}

}  // namespace vnt
