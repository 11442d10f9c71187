/*
 * Checks how the lines of a GEDCOM document become a table whose rows open and close.
 * recordStartLines() finds the lines that start a record, setDocument() gives them to the model
 * with a pointer to the line table, and the rows beneath a record are read when it opens and
 * dropped when it closes. FlatRowsProxy turns this tree into one list of shown rows, and the view
 * adds mouse, keys, selection and painting. Many expected values are line numbers counted from 0,
 * so inserting a line into a sample text shifts them.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestApplication.h"

#include "DisplayReads.h"
#include "PaintedTexts.h"
#include "TestLines.h"
#include "ui/main/RecordTableView.h"
#include "ui/platform/UiText.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// Lists the direct children of a row that the model has read so far. A row that was not opened, or
// was closed again, has a row count of 0 and gives an empty list even when lines stand beneath it
// in the document.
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
  // The edit goes straight to the line table, past the model. It shows after reopening because the
  // model points to this table and reads the children anew; had the collapse kept the old rows,
  // their text would have to be refreshed some other way.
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

namespace {

// The source row of `line`; the rows above it must have been read.
QModelIndex RowOfLine(const RecordTableModel& m, LineIndex line) {
  QModelIndex row = m.topRowAtOrBefore(line);
  while (row.isValid() && m.lineOf(row) != line) row = m.childAtOrBefore(row, line);
  return row;
}

}  // namespace

// The flat list of shown rows maps both ways and announces each change at the right place, with
// rows opened and closed at the first, a middle and the last record and on nested levels.
TEST(FlatRowsProxy, MapsBothWaysAndMovesRowsWhereTheyShow) {
  vnt::test::TestApplication();
  LineTable t = vnt::test::Lines({
      "0 HEAD", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE", "1 CHAR UTF-8",               // 0-4
      "0 @I1@ INDI", "1 NAME A /B/", "2 GIVN A", "2 SURN B", "1 SEX M", "1 BIRT", "2 DATE 1900",  // 5-11
      "0 @I2@ INDI", "1 NAME C",                                                          // 12-13
      "0 @F1@ FAM", "1 HUSB @I1@", "1 MARR", "2 PLAC X", "3 MAP", "4 LATI N1",            // 14-19
      "0 @N1@ NOTE", "1 CONT a", "1 CONT b", "0 TRLR",                                    // 20-23
  });
  RecordTableModel m;
  FlatRowsProxy rows(&m);
  // The tester listens to the proxy from the start and aborts the run on the first breach of Qt's
  // model rules, such as a row count that does not match the announced change.
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // The lines as the proxy's signals say they stand, to check where each change lands.
  std::vector<LineIndex> told;
  // Asks the proxy for the row, so the proxy must already map new rows correctly by the time it
  // sends rowsInserted.
  auto lineAt = [&](int r) { return m.lineOf(rows.mapToSource(rows.index(r, 0))); };
  QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
    for (int r = first; r <= last; ++r) told.insert(told.begin() + r, lineAt(r));
  });
  QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
    // The signal's last is still part of the removed range, while erase() stops before its end,
    // hence the + 1.
    told.erase(told.begin() + first, told.begin() + last + 1);
  });
  QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] {
    told.clear();
    for (int r = 0; r < rows.rowCount(); ++r) told.push_back(lineAt(r));
  });
  m.setDocument(&t, recordStartLines(t));

  enum Op { Open, Close, CloseKeepingRows, MarkThenRead, DropRowsOfOpenRow, Reset };
  struct Step {
    const char* what;
    Op op;
    LineIndex line;
    std::vector<LineIndex> shown;
    std::vector<LineIndex> hidden;  // rows the source has that do not show
  };
  const std::vector<Step> steps = {
      {"first record", Open, 0, {0, 1, 4, 5, 12, 14, 20, 23}, {}},
      {"nested in the first", Open, 1, {0, 1, 2, 3, 4, 5, 12, 14, 20, 23}, {}},
      {"nested closed, rows kept", CloseKeepingRows, 1, {0, 1, 4, 5, 12, 14, 20, 23}, {2, 3}},
      {"nested opened again", Open, 1, {0, 1, 2, 3, 4, 5, 12, 14, 20, 23}, {}},
      {"last record", Open, 20, {0, 1, 2, 3, 4, 5, 12, 14, 20, 21, 22, 23}, {}},
      {"middle record", Open, 14, {0, 1, 2, 3, 4, 5, 12, 14, 15, 16, 20, 21, 22, 23}, {}},
      {"middle level 1", Open, 16, {0, 1, 2, 3, 4, 5, 12, 14, 15, 16, 17, 20, 21, 22, 23}, {}},
      {"middle level 2", Open, 17, {0, 1, 2, 3, 4, 5, 12, 14, 15, 16, 17, 18, 20, 21, 22, 23}, {}},
      {"middle level 3", Open, 18, {0, 1, 2, 3, 4, 5, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}, {}},
      {"middle level 1 closed with open rows beneath", Close, 16,
       {0, 1, 2, 3, 4, 5, 12, 14, 15, 16, 20, 21, 22, 23}, {}},
      {"reopened: beneath it closed", Open, 16, {0, 1, 2, 3, 4, 5, 12, 14, 15, 16, 17, 20, 21, 22, 23}, {}},
      {"first record closed", Close, 0, {0, 5, 12, 14, 15, 16, 17, 20, 21, 22, 23}, {}},
      {"rows read under an open row", MarkThenRead, 5, {0, 5, 6, 9, 10, 12, 14, 15, 16, 17, 20, 21, 22, 23}, {}},
      {"rows dropped under an open row", DropRowsOfOpenRow, 5, {0, 5, 12, 14, 15, 16, 17, 20, 21, 22, 23}, {}},
      {"rows read again under it", MarkThenRead, 5, {0, 5, 6, 9, 10, 12, 14, 15, 16, 17, 20, 21, 22, 23}, {}},
      {"last record closed", Close, 20, {0, 5, 6, 9, 10, 12, 14, 15, 16, 17, 20, 23}, {}},
      {"new document", Reset, 0, {0, 5, 12, 14, 20, 23}, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The index is looked up anew for every step, since rows read, dropped or reset in the step
    // before can make an older one stale.
    const QModelIndex row = RowOfLine(m, step.line);
    switch (step.op) {
      case Open:
        // Rows kept by CloseKeepingRows are still in the model, so there may be nothing to fetch;
        // opening then only has to show them again.
        if (m.canFetchMore(row)) m.fetchMore(row);
        EXPECT_TRUE(rows.setExpanded(row, true));
        break;
      case Close:
        EXPECT_TRUE(rows.setExpanded(row, false));
        m.releaseChildren(row);
        break;
      case CloseKeepingRows:
        EXPECT_TRUE(rows.setExpanded(row, false));
        break;
      case MarkThenRead:
        rows.setExpanded(row, true);
        m.fetchMore(row);
        break;
      case DropRowsOfOpenRow:
        m.releaseChildren(row);
        // Dropping the children does not take the open mark away, so rows read later beneath this
        // row show at once, as the next step checks.
        EXPECT_TRUE(rows.isExpanded(row));
        break;
      case Reset:
        m.setDocument(&t, recordStartLines(t));
        break;
    }
    // First the list built from the signals alone is compared, then the proxy's real rows. A right
    // final state with a wrongly placed signal would still leave an attached view showing the
    // wrong rows.
    EXPECT_EQ(told, step.shown);
    ASSERT_EQ(rows.rowCount(), static_cast<int>(step.shown.size()));
    for (int r = 0; r < rows.rowCount(); ++r) {
      const QModelIndex source = rows.mapToSource(rows.index(r, 0));
      EXPECT_EQ(m.lineOf(source), step.shown[static_cast<std::size_t>(r)]) << "row " << r;
      EXPECT_EQ(rows.mapFromSource(source), rows.index(r, 0)) << "row " << r;
      EXPECT_EQ(rows.index(r, 0).data().toString(), source.data().toString());
    }
    for (LineIndex line : step.hidden) {
      const QModelIndex source = RowOfLine(m, line);
      ASSERT_TRUE(source.isValid()) << "line " << line;
      EXPECT_FALSE(rows.mapFromSource(source).isValid()) << "line " << line;
    }
  }
}

// The triangle, the arrow keys and a double-click on a row that cannot be edited open and close
// rows; the triangle leaves the selection alone, and closing drops the rows beneath.
TEST(RecordTableView, TriangleArrowKeysAndDoubleClickOpenAndCloseRows) {
  vnt::test::TestApplication();
  LineTable t = Doc();
  RecordTableView view;
  view.resize(400, 300);
  view.show();
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  const QModelIndex i1 = m.index(1, 0);
  const int indent = view.style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, &view);
  // The triangle of a top row lies within the first indentation step, so half a step in from the
  // row's left edge hits it. Both numbers come from the style and the view, which keeps the click
  // right under any platform style.
  const QPoint triangle(view.rowRect(i1).left() + indent / 2, view.rowRect(i1).center().y());

  view.selectRow(m.index(0, 0));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
  EXPECT_TRUE(view.isExpanded(i1));
  EXPECT_EQ(Texts(m, i1), (QStringList{"1 NAME A /B/", "1 SEX M"}));
  EXPECT_EQ(view.shownRowCount(), 7);
  EXPECT_EQ(view.selectedLine(), 0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
  EXPECT_FALSE(view.isExpanded(i1));
  EXPECT_EQ(m.rowCount(i1), 0);
  EXPECT_EQ(view.shownRowCount(), 5);

  // Right opens a row, then steps into it; Left steps out, then closes.
  view.selectRow(i1);
  const std::vector<std::pair<Qt::Key, std::int64_t>> keys = {
      {Qt::Key_Right, 3}, {Qt::Key_Right, 4}, {Qt::Key_Right, 4}, {Qt::Key_Right, 5},
      {Qt::Key_Left, 4},  {Qt::Key_Left, 4},  {Qt::Key_Left, 3},  {Qt::Key_Left, 3},
  };
  const std::vector<std::int64_t> shownAfter = {7, 7, 8, 8, 8, 7, 7, 5};
  for (std::size_t k = 0; k < keys.size(); ++k) {
    QTest::keyClick(&view, keys[k].first);
    EXPECT_EQ(view.selectedLine(), keys[k].second) << "key " << k;
    EXPECT_EQ(view.shownRowCount(), shownAfter[k]) << "key " << k;
  }

  // Closing a row whose child is selected selects the row; a deeper selection goes.
  view.expandRow(i1);
  view.selectRow(m.index(1, 0, i1));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
  EXPECT_EQ(view.selectedLine(), 3);
  view.expandRow(i1, true);
  view.selectRow(m.index(0, 0, m.index(0, 0, i1)));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, triangle);
  EXPECT_EQ(view.selectedLine(), -1);
  EXPECT_FALSE(view.currentIndex().isValid());

  // Plus and Minus open and close one level, "*" every level.
  const QModelIndex fam = m.index(3, 0);
  view.selectRow(fam);
  QTest::keyClick(&view, Qt::Key_Plus);
  EXPECT_TRUE(view.isExpanded(fam));
  EXPECT_FALSE(view.isExpanded(m.index(0, 0, fam)));
  QTest::keyClick(&view, Qt::Key_Minus);
  EXPECT_FALSE(view.isExpanded(fam));
  EXPECT_EQ(m.rowCount(fam), 0);
  QTest::keyClick(&view, Qt::Key_Asterisk);
  EXPECT_TRUE(view.isExpanded(m.index(0, 0, fam)));

  // The last triangle click left this record closed, so the double-click can be seen to open it.
  // With editing off no line editor may appear.
  m.setEditable(false);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.rowRect(i1).center());
  EXPECT_TRUE(view.isExpanded(i1));
  EXPECT_EQ(view.lineEditor(i1), nullptr);
}

// A line far longer than a row can show reaches the style cut, at a character boundary (here a
// surrogate pair stands where the cut falls), whatever the row's paint; the copy key copies it whole.
TEST(RecordTableView, ALongLineIsPaintedCutAndCopiedWhole) {
  vnt::test::TestApplication();
  // The opening text has 12 characters, so with the a's there are kShownTextLength - 1 before the
  // emoji. Its two UTF-16 halves then stand on either side of the limit, and a cut that keeps the
  // pair together must end one character earlier.
  std::string line = "0 @N1@ NOTE " + std::string(static_cast<std::size_t>(kShownTextLength) - 13, 'a') + "\xF0\x9F\x98\x80";
  while (line.size() < 1'000'000) line += " \xC3\x84rger Stra\xC3\x9F" "e";
  LineTable t = vnt::test::Lines({"0 HEAD", line, "0 TRLR"});
  const QString whole = QString::fromStdString(line);
  ASSERT_TRUE(whole.at(kShownTextLength - 1).isHighSurrogate());
  // setStyle() does not take ownership, so the style is declared before the view and outlives it.
  vnt::test::PaintedTexts style;
  RecordTableView view;
  view.setStyle(&style);
  view.resize(400, 300);
  RecordTableModel& m = *view.recordModel();
  m.setDocument(&t, recordStartLines(t));
  view.show();
  view.selectRow(m.index(1, 0));
  ASSERT_TRUE(vnt::test::RunEventsUntil([&] { return style.paintedStartOf("0 @N1@ NOTE"); }));
  view.resize(600, 300);  // a paint after a resize gets no more
  ASSERT_TRUE(vnt::test::RunEventsUntil([&] { return view.viewport()->width() > 400; }));
  // Forgets what was painted at the old width, so that the checks below see only the paint after
  // the resize.
  style.texts.clear();
  view.viewport()->update();
  ASSERT_TRUE(vnt::test::RunEventsUntil([&] { return style.paintedStartOf("0 @N1@ NOTE"); }));
  EXPECT_LE(style.longest(), kShownTextLength);
  EXPECT_NE(std::find(style.texts.begin(), style.texts.end(), whole.left(kShownTextLength - 1)), style.texts.end());
  // The model gives the line whole to every reader; only the paint is cut.
  EXPECT_EQ(m.index(1, 0).data(Qt::DisplayRole).toString(), whole);

  // Emptied first, so that text left from elsewhere cannot pass for the copy.
  QGuiApplication::clipboard()->clear();
  ASSERT_TRUE(vnt::test::PressInActiveWindow(&view, Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), whole);
}

// A document of millions of one-line records: its new table, a resize and a scroll to the end and
// back ask the table's rows only for those in sight, never for each record.
TEST(RecordTableView, ADocumentOfMillionsOfRecordsIsShownWithoutVisitingItsRows) {
  vnt::test::TestApplication();
  constexpr int kRecords = 3000000;
  std::string text = "0 HEAD\n";
  // The longest record line takes 18 bytes with its line break, so 20 for each avoids moving the
  // text while it grows.
  text.reserve(static_cast<std::size_t>(kRecords) * 20);
  for (int i = 0; i < kRecords; ++i) text += "0 @I" + std::to_string(i) + "@ INDI\n";
  text += "0 TRLR\n";
  LineTable t = LineTable::FromText(std::move(text));
  RecordTableView view;
  view.resize(400, 300);
  view.show();
  QApplication::processEvents();
  vnt::test::DisplayReads* reads = vnt::test::CountDisplayReads(&view);
  struct Step {
    const char* name;
    std::function<void()> act;
  };
  for (const Step& step : std::vector<Step>{
           {"new document", [&] { view.recordModel()->setDocument(&t, recordStartLines(t)); }},
           {"resize", [&] { view.resize(600, 500); }},
           {"to the end", [&] { view.scrollToBottom(); }},
           {"to the top", [&] { view.scrollToTop(); }},
       }) {
    // The count starts at 0 for each step, so one step's reads cannot hide in another's.
    reads->questions = 0;
    step.act();
    QApplication::processEvents();
    // Paints the viewport now, so the reads needed to show the rows in sight are part of the
    // count. A single read for each record would give 3,000,000, far beyond the limit of 1000.
    view.viewport()->grab();
    EXPECT_LT(reads->questions, 1000) << step.name;
  }
  // All records count as shown rows, together with the header and the trailer, though few of them
  // were ever read for display.
  EXPECT_EQ(view.shownRowCount(), kRecords + 2);
}
