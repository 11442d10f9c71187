#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <stop_token>
#include <string>
#include <vector>

#include "TestLines.h"
#include "tools/LineRows.h"

using namespace vnt;
using namespace vnt::tools;
using vnt::test::Lines;

namespace {

// What a list gave for its rows when it copied each row's shown text: the texts decoded from
// UTF-8 one by one, joined by line ends, encoded again.
std::string ShownRowsJoined(const LineRows& rows, const std::vector<std::size_t>& picked) {
  QStringList texts;
  for (std::size_t row : picked) {
    const std::string_view text = rows.text(row);
    texts << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return texts.join(QStringLiteral("\n")).toStdString();
}

}  // namespace

// The copy of selected rows gives each selected row once, top to bottom, however the ranges come
// and overlap; ranges past the end are cut.
TEST(LineRows, CopiesEachSelectedRowOnceTopToBottom) {
  const LineTable lines = Lines({"0 HEAD", "1 NAME Anna /Berg/", "1 BIRT", "2 DATE 12.5.1900", "1 NAME Carl /Berg/",
                                 "2 DATE 3.4.1950", "0 TRLR"});
  const LineRows hits = LineRows::Hits(lines, {1, 3, 4, 5}, "Keine Fundstellen");
  const LineRows all = LineRows::AllLines(lines);
  struct Case {
    const LineRows* rows;
    std::vector<RowSpan> spans;
    std::string text;
  };
  const std::vector<Case> cases = {
      {&hits, {{0, 3}}, "1 NAME Anna /Berg/\n2 DATE 12.5.1900\n1 NAME Carl /Berg/\n2 DATE 3.4.1950"},
      {&hits, {{3, 3}, {0, 0}}, "1 NAME Anna /Berg/\n2 DATE 3.4.1950"},
      {&hits, {{1, 2}, {0, 1}, {2, 2}}, "1 NAME Anna /Berg/\n2 DATE 12.5.1900\n1 NAME Carl /Berg/"},
      {&hits, {{2, 9}}, "1 NAME Carl /Berg/\n2 DATE 3.4.1950"},
      {&all, {{5, 6}, {0, 0}}, "0 HEAD\n2 DATE 3.4.1950\n0 TRLR"},
      {&all, {{0, 6}}, "0 HEAD\n1 NAME Anna /Berg/\n1 BIRT\n2 DATE 12.5.1900\n1 NAME Carl /Berg/\n2 DATE 3.4.1950\n0 TRLR"},
  };
  for (const Case& c : cases) EXPECT_EQ(CopyRowsText(*c.rows, c.spans, "\n"), c.text);

  const LineRows none = LineRows::Hits(lines, {}, "Keine Fundstellen");
  EXPECT_EQ(none.rowCount(), 1u);
  EXPECT_EQ(CopyRowsText(none, {{0, 0}}, "\n"), "Keine Fundstellen");
  EXPECT_EQ(LineRows::Hits(lines, {}, "").rowCount(), 0u);
  EXPECT_EQ(CopyRowsText(all, {{0, 1}}, "\r\n"), "0 HEAD\r\n1 NAME Anna /Berg/");

  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(CopyRowsPieces(all, {{0, 6}}, "\n", stop.get_token()).empty());
}

// The copied text is what the list showed of each row, byte for byte, also for a row that starts
// with a byte-order mark or holds bytes that are not UTF-8, and over many rows, whose text comes
// in pieces.
TEST(LineRows, CopiesTheRowsTextsAsTheListShowsThem) {
  LineTable lines = Lines({"0 HEAD", "\xEF\xBB\xBF" "1 NOTE a mark first", "1 NOTE a mark \xEF\xBB\xBF inside",
                           "1 NOTE bad \xE2\x82 bytes \xC0\x80", "1 NOTE \xEF\xBF\xBE \xF4\x8F\xBF\xBF",
                           "2 CONT \xC3\x9C" "berlingen", ""});
  for (int k = 0; k < 60000; ++k) lines.append("2 DATE " + std::to_string(k) + ". Mai 1900 \xC3\xA4");
  const LineRows all = LineRows::AllLines(lines);
  std::vector<std::size_t> every;
  for (std::size_t row = 0; row < all.rowCount(); ++row) every.push_back(row);

  const std::vector<std::string> pieces = CopyRowsPieces(all, {{0, all.rowCount() - 1}}, "\n");
  EXPECT_GT(pieces.size(), 1u);
  std::string joined;
  for (const std::string& piece : pieces) joined += piece;
  EXPECT_EQ(joined, ShownRowsJoined(all, every));
  EXPECT_EQ(CopyRowsText(all, {{1, 1}}, "\n"), "1 NOTE a mark first");
  EXPECT_EQ(CopyRowsText(all, {{2, 3}}, "\n"), ShownRowsJoined(all, {2, 3}));
}

// The widest row is found wherever it stands: after a short first row, when it holds fewer but
// wider characters than a longer row before it, and when it is short but its tabs reach far. A
// stop finds nothing.
TEST(LineRows, FindsTheWidestRowAsAListShowsIt) {
  CharAdvances advances;
  advances.units.assign(CharAdvances::kUnits, 64);
  advances.units['W'] = 640;
  advances.pair = 1280;
  advances.tabStop = 64 * 80;
  const LineTable lines =
      Lines({"0 HEAD", "1 NOTE " + std::string(40, 'i'), "1 NOTE " + std::string(20, 'W'), "0 TRLR"});
  LineRows all = LineRows::AllLines(lines);
  ASSERT_TRUE(all.measureWidest(advances));
  EXPECT_EQ(all.widestAdvance(), ShownRowAdvance(lines[2], advances));
  const LineTable tabbed = Lines({"0 HEAD", "1 NOTE " + std::string(20, 'W'), "1 NOTE \t\t\t\t", "0 TRLR"});
  LineRows tabs = LineRows::AllLines(tabbed);
  ASSERT_TRUE(tabs.measureWidest(advances));
  EXPECT_EQ(tabs.widestAdvance(), 4 * advances.tabStop);
  LineRows hits = LineRows::Hits(lines, {0, 1}, "Keine Fundstellen");
  ASSERT_TRUE(hits.measureWidest(advances));
  EXPECT_EQ(hits.widestAdvance(), ShownRowAdvance(lines[1], advances));

  std::stop_source stop;
  stop.request_stop();
  LineRows stopped = LineRows::AllLines(lines);
  EXPECT_FALSE(stopped.measureWidest(advances, stop.get_token()));
  EXPECT_EQ(stopped.widestAdvance(), 0);
}
