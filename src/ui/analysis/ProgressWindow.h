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
  void pushButtonAnalyseAction(int row);
  void pushButtonStopAllAction();
  void infoButtonAction(int row);

  QStackedWidget* pagePanel1() const { return pages_; }
  QProgressBar* progressBar1() const { return overall_; }
  QProgressBar* progressBarAnalyse(int row) const { return bars_.at(static_cast<std::size_t>(row)); }
  QPushButton* pushButtonAnalyse(int row) const { return stops_.at(static_cast<std::size_t>(row)); }
  QPushButton* infoButton(int row) const { return infos_.at(static_cast<std::size_t>(row)); }
  QPushButton* pushButtonStopAll() const { return stopAll_; }
  // The row's stop button carries the running mark.
  bool rowMarked(int row) const { return marked_.at(static_cast<std::size_t>(row)); }

 private:
  void buildControls();
  void setMark(int row, bool on);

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
