// How a run tells its observer about changes: one wake per take, and the queued, paced signal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <vector>

#include "AnalysisTestSupport.h"
#include "EventCounts.h"
#include "TestFiles.h"
#include "analysis/AnalysisRun.h"
#include "analysis/RunSignals.h"
#include "analysis/StartAnalysis.h"

namespace vnt {
namespace {

std::shared_ptr<AnalysisRun> MakeRun(LineTable lines, AnalysisOptions options = {}) {
  test::German();
  StartRequest request;
  request.input.lines = std::move(lines);
  request.options = std::move(options);
  request.showNotice = [](const std::string&) {};
  return MakeAnalysisRun(std::move(request));
}

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "vnt_tests_analysis";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

TEST(RunObserver, IsWokenOncePerTakeAndNeverAfterItLeft) {
  auto run = MakeRun(LineTable::FromText("0 HEAD\n0 TRLR\n"));
  std::atomic<int> wakes{0};
  run->RefreshData(Task::NoData, 1, 10);  // before anyone watches
  run->setObserver([&wakes] { ++wakes; });
  EXPECT_EQ(wakes.load(), 1);  // what changed before is woken at once
  run->RefreshData(Task::NoData, 2, 10);
  run->ShowTaskRows();
  EXPECT_EQ(wakes.load(), 1);  // still waiting to be taken: no second wake
  EXPECT_EQ(run->takeChanges(), unsigned{kProgressMoved});
  EXPECT_EQ(run->takeChanges(), 0u);
  run->Record("a", FindingCategory::Error, 0, 302);
  EXPECT_EQ(wakes.load(), 2);
  run->RefreshData(Task::NoData, 3, 10);
  EXPECT_EQ(run->takeChanges(), unsigned{kFindingsAdded | kProgressMoved});

  // An observer that comes back by itself is not woken until a take finds nothing and re-arms.
  EXPECT_EQ(run->takeChanges(true), 0u);
  run->RefreshData(Task::NoData, 4, 10);
  run->Record("a", FindingCategory::Error, 0, 302);
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(run->takeChanges(true), unsigned{kFindingsAdded | kProgressMoved});
  EXPECT_EQ(run->takeChanges(true), 0u);
  EXPECT_EQ(run->takeChanges(false), 0u);
  run->RefreshData(Task::NoData, 5, 10);
  EXPECT_EQ(wakes.load(), 3);
  EXPECT_EQ(run->takeChanges(), unsigned{kProgressMoved});

  run->setObserver({});
  run->Record("a", FindingCategory::Error, 0, 302);
  EXPECT_EQ(wakes.load(), 3);
}

// A threaded run on a real file: the window side gets few signals, spaced by the interval, the
// last one the run's end, and by then every finding is in the store.
TEST(RunSignals, AThreadedRunIsCarriedPacedToItsEnd) {
  EnsureApplication();
  const std::string text = test::ReadSample("royal92.ged");
  ASSERT_FALSE(text.empty());
  auto run = MakeRun(LineTable::FromText(text));
  RunSignals runSignals(run);
  std::vector<qint64> at;
  std::vector<unsigned> changes;
  std::size_t findingsAtEnd = 0;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&runSignals, &RunSignals::changed, [&](unsigned what) {
    at.push_back(clock.elapsed());
    changes.push_back(what);
    if (what & kRunEnded) findingsAtEnd = run->findings.size();
  });
  run->Start();
  while (!(changes.empty() ? 0u : changes.back() & kRunEnded) && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  run->Wait();
  ASSERT_FALSE(changes.empty());
  EXPECT_NE(changes.back() & kRunEnded, 0u);
  EXPECT_EQ(findingsAtEnd, run->findings.size());
  EXPECT_TRUE(run->findings.all().back().category == FindingCategory::None);
  unsigned seen = 0;
  for (std::size_t k = 0; k < changes.size(); ++k) {
    EXPECT_NE(changes[k], 0u);
    seen |= changes[k];
    if (k > 0) {
      EXPECT_GE(at[k] - at[k - 1], RunSignals::kIntervalMs - 2) << k;
    }
  }
  EXPECT_EQ(seen, unsigned{kFindingsAdded | kProgressMoved | kRunEnded});
  // Nothing more comes once the end was carried.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 3 * RunSignals::kIntervalMs);
  EXPECT_NE(changes.back() & kRunEnded, 0u);
}

// While changes keep coming, the signals come back for them each interval without being woken
// (each wake is a posted call to the GUI thread).
TEST(RunSignals, ChangesThatKeepComingAreCarriedWithoutAWakeEach) {
  EnsureApplication();
  auto run = MakeRun(LineTable::FromText("0 HEAD\n0 TRLR\n"));
  RunSignals runSignals(run);
  test::EventCounts count({&runSignals});
  int carried = 0;
  QObject::connect(&runSignals, &RunSignals::changed, [&](unsigned what) {
    EXPECT_EQ(what, unsigned{kProgressMoved});
    ++carried;
    run->RefreshData(Task::NoData, carried, 100);  // the next change, carried next time
  });
  run->RefreshData(Task::NoData, 0, 100);
  QElapsedTimer clock;
  clock.start();
  while (carried < 6 && clock.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_EQ(carried, 6);
  EXPECT_EQ(count.of(QEvent::MetaCall), 1);
}

// The observer goes while the run still works: the run ends without reaching it.
TEST(RunSignals, ARunOutlivesItsSignals) {
  EnsureApplication();
  auto run = MakeRun(LineTable::FromText(test::ReadSample("allged.ged")));
  int emitted = 0;
  {
    RunSignals runSignals(run);
    QObject::connect(&runSignals, &RunSignals::changed, [&emitted](unsigned) { ++emitted; });
    run->Start();
  }
  run->Wait();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 3 * RunSignals::kIntervalMs);
  EXPECT_EQ(emitted, 0);
  EXPECT_TRUE(run->Finished());
}

}  // namespace
}  // namespace vnt
