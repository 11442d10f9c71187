// The error and note lists over a run's findings: rows, menus and the actions on document lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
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

// Rows that do not fit a list go into a larger room the worker made, not into one the lists'
// thread grows itself (on millions of rows that thread waited for every fresh page); rows that fit
// go in place. Either way the list reads as one list.
TEST(ResultListsTest, RowsThatDoNotFitGoIntoTheRoomTheWorkerMade) {
  Lists l({"0 HEAD"});
  for (int line = 1; line <= 30; ++line) l.error(line, 567);
  ASSERT_TRUE(l.lists.accept(ResultLists::collect(l.lists.takeSource())));
  for (int line = 31; line <= 40; ++line) l.error(line, 567);
  ResultLists::Taken more = ResultLists::collect(l.lists.takeSource());
  const std::size_t room = more.errorsRoom.capacity();
  ASSERT_GE(room, 60u);  // doubled, as the list would have grown
  EXPECT_TRUE(more.errorsRoom.empty());
  EXPECT_EQ(more.notesRoom.capacity(), 0u);  // nothing to take there
  const void* storage = more.errorsRoom.data();
  ASSERT_TRUE(l.lists.accept(std::move(more)));
  EXPECT_EQ(l.lists.rowStorage(ResultListKind::Errors), storage);

  for (int line = 41; line <= static_cast<int>(room); ++line) l.error(line, 567);
  ResultLists::Taken fits = ResultLists::collect(l.lists.takeSource());
  EXPECT_EQ(fits.errorsRoom.capacity(), 0u);
  ASSERT_TRUE(l.lists.accept(std::move(fits)));
  EXPECT_EQ(l.lists.rowStorage(ResultListKind::Errors), storage);
  ASSERT_EQ(l.lists.rowCount(ResultListKind::Errors), room);
  for (std::size_t row = 0; row < room; ++row) EXPECT_EQ(l.cell(row, kLineColumn), std::to_string(row + 1));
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
