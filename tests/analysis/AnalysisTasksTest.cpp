// The line-level, header and reference analyses as tasks of a run: each reports on its own row,
// ends with its ready flag on every path, and reads only the run's snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FailureWatch.h"
#include "AnalysisTestSupport.h"
#include "analysis/AnalysisRun.h"
#include "analysis/StartAnalysis.h"

namespace vnt {
namespace {

using test::T;

// The analysis tasks and their progress rows.
constexpr std::pair<Task, int> kAnalysisTasks[] = {{Task::IndividualTags, 4}, {Task::SOUR, 10}, {Task::SUBM, 11},
                                                   {Task::AT_Zeichen, 0},     {Task::NoData, 6}, {Task::Encoding, 1},
                                                   {Task::GegenseitigeVerweise, 3}};

// A document that gives every analysis something to report.
LineTable Sample() {
  return test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "2 FORM LINEAGE-LINKED", "1 CHAR UTF-8",
                      "0 @I1@ INDI", "1 NAME A\tB /C/", "1 _X y", "1 FAMC @F1@", "1 BIRT", "1 NOTE J\xE4rg",
                      "0 TRLR"});
}

std::shared_ptr<AnalysisRun> Start(LineTable lines, AnalysisOptions options) {
  test::German();
  StartRequest request;
  request.input.lines = std::move(lines);
  request.choice = {true, 0};
  request.options = std::move(options);
  request.showNotice = [](const std::string&) {};
  return StartNewAnalyse(std::move(request));
}

std::vector<std::string> Messages(const AnalysisRun& run) {
  std::vector<std::string> out;
  for (const Finding& f : run.findings.all()) out.push_back(f.message);
  return out;
}

bool Has(const std::vector<std::string>& messages, const std::string& message) {
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

TEST(AnalysisTasks, EachAnalysisReportsOnItsRowAndEnds) {
  AnalysisOptions options;
  options.synchronous = true;
  const auto run = Start(Sample(), options);
  ASSERT_TRUE(run && run->Finished());
  const auto messages = Messages(*run);
  EXPECT_TRUE(Has(messages, T(602)));                                // characters
  EXPECT_TRUE(Has(messages, T(510)));                                // encoding
  EXPECT_TRUE(Has(messages, "1 _X y"));                              // user tags
  EXPECT_TRUE(Has(messages, T(511, "BIRT") + " (Grammar Rules; Page 10)"));  // tags without data
  EXPECT_TRUE(Has(messages, T(322)));                                // header source
  EXPECT_TRUE(Has(messages, T(325)));                                // header submitter
  EXPECT_TRUE(Has(messages, T(282, "@F1@")));                        // references
  EXPECT_TRUE(Has(messages, T(365, "@I1@", "@F1@")));                // family links
  for (const auto& [task, row] : kAnalysisTasks) {
    (void)row;
    EXPECT_TRUE(run->taskEnded[task].load()) << TaskName(task);
    EXPECT_FALSE(run->goOn[task].load()) << TaskName(task);
    EXPECT_EQ(run->taskPosition[task].load(), run->taskMaximum[task].load()) << TaskName(task);
  }
}

TEST(AnalysisTasks, AFailingAnalysisIsAFindingAndTheRunStillEnds) {
  AnalysisOptions options;
  options.synchronous = true;
  options.analysisTasks = [](Task task) -> AnalysisTaskBody {
    if (task == Task::NoData)
      return +[](AnalysisRun&, const CheckContext&) { throw std::runtime_error("kaputt"); };
    return AnalysisTaskFor(task);
  };
  test::FailureCollector failures;
  const auto run = Start(Sample(), options);
  ASSERT_TRUE(run && run->Finished());
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"AnalyseNoData/Run"});
  EXPECT_TRUE(run->AllReady());
  const auto findings = run->findings.all();
  EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
    return f.area == "AnalyseNoData/Run" && f.category == FindingCategory::Error && f.message == "kaputt";
  }));
  EXPECT_TRUE(Has(Messages(*run), T(602)));  // the others went on
  EXPECT_EQ(findings.back().category, FindingCategory::None);
}

TEST(AnalysisTasks, AnalysesReadTheRunsSnapshotWhileTheDocumentChanges) {
  AnalysisOptions sync;
  sync.synchronous = true;
  auto expected = Messages(*Start(Sample(), sync));

  LineTable document = Sample();
  const auto run = Start(document, {});
  // An edit of the document while the tasks work: the run keeps the lines it was given.
  document.removeIf([](std::size_t index, std::string_view) { return index > 0; });
  document.set(0, "1 X");
  run->Wait();
  ASSERT_TRUE(run->Finished());
  auto found = Messages(*run);
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace vnt
