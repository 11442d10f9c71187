// The analysis run: driver steps, whole-file checks, marks, record tasks, threads and their ends.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "AnalysisTestSupport.h"
#include "analysis/AnalysisRun.h"
#include "analysis/StartAnalysis.h"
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
  if (!options.analysisTasks) options.analysisTasks = [](Task) -> AnalysisTaskBody { return nullptr; };
  return options;
}

std::unique_ptr<AnalysisRun> RunSync(LineTable lines, RunConfig config = {true, 0}, AnalysisOptions options = {}) {
  options = WithoutAnalyses(std::move(options));
  options.synchronous = true;
  auto run = std::make_unique<AnalysisRun>(Input(std::move(lines)), config, test::German(), options);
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
  EXPECT_EQ(Short(run->Meldung.all()),
            (Texts{"7 " + T(575), "N 8 " + T(531), Closing(1)}));
  EXPECT_EQ(run->Meldung.all()[0].area, T(366) + "NOTE");
  EXPECT_EQ(run->AnalyseReady.load(), 1);
  EXPECT_FALSE(run->AnalyseIsRunning.load());
  EXPECT_TRUE(run->AllReady());
  EXPECT_TRUE(run->RowsPageShown.load());
  // A record task clears its go-on flag at its normal end and shows its full maximum.
  EXPECT_FALSE(run->PB[14].load());
  EXPECT_EQ(run->RowPosition[14].load(), run->RowMaximum[14].load());
}

TEST(AnalysisRun, NoteRecordNeedsText) {
  struct Case { std::string line; bool finding; };
  for (const Case& c : {Case{"0 @N1@ NOTE", true}, Case{"0 @N1@ NOTE   ", true}, Case{"0 @NOTE1@ NOTE", true},
                        Case{"0 @N1@ NOTE NOTE", false}, Case{"0 @N1@ NOTE text", false}}) {
    auto run = RunSync(Doc({c.line}));
    const auto findings = run->Meldung.all();
    EXPECT_EQ(findings.size(), c.finding ? 2u : 1u) << c.line;
  }
}

TEST(AnalysisRun, LocRecordsAreNotesWithoutTheAddendum) {
  static std::atomic<int> checked{0};
  checked = 0;
  AnalysisOptions options;
  options.recordChecks = [](RecordType type, const RunConfig&) -> RecordCheck {
    if (type != RecordType::LOC) return nullptr;
    return [](const CheckContext&, int, int, std::string_view) { ++checked; };
  };
  auto off = RunSync(Doc({"0 @L1@ _LOC", "0 @L2@ _loc"}), {true, 0}, options);
  EXPECT_EQ(Short(off->Meldung.all(), T(530)), (Texts{"N 7 " + T(531), "N 8 " + T(531), Closing(0) + " []"}));
  EXPECT_EQ(checked.load(), 0);
  auto on = RunSync(Doc({"0 @L1@ _LOC", "0 @L2@ _loc"}), {true, 2}, options);
  EXPECT_EQ(checked.load(), 2);
  EXPECT_EQ(on->Meldung.size(), 2u);  // the missing byte-order mark, the closing finding
}

TEST(AnalysisRun, RecordTasksCallTheirChecksWithAreaAndLine) {
  static std::mutex mutex;
  static std::vector<std::string> calls;
  calls.clear();
  AnalysisOptions options;
  options.recordChecks = [](RecordType, const RunConfig&) -> RecordCheck {
    return [](const CheckContext&, int level, int index, std::string_view area) {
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

TEST(AnalysisRun, MultimediaRecordsUseTheCheckOfTheVersion) {
  static std::atomic<int> by551{0}, by55{0};
  AnalysisOptions options;
  options.recordChecks = [](RecordType type, const RunConfig& config) -> RecordCheck {
    if (type != RecordType::OBJE) return nullptr;
    if (config.CheckBy_5_5_1) return [](const CheckContext&, int, int, std::string_view) { ++by551; };
    return [](const CheckContext&, int, int, std::string_view) { ++by55; };
  };
  RunSync(Doc({"0 @M1@ OBJE"}), {false, 0}, options);
  EXPECT_EQ(by55.load(), 1);
  EXPECT_EQ(by551.load(), 0);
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
      AnalysisRun told(Input(lines, c.lines[0] != withBom[0]), {true, c.addendum},
                       test::German(), Sync());
      told.Start();
      EXPECT_EQ(told.Meldung.size(), c.lines[0] == withBom[0] ? 2u : 1u);
    }
    expected.push_back(Closing(static_cast<int>(expected.size())) + " []");
    EXPECT_EQ(Short(run->Meldung.all(), "?"), expected) << c.lines[0] << " " << c.lines[5] << " " << c.lines.back();
  }
}

TEST(AnalysisRun, UnreadableUtf16CharLineIsJudgedByTheDriver) {
  using namespace std::string_literals;
  // UTF-16 (big-endian) bytes: the level is no number to the header check, which ends there.
  const std::string zeroChar = "\0" "1\0 \0C\0H\0A\0R\0 \0"s;
  auto accepted = RunSync(Doc({zeroChar + "U\0N\0I\0C\0O\0D\0E"s}));
  auto rejected = RunSync(Doc({zeroChar + "I\0B\0M"s}));
  EXPECT_EQ(accepted->Meldung.size(), 1u);
  ASSERT_EQ(rejected->Meldung.size(), 2u);
  EXPECT_EQ(rejected->Meldung.all()[0].message.substr(0, T(315).find('(')), T(315).substr(0, T(315).find('(')));
  EXPECT_EQ(rejected->Meldung.all()[0].line, 7);
}

TEST(AnalysisRun, WithoutHeaderNoTaskStarts) {
  auto run = RunSync(Doc({"0 @N1@ NOTE"}, false));
  EXPECT_EQ(Short(run->Meldung.all()),
            (Texts{"0 " + T(479), "0 " + T(480), "0 " + T(481), "0 " + T(64), Closing(4)}));
  EXPECT_FALSE(run->NoteRecordsReady.load());
  EXPECT_FALSE(run->RowsPageShown.load());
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
  static std::mutex mutex;
  static std::vector<std::string> calls;
  AnalysisOptions options = Sync();
  options.recordChecks = [](RecordType, const RunConfig&) -> RecordCheck {
    return [](const CheckContext&, int, int index, std::string_view area) {
      std::lock_guard lock(mutex);
      calls.push_back(std::to_string(index) + " " + std::string(area));
    };
  };
  LineTable lines = Doc({"0 @F1@ FAM", "1 HUSB @I2@", "0 @I1@ INDI", "1 FAMS @F1@", "0 @I2@ indi", "0 @N1@ NOTE",
                         "0 @F1@ FAM", "0 @S1@ SOUR"});
  calls.clear();
  auto own = RunSync(lines, {true, 0}, options);
  const std::vector<std::string> ownCalls = calls;
  calls.clear();
  AnalysisInput input = Input(lines);
  input.records = BuildRecordTable(input.lines).index;
  AnalysisRun withIndex(std::move(input), {true, 0}, test::German(), options);
  withIndex.Start();
  EXPECT_EQ(calls, ownCalls);
  EXPECT_EQ(withIndex.Meldung.all(), own->Meldung.all());
  EXPECT_EQ(withIndex.FAM, own->FAM);
  EXPECT_EQ(withIndex.INDI, own->INDI);
  EXPECT_EQ(own->INDI, (std::vector<std::uint8_t>{0, 1}));
}

TEST(AnalysisRun, EmptyLineTableStillEndsTheRun) {
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  auto run = RunSync(LineTable{});
  ASSERT_TRUE(run->Finished());
  const auto findings = run->Meldung.all();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].area, "AnalyseThread/Run");
  EXPECT_EQ(findings[0].category, FindingCategory::Error);
  EXPECT_EQ(Short({findings[1]}), (Texts{Closing(1)}));
  EXPECT_FALSE(run->AnalyseIsRunning.load());
}

TEST(AnalysisRun, FailingTaskIsReportedAndStillReady) {
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  AnalysisOptions options;
  options.analysisTasks = [](Task task) -> AnalysisTaskBody {
    if (task != Task::NoData) return nullptr;
    return [](AnalysisRun&, const CheckContext&) { throw std::runtime_error("kaputt"); };
  };
  options.recordChecks = [](RecordType type, const RunConfig&) -> RecordCheck {
    if (type != RecordType::REPO) return nullptr;
    return [](const CheckContext&, int, int, std::string_view) { throw std::runtime_error("check kaputt"); };
  };
  for (bool synchronous : {true, false}) {
    options.synchronous = synchronous;
    AnalysisRun run(Input(Doc({"0 @R1@ REPO", "0 @R2@ REPO"})), {true, 0}, test::German(), options);
    run.Start();
    run.Wait();
    ASSERT_TRUE(run.Finished());
    EXPECT_TRUE(run.AllReady());
    const auto findings = run.Meldung.all();
    EXPECT_EQ(Short(findings), (Texts{"0 kaputt", Closing(1)}));
    EXPECT_EQ(findings[0].area, "AnalyseNoData/Run");
  }
}

TEST(AnalysisRun, StopBeforeTheTasksSkipsThemButStillCloses) {
  AnalysisRun run(Input(Doc({"0 @N1@ NOTE"})), {true, 0}, test::German(), Sync());
  run.Stop();
  run.Start();
  EXPECT_EQ(Short(run.Meldung.all()), (Texts{"- 0 " + T(305), Closing(0)}));
  EXPECT_FALSE(run.NoteRecordsReady.load());
}

TEST(AnalysisRun, StopWhileTasksWorkJoinsThemAndCloses) {
  static std::atomic<bool> entered{false};
  entered = false;
  AnalysisOptions options;
  options.recordChecks = [](RecordType type, const RunConfig&) -> RecordCheck {
    if (type != RecordType::INDI) return nullptr;
    return [](const CheckContext& ctx, int, int, std::string_view) {
      entered = true;
      while (!ctx.stopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
  };
  AnalysisRun run(Input(Doc({"0 @I1@ INDI", "0 @I2@ INDI"})), {true, 0}, test::German(), WithoutAnalyses(options));
  run.Start();
  while (!entered) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(run.Finished());
  run.Stop();
  run.Wait();
  ASSERT_TRUE(run.Finished());
  EXPECT_EQ(run.Meldung.all().back().message, T(62, "0"));
  EXPECT_FALSE(run.AnalyseIsRunning.load());
}

TEST(AnalysisRun, StopButtonOfARowEndsOnlyThatTask) {
  static std::atomic<int> checked{0};
  checked = 0;
  AnalysisOptions options;
  options.synchronous = true;
  options.recordChecks = [](RecordType, const RunConfig&) -> RecordCheck {
    return [](const CheckContext&, int, int, std::string_view) { ++checked; };
  };
  AnalysisRun run(Input(Doc({"0 @I1@ INDI", "0 @F1@ FAM"})), {true, 0}, test::German(), options);
  run.PB[14].store(false);  // the individual records' row
  run.Start();
  EXPECT_EQ(checked.load(), 1);
  EXPECT_TRUE(run.IndividualRecordsReady.load());
  EXPECT_TRUE(run.Finished());
}

TEST(AnalysisRun, ProgressMaximumStaysBelow30000) {
  for (const auto& [count, maximum] : {std::pair{30000, 29999}, std::pair{30001, 3000}}) {
    LineTable lines = Doc({"0 @I1@ INDI"});
    while (static_cast<int>(lines.size()) < count) lines.append("1 NOTE x");
    auto run = RunSync(lines);
    EXPECT_EQ(run->RowMaximum[14].load(), maximum) << count;
    EXPECT_EQ(run->RowPosition[14].load(), maximum) << count;
  }
}

TEST(AnalysisRun, RefreshDataRows) {
  AnalysisRun run(Input(Doc({})), {}, test::German());
  EXPECT_TRUE(run.RefreshData(3, -1, 0));
  EXPECT_EQ(run.RowPosition[3].load(), 1);
  EXPECT_EQ(run.RowMaximum[3].load(), 1);
  run.PB[3].store(false);
  EXPECT_FALSE(run.RefreshData(3, 7, 9));
  EXPECT_EQ(run.RowPosition[3].load(), 7);
  EXPECT_FALSE(run.RefreshData(-1, -1, -1));
  EXPECT_TRUE(run.RowsPageShown.load());
  EXPECT_TRUE(run.RefreshData(-2, 5, 30));
  EXPECT_EQ(run.OverallMaximum.load(), 30);
}

// Many records with a finding each, run threaded (sliced) and synchronously.
std::vector<std::string> SortedTexts(AnalysisRun& run) {
  std::vector<std::string> out;
  for (const Finding& f : run.Meldung.all()) out.push_back(FindingText(f, test::German()));
  std::sort(out.begin(), out.end());
  return out;
}

TEST(AnalysisRun, ThreadedAndSynchronousRunsGiveTheSameFindings) {
  std::vector<std::string> body;
  for (int i = 0; i < 9000; ++i) {
    body.push_back("0 @I" + std::to_string(i) + "@ INDI");
    body.push_back("1 NAME x");
    if (i % 7 == 0) body.push_back("0 @N" + std::to_string(i) + "@ NOTE");
    if (i % 11 == 0) body.push_back("0 @F" + std::to_string(i) + "@ FAM");
  }
  AnalysisOptions options;
  options.recordChecks = [](RecordType, const RunConfig&) -> RecordCheck {
    return [](const CheckContext& ctx, int, int index, std::string_view area) {
      ctx.report(area, FindingCategory::Error, index + 1, "x");
    };
  };
  options.recordSlices = 4;
  const LineTable lines = Doc(body);
  AnalysisRun threaded(Input(lines), {true, 0}, test::German(), options);
  threaded.Start();
  threaded.Wait();
  options.synchronous = true;
  AnalysisRun synchronous(Input(lines), {true, 0}, test::German(), options);
  synchronous.Start();
  ASSERT_TRUE(threaded.Finished());
  EXPECT_EQ(SortedTexts(threaded), SortedTexts(synchronous));
  EXPECT_EQ(threaded.Meldung.all().back(), synchronous.Meldung.all().back());
  EXPECT_GT(threaded.AnalyseReady.load(), 9000);
}

TEST(AnalysisRun, SampleFilesRunToTheirClosingFindingThreadedAndSynchronous) {
  for (const char* name : {"555SAMPLE.GED", "TGC55C.ged", "allged.ged", "royal92.ged"}) {
    const std::string text = test::ReadSample(name);
    ASSERT_FALSE(text.empty()) << name;
    const LineTable lines = LineTable::FromText(text);
    AnalysisRun threaded(Input(lines), {true, 0}, test::German(), {});
    threaded.Start();
    threaded.Wait();
    // With the analyses plugged in: threads change the order of the findings, never the findings.
    AnalysisOptions withAnalyses;
    withAnalyses.synchronous = true;
    AnalysisRun synchronous(Input(lines), {true, 0}, test::German(), withAnalyses);
    synchronous.Start();
    ASSERT_TRUE(threaded.Finished()) << name;
    EXPECT_EQ(threaded.Meldung.all().back().category, FindingCategory::None) << name;
    EXPECT_EQ(SortedTexts(threaded), SortedTexts(synchronous)) << name;
  }
}

TEST(StartNewAnalyse, MakesARunWithTheScanResultAndRunsIt) {
  test::German();  // the run takes the current text table, so it must hold the German texts
  std::string shown;
  StartRequest request;
  request.input.lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.5", "0 TRLR"});
  request.options.synchronous = true;
  request.config = RunConfig{true, 0};
  request.showNotice = [&](const std::string& text) { shown = text; };
  auto run = StartNewAnalyse(std::move(request));
  ASSERT_TRUE(run);
  EXPECT_TRUE(run->Finished());
  EXPECT_EQ(shown, T(482));
  EXPECT_TRUE(run->Label8Visible.load());
}

}  // namespace
}  // namespace vnt
