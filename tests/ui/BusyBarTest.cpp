#include <QEvent>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include "TestApplication.h"

namespace {

// Counts the style's animation steps and the paints that reach a bar (installed after the
// program's style has polished it, so it sees every step first).
class BarEvents : public QObject {
 public:
  int steps = 0;
  int paints = 0;

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::StyleAnimationUpdate) ++steps;
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A bar that turns by itself (the busy wheels of the loading page, the analysis and the
// anonymiser) is painted for one step of the style's animation in three: its stripes move as far
// as before, with a third of the paints the window thread does while a long job runs.
TEST(BusyBar, PaintsOneAnimationStepInThree) {
  vnt::test::TestApplication();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* bar = new QProgressBar(&window);
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  layout->addWidget(bar);
  window.resize(300, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  BarEvents events;
  bar->installEventFilter(&events);
  // The animation's steps are waited for, however slowly they come.
  const int steps = 60;
  ASSERT_TRUE(QTest::qWaitFor([&] { return events.steps >= steps; }, 60000));
  const int paints = events.paints;
  EXPECT_GT(paints, 0);
  EXPECT_LE(paints, events.steps / 3 + 2) << events.steps << " steps";
}

}  // namespace
