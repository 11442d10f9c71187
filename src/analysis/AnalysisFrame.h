#pragma once
// What the line-level, header and reference analyses share: the progress slot of a task, the
// progress scale and the head of a pass, and the failure report. An analysis is a plain function
// over a CheckContext and its ProgressSlot; it runs without threads in tests and as one task of a
// run in the program.
#include <atomic>
#include <cstdint>
#include <string_view>

#include "checks/CheckContext.h"

namespace vnt {

// One task's progress row as an analysis sees it. An implementation stores what it is told and
// answers the row's go-on flag; the run's adapter writes the run's row, tests use LocalProgress.
class ProgressSlot {
 public:
  virtual ~ProgressSlot() = default;
  // Stores the position and the maximum (the row keeps at least 1 of each) and answers the go-on flag.
  virtual bool refresh(int position, int maximum) = 0;
  virtual bool goOn() const = 0;
  virtual void clearGoOn() = 0;
  // Whether the run is between its header check and its count (progress is reported only then).
  virtual bool runOn() const = 0;
};

// A slot of its own, for tests and for work that reports to no window.
class LocalProgress final : public ProgressSlot {
 public:
  bool refresh(int position, int maximum) override {
    this->position = position;
    this->maximum = maximum;
    ++calls;
    return goOnFlag.load();
  }
  bool goOn() const override { return goOnFlag.load(); }
  void clearGoOn() override { goOnFlag.store(false); }
  bool runOn() const override { return running; }

  int position = 1;
  int maximum = 1;
  int calls = 0;
  bool running = true;
  std::atomic<bool> goOnFlag{true};
};

// The smallest power of ten d for which count / d is below 30000.
std::int64_t ProgressDivisor(std::int64_t count);

// The progress of one task over a count: the scale, the head of each pass and the end.
class PassFrame {
 public:
  PassFrame(const CheckContext& ctx, ProgressSlot& slot, std::int64_t count);
  // The frame keeps the context it reads the stop from: a temporary one would be gone by the
  // first head.
  PassFrame(const CheckContext&& ctx, ProgressSlot& slot, std::int64_t count) = delete;

  // The head of a pass before element `index`: false ends the pass (the run was stopped or the
  // row's go-on flag cleared). While the run is on, the scaled position goes to the row whenever
  // it changes, so a pass makes at most about 30000 calls however long it is.
  bool head(std::int64_t index);
  // Only the stop tests of a head, without progress.
  bool goOn() const { return !ctx_->stopRequested() && slot_->goOn(); }
  // The end of the task: the row shows its maximum and, unless it was stopped, its go-on flag is
  // cleared.
  void end();

  std::int64_t divisor() const { return divisor_; }
  int maximum() const { return maximum_; }

 private:
  const CheckContext* ctx_;
  ProgressSlot* slot_;
  std::int64_t divisor_;
  int maximum_;
  std::int64_t lastPosition_ = -1;
};

// The catch-all of an analysis: hands the exception in flight to the error handler under
// `location` and records it as an error finding (area the location, line 0, the exception's
// message), so that the run's result does not look complete.
void ReportAnalysisFailure(const CheckContext& ctx, std::string_view location);

}  // namespace vnt
