// A language loaded on the GUI thread while a run works: the run and the error handler read
// snapshots of the texts, so nothing races (this test is run under ThreadSanitizer too) and the
// run's findings keep the language the run was started with.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "FailureWatch.h"
#include "AnalysisTestSupport.h"
#include "analysis/StartAnalysis.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/WindowFlags.h"

namespace vnt {
namespace {

TEST(RunTexts, ALanguageLoadedDuringARunChangesNoTextOfTheRun) {
  const TextList german = test::German();
  QTemporaryDir folder;
  SetRunLogFolder(folder.path().toStdString());
  const std::string savedLanguage = AktuelleSprache();
  Window1Open = true;  // failures are reported, and read the texts, only while the main window is open

  LineTable lines = test::Lines({"0 HEAD", "1 GEDC", "2 VERS 5.5.1", "1 CHAR UTF-8"});
  for (int i = 0; i < 12000; ++i) lines.append("0 @I" + std::to_string(i) + "@ INDI");
  lines.append("0 TRLR");

  std::atomic<bool> started{false};
  test::FailureCollector failures;  // the check's failures are the point here
  StartRequest request;
  request.input.lines = lines;
  request.choice = {true, 0};
  request.options.recordsPerChunk = 1000;
  request.options.recordChecks = [&started](RecordType, const RunConfig&) -> RecordCheckFn {
    return [&started](const CheckContext& ctx, int, int index, std::string_view area) {
      started = true;
      if (index % 400 == 0) throw std::runtime_error("kaputt");  // the error handler reads its texts
      ctx.error(area, index, 575);
    };
  };
  request.showNotice = [](const std::string&) {};
  auto run = StartNewAnalyse(std::move(request));
  ASSERT_TRUE(run);
  while (!started) std::this_thread::yield();

  const BuiltInLanguage* english = FindBuiltInLanguage("English");
  ASSERT_NE(english, nullptr);
  const std::string englishText = english->text();
  for (int k = 0; k < 6 && !run->Finished(); ++k) {
    LoadLanguageProperties({}, englishText);
    LoadLanguageProperties({}, GermanLanguageText());
  }
  LoadLanguageProperties({}, englishText);
  run->Wait();

  ASSERT_TRUE(run->Finished());
  EXPECT_NE(Text(575), german[575]);  // the language did change
  int checked = 0;
  for (const Finding& f : run->findings.all())
    if (f.area.rfind(german[373], 0) == 0) {  // the record check's findings
      EXPECT_EQ(f.message, german[575]);
      ++checked;
    }
  EXPECT_GT(checked, 10000);
  EXPECT_EQ(run->findings.all().back().message, WithVars(german[62], std::to_string(run->errorCount.load())));

  Window1Open = false;
  FehlerHinweis().clear();
  EditLanguageStrings().assign(1001, {});
  SetLanguages();
  AktuelleSprache() = savedLanguage;
}

}  // namespace
}  // namespace vnt
