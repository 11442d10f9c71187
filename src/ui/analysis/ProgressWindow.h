#pragma once
// The progress window (AnalyseStatus): one row per task of a run with its bar, "Stop" and "?"
// buttons, "Stop all", and the overall bar of the driver's own pass. Its timer reads the run's
// atomics every 100 ms; the stop buttons clear the run's go-on flags. It closes itself at the first
// tick after the run has ended or the results window has closed. GUI thread only.
#include <QWidget>
#include <array>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace vnt {
class AnalysisRun;
}

namespace vnt::ui {

class ProgressWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRows = 22;
  ProgressWindow(QWidget* results, std::shared_ptr<AnalysisRun> run);

  void Timer1_Action();
  void PushButtonAnalyse_Action(int row);
  void PushButtonStopAll_Action();
  void InfoButton_Action(int row);

  QStackedWidget* PagePanel1() const { return pages_; }
  QProgressBar* ProgressBar1() const { return overall_; }
  QProgressBar* ProgressBarAnalyse(int row) const { return bars_.at(static_cast<std::size_t>(row)); }
  QPushButton* PushButtonAnalyse(int row) const { return stops_.at(static_cast<std::size_t>(row)); }
  QPushButton* InfoButton(int row) const { return infos_.at(static_cast<std::size_t>(row)); }
  QPushButton* PushButtonStopAll() const { return stopAll_; }
  QTimer* Timer1() const { return timer_; }
  // The row's stop button carries the running mark.
  bool rowMarked(int row) const { return marked_.at(static_cast<std::size_t>(row)); }

 private:
  void BuildControls();
  void SetMark(int row, bool on);

  std::shared_ptr<AnalysisRun> run_;
  QStackedWidget* pages_ = nullptr;
  QProgressBar* overall_ = nullptr;
  QPushButton* stopAll_ = nullptr;
  QTimer* timer_ = nullptr;
  std::array<QLabel*, kRows> labels_{};
  std::array<QProgressBar*, kRows> bars_{};
  std::array<QPushButton*, kRows> stops_{};
  std::array<QPushButton*, kRows> infos_{};
  std::array<bool, kRows> marked_{};
};

// Shows the progress window of `run` beside the results window (a window of an earlier run that is
// still open is closed first).
ProgressWindow* ShowProgressWindow(QWidget* results, std::shared_ptr<AnalysisRun> run);
// The progress window when one is open, else null.
ProgressWindow* OpenAnalyseStatus();

}  // namespace vnt::ui
