#include "checks/CheckKernel.h"

#include <vector>

namespace vnt {

namespace {

// A list that keeps its first N entries inline, so a structure run allocates nothing in the usual
// case; beyond N it grows on the heap (never a limit).
template <class T, std::size_t N>
class SmallList {
 public:
  std::size_t size() const { return size_; }
  T& operator[](std::size_t i) { return i < N ? inline_[i] : more_[i - N]; }
  void push(T value) {
    if (size_ < N) inline_[size_] = value; else more_.push_back(value);
    ++size_;
  }

 private:
  T inline_[N];
  std::vector<T> more_;
  std::size_t size_ = 0;
};

// Field 2 of `text` cut at " TAG " (the tag between blanks, found ignoring case), untrimmed.
std::string_view FieldAfterKeyword(std::string_view text, std::string_view tag) {
  const auto keywordAt = [&](std::size_t from) {
    for (std::size_t at = from; at + tag.size() + 2 <= text.size(); ++at)
      if (text[at] == ' ' && text[at + tag.size() + 1] == ' ' && IEquals(text.substr(at + 1, tag.size()), tag))
        return at;
    return std::string_view::npos;
  };
  const std::size_t first = keywordAt(0);
  if (first == std::string_view::npos) return {};
  const std::size_t start = first + tag.size() + 2;
  const std::size_t end = keywordAt(start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool Holds(Condition when, const RunConfig& config) { return !when || when(config); }

// Structures nest through sub-checks (under GEDCOM 5.5 a note holds citations and a citation notes),
// so a file decides how deep the checks recurse. Far below any thread's stack, far above real files:
// a structure nested deeper is passed over with its lines, like other lines too deep to check.
constexpr int kMaxStructureDepth = 1000;
thread_local int structureDepth = 0;

class DepthGuard {
 public:
  DepthGuard() { ++structureDepth; }
  ~DepthGuard() { --structureDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

std::string_view ValueIn(const GedcomLine& line, ValueForm form) {
  switch (form) {
    case ValueForm::Raw: return line.value;
    case ValueForm::Trimmed: return TrimText(line.value);
    case ValueForm::AfterKeyword: return FieldAfterKeyword(line.text, line.tag);
    case ValueForm::SplitOnTag: return TrimText(NthField(line.text, line.tag, 2));
    case ValueForm::ThirdField: return NthField(line.text, " ", 3);
  }
  return line.value;
}

// ---------------------------------------------------------------------------------------------

bool Walk::next() {
  if (ended_) return false;
  // A handler never moves the walk backwards: a failed sub-check cannot make it re-walk lines.
  if (current_.index >= 0 && last_ < current_.index) last_ = current_.index;
  for (LineIndex candidate = last_ + 1;; candidate = last_ + 1) {
    if (ctx_->stopRequested()) {
      stopped_ = true;
      break;
    }
    if (!ctx_->hasLine(candidate)) {
      next_ = candidate;
      break;
    }
    const GedcomLine line = ctx_->read(candidate);
    if (line.level == level_ + 1) {
      current_ = line;
      return true;
    }
    if (line.level <= level_) {
      next_ = candidate;
      break;
    }
    // A line deeper than the walk's level that no handler consumed.
    switch (deeper_) {
      case Deeper::Dispatch:
        current_ = line;
        return true;
      case Deeper::End:
        next_ = candidate;
        ended_ = true;
        return false;
      case Deeper::PassOver:
        last_ = candidate;
        break;
      case Deeper::Check:
        if (IsUserTag(line.tag)) CheckForIndividualTag(*ctx_, line.level, candidate, label_);
        last_ = ctx_->lastDeeperLine(line.level, candidate);
        break;
    }
  }
  ended_ = true;
  return false;
}

// ---------------------------------------------------------------------------------------------

// One call of RunStructure: the walks of the structure and its child tables, and their counts.
class StructureRun {
 public:
  StructureRun(const CheckContext& ctx, std::string_view label, LineIndex structureLine, const RunOptions& options)
      : ctx_(ctx), label_(label), structureLine_(structureLine), options_(options) {}

  // Walks `walk` through `table`, then (unless stopped) applies the table's end rules.
  void walk(Walk& walk, const Structure& table, bool root) {
    attach(walk, table);
    while (walk.next()) {
      const int row = match(table, walk);
      if (row < 0) {
        if (!root || options_.reportOthers) walk.fallback();
        continue;
      }
      walk.row_ = row;
      ++count(walk, row);
      const Row& r = table.rows[static_cast<std::size_t>(row)];
      for (std::size_t s = 0; s < r.stepCount; ++s)
        if (Holds(r.steps[s].when, ctx_.config())) step(walk, r, r.steps[s]);
    }
    walk.row_ = -1;
    if (!walk.stopped()) endRules(walk, table);
    if (root && options_.stopped) *options_.stopped = walk.stopped();
  }

  // The head steps on the structure's own line.
  void head(Walk& walk, const Structure& structure) {
    attach(walk, structure);
    walk.current_ = ctx_.read(walk.head_);
    for (const Step& s : structure.head)
      if (Holds(s.when, ctx_.config())) step(walk, Row{}, s);
    walk.current_ = GedcomLine{};
  }

  // The end rules alone, for a structure without its own line.
  void endRulesOnly(const Structure& structure) {
    Walk walk(ctx_, 0, -1, label_);
    attach(walk, structure);
    endRules(walk, structure);
  }

  int count(const Walk& walk, int row) { return counts_[static_cast<std::size_t>(walk.countsAt_ + row)]; }

  int countOfTag(const Walk& walk, std::string_view tag) {
    int total = 0;
    const auto rows = walk.table_->rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (IEquals(rows[r].tag, tag)) total += count(walk, static_cast<int>(r));
    return total;
  }

 private:
  int& count(Walk& walk, int row) { return counts_[static_cast<std::size_t>(walk.countsAt_ + row)]; }

  // Joins `walk` to this run, with the counts of `table`: per call, or fresh for a fresh table.
  void attach(Walk& walk, const Structure& table) {
    walk.run_ = this;
    walk.structure_ = structureLine_;
    walk.table_ = &table;
    walk.state_ = options_.state;
    int at = -1;
    for (std::size_t t = 0; t < tables_.size(); ++t)
      if (tables_[t].table == &table) at = tables_[t].at;
    if (at < 0) {
      at = static_cast<int>(counts_.size());
      tables_.push({&table, at});
      for (std::size_t r = 0; r < table.rows.size(); ++r) counts_.push(0);
    } else if (table.fresh) {
      for (std::size_t r = 0; r < table.rows.size(); ++r) counts_[static_cast<std::size_t>(at) + r] = 0;
    }
    walk.countsAt_ = at;
  }

  int match(const Structure& table, const Walk& walk) const {
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      const Row& row = table.rows[r];
      if ((row.tag == kAnyTag || IEquals(row.tag, walk.tag())) && Holds(row.when, ctx_.config()))
        return static_cast<int>(r);
    }
    return -1;
  }

  void step(Walk& walk, const Row& row, const Step& s) {
    switch (s.kind) {
      case StepKind::Test: {
        const std::string_view value = ValueIn(walk.line(), s.form);
        if (!s.test(value)) record(walk, row, s, value);
        break;
      }
      case StepKind::Report:
        record(walk, row, s, {});
        break;
      case StepKind::Count:
        if (count(walk, walk.row_) > s.limit) record(walk, row, s, {});
        break;
      case StepKind::Required:
        break;  // an end rule
      case StepKind::Sub:
        walk.sub(s.sub);
        break;
      case StepKind::Children: {
        Walk child(ctx_, walk.level(), walk.index(), label_, s.children->deeper);
        this->walk(child, *s.children, false);
        walk.last_ = child.last();
        break;
      }
      case StepKind::NoSubLines:
        walk.noSubLines();
        break;
      case StepKind::Fallback:
        walk.fallback();
        break;
      case StepKind::PassOver:
        walk.passOver();
        break;
      case StepKind::Custom:
        s.custom(walk);
        break;
    }
  }

  void endRules(Walk& walk, const Structure& table) {
    const RunConfig& config = ctx_.config();
    for (const Row& row : table.rows) {
      if (!Holds(row.when, config)) continue;
      for (std::size_t s = 0; s < row.stepCount; ++s) {
        const Step& step = row.steps[s];
        if (step.kind == StepKind::Required && Holds(step.when, config) && countOfTag(walk, row.tag) == 0)
          record(walk, row, step, {});
      }
    }
    if (table.end) table.end(walk);
  }

  // Records the finding of step `s` of `row` on the walk's current line (or where `s.at` says).
  void record(const Walk& walk, const Row& row, const Step& s, std::string_view value) const {
    const bool atEnd = s.kind == StepKind::Required;
    LineIndex index = walk.index();
    switch (s.at) {
      case At::Line: index = atEnd ? walk.headIndex() : walk.index(); break;
      case At::Own: index = walk.headIndex(); break;
      case At::Structure: index = walk.structureIndex(); break;
      case At::Last: index = walk.last(); break;
      case At::Next: index = walk.next_; break;
      case At::None: index = -1; break;
    }
    std::string_view var1, var2;
    switch (s.fill) {
      case Fill::Tag: var1 = atEnd ? row.tag : walk.tag(); break;
      case Fill::Nothing: break;
      case Fill::Name: var1 = s.name; break;
      case Fill::Value: var1 = value; break;
      case Fill::OwnTagAndTag:
        var1 = TagOf(ctx_.line(walk.headIndex()));
        var2 = atEnd ? row.tag : walk.tag();
        break;
    }
    const std::string_view area = s.areaText ? ctx_.text(s.areaText) : label_;
    ctx_.finding(area, s.note ? FindingCategory::Note : FindingCategory::Error, index, s.text, var1, var2);
  }

  struct TableCounts {
    const Structure* table;
    int at;
  };

  const CheckContext& ctx_;
  std::string_view label_;
  LineIndex structureLine_;
  const RunOptions& options_;
  SmallList<int, 48> counts_;
  SmallList<TableCounts, 8> tables_;
};

int Walk::count(std::string_view tag) const { return run_ ? run_->countOfTag(*this, tag) : 0; }
int Walk::rowCount() const { return run_ && row_ >= 0 ? run_->count(*this, row_) : 0; }

LineIndex RunStructure(const CheckContext& ctx, const Structure& structure, int level, LineIndex index,
                       std::string_view label, const RunOptions& options) {
  if (!ctx.hasLine(index)) return index;
  if (structureDepth >= kMaxStructureDepth) return ctx.lastDeeperLine(level, index);
  const DepthGuard depth;
  return Guarded(structure.name, index, [&] {
    StructureRun run(ctx, label, index, options);
    Walk walk(ctx, level, index, label, structure.deeper);
    if (!structure.head.empty()) run.head(walk, structure);
    run.walk(walk, structure, true);
    return walk.last();
  });
}

void RunEndRules(const CheckContext& ctx, const Structure& structure, std::string_view label,
                 const RunOptions& options) {
  Guarded(structure.name, 0, [&] {
    StructureRun(ctx, label, -1, options).endRulesOnly(structure);
    return 0;
  });
}

}  // namespace vnt
