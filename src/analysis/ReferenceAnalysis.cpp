#include "analysis/ReferenceAnalysis.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/LineAnalyses.h"
#include "analysis/WorkerPool.h"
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

// FNV-1a over the text with ASCII letters folded to capitals, its bits mixed at the end so that
// both the high bits (the shard) and the low bits (the slot) spread well.
std::uint64_t FoldedHash(std::string_view text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : text) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ULL;
  }
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  return h;
}

// The identifiers that level-0 lines define. Identifiers that differ only in letter case are one
// identifier, as in the record dictionaries. The table is cut into shards by the identifier's
// hash, so that the shards fill in parallel, each from the definitions in file order. Each shard
// is an open-addressed table whose slot holds the identifier's first defining line and 32 bits of
// its hash (eight bytes an identifier, at most three quarters of the slots used); the text is read
// from the line, so the table holds no copy of it. Once filled, reference() may be called from
// several threads at once.
class IdentifierTable {
 public:
  static constexpr std::size_t kShards = 16;
  static std::size_t ShardOf(std::uint64_t hash) { return static_cast<std::size_t>(hash >> 60); }
  static std::uint32_t KeyOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }

  explicit IdentifierTable(const CheckContext& ctx) : ctx_(&ctx) {}

  // Room for `count` identifiers in `shard`, so that filling it never grows it.
  void reserve(std::size_t shard, std::size_t count) { shards_[shard].reserve(count); }
  // Adds the identifier that line `line` defines (`key`: KeyOf its FoldedHash, in `shard`);
  // `reported`: it is reported when nothing points to it. False when it was already there (it
  // keeps its first line). Only one thread may add to one shard.
  bool add(std::size_t shard, std::uint32_t key, int line, bool reported) {
    return shards_[shard].add(*this, key, line, reported);
  }
  // Marks `id` as referenced; false when no record defines it.
  bool reference(std::string_view id) {
    const std::uint64_t hash = FoldedHash(id);
    return shards_[ShardOf(hash)].reference(*this, KeyOf(hash), id);
  }
  // Forgets every identifier (once nothing looks one up any more).
  void clear() {
    for (Shard& shard : shards_) shard = Shard();
  }
  // The defining lines of the reported identifiers nothing points to, in file order.
  std::vector<int> unreferenced() const {
    std::vector<int> result;
    for (const Shard& shard : shards_)
      for (const Slot& slot : shard.slots)
        if (slot.line & kUnreferenced) result.push_back(static_cast<int>((slot.line & ~kUnreferenced) - 1));
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  // A slot: the defining line + 1 (0: free), with kUnreferenced set while the identifier is
  // reported and nothing has pointed to it; and the key. Line indexes stay below 2^31 - 1.
  struct Slot {
    std::uint32_t line;
    std::uint32_t key;
  };
  static constexpr std::uint32_t kUnreferenced = 1u << 31;

  bool sameId(std::uint32_t slotLine, std::string_view id) const {
    return IEquals(TagOf(ctx_->line(static_cast<int>((slotLine & ~kUnreferenced) - 1))), id);
  }

  struct Shard {
    std::vector<Slot> slots = std::vector<Slot>(16, Slot{0, 0});
    std::size_t count = 0;

    static std::size_t SizeFor(std::size_t count) {
      std::size_t size = 16;
      while (4 * count > 3 * size) size *= 2;
      return size;
    }
    void reserve(std::size_t wanted) {
      if (const std::size_t size = SizeFor(wanted); size > slots.size()) rehash(size);
    }
    bool add(const IdentifierTable& table, std::uint32_t key, int line, bool reported) {
      const std::size_t mask = slots.size() - 1;
      const std::string_view id = TagOf(table.ctx_->line(line));
      std::size_t at = key & mask;
      for (; slots[at].line != 0; at = (at + 1) & mask)
        if (slots[at].key == key && table.sameId(slots[at].line, id)) return false;
      slots[at] = Slot{(static_cast<std::uint32_t>(line) + 1) | (reported ? kUnreferenced : 0), key};
      if (++count > 3 * slots.size() / 4) rehash(slots.size() * 2);
      return true;
    }
    // The slots' lines are read and written through atomic references here: several threads
    // mark identifiers at once.
    bool reference(const IdentifierTable& table, std::uint32_t key, std::string_view id) {
      const std::size_t mask = slots.size() - 1;
      for (std::size_t at = key & mask;; at = (at + 1) & mask) {
        std::atomic_ref<std::uint32_t> slotLine(slots[at].line);
        const std::uint32_t line = slotLine.load(std::memory_order_relaxed);
        if (line == 0) return false;
        if (slots[at].key != key || !table.sameId(line, id)) continue;
        if (line & kUnreferenced) slotLine.store(line & ~kUnreferenced, std::memory_order_relaxed);
        return true;
      }
    }
    void rehash(std::size_t size) {
      std::vector<Slot> wider(size, Slot{0, 0});
      const std::size_t mask = size - 1;
      for (const Slot& slot : slots) {
        if (slot.line == 0) continue;
        std::size_t at = slot.key & mask;
        while (wider[at].line != 0) at = (at + 1) & mask;
        wider[at] = slot;
      }
      slots.swap(wider);
    }
  };
  const CheckContext* ctx_;
  std::array<Shard, kShards> shards_;
};

// Whether a line defines a record's identifier (its tag field): a level-0 line other than the
// trailer and user-defined records; a level-0 line without an identifier enters under its tag.
bool DefinesIdentifier(std::string_view line) {
  if (line.empty() || line.front() != '0') return false;
  const std::string_view tag = TagOf(line);
  return !IEquals(tag, "TRLR") && !(!tag.empty() && tag.front() == '_');
}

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

// The form of line `i`: blanks, levels, CONC, and for a record's level-0 line its identifier
// (`duplicate`: an earlier line defines it already).
void CheckSyntax(const CheckContext& ctx, int i, int last, bool duplicate, std::string_view generalArea,
                 std::string_view idArea) {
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

  if (DefinesIdentifier(line)) {
    if (tag.size() > kMaxPointerLength) ctx.error(idArea, i, 547);
    if (duplicate) ctx.error(idArea, i, 529);
  }
}

// The pointer under a pointer tag on line `i`, or the record tag and substructure of a record line.
void CheckPointers(const CheckContext& ctx, IdentifierTable& ids, int i, int last, std::string& buffer,
                   std::string_view generalArea, std::string_view idArea) {
  const std::string_view line = ctx.line(i);
  const char first = line.empty() ? '\0' : line.front();
  if (first >= '1' && first <= '9') {
    const std::string_view tag = TagOf(line);
    if (!IsOneOf(tag, kLinkTags)) return;
    const std::string_view value = ValueForWord(line, tag);
    if (value.find('@') == std::string_view::npos) return;
    if (IsWhite(value.front())) ctx.error(generalArea, i, 568);
    const std::string_view pointer = WithoutDoubledAt(value, buffer);
    if (pointer.empty() || pointer.front() != '@' || pointer.back() != '@' || pointer.substr(0, 2) == "@#") return;
    if (pointer.size() > kMaxPointerLength) ctx.error(idArea, i, 547);
    if (!ids.reference(pointer)) ctx.error(idArea, i, 282, pointer);
    return;
  }
  const std::string_view id = NthField(line, " ", 2);
  const std::string_view recordTag = NthField(line, " ", 3);
  if (IsOneOf(recordTag, kLinkTags)) {
    if (IEquals(recordTag, "NOTE")) return;  // note records are passed over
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

// Letter-case-blind order of two texts (ASCII letters folded to capitals).
int FoldedCompare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<unsigned char>(AsciiUpper(a[k]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[k]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Every level-1 link line of the snapshot (FAMC, FAMS, HUSB, WIFE, CHIL) by its record, sorted by
// (record, kind, the identifier in field 3), so that "does record t hold a CHIL line naming @I1@"
// is a binary search, also in a record that repeats one link line many thousand times. A record
// is the lines after its level-0 line up to the next line of level below 1. Built from line
// ranges that are collected and sorted in parallel, and kept as they are.
class LinkIndex {
 public:
  // A link line: the index of its record's level-0 line, and its own index with its kind in the
  // top two bits (eight bytes a link; the index of a long file's last line is far below 2^30).
  struct Link {
    std::uint32_t record;
    std::uint32_t lineAndKind;
    std::uint32_t line() const { return lineAndKind & kLineBits; }
    LinkKind kind() const { return static_cast<LinkKind>(lineAndKind >> 30); }
  };
  static constexpr std::uint32_t kLineBits = (1u << 30) - 1;
  // The links of one line range: those of records that begin before it first, unsorted (the
  // record is not known there), then each record's links sorted.
  struct Part {
    std::vector<Link> links;
    std::size_t earlier = 0;  // the links at the front whose record began before the range
    int lastRecord = -1;      // the range's last record line; -1 when it has none
  };

  explicit LinkIndex(const CheckContext& ctx) : ctx_(&ctx) {}

  void collect(int from, int to, Part& part) const {
    if (static_cast<std::uint32_t>(to) > kLineBits) throw std::length_error("too many lines for the link index");
    // Room for a link in every fourth line, taken at once: growing by copies would leave each
    // smaller list given up with the allocator while the analysis goes on, and room that no link
    // takes is never touched.
    part.links.reserve(static_cast<std::size_t>(to - from) / 4);
    std::uint32_t record = kEarlierRecord;
    for (int j = from; j < to; ++j) {
      const std::string_view line = ctx_->line(j);
      const int level = LevelOf(line);
      if (level < 1) {
        record = static_cast<std::uint32_t>(j);
        part.lastRecord = j;
      } else if (level == 1) {
        const LinkKind kind = KindOf(TagOf(line));
        if (kind == LinkKind::None) continue;
        part.links.push_back(Link{record, static_cast<std::uint32_t>(j) | static_cast<std::uint32_t>(kind) << 30});
        if (record == kEarlierRecord) ++part.earlier;
      }
    }
    sortGroups(part.links.begin() + static_cast<std::ptrdiff_t>(part.earlier), part.links.end());
  }

  // Takes the parts of consecutive ranges, in order, as the index. The links at the front of a
  // part, whose record began in an earlier range, move to the end of the part that holds that
  // record's line, where its group is sorted again; so each record's links are in one part and
  // nothing is copied whole.
  void join(std::vector<Part>& parts) {
    Part* holder = nullptr;  // the part of the last record line so far
    for (Part& part : parts) {
      const auto earlier = part.links.begin() + static_cast<std::ptrdiff_t>(part.earlier);
      // Links before the file's first record belong to none and are left out.
      if (holder && part.earlier > 0) {
        std::vector<Link>& links = holder->links;
        const auto record = static_cast<std::uint32_t>(holder->lastRecord);
        std::size_t groupStart = links.size();
        while (groupStart > 0 && links[groupStart - 1].record == record) --groupStart;
        for (auto link = part.links.begin(); link != earlier; ++link) links.push_back(Link{record, link->lineAndKind});
        sortGroups(links.begin() + static_cast<std::ptrdiff_t>(groupStart), links.end());
      }
      part.links.erase(part.links.begin(), earlier);
      part.earlier = 0;
      if (part.lastRecord >= 0) holder = &part;
    }
    for (Part& part : parts) {
      if (part.links.empty()) continue;
      firstRecords_.push_back(part.links.front().record);
      parts_.push_back(std::move(part.links));
    }
  }

  // The level-1 line of `kind` naming `id` in the record whose level-0 line is `record`; -1 for none.
  std::int64_t find(std::int64_t record, LinkKind kind, std::string_view id) const {
    if (record < 0 || record > UINT32_MAX) return -1;
    const auto r = static_cast<std::uint32_t>(record);
    const std::vector<Link>* links = partOf(r);
    if (!links) return -1;
    const auto at = std::lower_bound(links->begin(), links->end(), 0, [&](const Link& link, int) {
      if (link.record != r) return link.record < r;
      if (link.kind() != kind) return link.kind() < kind;
      return FoldedCompare(idAt(link.line()), id) < 0;
    });
    if (at == links->end() || at->record != r || at->kind() != kind || !IEquals(idAt(at->line()), id)) return -1;
    return at->line();
  }

  // Forgets every link (once nothing looks one up any more).
  void clear() {
    std::vector<std::vector<Link>>().swap(parts_);
    std::vector<std::uint32_t>().swap(firstRecords_);
  }

  // The link lines of the record whose level-0 line is `record`, in file order.
  void linesOf(std::int64_t record, std::vector<std::uint32_t>& lines) const {
    lines.clear();
    const std::vector<Link>* links = record >= 0 && record <= UINT32_MAX ? partOf(static_cast<std::uint32_t>(record)) : nullptr;
    if (!links) return;
    const auto byRecord = [](const Link& link, std::int64_t r) { return link.record < r; };
    for (auto at = std::lower_bound(links->begin(), links->end(), record, byRecord);
         at != links->end() && at->record == record; ++at)
      lines.push_back(at->line());
    std::sort(lines.begin(), lines.end());
  }

 private:
  static constexpr std::uint32_t kEarlierRecord = 0xFFFFFFFFu;

  std::string_view idAt(std::uint32_t line) const { return NthField(ctx_->line(static_cast<int>(line)), " ", 3); }

  // Sorts each record's links in [begin, end), which holds whole groups in file order.
  void sortGroups(std::vector<Link>::iterator begin, std::vector<Link>::iterator end) const {
    while (begin != end) {
      auto groupEnd = begin + 1;
      while (groupEnd != end && groupEnd->record == begin->record) ++groupEnd;
      if (groupEnd - begin > 1)
        std::sort(begin, groupEnd, [this](const Link& x, const Link& y) {
          if (x.kind() != y.kind()) return x.kind() < y.kind();
          const int order = FoldedCompare(idAt(x.line()), idAt(y.line()));
          return order != 0 ? order < 0 : x.line() < y.line();
        });
      begin = groupEnd;
    }
  }

  // The part whose records `record` falls among (null before the first).
  const std::vector<Link>* partOf(std::uint32_t record) const {
    const auto after = std::upper_bound(firstRecords_.begin(), firstRecords_.end(), record);
    if (after == firstRecords_.begin()) return nullptr;
    return &parts_[static_cast<std::size_t>(after - firstRecords_.begin()) - 1];
  }

  const CheckContext* ctx_;
  std::vector<std::vector<Link>> parts_;     // in file order; each by record, then kind, then identifier
  std::vector<std::uint32_t> firstRecords_;  // the record of each part's first link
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
  FamilyLinks(const CheckContext& ctx, const RecordIndex& records, const LinkIndex& links, LinkPosition& position)
      : ctx_(ctx), records_(records), links_(links), at_(position) {}

  // Checks the level-1 link lines of the record at `record` with the identifier `id` that
  // `ruleOf` gives a rule for; `step` names the test of a line in the failure location.
  template <class RuleOf>
  void walkRecord(std::int64_t record, std::string_view id, int step, RuleOf&& ruleOf) {
    links_.linesOf(record, lines_);
    for (const std::uint32_t linkLine : lines_) {
      const int z = static_cast<int>(linkLine);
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
  const LinkIndex& links_;
  LinkPosition& at_;
  std::vector<std::uint32_t> lines_;
};

const LinkRule* PersonRule(LinkKind kind) {
  return kind == LinkKind::ChildIn ? &kFamc : kind == LinkKind::SpouseIn ? &kFams : nullptr;
}
const LinkRule* FamilyRule(LinkKind kind) {
  return kind == LinkKind::Spouse ? &kSpouse : kind == LinkKind::Child ? &kChild : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The task in parts
//
// The lines are cut into ranges. A first pass over each range collects the identifiers that its
// record lines define and its link lines; one thread then makes the identifier table (in file
// order, so the first definition wins as in a single pass) and the link index. A second pass
// checks each range's lines and, alongside, a share of the individuals and families walks their
// links. Each part writes into a store of its own; the stores are handed over in the order a
// single pass makes them: the form of every line, the pointers of every line, the records
// nothing points to, then the links of the individuals and of the families.

class CrossReferences {
 public:
  CrossReferences(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex* records, std::size_t ranges,
                  WorkerPool* pool)
      : ctx_(ctx),
        slot_(slot),
        records_(records),
        pool_(pool),
        idArea_(ctx.text(290)),
        generalArea_(ctx.text(546)),
        last_(ctx.lineCount() - 1),
        // The header line is the one line not examined; a record on the first line takes part.
        first_(last_ >= 0 && IEquals(TrimText(ctx.line(0)), "0 HEAD") ? 1 : 0),
        ids_(ctx),
        linkIndex_(ctx) {
    const auto lines = static_cast<std::size_t>(std::max(1, ctx.lineCount()));
    ranges_ = std::clamp<std::size_t>(ranges, 1, lines);
    if (records_) {
      persons_ = &records_->dictionary(RecordType::INDI);
      families_ = &records_->dictionary(RecordType::FAM);
    }
  }

  // `references`: line forms, identifiers, pointers and unreferenced records; `familyLinks`: the
  // links of individuals and families (needs the record index).
  void run(bool references, bool familyLinks) {
    familyLinks = familyLinks && records_;
    const std::size_t n = ranges_;
    definitions_.resize(n);
    linkParts_.resize(n);
    ForEach(n, [&](std::size_t r) { collect(r, references, familyLinks); });
    if (ctx_.stopRequested()) return;
    if (references && !failed_) {
      ForEach(IdentifierTable::kShards, [&](std::size_t shard) { fillShard(shard); });
      // The lines whose identifier an earlier line defines, in file order.
      for (std::vector<int>& lines : shardDuplicates_) duplicates_.insert(duplicates_.end(), lines.begin(), lines.end());
      std::sort(duplicates_.begin(), duplicates_.end());
      definitions_.clear();
    }
    if (familyLinks) linkIndex_.join(linkParts_);

    syntax_ = MakeStores(n);
    pointers_ = MakeStores(n);
    personLinks_ = MakeStores(familyLinks ? n : 0);
    familyLinks_ = MakeStores(familyLinks ? n : 0);
    const std::size_t lineJobs = references && !failed_ ? n : 0;
    const std::size_t linkJobs = familyLinks ? 2 * n : 0;
    ForEach(lineJobs + linkJobs, [&](std::size_t job) {
      if (job < lineJobs) checkLines(job);
      else walkLinks(job - lineJobs);
    });

    // The tables are read no more: their memory goes before the findings are handed over.
    linkIndex_.clear();
    std::vector<int>().swap(duplicates_);
    if (references) {
      handOver(syntax_);
      handOver(pointers_);
      if (!failed_) {
        for (const int line : ids_.unreferenced()) {
          if (ctx_.stopRequested() || !slot_.goOn()) break;
          ctx_.note(idArea_, line, 244, TagOf(ctx_.line(line)));
        }
      }
    }
    ids_.clear();
    if (familyLinks) {
      handOver(personLinks_);
      handOver(familyLinks_);
      PassFrame(ctx_, slot_, static_cast<std::int64_t>(persons_->size())).end();
    }
  }

 private:
  using Stores = std::vector<std::unique_ptr<FindingStore>>;
  static Stores MakeStores(std::size_t n) {
    Stores stores(n);
    for (auto& store : stores) store = std::make_unique<FindingStore>();
    return stores;
  }

  void ForEach(std::size_t count, const std::function<void(std::size_t)>& body) {
    WorkerPool::ForEachIndex(pool_, count, body);
  }

  int rangeBegin(std::size_t r) const {
    return static_cast<int>(static_cast<std::size_t>(ctx_.lineCount()) * r / ranges_);
  }

  // A failure of the line passes ends them as one failure ends a single pass: reported once, with
  // no records called unreferenced after it.
  void lineFailure(const CheckContext& ctx) {
    if (failed_.exchange(true)) return;
    ReportAnalysisFailure(ctx, "AnalyseGegenseitigeVerweise/VerweisAnalyse");
  }

  void collect(std::size_t r, bool references, bool familyLinks) {
    const int from = rangeBegin(r), to = rangeBegin(r + 1);
    try {
      if (references) {
        for (int i = std::max(from, first_); i < to; ++i) {
          if ((i & 0xFFF) == 0 && ctx_.stopRequested()) return;
          const std::string_view line = ctx_.line(i);
          if (!DefinesIdentifier(line)) continue;
          // Individuals are not reported when nothing points to them.
          const bool person = IEquals(TrimText(NthField(line, " ", 3)), "INDI");
          const std::uint64_t hash = FoldedHash(TagOf(line));
          definitions_[r][IdentifierTable::ShardOf(hash)].push_back(
              Definition{IdentifierTable::KeyOf(hash), static_cast<std::uint32_t>(i) | (person ? kPersonBit : 0)});
        }
      }
      if (familyLinks) linkIndex_.collect(from, to, linkParts_[r]);
    } catch (...) {
      lineFailure(ctx_);
    }
  }

  // The identifiers of one shard of the table, taken from every range in file order, so that the
  // first definition of each stays and every later one is a duplicate.
  void fillShard(std::size_t shard) {
    try {
      std::size_t count = 0;
      for (const Definitions& definitions : definitions_) count += definitions[shard].size();
      ids_.reserve(shard, count);
      for (Definitions& definitions : definitions_) {
        for (const Definition& d : definitions[shard]) {
          const int line = static_cast<int>(d.line & ~kPersonBit);
          if (!ids_.add(shard, d.key, line, (d.line & kPersonBit) == 0)) shardDuplicates_[shard].push_back(line);
        }
        std::vector<Definition>().swap(definitions[shard]);
      }
    } catch (...) {
      lineFailure(ctx_);
    }
  }

  void checkLines(std::size_t r) {
    const CheckContext ctx = ctx_.withSink(*syntax_[r]);
    const CheckContext pointerCtx = ctx_.withSink(*pointers_[r]);
    const int from = std::max(rangeBegin(r), first_), to = rangeBegin(r + 1);
    try {
      auto duplicate = std::lower_bound(duplicates_.begin(), duplicates_.end(), from);
      PassFrame frame(ctx_, slot_, last_);
      bool pointersOn = true;
      std::string buffer;
      constexpr int kBlock = 1024;
      for (int i = from; i < to; ++i) {
        if (ctx.stopRequested()) return;
        if (pointersOn && (i - from) % kBlock == 0)
          pointersOn = frame.goOn() && frame.head(linesDone_.fetch_add(std::min(kBlock, to - i)));
        const bool isDuplicate = duplicate != duplicates_.end() && *duplicate == i;
        if (isDuplicate) ++duplicate;
        CheckSyntax(ctx, i, last_, isDuplicate, generalArea_, idArea_);
        if (pointersOn) CheckPointers(pointerCtx, ids_, i, last_, buffer, generalArea_, idArea_);
      }
    } catch (...) {
      lineFailure(ctx);
    }
  }

  // Job k < ranges: a share of the individuals; then a share of the families.
  void walkLinks(std::size_t job) {
    const bool persons = job < ranges_;
    const std::size_t part = persons ? job : job - ranges_;
    const RecordDictionary& records = persons ? *persons_ : *families_;
    const CheckContext ctx = ctx_.withSink(persons ? *personLinks_[part] : *familyLinks_[part]);
    LinkPosition at;
    try {
      at.bis = static_cast<std::int64_t>(persons_->size());
      // Both walks report against the persons' maximum.
      PassFrame frame(ctx, slot_, at.bis);
      FamilyLinks links(ctx, *records_, linkIndex_, at);
      const std::size_t from = records.size() * part / ranges_, to = records.size() * (part + 1) / ranges_;
      if (!persons) at.step = 6;
      for (std::size_t k = from; k < to; ++k) {
        at.i = static_cast<std::int64_t>(k);
        if (!frame.head(at.i)) break;
        const RecordEntry& record = records.at(k);
        if (persons) {
          at.step = 1;
          at.id = NthField(record.key, " ", 1);
          at.step = 2;
          links.walkRecord(record.line, at.id, 3, PersonRule);
        } else {
          at.id = NthField(record.key, " ", 1);
          at.step = 7;
          links.walkRecord(record.line, at.id, 8, FamilyRule);
        }
      }
    } catch (...) {
      ReportAnalysisFailure(ctx, at.location(ctx));
    }
  }

  // Each part's findings go once they are in the run's store, so that they are not held twice.
  void handOver(Stores& stores) {
    for (auto& store : stores) {
      ctx_.append(*store);
      store.reset();
    }
  }

  const CheckContext& ctx_;
  ProgressSlot& slot_;
  const RecordIndex* records_;
  const RecordDictionary* persons_ = nullptr;
  const RecordDictionary* families_ = nullptr;
  WorkerPool* pool_;
  const std::string idArea_, generalArea_;
  const int last_;
  const int first_;
  std::size_t ranges_ = 1;

  // A line that defines an identifier: KeyOf its hash, and the line with kPersonBit set for an
  // individual's record.
  struct Definition {
    std::uint32_t key;
    std::uint32_t line;
  };
  static constexpr std::uint32_t kPersonBit = 1u << 31;
  using Definitions = std::array<std::vector<Definition>, IdentifierTable::kShards>;  // by shard
  IdentifierTable ids_;
  std::vector<Definitions> definitions_;  // by range
  std::array<std::vector<int>, IdentifierTable::kShards> shardDuplicates_;
  std::vector<int> duplicates_;  // lines whose identifier an earlier line defines, in file order
  std::vector<LinkIndex::Part> linkParts_;
  LinkIndex linkIndex_;
  std::atomic<std::int64_t> linesDone_{0};
  std::atomic<bool> failed_{false};
  Stores syntax_, pointers_, personLinks_, familyLinks_;
};

}  // namespace

void AnalyseReferences(const CheckContext& ctx, ProgressSlot& slot) {
  CrossReferences(ctx, slot, nullptr, 1, nullptr).run(true, false);
}

void AnalyseFamilyLinks(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex& records) {
  CrossReferences(ctx, slot, &records, 1, nullptr).run(false, true);
}

void AnalyseCrossReferences(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex& records,
                            std::size_t ranges, WorkerPool* pool) {
  CrossReferences(ctx, slot, &records, ranges, pool).run(true, true);
}

}  // namespace vnt
