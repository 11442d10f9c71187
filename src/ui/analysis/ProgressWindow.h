#pragma once
// The progress window (AnalyseStatus): one row per task of a run with its bar, "Stop" and "?"
// buttons, "Stop all", and the overall bar of the driver's own pass. It repaints from the run's
// values whenever the run signals a change; the stop buttons clear the run's go-on flags. It closes
// itself when the run signals its end or the signals go (the results window closed or started
// another run). One instance (SingleWindow<ProgressWindow>::replace); no window slot, no closing
// keys, its fixed texts stay on a change of language. GUI thread only.
#include <array>
#include <memory>

#include "ui/platform/ToolWindow.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vnt {
class AnalysisRun;
class RunSignals;
}

namespace vnt::ui {

class ProgressWindow : public ToolWindow {
  Q_OBJECT
 public:
  static constexpr int kRows = 22;
  // Shows the progress of the run that `runSignals` carries, beside the results window.
  ProgressWindow(QWidget* results, RunSignals& runSignals);

  // Shows what changed in the run (RunChange bits); closes the window at the run's end.
  void showProgress(unsigned changes);
  void PushButtonAnalyse_Action(int row);
  void PushButtonStopAll_Action();
  void InfoButton_Action(int row);

  QStackedWidget* PagePanel1() const { return pages_; }
  QProgressBar* ProgressBar1() const { return overall_; }
  QProgressBar* ProgressBarAnalyse(int row) const { return bars_.at(static_cast<std::size_t>(row)); }
  QPushButton* PushButtonAnalyse(int row) const { return stops_.at(static_cast<std::size_t>(row)); }
  QPushButton* InfoButton(int row) const { return infos_.at(static_cast<std::size_t>(row)); }
  QPushButton* PushButtonStopAll() const { return stopAll_; }
  // The row's stop button carries the running mark.
  bool rowMarked(int row) const { return marked_.at(static_cast<std::size_t>(row)); }

 private:
  void BuildControls();
  void SetMark(int row, bool on);

  std::shared_ptr<AnalysisRun> run_;
  QStackedWidget* pages_ = nullptr;
  QProgressBar* overall_ = nullptr;
  QPushButton* stopAll_ = nullptr;
  std::array<QLabel*, kRows> labels_{};
  std::array<QProgressBar*, kRows> bars_{};
  std::array<QPushButton*, kRows> stops_{};
  std::array<QPushButton*, kRows> infos_{};
  std::array<bool, kRows> marked_{};
};

}  // namespace vnt::ui
