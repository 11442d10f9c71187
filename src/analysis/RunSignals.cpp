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
  lastEmitted_.start();
  // Taking the changes re-arms the run's wake: what changes from here on is carried next time.
  const unsigned changes = run_ ? run_->takeChanges() : 0u;
  if (changes != 0) emit changed(changes);
}

}  // namespace vnt
