// The analysis run: driver steps, whole-file checks, marks, record tasks, threads and their ends.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "AnalysisTestSupport.h"
#include "FailureWatch.h"
#include "analysis/AnalysisRun.h"
#include "analysis/StartAnalysis.h"
#include "analysis/WorkerPool.h"
#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "document/Document.h"
#include "core/RunLog.h"
#include "document/RecordTableBuild.h"

namespace vnt {
namespace {

using test::Short;
using test::T;
using test::Texts;

const std::initializer_list<std::string> kHeader = {"0 HEAD", "1 SUBM @U1@", "1 GEDC", "2 VERS 5.5.1",
                                                    "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8"};

LineTable Doc(std::vector<std::string> body, bool withHeader = true, bool withTrailer = true) {
  LineTable lines;
  if (withHeader)
    for (const std::string& l : kHeader) lines.append(l);
  for (const std::string& l : body) lines.append(l);
  if (withTrailer) lines.append("0 TRLR");
  return lines;
}

AnalysisInput Input(LineTable lines, std::optional<bool> utf8Mark = std::nullopt) {
  AnalysisInput input;
  input.lines = std::move(lines);
  input.utf8ByteOrderMark = utf8Mark;
  return input;
}

// The driver's tests leave the line-level and reference analyses out (they have tests of their
// own), unless a test plugs in bodies itself.
AnalysisOptions WithoutAnalyses(AnalysisOptions options) {
  if (!options.analysisTasks) options.analysisTasks = [](Task) -> AnalysisTaskFn { return nullptr; };
  return options;
}

// A run made the one way runs are made, with the version and addendum chosen; not started.
std::shared_ptr<AnalysisRun> Make(AnalysisInput input, RunConfig config = {true, 0}, AnalysisOptions options = {}) {
  test::German();  // the run takes the current texts
  StartRequest request;
  request.input = std::move(input);
  request.choice = {config.CheckBy_5_5_1, config.CheckAddendum};
  request.options = std::move(options);
  request.showNotice = [](const std::string&) {};
  return MakeAnalysisRun(std::move(request));
}

std::shared_ptr<AnalysisRun> RunSync(LineTable lines, RunConfig config = {true, 0}, AnalysisOptions options = {}) {
  options = WithoutAnalyses(std::move(options));
  options.synchronous = true;
  auto run = Make(Input(std::move(lines)), config, std::move(options));
  run->Start();
  return run;
}

AnalysisOptions Sync() {
  AnalysisOptions options = WithoutAnalyses({});
  options.synchronous = true;
  return options;
}

std::string Closing(int errors) { return "- 0 " + T(62, std::to_string(errors)); }

TEST(AnalysisRun, EndsWithTheClosingFindingAndTheCountOfErrors) {
  auto run = RunSync(Doc({"0 @N1@ NOTE", "0 @L1@ _LOC", "0 @I1@ INDI", "1 NAME A /B/"}));
  ASSERT_TRUE(run->Finished());
  EXPECT_EQ(Short(run->findings.all()),
            (Texts{"7 " + T(575), "N 8 " + T(531), Closing(1)}));
  EXPECT_EQ(run->findings.all()[0].area, T(366) + "NOTE");
  EXPECT_EQ(run->errorCount.load(), 1);
  EXPECT_FALSE(run->analysing.load());
  EXPECT_TRUE(run->AllReady());
  EXPECT_TRUE(run->taskRowsShown.load());
  // A record task clears its go-on flag at its normal end and shows its full maximum.
  EXPECT_FALSE(run->goOn[Task::IndividualRecords].load());
  EXPECT_EQ(run->taskPosition[Task::IndividualRecords].load(), run->taskMaximum[Task::IndividualRecords].load());
}

// A note record without text of its own is an error (575) on its line, in the NOTE records' area.
TEST(AnalysisRun, NoteRecordNeedsText) {
  struct Case { std::string line; bool finding; };
  const std::string area = T(366) + "NOTE";
  for (const Case& c : {Case{"0 @N1@ NOTE", true}, Case{"0 @N1@ NOTE   ", true}, Case{"0 @NOTE1@ NOTE", true},
                        Case{"0 @N1@ NOTE NOTE", false}, Case{"0 @N1@ NOTE text", false}}) {
    auto run = RunSync(Doc({c.line}));
    const Texts expected = c.finding ? Texts{"7 " + T(575), Closing(1) + " []"} : Texts{Closing(0) + " []"};
    EXPECT_EQ(Short(run->findings.all(), area), expected) << c.line;
  }
}

TEST(AnalysisRun, LocRecordsAreNotesWithoutTheAddendum) {
  std::atomic<int> checked{0};
  AnalysisOptions options;
  options.recordChecks = [&checked](RecordType type, const RunConfig&) -> RecordCheckFn {
    if (type != RecordType::LOC) return nullptr;
    return [&checked](const CheckContext&, int, int, std::string_view) { ++checked; };
  };
  auto off = RunSync(Doc({"0 @L1@ _LOC", "0 @L2@ _loc"}), {true, 0}, options);
  EXPECT_EQ(Short(off->findings.all(), T(530)), (Texts{"N 7 " + T(531), "N 8 " + T(531), Closing(0) + " []"}));
  EXPECT_EQ(checked.load(), 0);
  auto on = RunSync(Doc({"0 @L1@ _LOC", "0 @L2@ _loc"}), {true, 2}, options);
  EXPECT_EQ(checked.load(), 2);
  EXPECT_EQ(on->findings.size(), 2u);  // the missing byte-order mark, the closing finding
}

TEST(AnalysisRun, RecordTasksCallTheirChecksWithAreaAndLine) {
  std::mutex mutex;
  std::vector<std::string> calls;
  AnalysisOptions options;
  options.recordChecks = [&](RecordType, const RunConfig&) -> RecordCheckFn {
    return [&](const CheckContext&, int level, int index, std::string_view area) {
      std::lock_guard lock(mutex);
      calls.push_back(std::to_string(level) + " " + std::to_string(index) + " " + std::string(area));
    };
  };
  auto run = RunSync(Doc({"0 @F1@ FAM", "0 @S1@ sour", "0 @B1@ SUBN", "0 @B2@ SUBN", "0 FAM", "00 @F2@ FAM",
                          "0  @F3@ FAM", " 0 @F4@ FAM"}),
                     {true, 0}, options);
  std::sort(calls.begin(), calls.end());
  // FAM names the identifier with its "@" signs, the others without; only the first SUBN is checked.
  EXPECT_EQ(calls, (Texts{"0 6 " + T(374) + "@F1@", "0 7 " + T(370) + "S1", "0 8 " + T(369) + "B1"}));
}

TEST(AnalysisRun, RecordsAfterATrailerInTheMiddleAreChecked) {
  std::vector<std::string> calls;
  AnalysisOptions options;
  options.recordChecks = [&](RecordType, const RunConfig&) -> RecordCheckFn {
    return [&](const CheckContext&, int, int index, std::string_view) { calls.push_back(std::to_string(index)); };
  };
  LineTable lines = Doc({"0 @I1@ INDI", "0 TRLR", "0 @I2@ INDI", "0 @F1@ FAM"});
  // With the document's record index, whose rows end at the first trailer, and without it.
  AnalysisInput input = Input(lines);
  input.records = BuildRecordTable(input.lines).index;
  for (AnalysisInput in : {input, Input(lines)}) {
    calls.clear();
    options.synchronous = true;
    auto run = Make(std::move(in), {true, 0}, options);
    run->Start();
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (Texts{"6", "8", "9"}));
  }
}

TEST(AnalysisRun, MultimediaRecordsUseTheCheckOfTheVersion) {
  int by551 = 0, by55 = 0;
  AnalysisOptions options;
  options.recordChecks = [&](RecordType type, const RunConfig& config) -> RecordCheckFn {
    if (type != RecordType::OBJE) return nullptr;
    if (config.CheckBy_5_5_1) return [&](const CheckContext&, int, int, std::string_view) { ++by551; };
    return [&](const CheckContext&, int, int, std::string_view) { ++by55; };
  };
  RunSync(Doc({"0 @M1@ OBJE"}), {false, 0}, options);
  EXPECT_EQ(by55, 1);
  EXPECT_EQ(by551, 0);
}

TEST(AnalysisRun, WholeFileChecks) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::vector<std::string> lines;
    int addendum;
    Texts expected;  // without the closing finding
  };
  std::vector<std::string> utf8 = {"0 HEAD", "1 SUBM @U@", "1 GEDC", "2 VERS 5.5.1", "2 FORM L", "1 CHAR UTF-8", "0 TRLR"};
  std::vector<std::string> withBom = utf8;
  withBom[0] = bom + withBom[0];
  std::vector<std::string> utf16Bom = utf8;
  utf16Bom[0] = "\xFE\xFF" + utf16Bom[0];
  std::vector<std::string> ansi = utf8;
  ansi[5] = "1 CHAR ANSI";
  std::vector<std::string> orchard = utf8;
  orchard.insert(orchard.begin() + 6, {"1 NOTE Orchard", "2 CONT Richard"});
  std::vector<std::string> trailerCase = utf8;
  trailerCase.back() = "0 trlr   ";
  std::vector<std::string> trailerWithId = utf8;
  trailerWithId.back() = "0 @T@ TRLR";
  const std::vector<Case> cases = {
      {withBom, 2, {}},
      {utf8, 1, {"1 " + T(538) + " [" + T(297) + "]"}},
      {utf8, 0, {}},
      {utf16Bom, 2, {"1 " + T(538) + " [" + T(297) + "]"}},
      // The header check reports the character set; the driver does not report it again.
      {ansi, 0, {"6 " + T(314) + " [" + T(308) + "]"}},
      {orchard, 0, {}},
      {trailerCase, 0, {}},
      {trailerWithId, 0, {"0 " + T(302) + " [" + T(299) + "]"}},
  };
  for (const Case& c : cases) {
    LineTable lines;
    for (const std::string& l : c.lines) lines.append(l);
    auto run = RunSync(lines, {true, c.addendum});
    Texts expected = c.expected;
    // The loader's word on the mark counts over the first line.
    if (c.addendum > 0) {
      auto told = Make(Input(lines, c.lines[0] != withBom[0]), {true, c.addendum}, Sync());
      told->Start();
      EXPECT_EQ(told->findings.size(), c.lines[0] == withBom[0] ? 2u : 1u);
    }
    expected.push_back(Closing(static_cast<int>(expected.size())) + " []");
    EXPECT_EQ(Short(run->findings.all(), "?"), expected) << c.lines[0] << " " << c.lines[5] << " " << c.lines.back();
  }
}

TEST(AnalysisRun, UnreadableUtf16CharLineIsJudgedByTheDriver) {
  using namespace std::string_literals;
  // UTF-16 (big-endian) bytes: the level is no number to the header check, which ends there.
  const std::string zeroChar = "\0" "1\0 \0C\0H\0A\0R\0 \0"s;
  auto accepted = RunSync(Doc({zeroChar + "U\0N\0I\0C\0O\0D\0E"s}));
  auto rejected = RunSync(Doc({zeroChar + "I\0B\0M"s}));
  EXPECT_EQ(accepted->findings.size(), 1u);
  ASSERT_EQ(rejected->findings.size(), 2u);
  EXPECT_EQ(rejected->findings.all()[0].message.substr(0, T(315).find('(')), T(315).substr(0, T(315).find('(')));
  EXPECT_EQ(rejected->findings.all()[0].line, 7);
}

TEST(AnalysisRun, WithoutHeaderNoTaskStarts) {
  auto run = RunSync(Doc({"0 @N1@ NOTE"}, false));
  EXPECT_EQ(Short(run->findings.all()),
            (Texts{"0 " + T(479), "0 " + T(480), "0 " + T(481), "0 " + T(64), Closing(4)}));
  EXPECT_FALSE(run->taskEnded[Task::NoteRecords].load());
  EXPECT_FALSE(run->taskRowsShown.load());
}

TEST(AnalysisRun, MarksOfReferencedRecords) {
  auto run = RunSync(Doc({"0 @F1@ FAM", "1 HUSB @I7@ ", "1 WIFE @I1@ x", "1 CHIL @I404@", "0 @F2@ FAM",
                      "0 @I1@ INDI", "1 FAMS @F2@", "1 NOTE @N1@", "0 @I7@ INDI", "2 famc @F2@", "1 FAM @F1@",
                      "0 @N1@ NOTE x"}));
  EXPECT_EQ(run->FAM, (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(run->INDI, (std::vector<std::uint8_t>{0, 1}));
  EXPECT_EQ(run->NOTE, (std::vector<std::uint8_t>{0}));
  EXPECT_TRUE(run->SOUR.empty());
}

TEST(AnalysisRun, TheDocumentsRecordIndexGivesTheSameRun) {
  std::vector<std::string> calls;
  AnalysisOptions options = Sync();
  options.recordChecks = [&](RecordType, const RunConfig&) -> RecordCheckFn {
    return [&](const CheckContext&, int, int index, std::string_view area) {
      calls.push_back(std::to_string(index) + " " + std::string(area));
    };
  };
  LineTable lines = Doc({"0 @F1@ FAM", "1 HUSB @I2@", "0 @I1@ INDI", "1 FAMS @F1@", "0 @I2@ indi", "0 @N1@ NOTE",
                         "0 @F1@ FAM", "0 @S1@ SOUR"});
  auto own = RunSync(lines, {true, 0}, options);
  const std::vector<std::string> ownCalls = calls;
  calls.clear();
  AnalysisInput input = Input(lines);
  input.records = BuildRecordTable(input.lines).index;
  auto withIndex = Make(std::move(input), {true, 0}, options);
  withIndex->Start();
  EXPECT_EQ(calls, ownCalls);
  EXPECT_EQ(withIndex->findings.all(), own->findings.all());
  EXPECT_EQ(withIndex->FAM, own->FAM);
  EXPECT_EQ(withIndex->INDI, own->INDI);
  EXPECT_EQ(own->INDI, (std::vector<std::uint8_t>{0, 1}));
}

TEST(AnalysisRun, EmptyLineTableStillEndsTheRun) {
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  test::FailureCollector failures;
  auto run = RunSync(LineTable{});
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"AnalyseThread/Run"});
  ASSERT_TRUE(run->Finished());
  const auto findings = run->findings.all();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].area, "AnalyseThread/Run");
  EXPECT_EQ(findings[0].category, FindingCategory::Error);
  EXPECT_EQ(Short({findings[1]}), (Texts{Closing(1)}));
  EXPECT_FALSE(run->analysing.load());
}

// A failing analysis, a record check that throws and a check that cannot be had: each is reported
// and leaves a finding in the failure's own words, so that the result does not look complete; every
// task still ends, and the records after a failing check are still checked.
TEST(AnalysisRun, FailingTaskIsReportedAndStillReady) {
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  AnalysisOptions options;
  options.analysisTasks = [](Task task) -> AnalysisTaskFn {
    if (task == Task::Encoding) throw std::runtime_error("no analysis");
    if (task != Task::NoData) return nullptr;
    return [](AnalysisRun&, const CheckContext&) { throw std::runtime_error("kaputt"); };
  };
  options.recordChecks = [](RecordType type, const RunConfig&) -> RecordCheckFn {
    if (type == RecordType::SOUR) throw std::runtime_error("no check");
    if (type != RecordType::REPO) return nullptr;
    return [](const CheckContext&, int, int, std::string_view) { throw std::runtime_error("check kaputt"); };
  };
  for (bool synchronous : {true, false}) {
    options.synchronous = synchronous;
    test::FailureCollector reported;
    auto run = Make(Input(Doc({"0 @R1@ REPO", "0 @R2@ REPO", "0 @S1@ SOUR"})), {true, 0}, options);
    run->Start();
    run->Wait();
    ASSERT_TRUE(run->Finished());
    EXPECT_TRUE(run->AllReady());
    Texts findings = Short(run->findings.all(), "-");
    EXPECT_EQ(findings.back(), Closing(5) + " []");
    findings.pop_back();
    std::sort(findings.begin(), findings.end());
    EXPECT_EQ(findings, (Texts{"0 check kaputt [GEDCOMStrukturen/CheckRepositoryRecord]",
                               "0 check kaputt [GEDCOMStrukturen/CheckRepositoryRecord]",
                               "0 kaputt [AnalyseNoData/Run]", "0 no analysis [Analyse_Encoding/Run]",
                               "0 no check [SourceRecords/Run]"}))
        << synchronous;
    std::vector<std::string> locations = reported.locations();
    std::sort(locations.begin(), locations.end());
    EXPECT_EQ(locations, (Texts{"AnalyseNoData/Run", "Analyse_Encoding/Run", "GEDCOMStrukturen/CheckRepositoryRecord",
                                "GEDCOMStrukturen/CheckRepositoryRecord", "SourceRecords/Run"}))
        << synchronous;
  }
}

// An analysis shares its work out to the run's workers; a part that throws there is the task's
// failure, with its finding, and the run ends.
TEST(AnalysisRun, APartThatThrowsOnAWorkerIsItsTasksFailure) {
  AnalysisOptions options;
  options.analysisTasks = [](Task task) -> AnalysisTaskFn {
    if (task != Task::NoData) return nullptr;
    return [](AnalysisRun& run, const CheckContext&) {
      WorkerPool::ForEachIndex(run.Workers(), 32, [](std::size_t k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::out_of_range("part " + std::to_string(k));
      });
    };
  };
  test::FailureCollector reported;
  auto run = Make(Input(Doc({})), {true, 0}, options);
  run->Start();
  run->Wait();
  ASSERT_TRUE(run->Finished());
  EXPECT_TRUE(run->AllReady());
  const auto findings = run->findings.all();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].area, "AnalyseNoData/Run");
  EXPECT_EQ(findings[0].message.rfind("part ", 0), 0u);
  EXPECT_EQ(reported.locations(), std::vector<std::string>{"AnalyseNoData/Run"});
}

TEST(AnalysisRun, StopBeforeTheTasksSkipsThemButStillCloses) {
  auto run = Make(Input(Doc({"0 @N1@ NOTE"})), {true, 0}, Sync());
  run->Stop();
  run->Start();
  const auto findings = run->findings.all();
  EXPECT_EQ(Short(findings), (Texts{"0 " + T(305), Closing(0)}));
  EXPECT_EQ(FindingText(findings[0], test::German()), "|#|--|#|" + T(305));
  EXPECT_FALSE(run->taskEnded[Task::NoteRecords].load());
  EXPECT_TRUE(run->cutShort.load());
}

TEST(AnalysisRun, StopWhileTasksWorkJoinsThemAndCloses) {
  std::atomic<bool> entered{false};
  AnalysisOptions options;
  options.recordChecks = [&entered](RecordType type, const RunConfig&) -> RecordCheckFn {
    if (type != RecordType::INDI) return nullptr;
    return [&entered](const CheckContext& ctx, int, int, std::string_view) {
      entered = true;
      while (!ctx.stopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  };
  auto run = Make(Input(Doc({"0 @I1@ INDI", "0 @I2@ INDI"})), {true, 0}, WithoutAnalyses(options));
  run->Start();
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(run->Finished());
  run->Stop();
  run->Wait();
  ASSERT_TRUE(run->Finished());
  EXPECT_EQ(run->findings.all().back().message, T(62, "0"));
  EXPECT_FALSE(run->analysing.load());
}

TEST(AnalysisRun, StopButtonOfATaskEndsOnlyThatTask) {
  int checked = 0;
  AnalysisOptions options = Sync();
  options.recordChecks = [&checked](RecordType, const RunConfig&) -> RecordCheckFn {
    return [&checked](const CheckContext&, int, int, std::string_view) { ++checked; };
  };
  auto run = Make(Input(Doc({"0 @I1@ INDI", "0 @F1@ FAM"})), {true, 0}, options);
  run->StopTask(Task::IndividualRecords);
  run->Start();
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(run->taskEnded[Task::IndividualRecords].load());
  EXPECT_TRUE(run->Finished());
  EXPECT_TRUE(run->cutShort.load());  // what it found is not all there is

  // Pressed while the run goes on (from a task that runs after the placeholders and before the
  // record tasks): a task that has ended already stopped nothing, the run checked everything.
  for (const auto& [stopped, cutShort] : {std::pair{Task::FAM, false}, std::pair{Task::IndividualRecords, true}}) {
    AnalysisOptions midway = Sync();
    midway.analysisTasks = [stopped](Task task) -> AnalysisTaskFn {
      if (task != Task::NoData) return nullptr;
      return [stopped](AnalysisRun& run, const CheckContext&) { run.StopTask(stopped); };
    };
    auto pressed = Make(Input(Doc({"0 @I1@ INDI"})), {true, 0}, midway);
    pressed->Start();
    EXPECT_EQ(pressed->cutShort.load(), cutShort) << TaskName(stopped);
    EXPECT_TRUE(pressed->taskEnded[stopped].load());
  }
  EXPECT_FALSE(RunSync(Doc({"0 @I1@ INDI"}))->cutShort.load());
}

TEST(AnalysisRun, ProgressMaximumStaysBelow30000) {
  for (const auto& [count, maximum] : {std::pair{30000, 29999}, std::pair{30001, 3000}}) {
    LineTable lines = Doc({"0 @I1@ INDI"});
    while (static_cast<int>(lines.size()) < count) lines.append("1 NOTE x");
    auto run = RunSync(lines);
    EXPECT_EQ(run->taskMaximum[Task::IndividualRecords].load(), maximum) << count;
    EXPECT_EQ(run->taskPosition[Task::IndividualRecords].load(), maximum) << count;
  }
}

TEST(AnalysisRun, ProgressIsReportedByTask) {
  auto run = Make(Input(Doc({})), {});
  EXPECT_TRUE(run->RefreshData(Task::AT_Zeichen, -1, 0));
  EXPECT_EQ(run->taskPosition[Task::AT_Zeichen].load(), 1);
  EXPECT_EQ(run->taskMaximum[Task::AT_Zeichen].load(), 1);
  run->goOn[Task::AT_Zeichen].store(false);
  EXPECT_FALSE(run->RefreshData(Task::AT_Zeichen, 7, 9));
  EXPECT_EQ(run->taskPosition[Task::AT_Zeichen].load(), 7);
  EXPECT_TRUE(run->RefreshData(Task::Encoding, 2, 9));  // the other tasks go on
  run->ShowTaskRows();
  EXPECT_TRUE(run->taskRowsShown.load());
  run->RefreshOverall(5, 30);
  EXPECT_EQ(run->overallMaximum.load(), 30);
  // The slot an analysis body reports through writes its task's row.
  TaskProgress slot(*run, Task::NoData);
  EXPECT_TRUE(slot.refresh(3, 8));
  EXPECT_EQ(run->taskPosition[Task::NoData].load(), 3);
  slot.clearGoOn();
  EXPECT_FALSE(run->goOn[Task::NoData].load());
  EXPECT_TRUE(run->goOn[Task::SOUR].load());
  // The progress window's rows: the task table gives each task its own row.
  EXPECT_EQ(ProgressRowOf(Task::AT_Zeichen), 0);
  EXPECT_EQ(ProgressRowOf(Task::LocRecords), 15);
  EXPECT_EQ(ProgressRowOf(Task::SubmissionRecords), 21);
}

// The findings as their text form, sorted or in the order of the store.
std::vector<std::string> TextsOf(AnalysisRun& run, bool sorted = true) {
  std::vector<std::string> out;
  for (const Finding& f : run.findings.all()) out.push_back(FindingText(f, test::German()));
  if (sorted) std::sort(out.begin(), out.end());
  return out;
}

// The findings of one area start ("FAM ...", "INDI ..."), in the order of the store.
std::vector<std::string> OfArea(const std::vector<std::string>& texts, const std::string& start) {
  std::vector<std::string> out;
  for (const std::string& t : texts)
    if (t.rfind(start, 0) == 0) out.push_back(t);
  return out;
}

// The record tasks in chunks of every size around the edges of a small file, one after another
// and on threads, against the whole file as one chunk: the same findings in the same order per
// record type (in a one-thread run, the same order overall).
TEST(AnalysisRun, RecordChunksOfAnySizeGiveTheFindingsOfOneChunkInItsOrder) {
  std::vector<std::string> body;
  for (int i = 0; i < 60; ++i) {
    body.push_back("0 @I" + std::to_string(i) + "@ INDI");
    body.push_back("1 NAME x");
    if (i % 7 == 0) body.push_back("0 @N" + std::to_string(i) + "@ NOTE");
    if (i % 2 == 0) body.push_back("0 @F" + std::to_string(i) + "@ FAM");
  }
  body.push_back("0 @B1@ SUBN");
  body.push_back("0 @B2@ SUBN");  // only the first submission record is checked, in any chunking
  const LineTable lines = Doc(body);
  auto run = [&lines](std::size_t perChunk, bool synchronous) {
    AnalysisOptions options = WithoutAnalyses({});
    options.recordChecks = [](RecordType type, const RunConfig&) -> RecordCheckFn {
      return [type](const CheckContext& ctx, int, int index, std::string_view area) {
        // Uneven work and records without findings, so that chunks end out of order and some are empty.
        if (index % 5 == 0) std::this_thread::yield();
        if (index % 3 == 0 || type == RecordType::SUBN) ctx.quote(area, FindingCategory::Error, index, "x");
        if (index % 4 == 0) ctx.quote(area, FindingCategory::Note, index, "y");
      };
    };
    options.recordsPerChunk = perChunk;
    options.synchronous = synchronous;
    auto made = Make(Input(lines), {true, 0}, options);
    made->Start();
    made->Wait();
    EXPECT_TRUE(made->Finished());
    return made;
  };
  const auto whole = run(std::size_t{1} << 30, true);
  const auto inFileOrder = TextsOf(*whole, false);
  EXPECT_EQ(OfArea(inFileOrder, T(369)).size(), 1u);
  for (const std::size_t perChunk : {1, 2, 3, 7, 29, 30, 31, 59, 60, 61}) {
    EXPECT_EQ(TextsOf(*run(perChunk, true), false), inFileOrder) << perChunk << " records a chunk, one thread";
    const auto threaded = TextsOf(*run(perChunk, false), false);
    for (const std::string& area : {T(373), T(374), T(366), T(369)})
      EXPECT_EQ(OfArea(threaded, area), OfArea(inFileOrder, area)) << perChunk << " records a chunk, " << area;
    EXPECT_EQ(TextsOf(*run(perChunk, false)), TextsOf(*whole)) << perChunk << " records a chunk";
  }
}

TEST(AnalysisRun, ThreadedRunsKeepTheFileOrderOfEachRecordType) {
  std::vector<std::string> body;
  for (int i = 0; i < 9000; ++i) {
    body.push_back("0 @I" + std::to_string(i) + "@ INDI");
    body.push_back("1 NAME x");
    if (i % 7 == 0) body.push_back("0 @N" + std::to_string(i) + "@ NOTE");
    if (i % 2 == 0) body.push_back("0 @F" + std::to_string(i) + "@ FAM");
  }
  AnalysisOptions options;
  options.recordChecks = [](RecordType, const RunConfig&) -> RecordCheckFn {
    return [](const CheckContext& ctx, int, int index, std::string_view area) {
      // Uneven work, so that later chunks often end before earlier ones.
      if (index % 5 == 0) std::this_thread::yield();
      ctx.quote(area, FindingCategory::Error, index, "x");
    };
  };
  options.recordsPerChunk = 100;
  const LineTable lines = Doc(body);
  auto threaded = Make(Input(lines), {true, 0}, options);
  threaded->Start();
  threaded->Wait();
  options.synchronous = true;
  auto synchronous = Make(Input(lines), {true, 0}, options);
  synchronous->Start();
  ASSERT_TRUE(threaded->Finished());
  const auto inThreadedOrder = TextsOf(*threaded, false);
  const auto inOneThreadOrder = TextsOf(*synchronous, false);
  for (const std::string& area : {T(373), T(374), T(366)})
    EXPECT_EQ(OfArea(inThreadedOrder, area), OfArea(inOneThreadOrder, area)) << area;
  EXPECT_EQ(TextsOf(*threaded), TextsOf(*synchronous));
  EXPECT_EQ(threaded->findings.all().back(), synchronous->findings.all().back());
  EXPECT_GT(threaded->errorCount.load(), 9000);
}

TEST(AnalysisRun, SampleFilesRunToTheirClosingFindingThreadedAndSynchronous) {
  for (const char* name : {"555SAMPLE.GED", "TGC55C.ged", "allged.ged", "royal92.ged"}) {
    const std::string text = test::ReadSample(name);
    ASSERT_FALSE(text.empty()) << name;
    const LineTable lines = LineTable::FromText(text);
    auto threaded = Make(Input(lines), {true, 0});
    threaded->Start();
    threaded->Wait();
    // With the analyses plugged in on both: threads change the order of the findings, never the findings.
    AnalysisOptions withAnalyses;
    withAnalyses.synchronous = true;
    auto synchronous = Make(Input(lines), {true, 0}, withAnalyses);
    synchronous->Start();
    ASSERT_TRUE(threaded->Finished()) << name;
    EXPECT_EQ(threaded->findings.all().back().category, FindingCategory::None) << name;
    EXPECT_EQ(TextsOf(*threaded), TextsOf(*synchronous)) << name;
  }
}

// Every record check and analysis, under each version and addendum, on every sample: no check may
// fail on real data (a failure goes to the error handler and leaves its record half checked).
TEST(AnalysisRun, SampleFilesPassEveryCheckUnderEachVersionWithoutAFailure) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VNT_SAMPLES_DIR))
    if (Document::HasGedExtension(entry.path().filename().string())) names.push_back(entry.path().string());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    Document document;  // read as the program reads it, decoded
    ASSERT_EQ(document.load(name).outcome, LoadOutcome::Loaded) << name;
    const LineTable& lines = document.lines();
    for (const RunConfig config : {RunConfig{false, 0}, RunConfig{true, 0}, RunConfig{true, 1}, RunConfig{true, 2}}) {
      test::FailureCollector reported;
      auto run = Make(Input(lines), config);
      run->Start();
      run->Wait();
      ASSERT_TRUE(run->Finished()) << name;
      EXPECT_EQ(run->findings.all().back().category, FindingCategory::None) << name;
      EXPECT_EQ(reported.seen(), std::vector<std::string>{})
          << name << " 5.5.1=" << config.CheckBy_5_5_1 << " addendum=" << config.CheckAddendum;
    }
  }
}

// Under GEDCOM 5.5 a note holds citations and a citation notes: a file can nest them without end.
// The nesting is checked down to a depth far beyond real files and passed over below it; the run
// goes on with the record's next line and ends with its closing finding.
TEST(AnalysisRun, DeeplyNestedNotesAndCitationsEndWithoutACrash) {
  std::vector<std::string> body = {"0 @I1@ INDI", "1 NAME A /B/"};
  constexpr int kPairs = 10000;
  for (int k = 0; k < kPairs; ++k) {
    body.push_back(std::to_string(1 + 2 * k) + " NOTE x");
    body.push_back(std::to_string(2 + 2 * k) + " SOUR y");
    if (k == 0 || k == kPairs - 1) body.push_back(std::to_string(3 + 2 * k) + " QUAY 1");
  }
  body.push_back("1 SEX Q");
  LineTable lines;
  for (const char* l : {"0 HEAD", "1 GEDC", "2 VERS 5.5", "1 CHAR UTF-8"}) lines.append(l);
  for (const std::string& l : body) lines.append(l);
  lines.append("0 TRLR");
  test::FailureCollector reported;
  auto run = Make(Input(std::move(lines)), {false, 0});
  run->Start();
  run->Wait();
  ASSERT_TRUE(run->Finished());
  const std::vector<Finding> findings = run->findings.all();
  EXPECT_EQ(findings.back().category, FindingCategory::None);
  EXPECT_EQ(reported.seen(), std::vector<std::string>{});
  const auto indi = [&](int line, const std::string& message) {
    return std::count_if(findings.begin(), findings.end(), [&](const Finding& f) {
      return f.area == T(373) + "@I1@" && f.line == line && f.message == message;
    });
  };
  EXPECT_EQ(indi(9, T(181, "QUAY")), 1);                   // checked near the top
  // 4 header lines, INDI, NAME, the pairs and two QUAY lines: the last QUAY, then SEX.
  EXPECT_EQ(indi(2 * kPairs + 8, T(181, "QUAY")), 0);  // passed over far below
  EXPECT_EQ(indi(2 * kPairs + 9, T(208)), 1);          // the record goes on after the nesting
}

// ---------------------------------------------------------------------------------------------
// The one start of every run

TEST(StartNewAnalyse, ConfigFollowsTheHeaderUnlessChosen) {
  const auto h551r2 = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "3 _ADDENDUM", "4 VERS R2", "0 TRLR"});
  const auto h55 = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5", "0 TRLR"});
  const auto h555 = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.5", "0 TRLR"});
  const auto none = test::Lines({"0 HEAD", "0 TRLR"});
  struct Case {
    const LineTable* lines;
    RunChoice choice;
    bool by551;
    int addendum;
  };
  const Case cases[] = {
      {&h551r2, {}, true, 2},
      {&h55, {}, false, 0},
      {&h555, {}, true, 0},
      {&none, {}, true, 0},
      {&h551r2, {false, std::nullopt}, false, 2},  // a chosen version overrides the header's
      {&h551r2, {std::nullopt, 0}, true, 0},
      {&h55, {std::nullopt, 1}, true, 1},          // the addendum rules are rules of 5.5.1
      {&h55, {false, 1}, false, 1},
      {&none, {std::nullopt, 7}, true, 0},         // no such release
  };
  for (const Case& c : cases) {
    const RunConfig config = ConfigFor(HeaderVersionOf(ScanHeader(*c.lines)), c.choice);
    EXPECT_EQ(config.CheckBy_5_5_1, c.by551) << (*c.lines)[2] << " " << c.choice.by551.value_or(9);
    EXPECT_EQ(config.CheckAddendum, c.addendum) << (*c.lines)[2] << " " << c.choice.addendum.value_or(9);
  }
}

TEST(StartNewAnalyse, MakesTheRunFromTheHeaderAndShowsTheNotices) {
  test::German();
  struct Case {
    std::initializer_list<std::string> lines;
    RunChoice choice;
    Texts notices;
    bool label8;
  };
  const Case cases[] = {
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.5", "0 TRLR"}, {}, {T(482)}, true},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5", "0 TRLR"}, {}, {T(429)}, false},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5", "0 TRLR"}, {true, std::nullopt}, {}, true},
      {{"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "0 TRLR"}, {}, {}, false},
  };
  for (const Case& c : cases) {
    Texts shown;
    StartRequest request;
    request.input.lines = test::Lines(c.lines);
    request.choice = c.choice;
    request.options.synchronous = true;
    request.showNotice = [&](const std::string& text) { shown.push_back(text); };
    auto run = StartNewAnalyse(std::move(request));
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->Finished());
    EXPECT_EQ(shown, c.notices) << *(c.lines.begin() + 2);
    EXPECT_EQ(run->startNotices, c.notices);
    EXPECT_EQ(run->versionMismatch.load(), c.label8) << *(c.lines.begin() + 2);
  }
}

TEST(StartNewAnalyse, TheRunKeepsTheHeaderItWasGiven) {
  // The caller's scan (here of a 5.5 header) is the run's: the start and the driver do not read
  // the lines' header again.
  test::German();
  StartRequest request;
  request.input.lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8", "0 TRLR"});
  const auto given =
      std::make_shared<const HeaderModel>(ScanHeader(test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5", "0 TRLR"})));
  request.input.header = given;
  request.showNotice = [](const std::string&) {};
  auto run = MakeAnalysisRun(std::move(request));
  ASSERT_TRUE(run);
  EXPECT_EQ(&run->Header(), given.get());
  EXPECT_FALSE(run->Config().CheckBy_5_5_1);

  StartRequest scanned;
  scanned.input.lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "0 TRLR"});
  scanned.showNotice = [](const std::string&) {};
  auto own = MakeAnalysisRun(std::move(scanned));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->Header().version.value, "5.5.1");
}

TEST(StartNewAnalyse, NoticesGoToTheNoticeQueueByDefault) {
  test::German();
  FehlerHinweis().clear();
  StartRequest request;
  request.input.lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.5", "0 TRLR"});
  request.options.synchronous = true;
  auto run = StartNewAnalyse(std::move(request));
  ASSERT_TRUE(run);
  EXPECT_EQ(FehlerHinweis().snapshot(), (Texts{T(482)}));
  FehlerHinweis().clear();
}

}  // namespace
}  // namespace vnt
