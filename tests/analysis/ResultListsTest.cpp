// The error and note lists over a run's findings: rows, menus and the actions on document lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <stop_token>

#include <QTemporaryDir>

#include "FailureWatch.h"
#include "AnalysisTestSupport.h"
#include "analysis/ResultLists.h"
#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/TextOps.h"
#include "core/WindowFlags.h"

using namespace vnt;
using vnt::test::German;
using vnt::test::T;

namespace {

struct Lists {
  FindingStore store;
  ResultLists lists;
  LineTable lines;
  int changed = 0;
  LineEdits edits{lines, [this] { ++changed; }, {}};

  explicit Lists(std::initializer_list<const char*> text) {
    for (const char* line : text) lines.append(line);
    lists.reset(&store, &German(), nullptr);
  }
  void error(int line, int textNo, std::string_view var1 = {}, std::string_view area = "A") {
    store.add(area, FindingCategory::Error, line, textNo, var1, {}, German());
  }
  void note(int line, std::string message, std::string_view area = "N") {
    store.add(Finding{std::string(area), FindingCategory::Note, line, std::move(message)});
  }
  std::string cell(std::size_t row, int column, ResultListKind kind = ResultListKind::Errors) const {
    return lists.cell(kind, row, column);
  }
  std::vector<std::string> menu(std::size_t row, ResultListKind kind = ResultListKind::Errors) const {
    std::vector<std::string> out;
    for (const ResultMenuItem& item : lists.menu(kind, row)) out.push_back(item.caption);
    return out;
  }
};

}  // namespace

TEST(ResultListsTest, BatchesFillBothListsUpToTheClosingFinding) {
  Lists l({"0 HEAD"});
  l.error(12, 567);
  l.note(5, "2 _UID AB12", T(288));
  EXPECT_EQ(l.lists.take().errorsAdded, 1u);
  l.store.add(Finding{T(297), FindingCategory::Error, 0, T(64)});
  // A finding of no category whose text looks like the closing one is a row like any other.
  l.store.add(Finding{"", FindingCategory::None, 0, T(62, "0")});
  l.store.addClosing(62, "2", German());
  l.store.add(Finding{"late", FindingCategory::Error, 1, "after the end"});
  const ResultLists::Batch batch = l.lists.take();
  EXPECT_TRUE(batch.closed);
  EXPECT_TRUE(batch.headerMissing);
  EXPECT_EQ(l.lists.rowCount(ResultListKind::Errors), 3u);
  EXPECT_EQ(l.lists.rowCount(ResultListKind::Notes), 1u);
  EXPECT_EQ(l.lists.take().errorsAdded, 0u);

  EXPECT_EQ(l.cell(0, kCheckColumn), "A");
  EXPECT_EQ(l.cell(0, kResultColumn), T(63));
  EXPECT_EQ(l.cell(0, kLineColumn), "12");
  EXPECT_EQ(l.cell(0, kCommentColumn), "(Zeile 12) " + T(567));
  EXPECT_EQ(l.lists.paintedComment(ResultListKind::Errors, 0), T(567));
  EXPECT_EQ(l.cell(2, kResultColumn), "");
  EXPECT_EQ(l.cell(0, kLineColumn, ResultListKind::Notes), "5");
  EXPECT_EQ(l.cell(0, kCommentColumn, ResultListKind::Notes), "2 _UID AB12");

  // A run without errors ends with the "OK" row.
  Lists empty({"0 HEAD"});
  empty.store.addClosing(62, "0", German());
  empty.lists.take();
  ASSERT_EQ(empty.lists.rowCount(ResultListKind::Errors), 1u);
  EXPECT_EQ(empty.cell(0, kResultColumn), T(22));
  EXPECT_EQ(empty.cell(0, kCommentColumn), T(552));

  // One stopped before its end checked not everything: no "OK" row, and the batch says so.
  Lists stopped({"0 HEAD"});
  std::atomic<bool> cutShort{true};
  stopped.lists.reset(&stopped.store, &German(), nullptr, &cutShort);
  stopped.store.addClosing(62, "0", German());
  const ResultLists::Batch end = stopped.lists.take();
  EXPECT_TRUE(end.closed);
  EXPECT_TRUE(end.cutShort);
  EXPECT_EQ(stopped.lists.rowCount(ResultListKind::Errors), 0u);
}

// Rows made apart from the lists (on a worker) are taken only as the next rows of the lists they
// were made for: one made before another take, or for the lists of an earlier run, is refused. The
// "OK" row of a run without errors comes with the take of its end.
TEST(ResultListsTest, RowsMadeApartAreTakenOnlyAsTheNextRowsOfTheirLists) {
  Lists l({"0 HEAD"});
  l.error(3, 567);
  l.note(4, "2 _UID AB12", T(288));
  ResultLists::Taken first = ResultLists::collect(l.lists.takeSource());
  EXPECT_EQ(first.batch.errorsAdded, 1u);
  EXPECT_EQ(l.lists.rowCount(ResultListKind::Errors), 0u);  // made apart: the lists are as they were
  ResultLists::Taken again = ResultLists::collect(l.lists.takeSource());
  ASSERT_TRUE(l.lists.accept(std::move(first)));
  EXPECT_FALSE(l.lists.accept(std::move(again)));  // the same findings, taken already
  EXPECT_EQ(l.lists.rowCount(ResultListKind::Errors), 1u);
  EXPECT_EQ(l.lists.rowCount(ResultListKind::Notes), 1u);

  l.error(5, 567);
  l.store.addClosing(62, "2", German());
  ResultLists::Taken last = ResultLists::collect(l.lists.takeSource());
  ResultLists::Taken forLater = last;
  const std::optional<ResultLists::Batch> end = l.lists.accept(std::move(last));
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->closed);
  EXPECT_EQ(end->errorsAdded, 1u);
  EXPECT_EQ(l.cell(1, kLineColumn), "5");
  EXPECT_EQ(ResultLists::collect(l.lists.takeSource()).to, 0u);  // closed lists read nothing more

  Lists next({"0 HEAD"});
  next.store.addClosing(62, "0", German());
  forLater.from = 0;
  EXPECT_FALSE(next.lists.accept(std::move(forLater)));  // rows of other lists
  ResultLists::Taken none = ResultLists::collect(next.lists.takeSource());
  ASSERT_TRUE(next.lists.accept(std::move(none)));
  EXPECT_EQ(next.cell(0, kResultColumn), T(22));
}

// A take leaves the rows a list holds where they are, at every length: the rows that fill the
// list's last block are copied in, the rest come in the blocks the worker made and wrote (on
// millions of rows, growing the list by copies cost the lists' thread more than the rest of a take).
TEST(ResultListsTest, ATakeLeavesTheHeldRowsInPlaceAndBringsTheBlocksTheWorkerMade) {
  Lists l({"0 HEAD"});
  for (int line = 1; line <= 1000; ++line) l.error(line, 567);
  ASSERT_TRUE(l.lists.accept(ResultLists::collect(l.lists.takeSource())));
  std::size_t held = 1000;
  for (const std::size_t more : {64535u, 1u, 140000u, 3u, 65533u, 70000u}) {
    SCOPED_TRACE(testing::Message() << held << " rows held, " << more << " taken");
    std::vector<const void*> places;
    for (std::size_t row = 0; row < held; row += 997) places.push_back(l.lists.rowStorage(ResultListKind::Errors, row));
    for (std::size_t n = 0; n < more; ++n) l.error(static_cast<int>(held + n + 1), 567);
    ResultLists::Taken taken = ResultLists::collect(l.lists.takeSource());
    ASSERT_EQ(taken.errors.size(), more);
    // Where the worker put the rows past the held block's end.
    constexpr std::size_t kBlock = ResultLists::Rows::kBlockSize;
    const std::size_t fill = std::min(more, (kBlock - held % kBlock) % kBlock);
    std::vector<std::pair<std::size_t, const void*>> made;
    for (std::size_t n = fill; n < more; n += 4099) made.emplace_back(held + n, &taken.errors[n]);
    ASSERT_TRUE(l.lists.accept(std::move(taken)));
    for (std::size_t row = 0, k = 0; row < held; row += 997, ++k)
      ASSERT_EQ(l.lists.rowStorage(ResultListKind::Errors, row), places[k]) << "row " << row << " was moved";
    for (const auto& [row, place] : made)
      ASSERT_EQ(l.lists.rowStorage(ResultListKind::Errors, row), place) << "row " << row << " was copied";
    held += more;
    ASSERT_EQ(l.lists.rowCount(ResultListKind::Errors), held);
  }
  for (std::size_t row = 0; row < held; row += 8191) ASSERT_EQ(l.cell(row, kLineColumn), std::to_string(row + 1));
  EXPECT_EQ(l.cell(held - 1, kLineColumn), std::to_string(held));
}

// Copies of the lists (a walk's, a sort's, a copy's) share the rows' edits until one of them
// writes: each then sees its own edits only, whichever wrote first.
TEST(ResultListsTest, CopiesOfTheListsKeepTheirOwnEdits) {
  Lists l({"0 HEAD"});
  l.error(1, 567);
  l.error(2, 567);
  l.lists.take();
  const std::string unedited = l.cell(1, kCommentColumn);
  l.lists.setComment(ResultListKind::Errors, 0, "first");
  ResultLists copy = l.lists;
  copy.setComment(ResultListKind::Errors, 1, "the copy's");
  l.lists.setComment(ResultListKind::Errors, 0, "changed");
  const ResultLists second = l.lists;
  l.lists.setComment(ResultListKind::Errors, 1, "its own");
  const auto comments = [](const ResultLists& lists) {
    return std::vector<std::string>{lists.cell(ResultListKind::Errors, 0, kCommentColumn),
                                    lists.cell(ResultListKind::Errors, 1, kCommentColumn)};
  };
  EXPECT_EQ(comments(l.lists), (std::vector<std::string>{"changed", "its own"}));
  EXPECT_EQ(comments(copy), (std::vector<std::string>{"first", "the copy's"}));
  EXPECT_EQ(comments(second), (std::vector<std::string>{"changed", unedited}));
}

TEST(ResultListsTest, MenusByFinding) {
  Lists l({"0 HEAD"});
  l.error(12, 567);
  l.error(3, 512);
  l.error(4, 168);
  l.error(0, 567);
  l.note(57, "2 _UID AB12", T(288));
  l.note(58, T(551));
  l.lists.take();
  EXPECT_EQ(l.menu(0), (std::vector<std::string>{"Springe zu Zeile 12", T(571), T(572), T(69)}));
  EXPECT_EQ(l.menu(1), (std::vector<std::string>{"Springe zu Zeile 3", T(74), T(75), T(69)}));
  EXPECT_EQ(l.menu(2), (std::vector<std::string>{"Springe zu Zeile 4", T(502), T(503), T(69)}));
  EXPECT_EQ(l.menu(3), (std::vector<std::string>{T(571), T(572), T(69)}));
  EXPECT_EQ(l.menu(0, ResultListKind::Notes),
            (std::vector<std::string>{"Springe zu Zeile 57", T(501, "_UID"), T(573, "_UID"), T(500), T(69)}));
  EXPECT_EQ(l.menu(1, ResultListKind::Notes), (std::vector<std::string>{"Springe zu Zeile 58", T(500), T(69)}));
  EXPECT_EQ(l.lists.menu(ResultListKind::Errors, std::nullopt).size(), 1u);
}

TEST(ResultListsTest, DateAndAgeRepairsRewriteTheirLineOnly) {
  Lists l({"0 HEAD", "2 DATE 12.5.1900", "2 AGE 3 Jahre", "2 AGE 0", "2 DATE abc"});
  l.error(2, 512);
  l.error(3, 168);
  l.error(4, 168);
  l.error(3, 512);  // names a line that is no DATE line
  l.lists.take();

  EXPECT_EQ(l.lists.repairDate(0, l.edits), ResultLists::Outcome::Done);
  EXPECT_EQ(l.lines[1], "2 DATE 12 MAY 1900");
  EXPECT_EQ(l.cell(0, kCommentColumn), "(Zeile 2)  => 2 DATE 12 MAY 1900");
  EXPECT_EQ(l.cell(0, kResultColumn), T(68));
  EXPECT_EQ(l.menu(0), (std::vector<std::string>{"Springe zu Zeile 2", T(69)}));
  EXPECT_EQ(l.changed, 1);

  EXPECT_EQ(l.lists.repairAge(1, l.edits, 0), ResultLists::Outcome::Done);
  EXPECT_EQ(l.lines[2], "2 AGE 3y");
  EXPECT_EQ(l.cell(1, kCommentColumn), "2 AGE 3 Jahre   =>   2 AGE 3y");

  // No valid age: line and row stay as they were.
  EXPECT_EQ(l.lists.repairAge(2, l.edits, 0), ResultLists::Outcome::NotPossible);
  EXPECT_EQ(l.lines[3], "2 AGE 0");
  EXPECT_EQ(l.cell(2, kResultColumn), T(63));
  // A date repair never writes into another kind of line.
  EXPECT_EQ(l.lists.repairDate(3, l.edits), ResultLists::Outcome::NotPossible);
  EXPECT_EQ(l.lines[2], "2 AGE 3y");
  EXPECT_EQ(l.changed, 2);
}

TEST(ResultListsTest, TrailingBlanksBeforeAContinuationKeepTheValue) {
  Lists l({"0 HEAD", "1 NOTE Hello ", "2 CONC world", "1 NOTE x "});
  l.error(2, 567);
  l.error(4, 567);
  l.error(3, 512);
  l.lists.take();
  EXPECT_EQ(l.lists.removeAllTrailingBlanks(l.edits), 2u);
  EXPECT_EQ(l.lines[1], "1 NOTE Hell");
  EXPECT_EQ(l.lines[2], "2 CONC o world");
  EXPECT_EQ(l.lines[3], "1 NOTE x");
  ASSERT_EQ(l.lists.rowCount(ResultListKind::Errors), 1u);
  EXPECT_EQ(l.cell(0, kLineColumn), "3");
}

// A walk that goes on over the rows taken after its pass walks only those: rows before them keep
// their place, also when the pass removed rows.
TEST(ResultListsTest, AWalkGoesOnOverTheRowsTakenAfterItsPass) {
  Lists l({"0 HEAD", "1 NOTE a ", "1 NOTE b ", "1 NOTE c ", "2 DATE 1.1.1900", "2 DATE 2.2.1900"});
  l.error(2, 567);
  l.error(5, 512);
  l.lists.take();
  EXPECT_EQ(l.lists.removeAllTrailingBlanks(l.edits), 1u);
  EXPECT_EQ(l.lists.repairAllDates(l.edits), 1u);
  l.lines.set(4, "2 DATE 3.3.1900");  // a row already walked is not walked again
  l.error(3, 567);
  l.error(4, 567);
  l.error(6, 512);
  const std::size_t from = l.lists.rowCount(ResultListKind::Errors);
  l.lists.take();
  EXPECT_EQ(l.lists.removeAllTrailingBlanks(l.edits, from), 2u);
  EXPECT_EQ(l.lists.repairAllDates(l.edits, from), 1u);
  EXPECT_EQ(l.lines[2], "1 NOTE b");
  EXPECT_EQ(l.lines[3], "1 NOTE c");
  EXPECT_EQ(l.lines[4], "2 DATE 3.3.1900");
  EXPECT_EQ(l.lines[5], "2 DATE 02 FEB 1900");
  ASSERT_EQ(l.lists.rowCount(ResultListKind::Errors), 2u);
  EXPECT_EQ(l.cell(0, kLineColumn), "5");
  EXPECT_EQ(l.cell(1, kLineColumn), "6");
}

TEST(ResultListsTest, AfterLinesWereRemovedRepairsRefuse) {
  Lists l({"0 @I1@ INDI", "1 _UID AB12", "2 _X sub", "2 _Y sub", "1 NAME A /B/", "1 BIRT", "2 DATE 1.1.1900"});
  l.note(2, "1 _UID AB12", T(288));
  l.note(2, T(551));
  l.error(7, 512);
  l.lists.take();
  EXPECT_EQ(l.lists.removeTagLines("_UID", l.edits), 3u);
  ASSERT_EQ(l.lines.size(), 4u);
  EXPECT_EQ(l.lines[1], "1 NAME A /B/");
  EXPECT_EQ(l.lists.rowCount(ResultListKind::Notes), 0u);
  EXPECT_EQ(l.changed, 1);
  // Line 7 is now another line: the date repair is neither offered nor carried out.
  EXPECT_EQ(l.menu(0), (std::vector<std::string>{"Springe zu Zeile 7", T(69)}));
  EXPECT_EQ(l.lists.repairDate(0, l.edits), ResultLists::Outcome::Stale);
  EXPECT_EQ(l.lists.repairAllDates(l.edits), 0u);
  EXPECT_EQ(l.lines[3], "2 DATE 1.1.1900");
}

TEST(ResultListsTest, BulkRepairMarksTheChangeBeforeAFailureEndsIt) {
  Lists l({"0 HEAD", "2 DATE 1.1.1900", "2 DATE 2.2.1900"});
  l.error(2, 512);
  l.error(3, 512);
  l.lists.take();
  int rows = 0;
  l.edits.goOn = [&rows] {
    if (++rows == 2) throw std::runtime_error("broken off");
    return true;
  };
  EXPECT_THROW(l.lists.repairAllDates(l.edits), std::runtime_error);
  EXPECT_EQ(l.lines[1], "2 DATE 01 JAN 1900");
  EXPECT_EQ(l.lines[2], "2 DATE 2.2.1900");
  EXPECT_EQ(l.changed, 1);
}

TEST(ResultListsTest, AFailingRepairReportsUnderItsOwnNameAndTheWalkGoesOn) {
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  test::FailureCollector failures;
  Lists l({"0 HEAD", "2 DATE 1.1.1900", "2 DATE 2.2.1900", "2 AGE 3 Jahre"});
  l.error(2, 512);
  l.error(3, 512);
  l.error(4, 168);
  l.lists.take();
  int marks = 0;
  l.edits.changed = [&marks] {
    if (++marks == 1) throw std::runtime_error("no mark");
  };
  EXPECT_EQ(l.lists.repairAllDates(l.edits), 1u);
  EXPECT_EQ(l.lines[1], "2 DATE 01 JAN 1900");  // written before the failure, and kept
  EXPECT_EQ(l.cell(0, kResultColumn), T(63));
  EXPECT_EQ(l.lines[2], "2 DATE 02 FEB 1900");
  EXPECT_EQ(l.cell(1, kResultColumn), T(68));
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"Analyse/RepareDate"});

  l.edits.changed = [] { throw std::runtime_error("no mark"); };
  EXPECT_EQ(l.lists.repairAge(2, l.edits, 0), ResultLists::Outcome::Failed);
  EXPECT_EQ(failures.locations(), (std::vector<std::string>{"Analyse/RepareDate", "Analyse/RepareAGE"}));
}

TEST(ResultListsTest, CopyLeadsEachRowWithItsLineAndStripsOnlyALeadingLineReference) {
  Lists l({"0 HEAD"});
  l.store.add(Finding{"A", FindingCategory::Error, 3, "value a) b"});
  l.store.add(Finding{"B", FindingCategory::Error, 0, "x) y"});
  l.store.add(Finding{"C", FindingCategory::Note, 9, "(Zeile 9) repeated"});
  l.lists.take();
  EXPECT_EQ(l.lists.copyText(ResultListKind::Errors, "T"), "T\n3\tA\t" + T(63) + "\tvalue a) b\n\tB\t" + T(63) + "\tx) y");
  EXPECT_EQ(l.lists.copyText(ResultListKind::Notes, "T"), "T\n9\tC\t" + T(66) + "\trepeated");
  EXPECT_EQ(l.lists.paintedComment(ResultListKind::Errors, 1), "x) y");
  Lists empty({"0 HEAD"});
  EXPECT_EQ(empty.lists.copyText(ResultListKind::Errors, "T"), "T");
}

TEST(ResultListsTest, SortingByLineNumberAndByComment) {
  Lists l({"0 HEAD"});
  l.store.add(Finding{"A", FindingCategory::Error, 10, "b"});
  l.store.add(Finding{"B", FindingCategory::Error, 9, "c"});
  l.store.add(Finding{"C", FindingCategory::Error, 0, "a"});
  l.lists.take();
  l.lists.sort(ResultListKind::Errors, kLineColumn, true);
  EXPECT_EQ(l.cell(0, kCheckColumn) + l.cell(1, kCheckColumn) + l.cell(2, kCheckColumn), "CBA");
  l.lists.sort(ResultListKind::Errors, kCommentColumn, true);
  EXPECT_EQ(l.cell(0, kCheckColumn) + l.cell(1, kCheckColumn) + l.cell(2, kCheckColumn), "CAB");
  l.lists.sort(ResultListKind::Errors, kCheckColumn, false);
  EXPECT_EQ(l.cell(0, kCheckColumn) + l.cell(1, kCheckColumn) + l.cell(2, kCheckColumn), "CBA");
}

// The copy's line field is the line the row refers to, whatever its comment says now: after a date
// repair, after the repair of all ages (whose comments hold no line reference) and after the
// user's own edit of a comment.
TEST(ResultListsTest, CopyKeepsTheLineOfCorrectedAndEditedRows) {
  Lists l({"0 HEAD", "2 DATE 12.5.1900", "2 AGE 3 Jahre", "2 AGE 4 Jahre", "1 NOTE x "});
  l.error(2, 512);
  l.error(3, 168);
  l.error(4, 168);
  l.error(5, 567);
  l.lists.take();
  ASSERT_EQ(l.lists.repairDate(0, l.edits), ResultLists::Outcome::Done);
  ASSERT_EQ(l.lists.repairAllAges(l.edits, 0), 2u);
  l.lists.setComment(ResultListKind::Errors, 3, "my own words");
  EXPECT_EQ(l.lists.copyText(ResultListKind::Errors, "T"),
            "T\n2\tA\t" + T(68) + "\t => 2 DATE 12 MAY 1900" +
                "\n3\tA\t" + T(68) + "\t2 AGE 3 Jahre   =>   2 AGE 3y" +
                "\n4\tA\t" + T(68) + "\t2 AGE 4 Jahre   =>   2 AGE 4y" +
                "\n5\tA\t" + T(63) + "\tmy own words");
}

namespace {
// The copy as the rows' cells give it: per row the line, check and result cells and the comment
// cell without its line reference.
std::string CopyOfCells(const ResultLists& lists, ResultListKind kind, std::string_view title) {
  std::string out(title);
  for (std::size_t row = 0; row < lists.rowCount(kind); ++row) {
    out += "\n" + lists.cell(kind, row, kLineColumn) + "\t" + lists.cell(kind, row, kCheckColumn) + "\t" +
           lists.cell(kind, row, kResultColumn) + "\t" +
           std::string(WithoutLineReference(lists.cell(kind, row, kCommentColumn), T(67)));
  }
  return out;
}

// The text a list shows in a cell (the error list's comments without their line reference).
std::string Shown(const ResultLists& lists, ResultListKind kind, std::size_t row, int column) {
  return kind == ResultListKind::Errors && column == kCommentColumn ? lists.paintedComment(kind, row)
                                                                    : lists.cell(kind, row, column);
}

// Rows of every kind of comment: blanks around the message, a blank message, a message that
// itself begins like a line reference, coded messages with their variable parts, a stopped
// run's row, a repaired and an edited row.
void FillVariedRows(Lists& l) {
  l.store.add(Finding{"A", FindingCategory::Error, 3, "  lead and trail  "});
  l.store.add(Finding{"B", FindingCategory::Error, 4, "   "});
  l.store.add(Finding{"C", FindingCategory::Error, 0, "(Zeile 7) named in the text"});
  l.store.add(Finding{"D", FindingCategory::Error, 5, "(Zeile 5) twice"});
  l.error(2, 512);
  l.store.add("E", FindingCategory::Error, 6, 62, "var one", "var two", German(), MessageForm::Appended);
  l.store.add("F", FindingCategory::Error, 8, 160, "<VAR2>", "two", German());
  l.store.add(Finding{"G", FindingCategory::Stopped, 0, "stopped"});
  l.store.add(Finding{"g", FindingCategory::Error, 9, "ümlaut first"});
  l.note(11, "  (Zeile 11) note  ");
  l.note(0, "x");
  l.lists.take();
}
}  // namespace

// The copy made in one pass over the findings is, byte for byte, what the rows' cells give, in
// the list's order, also after a sort, a repair and an edit.
TEST(ResultListsTest, TheCopyIsWhatTheRowsCellsGive) {
  Lists l({"0 HEAD", "2 DATE 12.5.1900"});
  FillVariedRows(l);
  ASSERT_EQ(l.lists.repairDate(4, l.edits), ResultLists::Outcome::Done);
  l.lists.setComment(ResultListKind::Errors, 0, "(Zeile 3) my own words");
  for (const ResultListKind kind : {ResultListKind::Errors, ResultListKind::Notes}) {
    EXPECT_EQ(l.lists.copyText(kind, "T"), CopyOfCells(l.lists, kind, "T"));
    l.lists.sort(kind, kCheckColumn, false);
    EXPECT_EQ(l.lists.copyText(kind, "T"), CopyOfCells(l.lists, kind, "T"));
  }
  // The closing row of a run without errors.
  Lists none({"0 HEAD"});
  none.store.addClosing(62, "0", German());
  none.lists.take();
  ASSERT_EQ(none.lists.rowCount(ResultListKind::Errors), 1u);
  EXPECT_EQ(none.lists.copyText(ResultListKind::Errors, "T"), CopyOfCells(none.lists, ResultListKind::Errors, "T"));
}

// findRow gives the first row of a range whose shown text in a column matches, in every column
// of both lists.
TEST(ResultListsTest, FindRowGivesTheFirstRowWhoseShownTextMatches) {
  Lists l({"0 HEAD", "2 DATE 12.5.1900"});
  FillVariedRows(l);
  l.lists.setComment(ResultListKind::Errors, 0, "edited");
  for (const ResultListKind kind : {ResultListKind::Errors, ResultListKind::Notes})
    for (const int column : {kCheckColumn, kResultColumn, kLineColumn, kCommentColumn}) {
      const std::size_t rows = l.lists.rowCount(kind);
      for (std::size_t row = 0; row < rows; ++row) {
        const std::string text = Shown(l.lists, kind, row, column);
        for (const std::size_t first : {std::size_t{0}, row}) {
          std::optional<std::size_t> expected;
          for (std::size_t k = first; k < rows && !expected; ++k)
            if (Shown(l.lists, kind, k, column) == text) expected = k;
          EXPECT_EQ(l.lists.findRow(kind, column, first, rows, [&](std::string_view shown) { return shown == text; }),
                    expected)
              << "column " << column << ", row " << row << ": " << text;
        }
      }
      EXPECT_EQ(l.lists.findRow(kind, column, 0, rows, [](std::string_view) { return false; }), std::nullopt);
    }
}

namespace {
// A row as all its cells give it, to tell rows apart in an order.
std::string RowText(const ResultLists& lists, ResultListKind kind, std::size_t row) {
  return lists.cell(kind, row, kLineColumn) + "|" + lists.cell(kind, row, kCheckColumn) + "|" +
         lists.cell(kind, row, kResultColumn) + "|" + lists.cell(kind, row, kCommentColumn);
}

std::vector<std::string> RowTexts(const ResultLists& lists, ResultListKind kind) {
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < lists.rowCount(kind); ++row) rows.push_back(RowText(lists, kind, row));
  return rows;
}

// The order of a sort as the list's cells give it: the line column by its number, the error
// list's comments after their result (the "OK" row's marked with a leading "."), every text
// compared ignoring the case of ASCII letters, rows of equal keys in their order.
std::vector<std::string> SortedThroughCells(const ResultLists& lists, ResultListKind kind, int column, bool ascending) {
  const std::size_t n = lists.rowCount(kind);
  std::vector<std::string> keys(n);
  std::vector<double> numbers(n);
  for (std::size_t i = 0; i < n; ++i) {
    numbers[i] = Val(TrimText(lists.cell(kind, i, kLineColumn)));
    std::string key = lists.cell(kind, i, column);
    if (column == kCommentColumn && kind == ResultListKind::Errors) {
      key = lists.cell(kind, i, kResultColumn);
      if (IEquals(key, T(22))) key.insert(0, ".");
      key += lists.paintedComment(kind, i);
    }
    for (char& c : key) c = AsciiUpper(c);
    keys[i] = key;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  const auto less = [&](std::size_t a, std::size_t b) {
    if (column == kLineColumn) return numbers[a] < numbers[b];
    return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ascending ? less(a, b) : less(b, a); });
  std::vector<std::string> rows;
  for (const std::size_t i : order) rows.push_back(RowText(lists, kind, i));
  return rows;
}
}  // namespace

// The sort's order, made from keys read once per row, is the order the cells give, in every
// column of both lists and both ways: ties (equal texts in other letter case, equal lines, equal
// comments) keep their order, and repaired, edited, stopped and "OK" rows sort by what they show.
TEST(ResultListsTest, TheSortOrdersRowsAsTheirCellsDo) {
  Lists l({"0 HEAD", "2 DATE 12.5.1900"});
  FillVariedRows(l);
  l.store.add(Finding{"a", FindingCategory::Error, 3, "Lead and trail"});
  l.store.add(Finding{"B", FindingCategory::Error, 4, "(Zeile 4)   "});
  l.store.add(Finding{"c", FindingCategory::Error, 10, "x"});
  l.store.add(Finding{"c", FindingCategory::Error, 2, "X"});
  l.note(11, "X", "n");
  l.note(11, "x", "N");
  l.note(0, "  (Zeile 11) note  ", "N");
  l.lists.take();
  ASSERT_EQ(l.lists.repairDate(4, l.edits), ResultLists::Outcome::Done);
  l.lists.setComment(ResultListKind::Errors, 0, "(Zeile 3) my own words");
  l.lists.setComment(ResultListKind::Notes, 1, "X");
  Lists none({"0 HEAD"});
  none.store.add(Finding{"N", FindingCategory::Note, 1, "n"});
  none.store.addClosing(62, "0", German());
  none.lists.take();
  for (Lists* lists : {&l, &none})
    for (const ResultListKind kind : {ResultListKind::Errors, ResultListKind::Notes})
      for (const int column : {kCheckColumn, kResultColumn, kLineColumn, kCommentColumn})
        for (const bool ascending : {true, false}) {
          // Sorted twice: the second starts from the first one's order.
          for (int pass = 0; pass < 2; ++pass) {
            const std::vector<std::string> expected = SortedThroughCells(lists->lists, kind, column, ascending);
            lists->lists.sort(kind, column, ascending);
            EXPECT_EQ(RowTexts(lists->lists, kind), expected)
                << "list " << static_cast<int>(kind) << ", column " << column << (ascending ? " up" : " down");
          }
        }
}

// An order made from a copy of the lists holds while the copy's rows are still the first rows,
// as they were: rows taken since stay after them, and a repair, an edit, a hidden row or a new
// run makes it stale.
TEST(ResultListsTest, AnOrderMadeFromACopyHoldsOnlyForTheRowsItRead) {
  Lists l({"0 HEAD", "2 DATE 12.5.1900"});
  l.store.add(Finding{"B", FindingCategory::Error, 2, "b"});
  l.error(2, 512, {}, "A");
  l.lists.take();
  const ResultLists copy = l.lists;
  auto made = copy.sortedRows(ResultListKind::Errors, kCheckColumn, true);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->placeOf, (std::vector<std::uint32_t>{1, 0}));
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(copy.sortedRows(ResultListKind::Errors, kCommentColumn, true, stopped.get_token()));

  l.store.add(Finding{"0 first", FindingCategory::Error, 1, "taken later"});
  l.lists.take();
  EXPECT_TRUE(l.lists.startsWith(copy, ResultListKind::Errors));
  ResultLists applied = l.lists;
  applied.applySorted(ResultListKind::Errors, std::move(*made));
  EXPECT_EQ(applied.cell(ResultListKind::Errors, 0, kCheckColumn) + applied.cell(ResultListKind::Errors, 1, kCheckColumn) +
                applied.cell(ResultListKind::Errors, 2, kCheckColumn),
            "AB0 first");

  ResultLists edited = l.lists;
  edited.setComment(ResultListKind::Errors, 1, "mine");
  EXPECT_FALSE(edited.startsWith(copy, ResultListKind::Errors));
  ResultLists repaired = l.lists;
  ASSERT_EQ(repaired.repairDate(1, l.edits), ResultLists::Outcome::Done);
  EXPECT_FALSE(repaired.startsWith(copy, ResultListKind::Errors));
  ResultLists sorted = l.lists;
  sorted.sort(ResultListKind::Errors, kLineColumn, true);
  EXPECT_FALSE(sorted.startsWith(copy, ResultListKind::Errors));
  ResultLists cleared = l.lists;
  cleared.clear();
  EXPECT_FALSE(cleared.startsWith(copy, ResultListKind::Errors));
}

// A row chosen earlier is found again by its finding: where a sort has put it, in a copy of the
// lists (as a walk gives them back), and nowhere once it has left the list or a new run's lists
// are shown, even when they list the same finding again.
TEST(ResultListsTest, ARowKeyFindsItsRowWhereverItStandsNow) {
  Lists l({"0 HEAD", "1 NOTE x ", "2 DATE 12.5.1900"});
  l.error(3, 512);
  l.error(2, 567);
  l.lists.take();
  const ResultLists::RowKey date = l.lists.keyOf(ResultListKind::Errors, 0);
  const ResultLists::RowKey blank = l.lists.keyOf(ResultListKind::Errors, 1);
  l.lists.sort(ResultListKind::Errors, kLineColumn, true);
  EXPECT_EQ(l.lists.rowOf(ResultListKind::Errors, date), 1u);
  EXPECT_EQ(ResultLists(l.lists).rowOf(ResultListKind::Errors, blank), 0u);
  ASSERT_EQ(l.lists.removeTrailingBlanks(0, l.edits), ResultLists::Outcome::Done);
  EXPECT_EQ(l.lists.rowOf(ResultListKind::Errors, blank), std::nullopt);
  EXPECT_EQ(l.lists.rowOf(ResultListKind::Errors, date), 0u);

  const ResultLists::RowKey noRow = l.lists.keyOf(ResultListKind::Errors, std::nullopt);
  EXPECT_TRUE(l.lists.holds(noRow));
  EXPECT_EQ(l.lists.rowOf(ResultListKind::Errors, noRow), std::nullopt);
  l.lists.reset(&l.store, &German(), nullptr);
  l.lists.take();
  EXPECT_FALSE(l.lists.holds(noRow));
  EXPECT_EQ(l.lists.rowOf(ResultListKind::Errors, date), std::nullopt);
}

// The lists against plain lists of finding numbers: takes of any size across the blocks' edges
// (refused when made before another take, copied in when rows went meanwhile), edited comments,
// hidden rows, sorts that land after further takes, a walk's copy taken back, and new runs.
TEST(ResultListsTest, ReadLikePlainListsThroughTakesEditsRemovalsSortsAndResets) {
  constexpr std::size_t kBlock = ResultLists::Rows::kBlockSize;
  for (const unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Lists l({"0 HEAD"});
    std::vector<int> lineOf;    // by finding
    std::vector<int> tagOf;     // by finding: 0 an error, 1 or 2 a note of the tag _AAA or _BBB
    std::vector<std::uint32_t> errors, notes;
    std::map<std::uint32_t, std::string> comments;  // edited error rows by finding
    const auto listOf = [&](ResultListKind kind) -> std::vector<std::uint32_t>& {
      return kind == ResultListKind::Errors ? errors : notes;
    };
    const auto record = [&](std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        const int line = 1 + static_cast<int>(random() % 1000);
        const int tag = random() % 8 == 0 ? 1 + static_cast<int>(random() % 2) : 0;
        if (tag == 0)
          l.error(line, 567);
        else
          l.note(line, tag == 1 ? "2 _AAA x" : "2 _BBB y", T(288));
        lineOf.push_back(line);
        tagOf.push_back(tag);
      }
    };
    std::size_t taken = 0;  // findings the model has taken
    const auto takeModel = [&] {
      for (; taken < lineOf.size(); ++taken)
        (tagOf[taken] ? notes : errors).push_back(static_cast<std::uint32_t>(taken));
    };
    const auto hide = [&](int tag) {
      l.lists.hideTag(tag == 1 ? "_AAA" : "_BBB");
      std::erase_if(notes, [&](std::uint32_t f) { return tagOf[f] == tag; });
    };
    const auto someLength = [&] {
      const std::size_t held = errors.size();
      switch (random() % 5) {
        case 0: return static_cast<std::size_t>(random() % 4);
        case 1: return kBlock - held % kBlock + random() % 3;  // the errors' block edge, about
        case 2: return static_cast<std::size_t>(random() % 2000);
        default: return static_cast<std::size_t>(random() % (kBlock + kBlock / 2));
      }
    };
    for (int step = 0; step < 24; ++step) {
      const unsigned op = random() % 8;
      if (op <= 2) {
        record(someLength());
        ResultLists::Taken first = ResultLists::collect(l.lists.takeSource());
        if (op == 1) {
          // Made before the first was taken: refused, as the rows are there already.
          ResultLists::Taken again = ResultLists::collect(l.lists.takeSource());
          ASSERT_TRUE(l.lists.accept(std::move(first)));
          ASSERT_FALSE(l.lists.accept(std::move(again)));
        } else {
          if (op == 2) hide(1 + static_cast<int>(random() % 2));  // rows go while the take is made
          ASSERT_TRUE(l.lists.accept(std::move(first)));
        }
        takeModel();
      } else if (op == 3 && !errors.empty()) {
        for (int k = 0; k < 5; ++k) {
          const std::size_t row = random() % errors.size();
          const std::string text = "edit " + std::to_string(step) + "." + std::to_string(k);
          l.lists.setComment(ResultListKind::Errors, row, text);
          comments[errors[row]] = text;
        }
      } else if (op == 4) {
        hide(1 + static_cast<int>(random() % 2));
      } else if (op == 5) {
        // Sorted on a copy, by line; rows taken meanwhile stay after the sorted ones.
        const ResultListKind kind = random() % 3 ? ResultListKind::Errors : ResultListKind::Notes;
        const bool ascending = random() % 2;
        const ResultLists copy = l.lists;
        std::optional<ResultLists::Sorted> sorted = copy.sortedRows(kind, kLineColumn, ascending);
        ASSERT_TRUE(sorted);
        std::vector<std::uint32_t>& rows = listOf(kind);
        const auto end = rows.begin() + static_cast<std::ptrdiff_t>(copy.rowCount(kind));
        std::stable_sort(rows.begin(), end, [&](std::uint32_t a, std::uint32_t b) {
          return ascending ? lineOf[a] < lineOf[b] : lineOf[a] > lineOf[b];
        });
        record(random() % 3000);
        ASSERT_TRUE(l.lists.accept(ResultLists::collect(l.lists.takeSource())));
        takeModel();
        ASSERT_TRUE(l.lists.startsWith(copy, kind));
        l.lists.applySorted(kind, std::move(*sorted));
      } else if (op == 6) {
        // A walk's copy takes what came since; the window's lists stay as they were until the
        // copy comes back in their place.
        ResultLists walk = l.lists;
        record(someLength());
        walk.take();
        EXPECT_EQ(l.lists.rowCount(ResultListKind::Errors), errors.size());
        takeModel();
        l.lists = std::move(walk);
      } else if (op == 7 && random() % 3 == 0) {
        // A new run over the same findings takes them all anew.
        l.lists.reset(&l.store, &German(), nullptr);
        errors.clear();
        notes.clear();
        comments.clear();
        taken = 0;
        l.lists.take();
        takeModel();
      }
      for (const ResultListKind kind : {ResultListKind::Errors, ResultListKind::Notes}) {
        const std::vector<std::uint32_t>& rows = listOf(kind);
        ASSERT_EQ(l.lists.rowCount(kind), rows.size()) << "step " << step;
        for (std::size_t row = 0; row < rows.size(); ++row)
          ASSERT_EQ(l.lists.keyOf(kind, row).finding, rows[row]) << "step " << step << ", row " << row;
      }
      for (const auto& [finding, text] : comments) {
        const auto row = l.lists.rowOf(ResultListKind::Errors, ResultLists::RowKey{l.lists.keyOf(ResultListKind::Errors, 0).lists, finding});
        ASSERT_TRUE(row);
        ASSERT_EQ(l.cell(*row, kCommentColumn), text);
      }
      if (!errors.empty()) {
        const std::size_t row = random() % errors.size();
        ASSERT_EQ(l.cell(row, kLineColumn), std::to_string(lineOf[errors[row]]));
      }
    }
  }
}
