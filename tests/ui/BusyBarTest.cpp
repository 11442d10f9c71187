#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <map>
#include <memory>
#include <vector>

#include "DocumentJobSeam.h"
#include "EventCounts.h"
#include "HeldRun.h"
#include "TestApplication.h"
#include "analysis/AnalysisRun.h"
#include "analysis/RunSignals.h"
#include "document/Document.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/ToolWindow.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// A GEDCOM 5.5 header: the analysis checks by 5.5 and says so in a notice before it starts.
const char* kFixture =
    "0 HEAD\n1 SOUR TEST\n1 GEDC\n2 VERS 5.5\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n"
    "1 SUBM @U1@\n0 @U1@ SUBM\n1 NAME Tester\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n";

// The toolkit's animation clock, stepped by the test: the style's animations (a busy bar of the
// style's own turns with them) move one frame of 16 ms on each step, however fast the machine is.
class SteppedAnimations : public QAnimationDriver {
 public:
  SteppedAnimations() { install(); }
  ~SteppedAnimations() override { uninstall(); }
  SteppedAnimations(const SteppedAnimations&) = delete;
  SteppedAnimations& operator=(const SteppedAnimations&) = delete;

  qint64 elapsed() const override { return now_; }
  void step() {
    now_ += 16;
    advance();
    QCoreApplication::processEvents();  // the paints that the frame asked for
  }

 private:
  qint64 now_ = 0;
};

// The busy bars (no range) that show in any window.
std::vector<QProgressBar*> busyBarsShown() {
  std::vector<QProgressBar*> bars;
  for (QWidget* window : QApplication::topLevelWidgets())
    for (QProgressBar* bar : window->findChildren<QProgressBar*>())
      if (bar->isVisible() && bar->minimum() == 0 && bar->maximum() == 0) bars.push_back(bar);
  return bars;
}

// Counts the paints of the bars it watches.
class Paints : public QObject {
 public:
  explicit Paints(const std::vector<QProgressBar*>& bars) {
    for (QProgressBar* bar : bars) {
      bar->installEventFilter(this);
      counts_[bar] = 0;
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[watched];
    return false;
  }
  int most() const {
    int most = 0;
    for (const auto& [bar, count] : counts_) most = std::max(most, count);
    return most;
  }
  int least() const {
    int least = counts_.empty() ? 0 : INT_MAX;
    for (const auto& [bar, count] : counts_) least = std::min(least, count);
    return least;
  }

 private:
  std::map<QObject*, int> counts_;
};

// The most paints of a busy bar over 60 frames of the toolkit's animations, about a second.
int PaintsOverAnimationSecond(SteppedAnimations& animations) {
  QCoreApplication::processEvents();  // the paints asked for before
  const std::vector<QProgressBar*> bars = busyBarsShown();
  Paints paints(bars);
  for (int frame = 0; frame < 60; ++frame) animations.step();
  return paints.most();
}

// The program's clock for its busy bars: a child of the application; none before a bar moves.
QTimer* BusyClock() { return qApp->findChild<QTimer*>(QStringLiteral("busyClock"), Qt::FindDirectChildrenOnly); }

bool BusyClockRuns() {
  QTimer* clock = BusyClock();
  return clock && clock->isActive();
}

// The busy bars of an Analyse started in the main window: while the start's notice waits for its
// OK they stand still; while the run works they move at most fifteen times a second, on the
// program's clock and not on each frame of the toolkit's animations; at its end they stop.
TEST(BusyBars, MoveAtMostFifteenTimesASecondAndOnlyWhileTheRunWorks) {
  test::ResetProgramState();
  MainWindow* window = mainWindow();
  QTemporaryDir dir;
  const QString path = dir.filePath("fixture.ged");
  test::WriteTestFile(path, kFixture);
  window->controller().open(path);
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  showInFront(window);
  ASSERT_TRUE(test::WaitUntilActive(window));

  SteppedAnimations animations;
  test::HeldRun hold;
  int notices = 0;
  std::size_t barsDuringNotice = 0;
  int paintsDuringNotice = -1;
  bool clockDuringNotice = true;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->buttons().isEmpty()) return;
    answer.stop();
    ++notices;
    barsDuringNotice = busyBarsShown().size();
    paintsDuringNotice = PaintsOverAnimationSecond(animations);
    clockDuringNotice = BusyClockRuns();
    box->buttons().first()->click();
  });
  answer.start(20);
  QTest::mouseClick(window->toolButton(3), Qt::LeftButton);  // Analyse
  QPointer<ResultsWindow> results = SingleWindow<ResultsWindow>::ifOpen();
  ASSERT_TRUE(results);
  ASSERT_TRUE(test::RunEventsUntil([&] { return hold.held(); }));
  ASSERT_EQ(notices, 1);
  // The results window's wheel shows during the notice, but nothing works yet.
  EXPECT_GE(barsDuringNotice, 1u);
  EXPECT_EQ(paintsDuringNotice, 0);
  EXPECT_FALSE(clockDuringNotice);

  // The run works: the results window's wheel turns (the progress window shows its rows).
  ASSERT_GE(busyBarsShown().size(), 1u);
  EXPECT_LE(PaintsOverAnimationSecond(animations), 15);
  QTimer* clock = BusyClock();
  ASSERT_TRUE(clock);
  ASSERT_TRUE(clock->isActive());
  EXPECT_GE(clock->interval(), 1000 / 15);
  {
    // Each bar is painted once for each step of the clock (a paint of its window besides).
    Paints paints(busyBarsShown());
    int steps = 0;
    const QMetaObject::Connection counting = QObject::connect(clock, &QTimer::timeout, [&] { ++steps; });
    ASSERT_TRUE(test::RunEventsUntil([&] { return steps >= 6; }));
    QObject::disconnect(counting);
    EXPECT_LE(paints.most(), steps + 1);
    EXPECT_GE(paints.least(), 1);
  }
  {
    // While the run hands over changes, each hand-over steps the bars in the paint it brings, and
    // the clock adds no wake and no paint of its own.
    ASSERT_TRUE(results->runSignals());
    Paints paints(busyBarsShown());
    int handOvers = 0;
    int clockSteps = 0;
    const QMetaObject::Connection counting = QObject::connect(clock, &QTimer::timeout, [&] { ++clockSteps; });
    const QMetaObject::Connection changing =
        QObject::connect(results->runSignals(), &RunSignals::changed, [&, run = results->run()] {
          ++handOvers;
          run->RefreshData(Task::NoData, handOvers, 100);  // the next change, handed over next time
        });
    results->run()->RefreshData(Task::NoData, 0, 100);
    ASSERT_TRUE(test::RunEventsUntil([&] { return handOvers >= 6; }));
    QObject::disconnect(counting);
    QObject::disconnect(changing);
    QCoreApplication::processEvents();
    EXPECT_EQ(clockSteps, 0);
    EXPECT_GE(paints.least(), handOvers - 1);
    EXPECT_LE(paints.most(), handOvers + 1);
  }

  hold.release();
  ASSERT_TRUE(test::RunEventsUntil([&] { return !results->running(); }));
  EXPECT_FALSE(BusyClockRuns());
  results->closeByCode();
  QCoreApplication::processEvents();
  CurrentDocument().setChanged(false);
}

// Every style of the toolkit turns a plain bar of no range by an animation of its own (a repaint
// for each frame), but never the program's: the main window's wheel, shown while a load works,
// is painted from pictures the style painted for no widget, so no style animation targets it.
TEST(BusyBars, NoStyleTurnsABusyBarByItsOwnAnimation) {
  test::ResetProgramState();
  MainWindow* window = mainWindow();
  QTemporaryDir dir;
  const QString path = dir.filePath("fixture.ged");
  test::WriteTestFile(path, kFixture);
  auto* wheel = window->findChild<BusyBar*>(QStringLiteral("ProgressWheel1"));
  ASSERT_NE(wheel, nullptr);
  showInFront(window);
  ASSERT_TRUE(test::WaitUntilActive(window));
  for (const QString& name : QStyleFactory::keys()) {
    SCOPED_TRACE(name.toStdString());
    const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    ASSERT_TRUE(style);
    // A plain bar of no range beside it: the style does turn that one.
    QProgressBar plain(wheel->parentWidget());
    plain.setStyle(style.get());
    plain.setRange(0, 0);
    plain.hide();
    wheel->setStyle(style.get());
    const std::shared_ptr<void> restyle(nullptr, [wheel](void*) { wheel->setStyle(nullptr); });
    SteppedAnimations animations;
    test::EventCounts wheelGot{wheel};
    test::EventCounts plainGot{&plain};
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    window->controller().open(path);
    ASSERT_TRUE(test::RunEventsUntil([&] { return DocumentJobTestSeam::started() == 1 && wheel->isVisible(); }));
    ASSERT_TRUE(wheel->moving());
    plain.show();
    for (int frame = 0; frame < 60; ++frame) animations.step();
    EXPECT_GT(plainGot.of(QEvent::StyleAnimationUpdate), 1);
    EXPECT_EQ(wheelGot.of(QEvent::StyleAnimationUpdate), 0);
    EXPECT_TRUE(wheel->findChildren<QAbstractAnimation*>().isEmpty());
    held.release();
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  }
}

// The threads of the toolkit's pools (those of the program have names of their own), each with the
// number of times it has been given a processor: a thread that ran a task since shows a new number.
std::map<std::string, long long> PoolThreadRuns() {
  std::map<std::string, long long> runs;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.rfind("Thread (pooled)", 0) != 0) continue;
    long long ran = 0, waited = 0, times = -1;
    std::ifstream(task.path() / "schedstat") >> ran >> waited >> times;
    runs[task.path().filename().string()] = times;
  }
  return runs;
}

// Waits until every thread of the toolkit's pools sleeps. A thread that has handed back the
// painter's piece still runs on to its wait after the pool counts it idle (so waiting for the
// pool to be done is not enough); once all of them sleep, only new work (or a thread's end) makes
// one run again.
void WaitTillPoolThreadsSleep() {
  const auto allSleep = [] {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::string name;
      std::getline(std::ifstream(task.path() / "comm"), name);
      if (name.rfind("Thread (pooled)", 0) != 0) continue;
      std::string stat;
      std::getline(std::ifstream(task.path() / "stat"), stat);
      const auto state = stat.rfind(')');  // the name itself holds brackets
      if (state == std::string::npos || stat.compare(state, 3, ") S") != 0) return false;
    }
    return true;
  };
  QDeadlineTimer failAfter(60'000);
  while (!allSleep()) {
    ASSERT_FALSE(failAfter.hasExpired()) << "the pool's threads never slept";
    QThread::yieldCurrentThread();
  }
}

// A bar with a range looks as the style paints a bar of its range and value, at every value
// (a table of sizes and ranges) and after its palette changed, and once it has shown a value,
// painting it at that value again hands no painting to the toolkit's threads, whose work the
// window thread would wait for (the style's own painting of a bar does).
TEST(BusyBars, ARangedBarLooksAsTheStylePaintsItAndPaintsOnTheWindowThreadAlone) {
  test::TestApplication();
  struct Case {
    int width, height, minimum, maximum;
  };
  for (const Case& c : {Case{300, 22, 0, 100}, Case{157, 14, 0, 7}, Case{40, 22, 5, 1000}, Case{220, 18, -50, 50},
                        Case{12, 10, 0, 100}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.minimum << ".." << c.maximum);
    QWidget window;
    auto* styled = new QProgressBar(&window);
    auto* bar = new BusyBar(&window);
    for (QProgressBar* each : {styled, static_cast<QProgressBar*>(bar)}) {
      each->setTextVisible(false);
      each->setRange(c.minimum, c.maximum);
      each->resize(c.width, c.height);
    }
    bar->move(0, c.height + 4);
    window.show();
    std::vector<int> values;
    const int step = std::max(1, (c.maximum - c.minimum) / 120);
    for (int value = c.minimum; value <= c.maximum; value += step) values.push_back(value);
    values.push_back(c.maximum);
    const auto looksAsStyled = [&](const std::vector<int>& at) {
      for (int value : at) {
        styled->setValue(value);
        bar->setValue(value);
        ASSERT_EQ(bar->grab().toImage(), styled->grab().toImage()) << "at " << value;
      }
    };
    looksAsStyled(values);
    // Every value again: no thread of the pool runs.
    WaitTillPoolThreadsSleep();
    const std::map<std::string, long long> before = PoolThreadRuns();
    for (int value : values) {
      bar->setValue(value);
      bar->grab();
    }
    // (A thread of the pool may end meanwhile, its work done before.)
    for (const auto& [thread, runs] : PoolThreadRuns()) {
      const auto was = before.find(thread);
      EXPECT_TRUE(was != before.end() && was->second == runs) << "thread " << thread << " ran";
    }
    // Another colour: the bar follows it, at its ends and between.
    QPalette red = window.palette();
    red.setColor(QPalette::Highlight, Qt::red);
    window.setPalette(red);
    looksAsStyled({c.minimum, c.minimum + step, (c.minimum + c.maximum) / 2, c.maximum - step, c.maximum});
  }
}

}  // namespace
