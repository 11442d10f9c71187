#pragma once
// A run of the results window held mid-way, so that a test acts while the run is certainly going
// on: every run the window starts while a HeldRun lives has no checks but one task, which records
// what `early` records through the run's check context, waits until the test releases it (or the
// run is stopped), and then records what `late` records. The driver's own header checks still run.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "TestServices.h"
#include "analysis/AnalysisRun.h"

namespace vnt::test {

class HeldRun {
 public:
  using Findings = std::function<void(const CheckContext& ctx)>;

  explicit HeldRun(Findings early = {}, Findings late = {}) : state_(std::make_shared<State>()) {
    state_->early = std::move(early);
    state_->late = std::move(late);
    ChangeServices([state = state_](Services& seam) {
      seam.analysisOptions = [state](AnalysisOptions& options) {
        options.recordChecks = [](RecordType, const RunConfig&) { return RecordCheckFn(); };
        options.analysisTasks = [state](Task task) -> AnalysisTaskFn {
          if (task != Task::NoData) return nullptr;
          return [state](AnalysisRun& run, const CheckContext& ctx) {
            // Straight into the run's store (not the task's batch), and a change that the window sees.
            if (state->early) state->early(ctx.withSink(run.findings));
            run.RefreshData(Task::NoData, 1, 2);
            state->held = true;
            // The task's own thread waits; the test waits on held() and the run's signals.
            while (!state->released && !ctx.stopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state->stopped = ctx.stopRequested();
            if (!state->stopped && state->late) state->late(ctx);
          };
        };
      };
    });
  }
  // A run still held goes on; later runs are the window's usual ones.
  ~HeldRun() {
    release();
    ChangeServices([](Services& seam) { seam.analysisOptions = nullptr; });
  }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  // The task has recorded its early findings and waits.
  bool held() const { return state_->held; }
  // The run was stopped while the task waited (it then recorded nothing late).
  bool stoppedWhileHeld() const { return state_->stopped; }
  void release() { state_->released = true; }

 private:
  struct State {
    Findings early, late;
    std::atomic<bool> held{false}, released{false}, stopped{false};
  };
  std::shared_ptr<State> state_;
};

}  // namespace vnt::test
