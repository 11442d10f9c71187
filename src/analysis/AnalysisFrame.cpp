/*
 * Scales a pass's element index down to a progress position, writes it to the task's slot, and
 * turns a caught exception into an error finding. A pass asks head() before each element and stops
 * on false; end() follows the last pass.
 */
#include "analysis/AnalysisFrame.h"

#include <exception>
#include <string>

#include "core/ErrorHandler.h"
#include "document/RecordTableBuild.h"

namespace vnt {

std::int64_t ProgressDivisor(std::int64_t count) { return ProgressScaleFor(count).faktor; }

// maximum_ is computed from divisor_, so divisor_ must stay declared before it.
PassFrame::PassFrame(const CheckContext& ctx, ProgressSlot& slot, std::int64_t count)
    : ctx_(&ctx), slot_(&slot), divisor_(ProgressDivisor(count)), maximum_(static_cast<int>(count / divisor_)) {}

bool PassFrame::head(std::int64_t index) {
  if (ctx_->stopRequested()) return false;
  if (!slot_->runOn()) return true;
  const std::int64_t position = index / divisor_;
  // With divisor 10, indices 20 to 29 share position 2: the first writes the row, the others only
  // read the flag.
  if (position == lastPosition_) return slot_->goOn();
  lastPosition_ = position;
  return slot_->refresh(static_cast<int>(position), maximum_);
}

void PassFrame::end() {
  if (ctx_->stopRequested() || !slot_->runOn()) return;
  if (slot_->refresh(maximum_, maximum_)) slot_->clearGoOn();
}

void ReportAnalysisFailure(const CheckContext& ctx, std::string_view location) {
  std::string message;
  try {
    // Rethrows to recover the exception's type, so call this only inside a catch handler; with
    // none in flight, the program terminates.
    throw;
  } catch (const std::exception& e) {
    message = e.what();
    Fehlerbehandlung(message, location, &e, false);
  } catch (...) {
    Fehlerbehandlung("", location, nullptr, false);
  }
  try {
    // The finding's area is the location's first line (the rest holds working values).
    ctx.quote(location.substr(0, location.find('\n')), FindingCategory::Error, -1, message);
  } catch (...) {
  }
}

}  // namespace vnt
