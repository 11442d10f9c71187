#include "document/LineTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vnt {
namespace {

std::vector<std::string> linesOf(const LineTable& table) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table.size(); ++i) out.emplace_back(table[i]);
  return out;
}

using Lines = std::vector<std::string>;

TEST(LineTable, SplitUnifiesLineEnds) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\r\nc", {"a", "b", "c"}},
      {"a\nb\nc\n", {"a", "b", "c"}},
      {"a\rb\rc\r", {"a", "b", "c"}},
      {"a\n\rb\n\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},  // a blank line between two CR LF
      {"a\n\n\rb", {"a", "b"}},        // LF LF CR is one line end
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"no line end", {"no line end"}},
      {"", {}},
      {"\r\nx", {"", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(linesOf(LineTable::FromText(c.text)), c.lines) << testing::PrintToString(c.text);
  }
}

TEST(LineTable, TrimmedSplitDropsBlankLinesAndCountsAllButTrailing) {
  std::size_t blank = 99;
  LineTable table = LineTable::FromTextTrimmed(
      std::make_shared<const std::string>("  \r\n0 HEAD\r\n   1 CHAR UTF-8\r\n\t\r\n\r\n1 X\r\n \r\n\r\n"), &blank);
  EXPECT_EQ(linesOf(table), (Lines{"0 HEAD", "1 CHAR UTF-8", "1 X"}));
  EXPECT_EQ(blank, 3u);  // the leading one and the two inside; not the two at the end

  // The same on an already split table.
  LineTable again = LineTable::FromText("  \r\n0 HEAD\r\n   1 CHAR UTF-8\r\n\t\r\n\r\n1 X\r\n \r\n\r\n");
  again.set(2, "   1 CHAR UTF-8");  // an overlay line is trimmed as well
  EXPECT_EQ(again.trimLeftAndDropBlankLines(), 3u);
  EXPECT_EQ(linesOf(again), (Lines{"0 HEAD", "1 CHAR UTF-8", "1 X"}));
}

TEST(LineTable, LargeTextsAreSplitInPiecesWithTheSameResult) {
  // Past 4 MB the loader's split runs in pieces; blank lines and runs of line ends fall on
  // every kind of piece boundary.
  std::string text = "\r\n \r\n";
  for (int i = 0; text.size() < (6u << 20); ++i) {
    text += "  1 LINE " + std::to_string(i);
    // Lines around the longest one a short entry holds, in every piece.
    if (i % 97 == 0) text += std::string(240 + i % 40, 'n');
    text += (i % 7 == 0) ? "\r\n\r\n" : (i % 11 == 0) ? "\n \t \n" : (i % 5 == 0) ? "\r" : "\n";
  }
  text += "0 TRLR\r\n\r\n \r\n";
  auto shared = std::make_shared<const std::string>(text);
  std::size_t blank = 0;
  LineTable pieces = LineTable::FromTextTrimmed(shared, &blank);
  LineTable reference = LineTable::FromText(shared);
  const std::size_t expectedBlank = reference.trimLeftAndDropBlankLines();
  EXPECT_EQ(blank, expectedBlank);
  ASSERT_EQ(pieces.size(), reference.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) ASSERT_EQ(pieces[i], reference[i]) << i;
  EXPECT_EQ(pieces[pieces.size() - 1], "0 TRLR");
}

TEST(LineTable, EditsKeepOrderAndOffsets) {
  LineTable table = LineTable::FromText("a\nb\nc\nd");
  table.set(1, "B");
  table.insert(0, "first");
  table.append("last");
  table.remove(3);  // "c"
  EXPECT_EQ(linesOf(table), (Lines{"first", "a", "B", "d", "last"}));
  EXPECT_EQ(table.lineOffset(1), 0u);
  EXPECT_EQ(table.lineOffset(2), std::string::npos);
  EXPECT_EQ(table.lastIndex(), 4);
  EXPECT_THROW(table.at(5), std::out_of_range);
  EXPECT_THROW(table.set(5, "x"), std::out_of_range);

  EXPECT_EQ(table.removeIf([](std::size_t i, std::string_view text) { return i == 0 || text == "B"; }), 2u);
  EXPECT_EQ(linesOf(table), (Lines{"a", "d", "last"}));
  table.removeLines({2, 0, 2});
  EXPECT_EQ(linesOf(table), (Lines{"d"}));
  table.clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.lastIndex(), -1);
}

// No writer can put a line end into a line: every edit takes it as the cell editor does, so the
// written table splits into as many lines as it holds.
TEST(LineTable, EditsTurnLineEndsIntoBlanks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 NAME Ber\ng", "1 NAME Ber g"},  {"1 NAME Ber\r\ng", "1 NAME Ber g"}, {"a\rb", "a b"},
      {"a\n\rb", "a  b"},                 {"a\r\r\nb\n", "a  b "},            {"\r\n", " "},
      {"1 NAME Berg", "1 NAME Berg"}};
  for (const auto& [text, kept] : cases) {
    LineTable table = LineTable::FromText("0 HEAD\n1 NAME x\n0 TRLR");
    table.set(1, text);
    table.insert(0, text);
    table.append(text);
    EXPECT_EQ(linesOf(table), (Lines{kept, "0 HEAD", kept, "0 TRLR", kept})) << text;
    EXPECT_EQ(LineTable::FromText(table.joined("\r\n")).size(), table.size()) << text;
  }
}

TEST(LineTable, CopiesAreSnapshotsThatWritesNeverReach) {
  LineTable table = LineTable::FromText("0 HEAD\n1 CHAR ANSEL\n0 TRLR");
  LineTable snapshot = table;
  EXPECT_TRUE(snapshot.sharesDataWith(table));
  table.set(1, "1 CHAR UTF-8");
  table.append("extra");
  EXPECT_FALSE(snapshot.sharesDataWith(table));
  EXPECT_EQ(linesOf(snapshot), (Lines{"0 HEAD", "1 CHAR ANSEL", "0 TRLR"}));
  EXPECT_EQ(linesOf(table), (Lines{"0 HEAD", "1 CHAR UTF-8", "0 TRLR", "extra"}));

  LineTable second = table;
  second.clear();
  EXPECT_EQ(table.size(), 4u);
}

// A line longer than a span can say still points into the text, at its place, like any other
// unedited line (the marks of undecodable bytes are found so), until it is edited.
TEST(LineTable, LineLongerThanASpanIsKeptWhole) {
  std::string huge(17u << 20, 'x');  // longer than a span can say
  const auto text = std::make_shared<const std::string>("0 HEAD\n  1 NOTE " + huge + "\n0 TRLR");
  const auto inText = [&text](std::string_view line) {
    return line.data() >= text->data() && line.data() < text->data() + text->size();
  };
  LineTable table = LineTable::FromText(text);
  EXPECT_EQ(table.trimLeftAndDropBlankLines(), 0u);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[1].size(), huge.size() + 7);
  EXPECT_EQ(table[2], "0 TRLR");
  EXPECT_EQ(table.lineOffset(1), 9u);
  EXPECT_TRUE(inText(table[1]));
  LineTable snapshot = table;
  table.set(1, "1 NOTE short");
  EXPECT_EQ(table[1], "1 NOTE short");
  EXPECT_EQ(table.lineOffset(1), std::string::npos);
  EXPECT_EQ(snapshot.lineOffset(1), 9u);
  EXPECT_EQ(snapshot[1].size(), huge.size() + 7);

  std::size_t blank = 0;
  LineTable trimmed = LineTable::FromTextTrimmed(
      std::make_shared<const std::string>("0 HEAD\n\n  1 NOTE " + huge + "\n0 TRLR"), &blank);
  ASSERT_EQ(trimmed.size(), 3u);
  EXPECT_EQ(trimmed[1].size(), huge.size() + 7);
  EXPECT_EQ(trimmed.lineOffset(1), 10u);
  EXPECT_EQ(trimmed.lineOffset(2), 10u + huge.size() + 8);
  EXPECT_EQ(blank, 1u);
}

TEST(LineTable, LongLinesTakeEveryEditLikeShortOnes) {
  // Lengths on both sides of the longest short entry, each with leading blanks to trim.
  const std::vector<std::size_t> lengths = {253, 254, 255, 256, 4000};
  std::string text;
  Lines expected;
  for (const std::size_t length : lengths) {
    text += "   " + std::string(length, 'a') + "\n";
    expected.push_back(std::string(length, 'a'));
  }
  LineTable table = LineTable::FromText(text);
  EXPECT_EQ(table.trimLeftAndDropBlankLines(), 0u);
  EXPECT_EQ(linesOf(table), expected);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    EXPECT_EQ(table.lineOffset(i), offset + 3) << i;  // after the trimmed blanks
    offset += 3 + lengths[i] + 1;
  }

  LineTable snapshot = table;
  table.set(3, "short");
  table.set(1, std::string(300, 'b'));
  table.remove(4);
  table.insert(0, std::string(600, 'c'));
  const Lines edited = {std::string(600, 'c'), expected[0], std::string(300, 'b'), expected[2], "short"};
  EXPECT_EQ(linesOf(table), edited);
  EXPECT_EQ(table.lineOffset(3), snapshot.lineOffset(2));
  EXPECT_EQ(table.lineOffset(2), std::string::npos);
  EXPECT_EQ(linesOf(snapshot), expected);
  table.compact();
  EXPECT_EQ(linesOf(table), edited);
}

// A written copy reads the lines it keeps where the table does and the changed ones from one new
// buffer, and takes every edit on them as on any other line; the table never sees them.
TEST(LineTable, WrittenCopySharesKeptLinesAndHoldsChangedOnesInOneBuffer) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "  1 NOTE " + std::to_string(i) + (i == 500 ? std::string(300, 'x') : "") + "\r\n";
  const LineTable table = LineTable::FromTextTrimmed(std::make_shared<const std::string>(text), nullptr);
  const Lines before = linesOf(table);
  LineTable::LineChanges changes = {{3, " \t1 NOTE padded"}, {500, std::string(400, 'y')}, {998, ""}};
  int looks = 0;
  const std::optional<LineTable> copy = table.writtenCopy(changes, 64, [&] { return ++looks > 0; });
  ASSERT_TRUE(copy);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(looks, 1);
  Lines expected = before;
  expected[3] = " \t1 NOTE padded";
  expected[500] = std::string(400, 'y');
  expected[998] = "";
  EXPECT_EQ(linesOf(*copy), expected);
  EXPECT_EQ(linesOf(table), before);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (i != 3 && i != 500 && i != 998) {
      EXPECT_EQ((*copy)[i].data(), table[i].data()) << i;
    }
  }
  EXPECT_EQ((*copy)[500].data(), (*copy)[3].data() + (*copy)[3].size());  // one buffer, in line order
  EXPECT_EQ(copy->textBytesApartFrom(table), expected[3].size() + 400);
  EXPECT_EQ(copy->linesHeldApart(), 0u);
  EXPECT_EQ(copy->lineOffset(3), std::string::npos);
  EXPECT_EQ(copy->lineOffset(4), table.lineOffset(4));

  LineTable edited = *copy;
  EXPECT_EQ(edited.trimLeftAndDropBlankLines(), 1u);
  edited.set(499, "1 NOTE set");
  edited.remove(0);
  expected.erase(expected.begin() + 998);
  expected[3] = "1 NOTE padded";
  expected[499] = "1 NOTE set";
  expected.erase(expected.begin());
  EXPECT_EQ(linesOf(edited), expected);
  EXPECT_EQ(linesOf(*copy)[3], " \t1 NOTE padded");
  LineTable::LineChanges again = {{2, "1 NOTE again"}};
  const std::optional<LineTable> second = edited.writtenCopy(again, 64, [] { return true; });
  ASSERT_TRUE(second);
  expected[2] = "1 NOTE again";
  EXPECT_EQ(linesOf(*second), expected);
  EXPECT_EQ(second->linesHeldApart(), 0u);
  EXPECT_EQ((*second)[497].data(), edited[497].data());  // the load's buffer, shared
  EXPECT_EQ((*second)[3].data(), edited[3].data());      // the earlier copy's buffer, shared
}

// Successive written copies keep no more text alive than about one and a half times what their
// lines read, and the spans: a copy whose shared buffers would hold more dead text than half the
// live is written whole,
// and so is one that would need more buffers than a span can name. A stop in the middle of
// either way gives nothing.
TEST(LineTable, SuccessiveWrittenCopiesKeepNoDeadTextAlive) {
  constexpr std::size_t kLines = 2000;
  std::string text;
  for (std::size_t i = 0; i < kLines; ++i) text += "1 NOTE line " + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    int rounds;
    std::function<bool(std::size_t line, int round)> changes;
  };
  const std::vector<Case> cases = {
      {"every line", 5, [](std::size_t, int) { return true; }},
      {"half the lines, by turns", 10, [](std::size_t line, int round) { return line % 2 == std::size_t(round % 2); }},
      {"one other line each time", 70, [](std::size_t line, int round) { return line == std::size_t(round) * 17; }},
  };
  for (const Case& c : cases) {
    LineTable table = LineTable::FromText(text);
    Lines expected = linesOf(table);
    for (int round = 0; round < c.rounds; ++round) {
      LineTable::LineChanges changes;
      for (std::size_t i = 0; i < kLines; ++i) {
        if (!c.changes(i, round)) continue;
        expected[i] = "1 NOTE round " + std::to_string(round) + " " + std::to_string(i);
        changes.emplace_back(i, expected[i]);
      }
      std::optional<LineTable> copy = table.writtenCopy(changes, 64, [] { return true; });
      ASSERT_TRUE(copy) << c.name;
      table = std::move(*copy);
      std::size_t live = 0;
      for (const std::string& line : expected) live += line.size();
      EXPECT_LE(table.memoryBytes(), live + live / 2 + 16 * kLines) << c.name << " " << round;
    }
    EXPECT_EQ(linesOf(table), expected) << c.name;
    EXPECT_EQ(table.linesHeldApart(), 0u) << c.name;
  }

  const LineTable table = LineTable::FromText(text);
  for (std::size_t step : {std::size_t{20}, std::size_t{1}}) {  // 100 lines into a shared copy; every line, whole
    LineTable::LineChanges changes;
    for (std::size_t i = 0; i < kLines; i += step) changes.emplace_back(i, "x");
    int looks = 0;
    EXPECT_FALSE(table.writtenCopy(changes, 64, [&] { return ++looks < 2; })) << step;
    EXPECT_EQ(looks, 2) << step;
  }
}

TEST(LineTable, CompactAndJoinKeepTheLines) {
  LineTable table = LineTable::FromText("a\r\nb\r\nc");
  table.set(0, "A");
  table.insert(1, "ins");
  table.compact();
  EXPECT_EQ(linesOf(table), (Lines{"A", "ins", "b", "c"}));
  EXPECT_EQ(table.joined("\r\n"), "A\r\nins\r\nb\r\nc\r\n");
}

TEST(LineTable, FirstLineEndAndTrims) {
  EXPECT_EQ(FirstLineEnd("a\rb\r\nc"), "\r\n");  // tested in order, not by position
  EXPECT_EQ(FirstLineEnd("a\n\rb"), "\n\r");
  EXPECT_EQ(FirstLineEnd("a\rb"), "\r");
  EXPECT_EQ(FirstLineEnd("a\nb"), "\n");
  EXPECT_EQ(FirstLineEnd("ab"), "");
  EXPECT_EQ(TrimText(" \t x y \t"), "x y");
  EXPECT_EQ(TrimLeft("  "), "");
}

}  // namespace
}  // namespace vnt
