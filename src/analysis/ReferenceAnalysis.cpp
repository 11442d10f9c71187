#include "analysis/ReferenceAnalysis.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "analysis/LineAnalyses.h"
#include "core/TextOps.h"

namespace vnt {

namespace {

// Tag lists, matched by whole entries with letter case ignored.
// The two lists hold the same tags: a pointer may name any record, and a record line may carry
// any of them as its record tag.
constexpr std::string_view kLinkTags[] = {"FAM", "FAMC", "FAMS", "INDI", "OBJE", "NOTE",
                                          "REPO", "SOUR", "SUBM", "SUBN", "_LOC"};
constexpr std::size_t kMaxPointerLength = 22;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// FNV-1a over the text with ASCII letters folded to capitals.
std::uint64_t FoldedHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : text) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ULL;
  }
  return h;
}

struct FoldedHasher {
  std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(FoldedHash(text)); }
};
struct FoldedEqual {
  bool operator()(std::string_view a, std::string_view b) const { return IEquals(a, b); }
};

// The identifiers that level-0 lines define, in the order of their first definition. Identifiers
// that differ only in letter case are one identifier, as in the record dictionaries.
class IdentifierTable {
 public:
  explicit IdentifierTable(std::size_t expected) { slots_.reserve(expected); }

  // Adds `id` with `value`; false when it was already there (it keeps its first value).
  bool add(std::string_view id, int value) {
    const auto [it, added] = slots_.try_emplace(id, entries_.size());
    if (added) entries_.push_back({id, value});
    return added;
  }
  // Marks `id` as referenced; false when no record defines it.
  bool reference(std::string_view id) {
    const auto it = slots_.find(id);
    if (it == slots_.end()) return false;
    entries_[it->second].value = 0;
    return true;
  }

  struct Entry {
    std::string_view id;
    int value;  // the first defining line number while nothing points to it, else 0
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::unordered_map<std::string_view, std::size_t, FoldedHasher, FoldedEqual> slots_;
  std::vector<Entry> entries_;
};

// `value` with every "@@" taken out, left to right; `buffer` holds the result when one was taken out.
std::string_view WithoutDoubledAt(std::string_view value, std::string& buffer) {
  if (value.find("@@") == std::string_view::npos) return value;
  buffer.clear();
  for (std::size_t k = 0; k < value.size(); ++k) {
    if (value[k] == '@' && k + 1 < value.size() && value[k + 1] == '@') {
      ++k;
      continue;
    }
    buffer += value[k];
  }
  return buffer;
}

void SyntaxPass(const CheckContext& ctx, IdentifierTable& ids, int first, int last, std::string_view idArea) {
  const std::string generalArea(ctx.text(546));
  for (int i = first; i <= last; ++i) {
    if (ctx.stopRequested()) return;
    const std::string_view line = ctx.line(i);
    const std::string_view tag = TagOf(line);
    const std::string_view value = ValueForWord(line, tag);
    if (!line.empty() && IsWhite(line.front())) ctx.error(generalArea, i, 527);
    if (value.empty() && !line.empty() && line.back() == ' ') ctx.error(generalArea, i, 567);
    if (!line.empty() && IsWhite(line.back()) && !(ctx.addendum() > 0 && IEquals(tag, "CONT")) && i < last &&
        IEquals(TagOf(ctx.line(i + 1)), "CONC"))
      ctx.error(generalArea, i, 567);
    if (IEquals(tag, "CONC") && !value.empty() && IsWhite(value.front())) ctx.error(generalArea, i, 568);

    const std::string_view level = line.substr(0, line.find(' '));
    if (level.empty() || level.size() > 2 || !IsDigit(level.front()) || !IsDigit(level.back()))
      ctx.error(generalArea, i, 528);

    // A record's identifier (a level-0 line without one enters under its tag).
    if (!level.empty() && level.front() == '0' && !IEquals(tag, "TRLR") && !(!tag.empty() && tag.front() == '_')) {
      if (tag.size() > kMaxPointerLength) ctx.error(idArea, i, 547);
      const bool person = IEquals(TrimText(NthField(line, " ", 3)), "INDI");
      if (!ids.add(tag, person ? 0 : i + 1)) ctx.error(idArea, i, 529);
    }
  }
}

// Pointers under pointer tags, and the record tag and substructure of every record line. Ends
// early when the run or the row is stopped.
void PointerPass(const CheckContext& ctx, ProgressSlot& slot, IdentifierTable& ids, int first, int last,
                 std::string_view idArea) {
  const std::string generalArea(ctx.text(546));
  PassFrame frame(ctx, slot, last);
  std::string buffer;
  for (int i = first; i <= last; ++i) {
    if (!frame.goOn() || !frame.head(i)) break;
    const std::string_view line = ctx.line(i);
    const char first = line.empty() ? '\0' : line.front();
    if (first >= '1' && first <= '9') {
      const std::string_view tag = TagOf(line);
      if (!IsOneOf(tag, kLinkTags)) continue;
      const std::string_view value = ValueForWord(line, tag);
      if (value.find('@') == std::string_view::npos) continue;
      if (IsWhite(value.front())) ctx.error(generalArea, i, 568);
      const std::string_view pointer = WithoutDoubledAt(value, buffer);
      if (pointer.empty() || pointer.front() != '@' || pointer.back() != '@' || pointer.substr(0, 2) == "@#") continue;
      if (pointer.size() > kMaxPointerLength) ctx.error(idArea, i, 547);
      if (!ids.reference(pointer)) ctx.error(idArea, i, 282, pointer);
      continue;
    }
    const std::string_view id = NthField(line, " ", 2);
    const std::string_view recordTag = NthField(line, " ", 3);
    if (IsOneOf(recordTag, kLinkTags)) {
      if (IEquals(recordTag, "NOTE")) continue;  // note records are passed over
      const std::string_view value = ValueForWord(line, id);
      if (!value.empty() && IsWhite(value.back())) ctx.error(generalArea, i, 567);
      if (!value.empty() && IsWhite(value.front())) ctx.error(generalArea, i, 527);
      if (i < last && TrimText(ctx.line(i + 1)).substr(0, 1) == "0") ctx.error(generalArea, i, 576, value);
    } else if (!IEquals(id, "TRLR") && !IEquals(id, "HEAD")) {
      if (!id.empty() && id.front() == '_') {
        ctx.note(idArea, i, 566);
      } else if (id.size() >= 1 && id.front() == '@' && id.back() == '@' && id.substr(0, 2) != "@#") {
        if (!recordTag.empty() && recordTag.front() == '_') ctx.note(idArea, i, 566);
        else if (TrimText(recordTag).empty()) ctx.error(idArea, i, 566);
        else ctx.error(idArea, i, 195, recordTag);
      } else if (TrimText(id).empty()) {
        ctx.error(idArea, i, 566);
      } else {
        ctx.error(idArea, i, 195, id);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Family links

enum class LinkKind : std::uint8_t { Child, Spouse, ChildIn, SpouseIn, None };

LinkKind KindOf(std::string_view tag) {
  if (IEquals(tag, "CHIL")) return LinkKind::Child;
  if (IEquals(tag, "HUSB") || IEquals(tag, "WIFE")) return LinkKind::Spouse;
  if (IEquals(tag, "FAMC")) return LinkKind::ChildIn;
  if (IEquals(tag, "FAMS")) return LinkKind::SpouseIn;
  return LinkKind::None;
}

// Every level-1 link line of the snapshot (FAMC, FAMS, HUSB, WIFE, CHIL) by its record: the link
// lines of one record in order, and a hash of (record, kind, the identifier in field 3), so that
// "does record t hold a CHIL line naming @I1@" costs one lookup. Built once per run in one pass over
// the lines; a record is the lines after its level-0 line up to the next line of level below 1.
class LinkIndex {
 public:
  struct Link {
    std::uint32_t record;  // the index of the record's level-0 line
    std::uint32_t line;    // the index of the link line
  };

  explicit LinkIndex(const CheckContext& ctx) : ctx_(&ctx) {
    int record = -1;
    for (int j = 0; j < ctx.lineCount(); ++j) {
      const std::string_view line = ctx.line(j);
      const int level = LevelOf(line);
      if (level < 1) {
        record = j;
      } else if (level == 1 && record >= 0 && KindOf(TagOf(line)) != LinkKind::None) {
        links_.push_back(Link{static_cast<std::uint32_t>(record), static_cast<std::uint32_t>(j)});
      }
    }
    std::size_t capacity = 16;
    while (capacity < links_.size() * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    for (const auto& [recordLine, linkLine] : links_) {
      const std::string_view line = ctx.line(static_cast<int>(linkLine));
      const std::uint64_t h = Hash(recordLine, KindOf(TagOf(line)), NthField(line, " ", 3));
      std::size_t at = h & mask_;
      while (slots_[at].line != kEmpty) at = (at + 1) & mask_;
      slots_[at] = Slot{h, recordLine, linkLine};
    }
  }

  // The level-1 line of `kind` naming `id` in the record whose level-0 line is `record`; -1 for none.
  std::int64_t find(std::int64_t record, LinkKind kind, std::string_view id) const {
    const std::uint64_t h = Hash(static_cast<std::uint32_t>(record), kind, id);
    for (std::size_t at = h & mask_; slots_[at].line != kEmpty; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.hash != h || slot.record != record) continue;
      const std::string_view line = ctx_->line(static_cast<int>(slot.line));
      if (KindOf(TagOf(line)) == kind && IEquals(NthField(line, " ", 3), id)) return slot.line;
    }
    return -1;
  }

  // The link lines of the record whose level-0 line is `record`, in file order.
  std::span<const Link> linksOf(std::int64_t record) const {
    const auto byRecord = [](const Link& link, std::int64_t r) { return link.record < r; };
    const auto begin = std::lower_bound(links_.begin(), links_.end(), record, byRecord);
    auto end = begin;
    while (end != links_.end() && end->record == record) ++end;
    return {begin, end};
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t record = 0;
    std::uint32_t line = kEmpty;
  };
  static std::uint64_t Hash(std::uint32_t record, LinkKind kind, std::string_view id) {
    std::uint64_t h = FoldedHash(id) ^ (static_cast<std::uint64_t>(record) * 0x9E3779B97F4A7C15ULL) ^
                      (static_cast<std::uint64_t>(kind) << 56);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return h;
  }

  const CheckContext* ctx_;
  std::vector<Link> links_;  // in file order, so grouped and sorted by record
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// One row of the table of links: what a pointer line of a record under check must find in its target.
struct LinkRule {
  int step;              // the step number of the failure location
  RecordType target;     // where the pointer leads
  std::string_view targetTag;
  LinkKind answer;       // the back link the target must hold
  int text;              // the message when it does not
};
constexpr LinkRule kFamc{4, RecordType::FAM, " FAM", LinkKind::Child, 365};
constexpr LinkRule kFams{5, RecordType::FAM, " FAM", LinkKind::Spouse, 580};
constexpr LinkRule kSpouse{9, RecordType::INDI, " INDI", LinkKind::SpouseIn, 364};
constexpr LinkRule kChild{10, RecordType::INDI, " INDI", LinkKind::ChildIn, 363};

// Where the family-link part was when it failed, for the failure's location.
struct LinkPosition {
  int step = 0;
  std::int64_t i = 0, zi = 0, zf = 0, bis = 0;
  std::string_view s, sf, id;
  std::string key;  // the lookup key that `s` names while a target is looked up; owned here, so the
                    // failure location can still read it after the pass has gone
  // The last missing-link finding: its text and the two identifiers it names.
  int s1Text = 0;
  std::string_view s1Id, s1Target;

  std::string location(const CheckContext& ctx) const {
    std::string text = "AnalyseGegenseitigeVerweise/Run, Fehlerposition=" + std::to_string(step) + "\n";
    auto add = [&text](std::string_view name, std::string_view value) {
      text.append(name).append(value).append("\n");
    };
    add("i=", std::to_string(i));
    add("zi=", std::to_string(zi));
    add("zf=", std::to_string(zf));
    add("bis=", std::to_string(bis));
    add("Zeile=", "");
    add("s=", s);
    add("sf=", sf);
    add("PruefeINDI=", id);
    add("s1=", s1Text ? WithVars(std::string(ctx.text(s1Text)), s1Id, s1Target) : std::string());
    add("ubound(IVerweis)=", "-1");
    add("ubound(FAM)=", "-1");
    add("ubound(INDI)=", "-1");
    return text;
  }
};

class FamilyLinks {
 public:
  FamilyLinks(const CheckContext& ctx, const RecordIndex& records, LinkPosition& position)
      : ctx_(ctx), records_(records), links_(ctx), at_(position) {}

  // Checks the level-1 link lines of the record at `record` with the identifier `id` that
  // `ruleOf` gives a rule for; `step` names the test of a line in the failure location.
  template <class RuleOf>
  void walkRecord(std::int64_t record, std::string_view id, int step, RuleOf&& ruleOf) {
    for (const LinkIndex::Link& link : links_.linksOf(record)) {
      const int z = static_cast<int>(link.line);
      const std::string_view line = ctx_.line(z);
      at_.zi = z;
      at_.s = line;
      at_.step = step;
      const std::string_view tag = TagOf(line);
      if (const LinkRule* rule = ruleOf(KindOf(tag))) check(z, tag, id, *rule);
    }
  }

 private:
  void check(int z, std::string_view tag, std::string_view id, const LinkRule& rule) {
    at_.step = rule.step;
    const std::string_view value = TrimText(ValueForWord(ctx_.line(z), tag));
    at_.s = value;
    const bool begins = !value.empty() && value.front() == '@';
    const bool ends = !value.empty() && value.back() == '@';
    if (!begins || !ends) {
      ctx_.error(ctx_.text(290), z, !begins && !ends ? 337 : (!begins ? 338 : 339));
      return;
    }
    at_.key.assign(value).append(rule.targetTag);
    at_.s = at_.key;
    const std::int64_t target = records_.dictionary(rule.target).line(at_.key);
    if (target >= 0) {
      // The line last looked at in the target: the back link when it is there, else its record line.
      const std::int64_t backLink = links_.find(target, rule.answer, id);
      at_.zf = backLink >= 0 ? backLink : target;
      const std::string_view targetLine = ctx_.line(static_cast<int>(at_.zf));
      at_.sf = backLink >= 0 ? NthField(targetLine, " ", 3) : targetLine;
      if (backLink >= 0) return;
    }
    const std::string_view targetId = value.substr(0, value.find(' '));
    at_.s1Text = rule.text;
    at_.s1Id = id;
    at_.s1Target = targetId;
    ctx_.error(ctx_.text(289), z, rule.text, id, targetId);
  }

  const CheckContext& ctx_;
  const RecordIndex& records_;
  LinkIndex links_;
  LinkPosition& at_;
};

}  // namespace

void AnalyseReferences(const CheckContext& ctx, ProgressSlot& slot) {
  try {
    const std::string idArea(ctx.text(290));
    const int last = ctx.lineCount() - 1;
    // The header line is the one line not examined; a record on the first line takes part.
    const int first = last >= 0 && IEquals(TrimText(ctx.line(0)), "0 HEAD") ? 1 : 0;
    IdentifierTable ids(static_cast<std::size_t>(std::max(0, last / 8)));
    SyntaxPass(ctx, ids, first, last, idArea);
    if (ctx.stopRequested()) return;
    PointerPass(ctx, slot, ids, first, last, idArea);
    for (const IdentifierTable::Entry& entry : ids.entries()) {
      if (ctx.stopRequested() || !slot.goOn()) return;
      if (entry.value > 0) ctx.note(idArea, entry.value - 1, 244, entry.id);
    }
  } catch (...) {
    ReportAnalysisFailure(ctx, "AnalyseGegenseitigeVerweise/VerweisAnalyse");
  }
}

void AnalyseFamilyLinks(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex& records) {
  LinkPosition at;
  try {
    const RecordDictionary& persons = records.dictionary(RecordType::INDI);
    const RecordDictionary& families = records.dictionary(RecordType::FAM);
    at.bis = static_cast<std::int64_t>(persons.size());
    // Both passes report against the persons' maximum.
    PassFrame frame(ctx, slot, at.bis);
    FamilyLinks links(ctx, records, at);

    for (std::size_t k = 0; k < persons.size(); ++k) {
      at.i = static_cast<std::int64_t>(k);
      if (!frame.head(at.i)) break;
      const RecordEntry& person = persons.at(k);
      at.step = 1;
      at.id = NthField(person.key, " ", 1);
      at.step = 2;
      links.walkRecord(person.line, at.id, 3, [](LinkKind kind) -> const LinkRule* {
        return kind == LinkKind::ChildIn ? &kFamc : kind == LinkKind::SpouseIn ? &kFams : nullptr;
      });
    }

    at.step = 6;
    for (std::size_t k = 0; k < families.size(); ++k) {
      at.i = static_cast<std::int64_t>(k);
      if (!frame.head(at.i)) break;
      const RecordEntry& family = families.at(k);
      at.id = NthField(family.key, " ", 1);
      at.step = 7;
      links.walkRecord(family.line, at.id, 8, [](LinkKind kind) -> const LinkRule* {
        return kind == LinkKind::Spouse ? &kSpouse : kind == LinkKind::Child ? &kChild : nullptr;
      });
    }
    frame.end();
  } catch (...) {
    ReportAnalysisFailure(ctx, at.location(ctx));
  }
}

void AnalyseCrossReferences(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex& records) {
  AnalyseReferences(ctx, slot);
  AnalyseFamilyLinks(ctx, slot, records);
}

}  // namespace vnt
