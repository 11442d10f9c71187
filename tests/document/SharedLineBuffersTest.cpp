// Written copies, cell edits, inserted, removed and emptied lines on line tables that share their
// buffers, made in every way a table is made, edited as copies or in place, the earlier tables
// kept and let go in any order: after every step, every table still kept reads exactly what a
// plain list of strings says it holds, and a save of the table it changed writes that list.
#include "document/LineTable.h"

#include "document/Document.h"
#include "document/HeaderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  enum Kind { kWrite, kSet, kInsert, kRemove, kTrim, kCompact, kDrop, kAppend, kRemoveLines, kClear, kCopy } kind = kWrite;
  std::size_t from = 0;              // the kept table the step starts from
  bool inPlace = false;              // the step changes that table itself, not a copy kept beside it
  LineTable::LineChanges changes;    // kWrite, in line order
  std::size_t lookEvery = 64;        // kWrite
  int stopAtLook = -1;               // kWrite: the look that answers "stop" (0 the first), -1 none
  std::size_t index = 0;             // kSet, kInsert, kRemove
  std::string text;                  // kSet, kInsert, kAppend
  std::vector<std::size_t> indexes;  // kRemoveLines: any order, duplicates too

  std::string describe() const {
    static const char* const kNames[] = {"write", "set",    "insert", "remove", "trim", "compact",
                                         "drop",  "append", "remove lines", "clear", "copy"};
    std::ostringstream out;
    out << kNames[kind] << (inPlace ? " in place" : "") << " from " << from;
    if (kind == kWrite) {
      out << " (" << changes.size() << " lines";
      for (std::size_t k = 0; k < changes.size() && k < 4; ++k)
        out << (k ? ", " : ": ") << changes[k].first << " -> " << changes[k].second.size() << " bytes";
      out << (stopAtLook >= 0 ? ", stopped" : "") << ")";
    }
    if (kind == kSet || kind == kInsert || kind == kRemove) out << " line " << index;
    if (kind == kSet || kind == kInsert || kind == kAppend) out << " (" << text.size() << " bytes)";
    if (kind == kRemoveLines) out << " (" << indexes.size() << " indexes)";
    return out.str();
  }
};

// The plain list holds this mark for the line past a span: a copy of its text in every list kept
// would cost more than the tables under test.
constexpr std::string_view kHugeMark = "\x01 the long line";
std::string Listed(const std::string& text) { return text.size() > (16u << 20) ? std::string(kHugeMark) : text; }

// What a line written with set, insert or append holds: each CR LF, and every other CR or LF, a blank.
std::string Blanked(std::string text) {
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.replace(at, 2, " ");
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The lines of `text` by the split rule, each with where it starts: in a run of CR and LF bytes
// every CR ends a line, and a run of LFs alone ends one line per LF; nothing after the last line
// end makes no line.
struct SplitLine {
  std::size_t offset;
  std::string text;
};
std::vector<SplitLine> Split(const std::string& text) {
  std::vector<SplitLine> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
    if (end == text.size()) {
      lines.push_back({at, text.substr(at)});
      break;
    }
    lines.push_back({at, text.substr(at, end - at)});
    std::size_t crs = 0, lfs = 0;
    for (at = end; at < text.size() && (text[at] == '\r' || text[at] == '\n'); ++at) ++(text[at] == '\r' ? crs : lfs);
    for (std::size_t k = 1; k < (crs > 0 ? crs : lfs); ++k) lines.push_back({at, std::string()});
  }
  return lines;
}

// The lines left of `lines` once each is cut of its leading white space and the blank ones are
// dropped; `blank` gets how many blank lines stood before a line kept.
Lines Trimmed(const Lines& lines, std::size_t* blank = nullptr) {
  Lines trimmed;
  std::size_t pending = 0, counted = 0;
  for (const std::string& line : lines) {
    std::size_t skip = 0;
    while (skip < line.size() && IsWhite(line[skip])) ++skip;
    if (skip == line.size()) {
      ++pending;
      continue;
    }
    counted += pending;
    pending = 0;
    trimmed.push_back(line.substr(skip));
  }
  if (blank) *blank = counted;
  return trimmed;
}

// Whether a line reads what the list holds; of the line past a span only its length, head and
// tail, which a read from a wrong or freed buffer shows as well as the whole would.
bool Same(std::string_view line, std::string_view listed) {
  constexpr std::size_t kEnds = 4096;
  if (listed != kHugeMark) return line == listed;
  const std::string_view expected = HugeText();
  return line.size() == expected.size() && line.substr(0, kEnds) == expected.substr(0, kEnds) &&
         line.substr(line.size() - kEnds) == expected.substr(expected.size() - kEnds);
}

// Whether the bytes a save writes of `table` are the listed lines as a file: the byte-order mark,
// each line followed by `lineEnd`, the header's first CHAR line saying UTF-8 or, without one, such
// a line after the header's line (where the header of the listed lines puts it).
::testing::AssertionResult SavesAsListed(const LineTable& table, const Lines& lines, const std::string& lineEnd) {
  const std::string saved = DocumentFileBytes(table, lineEnd);
  std::string plain;  // the line past a span stands as a short line of its kind: only the header counts
  for (const std::string& line : lines) plain += (line == kHugeMark ? std::string("1 NOTE h") : line) + "\n";
  const HeaderModel header = ScanHeader(LineTable::FromText(std::move(plain)));
  const long long charLine = header.charLine() ? header.charLine()->line : -1;
  const long long insertAt =
      std::min<long long>(std::max<long long>(header.headLine, 0) + 1, static_cast<long long>(lines.size()));
  constexpr std::string_view kCharLine = "1 CHAR UTF-8";
  std::size_t at = 0;
  const auto next = [&](std::string_view listed, std::size_t line) -> ::testing::AssertionResult {
    const std::size_t size = listed == kHugeMark ? HugeText().size() : listed.size();
    const std::string_view written = std::string_view(saved).substr(std::min(at, saved.size()), size);
    if (!Same(written, listed) || saved.compare(std::min(at + size, saved.size()), lineEnd.size(), lineEnd) != 0)
      return ::testing::AssertionFailure() << "the save writes \"" << written.substr(0, 60) << "\" at byte " << at
                                           << " for line " << line << ", not \"" << listed.substr(0, 60) << "\"";
    at += size + lineEnd.size();
    return ::testing::AssertionSuccess();
  };
  if (!saved.starts_with("\xEF\xBB\xBF")) return ::testing::AssertionFailure() << "the save writes no byte-order mark";
  at = 3;
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (charLine < 0 && static_cast<long long>(i) == insertAt)
      if (auto result = next(kCharLine, i); !result) return result;
    if (i == lines.size()) break;
    if (auto result = next(static_cast<long long>(i) == charLine ? kCharLine : std::string_view(lines[i]), i); !result)
      return result;
  }
  if (at != saved.size())
    return ::testing::AssertionFailure() << "the save writes " << saved.size() << " bytes, not " << at;
  return ::testing::AssertionSuccess();
}

// The ways a table is made that a sequence starts from.
enum class Start {
  kLoaded,      // FromTextTrimmed, as a load makes it
  kText,        // FromText of a string
  kSharedText,  // FromText of a shared text, let go by the caller
  kSpans,       // FromSpans: pieces of lines, in any order, overlapping, repeated, empty
  kAppended,    // append and insert on an empty table
  kWritten,     // a written copy of a table from text, that table let go
  kCompacted,   // a table from text with set lines, compacted
  kCopied,      // a loaded table and its plain copy, both kept
};
constexpr int kStarts = 8;
const char* StartName(Start start) {
  static const char* const kNames[] = {"loaded", "text", "shared text", "spans", "appended", "written", "compacted", "copied"};
  return kNames[static_cast<int>(start)];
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

  // The first table (two for kCopied) made from `text` the way `start` says; `rng` chooses the
  // spans, places and lines that way takes.
  SharedTables(std::string text, Start start, std::mt19937& rng) {
    const std::vector<SplitLine> split = Split(text);
    Kept first;
    for (const SplitLine& line : split) first.lines.push_back(Listed(line.text));
    switch (start) {
      case Start::kLoaded:
      case Start::kCopied: {
        std::size_t blank = 0, expectedBlank = 0;
        first.table = LineTable::FromTextTrimmed(std::make_shared<const std::string>(std::move(text)), &blank);
        first.lines = Trimmed(first.lines, &expectedBlank);
        EXPECT_EQ(blank, expectedBlank) << "blank lines before a kept line";
        break;
      }
      case Start::kText:
        first.table = LineTable::FromText(std::move(text));
        break;
      case Start::kSharedText:
        first.table = LineTable::FromText(std::make_shared<const std::string>(std::move(text)));
        break;
      case Start::kSpans: {
        std::vector<LineTable::Span> spans;
        first.lines.clear();
        bool huge = false;
        for (std::size_t n = split.empty() ? 0 : rng() % (2 * split.size() + 1); n > 0; --n) {
          const SplitLine& line = split[rng() % split.size()];
          // A line past a span only once and whole: each copy of it costs as much as all the rest.
          if (Listed(line.text) == kHugeMark && std::exchange(huge, true)) continue;
          const bool whole = rng() % 3 != 0 || Listed(line.text) == kHugeMark;
          const std::size_t from = whole ? 0 : rng() % (line.text.size() + 1);
          const std::size_t length = whole ? line.text.size() : rng() % (line.text.size() - from + 1);
          spans.push_back({line.offset + from, length});
          first.lines.push_back(Listed(line.text.substr(from, length)));
        }
        first.table = LineTable::FromSpans(std::make_shared<const std::string>(std::move(text)), spans);
        break;
      }
      case Start::kAppended:
        first.lines.clear();
        for (const SplitLine& line : split) {
          if (rng() % 4 == 0) {
            const std::size_t index = rng() % (first.lines.size() + 1);
            first.table.insert(index, line.text);
            first.lines.insert(first.lines.begin() + static_cast<std::ptrdiff_t>(index), Listed(line.text));
          } else {
            first.table.append(line.text);
            first.lines.push_back(Listed(line.text));
          }
        }
        break;
      case Start::kWritten: {
        const LineTable base = LineTable::FromText(std::move(text));
        LineTable::LineChanges changes;
        for (std::size_t i = 0; i < first.lines.size(); ++i)
          if (rng() % 3 == 0) {
            changes.emplace_back(i, "1 NOTE written " + std::to_string(rng() % 1000));
            first.lines[i] = changes.back().second;
          }
        first.table = *base.writtenCopy(changes, 64, [] { return true; });
        break;
      }
      case Start::kCompacted:
        first.table = LineTable::FromText(std::move(text));
        for (std::size_t i = 0; i < first.lines.size(); ++i)
          if (rng() % 3 == 0) {
            first.table.set(i, "1 NOTE set " + std::to_string(i));
            first.lines[i] = "1 NOTE set " + std::to_string(i);
          }
        first.table.compact();
        break;
    }
    kept_.push_back(std::move(first));
    if (start == Start::kCopied) kept_.push_back(kept_.front());
    changed_ = kept_.size() - 1;
  }

  const std::vector<Kept>& kept() const { return kept_; }

  void apply(const Step& step) {
    if (step.kind == Step::kDrop) {
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(step.from));
      changed_ = kept_.size();
      return;
    }
    if (step.kind == Step::kCopy) {
      kept_.push_back(kept_[step.from]);
      changed_ = kept_.size() - 1;
      return;
    }
    // A step in place changes the kept table itself, whose buffers later tables may share.
    std::optional<Kept> copy;
    if (!step.inPlace) copy.emplace(kept_[step.from]);
    Kept& next = step.inPlace ? kept_[step.from] : *copy;
    switch (step.kind) {
      case Step::kWrite: {
        // Every other write takes its changes in one buffer, as a replace-all makes them, each
        // text after one taken back. A stopped write leaves them all there.
        const bool oneBuffer = writes_++ % 2 == 1;
        LineTable::LineChanges changes = step.changes;
        LineTable::TextChanges inOne;
        if (oneBuffer) {
          for (const auto& [index, text] : step.changes) {
            inOne.text() += "1 NOTE taken back";
            inOne.cut();
            inOne.text() += text;
            inOne.add(index);
          }
        }
        int looks = 0;
        const auto goOn = [&] { return looks++ != step.stopAtLook; };
        std::optional<LineTable> written =
            oneBuffer ? next.table.writtenCopy(inOne, step.lookEvery, goOn) : next.table.writtenCopy(changes, step.lookEvery, goOn);
        if (!written) {
          EXPECT_GE(step.stopAtLook, 0) << "a write nobody stopped gave nothing";
          if (oneBuffer) {
            EXPECT_EQ(inOne.size(), step.changes.size());
            for (std::size_t k = 0; k < inOne.size(); ++k) {
              EXPECT_EQ(inOne.index(k), step.changes[k].first);
              EXPECT_EQ(inOne.at(k), step.changes[k].second);
            }
          }
          changed_ = kept_.size();
          return;
        }
        EXPECT_TRUE(oneBuffer ? inOne.empty() : changes.empty());
        next.table = std::move(*written);
        std::vector<std::size_t> changed;
        for (const auto& [index, text] : step.changes) {
          next.lines[index] = Listed(text);
          changed.push_back(index);
        }
        if (!changed.empty()) next.recent.push_back(std::move(changed));
        if (next.recent.size() > 3) next.recent.erase(next.recent.begin());
        break;
      }
      case Step::kSet:
        next.table.set(step.index, step.text);
        next.lines[step.index] = Listed(Blanked(step.text));
        break;
      case Step::kInsert:
        next.table.insert(step.index, step.text);
        next.lines.insert(next.lines.begin() + static_cast<std::ptrdiff_t>(step.index), Listed(Blanked(step.text)));
        next.recent.clear();
        break;
      case Step::kAppend:
        next.table.append(step.text);
        next.lines.push_back(Listed(Blanked(step.text)));
        break;
      case Step::kRemove:
        next.table.remove(step.index);
        next.lines.erase(next.lines.begin() + static_cast<std::ptrdiff_t>(step.index));
        next.recent.clear();
        break;
      case Step::kRemoveLines: {
        next.table.removeLines(step.indexes);
        std::vector<std::size_t> gone = step.indexes;
        std::sort(gone.begin(), gone.end());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        for (auto index = gone.rbegin(); index != gone.rend(); ++index)
          next.lines.erase(next.lines.begin() + static_cast<std::ptrdiff_t>(*index));
        next.recent.clear();
        break;
      }
      case Step::kTrim:
        next.table.trimLeftAndDropBlankLines();
        next.lines = Trimmed(next.lines);
        next.recent.clear();
        break;
      case Step::kCompact:
        next.table.compact();
        break;
      case Step::kClear:
        next.table.clear();
        next.lines.clear();
        next.recent.clear();
        break;
      case Step::kDrop:
      case Step::kCopy:
        break;
    }
    if (copy) kept_.push_back(std::move(*copy));
    changed_ = step.inPlace ? step.from : kept_.size() - 1;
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

  // Whether a save of the table the last step made or changed writes its lines; one that holds a
  // line past a span only when `withLongLine` says so (the save of that costs as much as all other checks).
  ::testing::AssertionResult changedSaves(const std::string& lineEnd, bool withLongLine = false) const {
    if (changed_ >= kept_.size()) return ::testing::AssertionSuccess();
    const Kept& kept = kept_[changed_];
    if (!withLongLine && std::find(kept.lines.begin(), kept.lines.end(), kHugeMark) != kept.lines.end())
      return ::testing::AssertionSuccess();
    if (auto result = SavesAsListed(kept.table, kept.lines, lineEnd); !result) return result << " (table " << changed_ << ")";
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<Kept> kept_;
  std::size_t changed_ = 0;  // the table the last step made or changed; past the end for none
  std::size_t writes_ = 0;
};

Step Write(std::size_t from, LineTable::LineChanges changes) {
  Step step;
  step.from = from;
  step.changes = std::move(changes);
  return step;
}

// Runs `steps` from the table of `text` made as `start` says, every table compared after every
// step and the changed one saved; the steps so far are told on a failure.
void RunSteps(const std::string& name, std::string text, const std::vector<Step>& steps, Start start = Start::kLoaded) {
  std::mt19937 rng(1);
  SharedTables tables(std::move(text), start, rng);
  ASSERT_TRUE(tables.allRead()) << name << ", from " << StartName(start);
  std::string done;
  for (const Step& step : steps) {
    tables.apply(step);
    done += "\n  " + step.describe();
    ASSERT_TRUE(tables.allRead()) << name << ", after:" << done;
    ASSERT_TRUE(tables.changedSaves("\n", &step == &steps.back())) << name << ", after:" << done;
  }
}

// A small GEDCOM text of `count` lines: short lines, some long ones, leading blanks, blank lines,
// every kind of line end; a header with a CHAR line, one without, or none.
std::string RandomText(std::mt19937& rng, std::size_t count) {
  static const char* const kHeads[] = {"0 HEAD\n1 CHAR ANSEL\n", "0 HEAD\r\n1 SOUR X\r\n0 @I1@ INDI\r\n", "", ""};
  std::string text = kHeads[rng() % 4];
  static const char* const kEnds[] = {"\n", "\n", "\n", "\r\n", "\r\n", "\r", "\n\r", "\n\n", "\r\r"};
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned kind = rng() % 20;
    if (kind == 0) text += "\n";
    if (kind == 1) text += "  ";
    text += kind == 2 ? "1 NOTE " + std::string(250 + rng() % 20, 'n') : "1 NOTE line " + std::to_string(i);
    text += kEnds[kind == 3 ? rng() % 9 : 0];
  }
  return text;
}

// A line's new text; with `lineEnds` now and then one that holds line ends (which a writer of
// lines turns into blanks; a written copy is never given one).
std::string RandomLineText(std::mt19937& rng, bool lineEnds = false) {
  const unsigned kind = rng() % 20;
  if (kind < 5) return std::string();  // an emptied line
  if (kind < 6) return "1 NOTE " + std::string(300 + rng() % 50, 'w');
  if (kind < 8) return "   1 NOTE padded " + std::to_string(rng() % 1000);
  if (kind < 9 && lineEnds) return "1 NOTE a\r\nb\rc\nd\n\r" + std::to_string(rng() % 100);
  return "1 NOTE " + std::to_string(rng() % 100000);
}

// One step from the tables kept, at random: mostly writes from the newest table, of a few lines,
// again the lines an earlier write changed, some, every or no line, now and then stopped; a third
// of the edits in place, on a table others may share buffers with. A chain writes one or two lines
// at a time from the newest table, and so fills every buffer slot.
Step RandomStep(const SharedTables& tables, std::mt19937& rng, bool chain) {
  const std::size_t count = tables.kept().size();
  Step step;
  step.from = chain || rng() % 10 < 7 ? count - 1 : rng() % count;
  const SharedTables::Kept& from = tables.kept()[step.from];
  const std::size_t size = from.lines.size();
  const unsigned kind = chain && rng() % 10 < 8 ? 0 : rng() % 100;
  step.inPlace = rng() % 3 == 0;
  if (size == 0 || (kind >= 64 && kind < 70)) {
    step.kind = Step::kInsert;
    step.index = rng() % (size + 1);
    step.text = RandomLineText(rng, true);
  } else if (kind >= 52 && kind < 64) {
    step.kind = Step::kSet;
    step.index = rng() % size;
    step.text = RandomLineText(rng, true);
  } else if (kind >= 70 && kind < 72) {
    step.kind = Step::kAppend;
    step.text = RandomLineText(rng, true);
  } else if (kind >= 72 && kind < 78) {
    step.kind = Step::kRemove;
    step.index = rng() % size;
  } else if (kind >= 78 && kind < 80) {
    step.kind = Step::kRemoveLines;
    for (unsigned n = 1 + rng() % 6; n > 0; --n) step.indexes.push_back(rng() % size);
  } else if (kind >= 80 && kind < 82) {
    step.kind = Step::kTrim;
  } else if (kind >= 82 && kind < 84) {
    step.kind = Step::kCompact;
  } else if (kind == 84) {
    step.kind = Step::kClear;
  } else if (kind >= 85 && kind < 88) {
    step.kind = Step::kCopy;
    step.inPlace = false;
  } else if (kind >= 88 && count > 1) {
    step.kind = Step::kDrop;
    step.inPlace = false;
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
      std::mt19937 rng(1);
      SharedTables tables(text, Start::kLoaded, rng);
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

  // A line past a span in spans a table is made from (one from text holds it as the load's does,
  // one of appended lines as a set line): the table and a written copy of it kept, the first then
  // changed in place, the copy written again.
  {
    std::string text = "0 HEAD\n";
    for (int i = 0; i < 30; ++i) text += (i == 12 ? HugeText() : "   1 NOTE line " + std::to_string(i)) + "\n";
    std::vector<Step> steps = {Write(0, {{2, ""}, {5, "1 NOTE five"}})};
    Step step;
    step.inPlace = true;
    step.kind = Step::kSet;
    step.index = 5;
    step.text = "1 NOTE in place";
    steps.push_back(step);
    step.kind = Step::kTrim;
    steps.push_back(step);
    step.kind = Step::kCompact;
    steps.push_back(step);
    steps.push_back(Write(1, {{1, "1 NOTE one"}, {2, "1 NOTE two"}}));
    RunSteps("a line past a span, from spans", text, steps, Start::kSpans);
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
    const auto start = static_cast<Start>(rng() % kStarts);
    const std::string lineEnd = rng() % 2 ? "\n" : "\r\n";
    std::string text = RandomText(rng, chain ? 300 + rng() % 200 : rng() % 8 == 0 ? rng() % 4 : 20 + rng() % 280);
    SharedTables tables(std::move(text), start, rng);
    ASSERT_TRUE(tables.allRead()) << "seed " << seed << " from " << StartName(start);
    std::string done = std::string(" from ") + StartName(start);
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
      ASSERT_TRUE(tables.changedSaves(lineEnd, n + 1 == steps)) << "seed " << seed << ", after:" << done;
    }
  }
}

}  // namespace
}  // namespace vnt
