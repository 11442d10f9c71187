#include "analysis/RunSignals.h"

#include "analysis/AnalysisRun.h"
#include "platform/PostCall.h"

namespace vnt {

RunSignals::RunSignals(std::shared_ptr<AnalysisRun> run, QObject* parent) : QObject(parent), run_(std::move(run)) {
  holdBack_.setSingleShot(true);
  holdBack_.setTimerType(Qt::PreciseTimer);
  connect(&holdBack_, &QTimer::timeout, this, &RunSignals::emitChanges);
  // A posted call dies with this object, so a wake that comes late reaches nothing.
  if (run_) run_->setObserver([this] { platform::postCall(this, [this] { woken(); }); });
}

RunSignals::~RunSignals() {
  if (run_) run_->setObserver({});
}

void RunSignals::woken() {
  if (holdBack_.isActive()) return;
  const qint64 since = lastEmitted_.isValid() ? lastEmitted_.elapsed() : kIntervalMs;
  if (since < kIntervalMs) {
    holdBack_.start(static_cast<int>(kIntervalMs - since));
    return;
  }
  emitChanges();
}

void RunSignals::emitChanges() {
  holdBack_.stop();
  if (!run_) return;
  // While changes keep coming, this comes back for them after the interval and the run wakes
  // nobody meanwhile: one wake of this thread per change carried, not two.
  unsigned changes = run_->takeChanges(true);
  // Nothing came since the last time: the next change wakes this again (and one that came just
  // now is taken now).
  if (changes == 0) changes = run_->takeChanges(false);
  if (changes == 0) return;
  lastEmitted_.start();
  holdBack_.start(kIntervalMs);
  emit changed(changes);
}

}  // namespace vnt
