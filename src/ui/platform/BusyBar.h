#pragma once
// The program's progress bar. A bar of no range (0 to 0) stands for work whose end is not known:
// its stripes move while it turns, stepped by one clock of the program ten times a second (the
// pace of a run's hand-over), all turning bars on the same step. The style's own animation would
// repaint such a bar sixty times a second, each paint sent to the display and waited for, a steady
// cost of the window thread for as long as a job runs. A bar turns while it shows, has no range,
// and is told that its work runs (setTurning; at first it is); the clock runs only while one
// turns. A bar with a range looks as the style paints it, but is put together from pictures the
// style painted once (the bar empty, full, and half full for the end of its fill; a fill that the
// style rounds off near either end, for its length), kept in the toolkit's picture cache for every
// bar of the same size and look: the style's own painting of a bar blends hundreds of spans, which
// the toolkit hands to threads of its pool and waits for, on every change of the value. GUI
// thread only.
#include <QPixmap>
#include <QProgressBar>

#include <functional>

class QTimer;

namespace vnt::ui {

class BusyBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit BusyBar(QWidget* parent = nullptr);
  ~BusyBar() override;

  // Whether the work the bar stands for runs. A bar shown before its work starts (while a
  // notice waits for its OK) stands still until this is set.
  void setTurning(bool on);
  bool turning() const { return turning_; }
  // Whether the bar moves with the clock: it turns, shows, and has no range.
  bool moving() const;

  // The clock that steps every moving bar (a child of the application, named "busyClock"); it
  // runs only while a bar moves.
  static QTimer* clock();
  static constexpr int kStepMs = 100;
  // Steps every moving bar now, as the clock would, and holds the clock back while such steps
  // come: a job that repaints its windows at the clock's pace anyway (a run's hand-over) brings
  // the bars' step into the same paint instead of a wake and a paint of their own. Once the
  // job's steps stop, the clock steps the bars again after one and a half periods.
  static void stepNow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void follow();  // joins or leaves the clock's bars as moving() says
  bool busy() const { return minimum() == 0 && maximum() == 0; }
  QPixmap frame(int phase) const;
  QString lookKey() const;
  QPixmap cached(const QString& key, const std::function<QPixmap()>& make) const;
  QPixmap look(int minimum, int maximum, int progress) const;
  QPixmap look(const QString& key, int progress) const;  // of 0 to 2, for the bar of lookKey()
  bool paintFromLooks();

  // The stripes stand kStripeSpacing pixels apart and move a kPhases-th of that on each step.
  static constexpr int kPhases = 4;
  static constexpr int kStripeSpacing = 20;
  bool turning_ = true;
  bool onClock_ = false;
};

}  // namespace vnt::ui
