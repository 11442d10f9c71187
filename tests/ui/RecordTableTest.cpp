#include <QApplication>
#include <gtest/gtest.h>

#include "TestApplication.h"

#include "TestLines.h"
#include "ui/main/RecordTableView.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

QStringList Texts(RecordTableModel& m, const QModelIndex& parent) {
  QStringList out;
  for (int r = 0; r < m.rowCount(parent); ++r) out << m.index(r, 0, parent).data().toString();
  return out;
}

LineTable Doc() {
  return vnt::test::Lines({
    "0 HEAD",           // 0
    "1 GEDC",           // 1
    "2 VERS 5.5.1",     // 2
    "0 @I1@ INDI",      // 3
    "1 NAME A /B/",     // 4
    "2 GIVN A",         // 5
    "1 SEX M",          // 6
    "0 @I2@ INDI",      // 7
    "0 @F1@ FAM",       // 8
    "1 HUSB @I1@",      // 9
    "3 DEEP",           // 10
    "0 TRLR",           // 11
  });
}

}  // namespace

TEST(RecordStartLines, LevelZeroAndUnnumberedLinesUpToTrailer) {
  // "  1 NOTE x" has an empty first field: level 0, as the checks read it.
  LineTable t = vnt::test::Lines({"1 stray", "0 HEAD", "1 X", "junk", "  1 NOTE x", "2147483647 X", "0 trlr  ",
                                  "0 @I9@ INDI"});
  std::vector<LineIndex> lines;
  const RecordRows rows = recordStartLines(t);
  for (const RecordRow& row : *rows) lines.push_back(row.line);
  EXPECT_EQ(lines, (std::vector<LineIndex>{1, 3, 4, 6}));
}

TEST(RecordTableModel, ExpandsOneLevelAndTrailerIsPlain) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  ASSERT_EQ(m.rowCount(), 5);
  EXPECT_FALSE(m.isExpandable(m.index(4, 0)));  // 0 TRLR
  EXPECT_TRUE(m.isExpandable(m.index(2, 0)));   // 0 @I2@ INDI, nothing beneath: still a folder

  const QModelIndex i1 = m.index(1, 0);
  view.expandRow(i1);
  EXPECT_EQ(Texts(m, i1), (QStringList{"1 NAME A /B/", "1 SEX M"}));
  const QModelIndex name = m.index(0, 0, i1);
  EXPECT_TRUE(m.isExpandable(name));
  EXPECT_FALSE(m.isExpandable(m.index(1, 0, i1)));
  EXPECT_EQ(m.lineOf(name), 4);

  // All levels at once; a level-3 line right under a level-1 line is a child all the same.
  const QModelIndex fam = m.index(3, 0);
  view.expandRow(fam, true);
  EXPECT_EQ(Texts(m, fam), (QStringList{"1 HUSB @I1@"}));
  EXPECT_EQ(Texts(m, m.index(0, 0, fam)), (QStringList{"3 DEEP"}));

  // An empty record opens to nothing.
  view.expandRow(m.index(2, 0));
  EXPECT_EQ(m.rowCount(m.index(2, 0)), 0);
}

TEST(RecordTableModel, LastLineOfDocumentWithoutTrailerIsShown) {
  vnt::test::TestApplication();
  LineTable t = vnt::test::Lines({"0 HEAD", "0 @N1@ NOTE", "1 CONT a", "1 CONT b"});
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  const QModelIndex row = view.revealLine(3);
  EXPECT_EQ(m.lineOf(row), 3);
  EXPECT_EQ(row.data().toString(), "1 CONT b");
}

TEST(RecordTableModel, CollapseForgetsChildrenAndReopenReadsEdits) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  const QModelIndex i1 = m.index(1, 0);
  view.expandRow(i1);
  view.collapse(i1);
  EXPECT_EQ(m.rowCount(i1), 0);
  t.set(6, "1 SEX F");
  view.expandRow(i1);
  EXPECT_EQ(Texts(m, i1), (QStringList{"1 NAME A /B/", "1 SEX F"}));
}

TEST(RecordTableModel, RevealWalkReachesEveryLineAndStopsOnNearestRow) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  for (std::int64_t line = 0; line < static_cast<std::int64_t>(t.size()); ++line) {
    const QModelIndex row = view.revealLine(line);
    EXPECT_EQ(m.lineOf(row), line) << "line " << line;  // header lines too: row 0 opens
  }
  // Beyond the trailer: the trailer row.
  EXPECT_EQ(m.lineOf(view.revealLine(40)), 11);
  // Lines before the first record start have no row: the walk stops on row 0.
  LineTable s = vnt::test::Lines({"1 stray", "0 HEAD", "0 TRLR"});
  m.setDocument(&s, recordStartLines(s));
  EXPECT_EQ(m.lineOf(view.revealLine(0)), 1);
}

TEST(RecordTableModel, SelectLineTextHandlesMinusOneAndDeepLines) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  view.selectLineText("-1");
  EXPECT_EQ(view.selectedLine(), 0);
  view.selectLineText("5");
  EXPECT_EQ(view.selectedLine(), 5);
  view.selectLineText("2");
  EXPECT_EQ(view.selectedLine(), 2);
}

TEST(RecordTableModel, CellEditWritesItsOwnLineOnly) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  std::vector<LineIndex> edited;
  m.setLineEditedHandler([&](std::int64_t line) { edited.push_back(line); });
  m.setDocument(&t, recordStartLines(t));
  const QModelIndex i1 = m.index(1, 0);
  view.expandRow(i1);
  const QModelIndex sex = m.index(1, 0, i1);
  view.selectRow(m.index(0, 0));  // the selection elsewhere does not matter
  EXPECT_TRUE(m.setData(sex, QString("1 SEX\nF"), Qt::EditRole));
  EXPECT_EQ(t[6], "1 SEX F");  // a line break never enters a line
  EXPECT_EQ(t[0], "0 HEAD");
  EXPECT_EQ(edited, (std::vector<LineIndex>{6}));
}

TEST(RecordTableModel, ShadeUsesOwningRecordAndLevel) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  RecordTableModel& m = *view.recordModel();
  std::vector<std::pair<std::string, std::int64_t>> asked;
  m.setShadeFunction([&](std::string_view owner, std::int64_t level) -> std::optional<QColor> {
    asked.emplace_back(std::string(owner), level);
    return QColor(1, 2, 3);
  });
  m.setDocument(&t, recordStartLines(t));
  view.expandRow(m.index(1, 0), true);
  const QModelIndex givn = m.index(0, 0, m.index(0, 0, m.index(1, 0)));
  EXPECT_EQ(givn.data(Qt::BackgroundRole).value<QColor>(), QColor(1, 2, 3));
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().first, "0 @I1@ INDI");
  EXPECT_EQ(asked.back().second, 2);
}

TEST(RecordTableModel, JumpTargetMatchesWholeIdentifierIgnoringCase) {
  vnt::test::TestApplication();
  LineTable t = vnt::test::Lines({"0 HEAD", "0 @I10@ INDI", "0 @I1@ INDI", "0 TRLR"});
  RecordTableModel m;
  m.setDocument(&t, recordStartLines(t));
  EXPECT_EQ(m.lineOf(m.topRowStartingWith("0 @i1@")), 2);
  EXPECT_FALSE(m.topRowStartingWith("0 @X9@").isValid());
}
