// Written copies, cell edits, inserted, removed and emptied lines on line tables that share their
// buffers, the earlier tables kept and let go in any order: after every step, every table still
// kept reads exactly what a plain list of strings says it holds.
#include "document/LineTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vnt {
namespace {

using Lines = std::vector<std::string>;

// Longer than a buffer span can name, so a table holding it takes the other ways.
const std::string& HugeText() {
  static const std::string text = "1 NOTE " + std::string((16u << 20) + 100, 'h') + " end";
  return text;
}

struct Step {
  enum Kind { kWrite, kSet, kInsert, kRemove, kTrim, kCompact, kDrop } kind = kWrite;
  std::size_t from = 0;              // the kept table the step starts from
  LineTable::LineChanges changes;    // kWrite, in line order
  std::size_t lookEvery = 64;        // kWrite
  int stopAtLook = -1;               // kWrite: the look that answers "stop" (0 the first), -1 none
  std::size_t index = 0;             // kSet, kInsert, kRemove
  std::string text;                  // kSet, kInsert

  std::string describe() const {
    static const char* const kNames[] = {"write", "set", "insert", "remove", "trim", "compact", "drop"};
    std::ostringstream out;
    out << kNames[kind] << " from " << from;
    if (kind == kWrite) {
      out << " (" << changes.size() << " lines";
      for (std::size_t k = 0; k < changes.size() && k < 4; ++k)
        out << (k ? ", " : ": ") << changes[k].first << " -> " << changes[k].second.size() << " bytes";
      out << (stopAtLook >= 0 ? ", stopped" : "") << ")";
    }
    if (kind == kSet || kind == kInsert || kind == kRemove) out << " line " << index;
    if (kind == kSet || kind == kInsert) out << " (" << text.size() << " bytes)";
    return out.str();
  }
};

// The plain list holds this mark for the line past a span: a copy of its text in every list kept
// would cost more than the tables under test.
constexpr std::string_view kHugeMark = "\x01 the long line";
std::string Listed(const std::string& text) { return text.size() > (16u << 20) ? std::string(kHugeMark) : text; }

// Whether a line reads what the list holds; of the line past a span only its length, head and
// tail, which a read from a wrong or freed buffer shows as well as the whole would.
bool Same(std::string_view line, std::string_view listed) {
  constexpr std::size_t kEnds = 4096;
  if (listed != kHugeMark) return line == listed;
  const std::string_view expected = HugeText();
  return line.size() == expected.size() && line.substr(0, kEnds) == expected.substr(0, kEnds) &&
         line.substr(line.size() - kEnds) == expected.substr(expected.size() - kEnds);
}

// The tables kept, each with the lines it must read and the lines the last writes of its line of
// copies changed (newest last), which a later write may change again.
class SharedTables {
 public:
  struct Kept {
    LineTable table;
    Lines lines;
    std::vector<std::vector<std::size_t>> recent;
  };

  explicit SharedTables(std::string text) {
    Kept first;
    first.table = LineTable::FromTextTrimmed(std::make_shared<const std::string>(std::move(text)), nullptr);
    for (std::size_t i = 0; i < first.table.size(); ++i) first.lines.emplace_back(first.table[i]);
    kept_.push_back(std::move(first));
  }

  const std::vector<Kept>& kept() const { return kept_; }

  void apply(const Step& step) {
    const Kept& from = kept_[step.from];
    Kept next{from.table, from.lines, from.recent};
    switch (step.kind) {
      case Step::kWrite: {
        std::vector<std::size_t> changed;
        for (const auto& [index, text] : step.changes) {
          next.lines[index] = Listed(text);
          changed.push_back(index);
        }
        LineTable::LineChanges changes = step.changes;
        int looks = 0;
        std::optional<LineTable> copy =
            from.table.writtenCopy(changes, step.lookEvery, [&] { return looks++ != step.stopAtLook; });
        if (!copy) {
          EXPECT_GE(step.stopAtLook, 0) << "a write nobody stopped gave nothing";
          return;
        }
        EXPECT_TRUE(changes.empty());
        next.table = std::move(*copy);
        if (!changed.empty()) next.recent.push_back(std::move(changed));
        if (next.recent.size() > 3) next.recent.erase(next.recent.begin());
        break;
      }
      case Step::kSet:
        next.table.set(step.index, step.text);
        next.lines[step.index] = Listed(step.text);
        break;
      case Step::kInsert:
        next.table.insert(step.index, step.text);
        next.lines.insert(next.lines.begin() + static_cast<std::ptrdiff_t>(step.index), Listed(step.text));
        next.recent.clear();
        break;
      case Step::kRemove:
        next.table.remove(step.index);
        next.lines.erase(next.lines.begin() + static_cast<std::ptrdiff_t>(step.index));
        next.recent.clear();
        break;
      case Step::kTrim: {
        next.table.trimLeftAndDropBlankLines();
        Lines trimmed;
        for (const std::string& line : next.lines) {
          std::size_t skip = 0;
          while (skip < line.size() && IsWhite(line[skip])) ++skip;
          if (skip < line.size()) trimmed.push_back(line.substr(skip));
        }
        next.lines = std::move(trimmed);
        next.recent.clear();
        break;
      }
      case Step::kCompact:
        next.table.compact();
        break;
      case Step::kDrop:
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(step.from));
        return;
    }
    kept_.push_back(std::move(next));
  }

  // Whether every kept table reads its lines.
  ::testing::AssertionResult allRead() const {
    for (std::size_t k = 0; k < kept_.size(); ++k) {
      const Kept& kept = kept_[k];
      if (kept.table.size() != kept.lines.size())
        return ::testing::AssertionFailure() << "table " << k << " has " << kept.table.size() << " lines, not "
                                             << kept.lines.size();
      for (std::size_t i = 0; i < kept.lines.size(); ++i) {
        const std::string_view line = kept.table[i];
        if (!Same(line, kept.lines[i]))
          return ::testing::AssertionFailure() << "table " << k << " line " << i << " reads \""
                                               << line.substr(0, 60) << "\" (" << line.size() << " bytes), not \""
                                               << kept.lines[i].substr(0, 60) << "\" (" << kept.lines[i].size()
                                               << " bytes)";
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<Kept> kept_;
};

Step Write(std::size_t from, LineTable::LineChanges changes) {
  Step step;
  step.from = from;
  step.changes = std::move(changes);
  return step;
}

// Runs `steps` from the table of `text`, every table compared after every step; the steps so far
// are told on a failure.
void RunSteps(const std::string& name, std::string text, const std::vector<Step>& steps) {
  SharedTables tables(std::move(text));
  std::string done;
  for (const Step& step : steps) {
    tables.apply(step);
    done += "\n  " + step.describe();
    ASSERT_TRUE(tables.allRead()) << name << ", after:" << done;
  }
}

// A small GEDCOM text of `count` lines: short lines, some long ones, leading blanks, blank lines.
std::string RandomText(std::mt19937& rng, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned kind = rng() % 20;
    if (kind == 0) text += "\n";
    if (kind == 1) text += "  ";
    text += kind == 2 ? "1 NOTE " + std::string(250 + rng() % 20, 'n') : "1 NOTE line " + std::to_string(i);
    text += kind == 3 ? "\r\n" : "\n";
  }
  return text;
}

std::string RandomLineText(std::mt19937& rng) {
  const unsigned kind = rng() % 20;
  if (kind < 5) return std::string();  // an emptied line
  if (kind < 6) return "1 NOTE " + std::string(300 + rng() % 50, 'w');
  if (kind < 8) return "   1 NOTE padded " + std::to_string(rng() % 1000);
  return "1 NOTE " + std::to_string(rng() % 100000);
}

// One step from the tables kept, at random: mostly writes from the newest table, of a few lines,
// again the lines an earlier write changed, some, every or no line, now and then stopped. A chain
// writes one or two lines at a time from the newest table, and so fills every buffer slot.
Step RandomStep(const SharedTables& tables, std::mt19937& rng, bool chain) {
  const std::size_t count = tables.kept().size();
  Step step;
  step.from = chain || rng() % 10 < 7 ? count - 1 : rng() % count;
  const SharedTables::Kept& from = tables.kept()[step.from];
  const std::size_t size = from.lines.size();
  const unsigned kind = chain && rng() % 10 < 8 ? 0 : rng() % 100;
  if (size == 0 || (kind >= 70 && kind < 76)) {
    step.kind = Step::kInsert;
    step.index = rng() % (size + 1);
    step.text = RandomLineText(rng);
  } else if (kind >= 58 && kind < 70) {
    step.kind = Step::kSet;
    step.index = rng() % size;
    step.text = RandomLineText(rng);
  } else if (kind >= 76 && kind < 82) {
    step.kind = Step::kRemove;
    step.index = rng() % size;
  } else if (kind >= 82 && kind < 84) {
    step.kind = Step::kTrim;
  } else if (kind >= 84 && kind < 86) {
    step.kind = Step::kCompact;
  } else if (kind >= 86 && count > 1) {
    step.kind = Step::kDrop;
    step.from = rng() % count;
  } else {
    std::vector<bool> change(size, false);
    const unsigned mode = chain ? 0 : rng() % 20;
    if (chain) {
      for (unsigned k = 0, n = 1 + rng() % 2; k < n; ++k) change[rng() % size] = true;
    } else if (mode < 7) {  // a few lines
      for (unsigned k = 0, n = 1 + rng() % 3; k < n; ++k) change[rng() % size] = true;
    } else if (mode < 12 && !from.recent.empty()) {  // again the lines of an earlier write
      for (const std::size_t index : from.recent[rng() % from.recent.size()]) change[index] = true;
      if (rng() % 2) change[rng() % size] = true;
    } else if (mode < 15) {  // some
      for (std::size_t i = 0; i < size; ++i) change[i] = rng() % 4 == 0;
    } else if (mode < 17) {  // every line
      change.assign(size, true);
    }  // else none
    const bool emptying = rng() % 5 == 0;
    for (std::size_t i = 0; i < size; ++i)
      if (change[i]) step.changes.emplace_back(i, emptying ? std::string() : RandomLineText(rng));
    if (rng() % 10 == 0) {
      step.lookEvery = 1 + rng() % 4;
      step.stopAtLook = static_cast<int>(rng() % 3);
    }
  }
  return step;
}

// The lines the search of a replace-all would change: every line that holds `what`, each hit
// replaced by `with`.
LineTable::LineChanges Replaced(const Lines& lines, const std::string& what, const std::string& with) {
  LineTable::LineChanges changes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    bool hit = false;
    for (std::size_t at = line.find(what); at != std::string::npos; at = line.find(what, at + with.size())) {
      line.replace(at, what.size(), with);
      hit = true;
    }
    if (hit) changes.emplace_back(i, std::move(line));
  }
  return changes;
}

TEST(SharedLineBuffers, FixedSequencesReadLikeAPlainList) {
  // Replace-alls in a row, the second emptying a line: the third changes every line of the first's
  // buffer, while the emptied line still names the second's.
  {
    std::string text = "0 HEAD\n";
    for (int i = 0; i < 200; ++i) text += "1 NOTE person " + std::to_string(i) + "\n";
    text += "1 TITL Captain\n";
    for (int i = 200; i < 400; ++i) text += "1 NOTE person " + std::to_string(i) + "\n";
    text += "1 NAME Nils Magnus /von_Arbin/\n0 TRLR\n";
    const Lines lines = [&] {
      SharedTables tables(text);
      return tables.kept()[0].lines;
    }();
    Lines after = lines;
    const LineTable::LineChanges captain = Replaced(after, "Captain", "Kapitaen");
    ASSERT_EQ(captain.size(), 1u);
    after[captain[0].first] = captain[0].second;
    const std::size_t nils = lines.size() - 2;
    RunSteps("replace-all, emptied line, replace-all", text,
             {Write(0, captain), Write(1, {{nils, ""}}), Write(2, Replaced(after, "Kapitaen", "Hauptmann"))});
    // The same with the earlier tables let go first, and with the emptied line changed again.
    Step drop;
    drop.kind = Step::kDrop;
    RunSteps("the same, earlier tables let go", text,
             {Write(0, captain), drop, Write(0, {{nils, ""}}), drop, Write(0, Replaced(after, "Kapitaen", "Hauptmann")),
              drop, Write(0, {{nils, "1 NAME Nils"}})});
  }

  // Every slot of shared buffers used: one line at a time, each write kept, an emptied line every
  // few writes, then a write that needs one more buffer.
  {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "1 NOTE line " + std::to_string(i) + "\n";
    std::vector<Step> steps;
    for (std::size_t round = 0; round < 70; ++round)
      steps.push_back(Write(round, {{round * 5, round % 4 == 0 ? std::string() : "1 NOTE round " + std::to_string(round)}}));
    RunSteps("every slot used", text, steps);
  }

  // A line past what a span names: written in, kept while others change, edited, written away.
  {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "1 NOTE line " + std::to_string(i) + "\n";
    Step set;
    set.kind = Step::kSet;
    set.from = 3;
    set.index = 7;
    set.text = HugeText();
    Step trim;
    trim.kind = Step::kTrim;
    trim.from = 4;
    RunSteps("a line past a span", text,
             {Write(0, {{3, ""}, {10, HugeText()}}), Write(1, {{3, "1 NOTE back"}, {11, ""}}), Write(2, {{20, "x"}}),
              set, trim, Write(5, {{7, "1 NOTE short"}, {10, ""}}), Write(6, {{0, "   "}})});
  }
}

// A few hundred random sequences from fixed seeds.
TEST(SharedLineBuffers, RandomSequencesReadLikeAPlainList) {
  constexpr unsigned kSequences = 300;
  constexpr std::size_t kKeptAtMost = 8;
  for (unsigned seed = 1; seed <= kSequences; ++seed) {
    std::mt19937 rng(seed);
    const bool chain = seed % 6 == 0;
    const int steps = chain ? 120 : 40;
    SharedTables tables(RandomText(rng, chain ? 300 + rng() % 200 : rng() % 8 == 0 ? rng() % 4 : 20 + rng() % 280));
    std::string done;
    for (int n = 0; n < steps; ++n) {
      Step step = RandomStep(tables, rng, chain);
      // Two sequences write a line past what a span names.
      const std::size_t newest = tables.kept().size() - 1;
      if (seed % 150 == 1 && n == steps / 3 && !tables.kept()[newest].lines.empty())
        step = Write(newest, {{rng() % tables.kept()[newest].lines.size(), HugeText()}});
      tables.apply(step);
      done += "\n  " + step.describe();
      while (tables.kept().size() > kKeptAtMost) {
        Step drop;
        drop.kind = Step::kDrop;
        drop.from = rng() % tables.kept().size();
        tables.apply(drop);
        done += "\n  " + drop.describe();
      }
      ASSERT_TRUE(tables.allRead()) << "seed " << seed << ", after:" << done;
    }
  }
}

}  // namespace
}  // namespace vnt
