#pragma once
// Carries the changes of one analysis run to the thread this object lives on (the GUI thread).
// The run wakes it from whatever thread made a change; it emits `changed` there by a queued call,
// at most once per interval: the first change after a quiet spell at once, the ones that follow
// gathered until the interval has passed. The run's end is never held back longer than that.
// While changes keep coming it takes them each interval by itself, and the run wakes it no more.
// Destroying it detaches it from the run, which may go on working.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

namespace vnt {

class AnalysisRun;

class RunSignals : public QObject {
  Q_OBJECT

 public:
  // Ten changes a second, the progress window's own pace: each repaints its bars and the lists,
  // and every repaint of a window costs the GUI thread a round trip to the display and a flush.
  static constexpr int kIntervalMs = 100;

  explicit RunSignals(std::shared_ptr<AnalysisRun> run, QObject* parent = nullptr);
  ~RunSignals() override;
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

  const std::shared_ptr<AnalysisRun>& run() const { return run_; }

 signals:
  // What changed since the last emission (RunChange bits, never 0).
  void changed(unsigned changes);

 private:
  void woken();
  void emitChanges();

  std::shared_ptr<AnalysisRun> run_;
  QTimer holdBack_;
  QElapsedTimer lastEmitted_;
};

}  // namespace vnt
