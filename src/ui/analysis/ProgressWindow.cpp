/*
 * Shows how far a running analysis has come and lets the user stop single tasks or all of them.
 * Signals from the run lead to showProgress, which reads the run's current state afresh and draws
 * either one overall bar or a bar for each row. The stop buttons act in the other direction,
 * through StopTask on the same run. The window closes itself once the run has ended or its signal
 * object is destroyed.
 */
#include "ui/analysis/ProgressWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "analysis/AnalysisRun.h"
#include "analysis/RunSignals.h"
#include "ui/analysis/AnalysisInfoWindow.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {
namespace {

// Only the label's position is stored; buildControls derives the bar and both buttons from it by
// fixed offsets. A row off the page has left 385, past the fixed window width of 340, yet its
// controls are still created, so the control arrays have no gaps.
struct RowPlace {
  const char* label;
  bool onPage;  // on the rows page; else on the window, beyond its right edge (never seen)
  int left;
  int top;
};

// The rows by progress row number: label text, where the row stands and its label's left and top.
constexpr std::array<RowPlace, ProgressWindow::kRows> kRowPlaces = {{
    {"Analyse @", true, 20, 5},            {"Analyse Encodings", true, 20, 30},
    {"Analyse FAM", false, 385, 60},       {"Analyse <->", true, 20, 58},
    {"Analyse _TAG", true, 20, 86},        {"Analyse LOC", false, 385, 148},
    {"Analyse NoData", true, 20, 114},     {"Analyse NOTE", false, 385, 205},
    {"Analyse OBJE", false, 385, 233},     {"Analyse REPO", false, 385, 261},
    {"Analyse SOUR", false, 385, 95},      {"Analyse SUBM", false, 385, 123},
    {"Analyse SUBN", false, 385, 337},     {"Analyse FAM_RECORD", true, 20, 142},
    {"Analyse INDI_RECORD", true, 20, 170}, {"Analyse LOC_RECORD", true, 20, 198},
    {"Analyse OBJE_RECORD", true, 20, 226}, {"Analyse NOTE_RECORD", true, 20, 254},
    {"Analyse REPO_RECORD", true, 20, 282}, {"Analyse SOUR_RECORD", true, 20, 310},
    {"Analyse SUBM_RECORD", true, 20, 338}, {"Analyse SUBN_RECORD", true, 20, 366},
}};

// Shows `value` of `maximum` on `bar`. A progress bar paints at once on a new value; with its
// updates off it only asks for a paint, which the toolkit merges with the others of the window.
void showOnBar(QProgressBar* bar, int value, int maximum) {
  // An unchanged bar is left alone, so a tick without progress on it asks for no paint.
  if (bar->maximum() == maximum && bar->value() == value) return;
  bar->setUpdatesEnabled(false);
  // The maximum goes first because QProgressBar ignores a value outside its range: going from 100
  // of 100 to 150 of 200, the 150 would be dropped if it were set before the 200.
  bar->setMaximum(maximum);
  bar->setValue(value);
  bar->setUpdatesEnabled(true);  // asks for the paint
}

}  // namespace

ProgressWindow::ProgressWindow(QWidget* results, RunSignals& runSignals)
    : ToolWindow({"AnalyseStatus", ToolWindowTraits::kNoSlot, false},
                 Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      run_(runSignals.run()) {
  setWindowTitle("Analyse Status");
  setFixedSize(340, 430);
  buildControls();
  if (results) {
    const QRect r = results->frameGeometry();
    // Stands left of the results window, overlapping it slightly, or at its right edge if there is
    // no room. Results at left 500 give 190; at left 200 with width 900 the sum is -110, so the
    // window goes to 1100.
    int left = r.left() - 310;
    if (left < 0) left = r.left() + r.width();
    move(left, r.top() + 50);
  }
  connect(&runSignals, &RunSignals::changed, this, &ProgressWindow::showProgress);
  // No more signals: the results window has closed or started another run.
  connect(&runSignals, &QObject::destroyed, this, &QWidget::close);
  opened();
  show();
  // No signal may have come yet, so the first state is drawn here. This follows show(), so that a
  // run already finished closes the window again.
  showProgress(0);
}

// Creates both pages and the controls of the rows. The control arrays are indexed by progress row,
// and the click handlers capture that row by value, since the loop variable moves on.
void ProgressWindow::buildControls() {
  pages_ = new QStackedWidget(this);
  pages_->setGeometry(0, 0, 340, 430);
  auto* overallPage = new QWidget;
  auto* rowsPage = new QWidget;
  pages_->addWidget(overallPage);
  pages_->addWidget(rowsPage);

  overall_ = new BusyBar(overallPage);
  overall_->setGeometry(20, 20, 300, 10);
  overall_->setRange(0, 100);
  overall_->setValue(50);
  overall_->setTextVisible(false);
  auto* wheel = new BusyBar(overallPage);
  wheel->setGeometry(134, 45, 42, 46);
  // A range of 0 to 0 makes a QProgressBar a busy indicator without a position.
  wheel->setRange(0, 0);
  wheel->setTextVisible(false);

  for (int row = 0; row < kRows; ++row) {
    const RowPlace& place = kRowPlaces[static_cast<std::size_t>(row)];
    QWidget* parent = place.onPage ? rowsPage : static_cast<QWidget*>(this);
    const int top = place.top;
    auto* label = new QLabel(place.label, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place.left, top, 200, 16);
    auto* bar = new BusyBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(1);
    // Both forms end at top + 23; row 15 has a bar of height 16 instead of 10, so it starts 6
    // higher. The label is 16 high, so even the usual bar, starting at top + 13, overlaps it by 3.
    if (row == 15)
      bar->setGeometry(place.left, top + 7, 200, 16);
    else
      bar->setGeometry(place.left, top + 13, 200, 10);
    auto* stop = new QPushButton("Stop", parent);
    stop->setGeometry(place.left + 220, top + 8, 50, 18);
    stop->setAutoDefault(false);
    connectGuarded(stop, &QPushButton::clicked, this, "AnalyseStatus/PushButtonAnalyse/Action",
                   [this, row] { pushButtonAnalyseAction(row); });
    auto* info = new QPushButton("?", parent);
    info->setGeometry(place.left + 280, top + 5, 20, 20);
    info->setFocusPolicy(Qt::NoFocus);
    info->setAutoDefault(false);
    info->setStyleSheet("QPushButton { background-color: #FEFB00; color: black; border-radius: 10px; }");
    connectGuarded(info, &QPushButton::clicked, this, "AnalyseStatus/InfoButton/Action",
                   [this, row] { infoButtonAction(row); });
    // The later control lies on top where a bar overlaps its label.
    if (row == 6 || row >= 13) bar->raise(); else label->raise();
    labels_[static_cast<std::size_t>(row)] = label;
    bars_[static_cast<std::size_t>(row)] = bar;
    stops_[static_cast<std::size_t>(row)] = stop;
    infos_[static_cast<std::size_t>(row)] = info;
    // Must come after the button is stored, because setMark fetches it from stops_.
    setMark(row, true);
  }
  stopAll_ = new QPushButton("Stop all", rowsPage);
  stopAll_->setGeometry(196, 401, 94, 18);
  stopAll_->setAutoDefault(false);
  QFont bold = stopAll_->font();
  bold.setBold(true);
  stopAll_->setFont(bold);
  connectGuarded(stopAll_, &QPushButton::clicked, this, "AnalyseStatus/PushButtonStopAll/Action",
                 [this] { pushButtonStopAllAction(); });
}

// Shows a row as running by a bold Stop button and remembers the state in marked_.
void ProgressWindow::setMark(int row, bool on) {
  // Every tick asks for each row's mark: only a change sets the button's font.
  if (marked_[static_cast<std::size_t>(row)] == on) return;
  marked_[static_cast<std::size_t>(row)] = on;
  QPushButton* stop = stops_[static_cast<std::size_t>(row)];
  QFont font = stop->font();
  font.setBold(on);
  stop->setFont(font);
}

// Of `changes` only the kRunEnded bit is looked at; the rest is read from the run itself, so one
// call brings the window up to date whatever earlier signals reported.
void ProgressWindow::showProgress(unsigned changes) {
  guarded("AnalyseStatus/RunChanged", [&] {
    if (!run_ || (changes & kRunEnded) != 0 || run_->Finished()) {
      close();
      return;
    }
    pages_->setCurrentIndex(run_->taskRowsShown.load() ? 1 : 0);
    if (pages_->currentIndex() == 0) {
      const int maximum = run_->overallMaximum.load();
      // Position and maximum are loaded separately, and a position above the maximum would be
      // ignored by the bar, so it is capped: 105 of 100 shows as 100.
      showOnBar(overall_, std::min(run_->overallPosition.load(), maximum), maximum);
    } else {
      for (int row = 0; row < kRows; ++row) {
        const Task r = TaskOfRow(row);
        QProgressBar* bar = bars_[static_cast<std::size_t>(row)];
        // At least 1, because a maximum of 0 would turn the bar into a busy indicator; a task with
        // maximum 0 shows as 0 of 1 instead.
        const int maximum = std::max(1, run_->taskMaximum[r].load());
        // A row that no longer runs shows a full bar.
        showOnBar(bar, rowMarked(row) ? std::min(run_->taskPosition[r].load(), maximum) : maximum, maximum);
        // The mark follows the run's own flag, so a task that stops without a click here loses its
        // bold button too.
        setMark(row, run_->goOn[r].load());
      }
    }
    raise();
  });
}

// The range check protects the array access in setMark. The mark is cleared at once rather than at
// the next tick, which then sets it from the run's flag.
void ProgressWindow::pushButtonAnalyseAction(int row) {
  if (row < 0 || row >= kRows) return;
  if (run_) run_->StopTask(TaskOfRow(row));
  setMark(row, false);
}

// Goes through the rows beyond the window's edge as well, so tasks whose own Stop button cannot be
// reached are stopped too. The button's plain font then remains, as no tick sets it back.
void ProgressWindow::pushButtonStopAllAction() {
  QFont font = stopAll_->font();
  font.setBold(false);
  stopAll_->setFont(font);
  for (int row = 0; row < kRows; ++row) pushButtonAnalyseAction(row);
}

// The one info window is reused, so asking about another row replaces the list shown before.
void ProgressWindow::infoButtonAction(int row) {
  SingleWindow<AnalysisInfoWindow>::show()->buildListBox(row);
}

}  // namespace vnt::ui
