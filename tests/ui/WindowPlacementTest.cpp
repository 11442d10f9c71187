/*
 * These tests check how a window's rectangle is stored in and restored from numbered slots held in
 * four parallel global arrays. A typical test fills a slot, has it applied to a QWidget and
 * compares the resulting geometry; others go the opposite way or use slot -1, which centres
 * instead. The fixture sets the two global key pointers before each test, since held keys change
 * where a window lands. Slot contents are not reset between tests, so a test must write a slot
 * before relying on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "FailureWatch.h"
#include "TestApplication.h"
#include "core/Settings.h"
#include "ui/platform/WindowPlacement.h"

namespace {

bool keyUp() { return false; }
bool keyDown() { return true; }

class WindowPlacementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vnt::test::TestApplication();
  }
  void SetUp() override {
    // Both keys start as not held, so a key pressed on the machine during the run cannot alter the
    // result.
    vnt::OptionKeyDown = &keyUp;
    vnt::ControlKeyDown = &keyUp;
    // The available area leaves out space the desktop reserves, such as a taskbar. The centring
    // test uses the full screen geometry instead.
    screen = QGuiApplication::primaryScreen()->availableGeometry();
  }
  void TearDown() override {
    // The pointers are global, so the real key functions go back in for whatever runs next in this
    // process.
    vnt::OptionKeyDown = &vnt::platform::OptionHeld;
    vnt::ControlKeyDown = &vnt::platform::ControlHeld;
  }
  // The slot indexes the arrays directly, so it must be a valid index.
  static void store(int slot, long long left, long long top, long long width, long long height) {
    vnt::Fensterleft[slot] = left;
    vnt::Fenstertop[slot] = top;
    vnt::Fensterwidth[slot] = width;
    vnt::Fensterheight[slot] = height;
  }
  QRect screen;
};

TEST_F(WindowPlacementTest, SlotValuesAreBoundedAndHeldWithinTheWindowsLimits) {
  struct Case {
    const char* what;
    long long left, top, width, height;
    QSize minimum, maximum;
    QRect expected;
  };
  // These are Qt's own default limits, so setting them leaves a widget unconstrained.
  const QSize none(0, 0), unlimited(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const Case cases[] = {
      {"stored as is", 10, 20, 300, 200, none, unlimited, {10, 20, 300, 200}},
      {"negative left and top", -1, -7, 300, 200, none, unlimited, {50, 50, 300, 200}},
      {"zero left and top", 0, 0, 300, 200, none, unlimited, {0, 0, 300, 200}},
      {"too small", 10, 10, 100, 10, none, unlimited, {10, 10, 220, 50}},
      {"window minimum wins", 10, 10, 100, 10, {300, 120}, unlimited, {10, 10, 300, 120}},
      {"window maximum wins", 10, 10, 20000, 20000, none, {400, 250}, {10, 10, 400, 250}},
  };
  for (const Case& c : cases) {
    store(20, c.left, c.top, c.width, c.height);
    // A new widget for each row keeps limits and geometry from carrying over.
    QWidget window;
    window.setMinimumSize(c.minimum);
    window.setMaximumSize(c.maximum);
    vnt::ui::restoreWindowPosition(&window, 20);
    EXPECT_EQ(window.geometry(), c.expected) << c.what;
  }
}

TEST_F(WindowPlacementTest, HugeSizeIsCappedAndTheWindowKeptOnScreen) {
  store(21, 10, 10, 20000, 20000);
  QWidget window;
  vnt::ui::restoreWindowPosition(&window, 21);
  EXPECT_EQ(window.size(), QSize(10000, 10000));
  EXPECT_EQ(window.pos(), screen.topLeft());  // wider than the screen: at its corner

  // The same window is used again, so its 10000 by 10000 size must also give way to the slot's 300
  // by 200.
  store(21, 50000, 90000, 300, 200);
  vnt::ui::restoreWindowPosition(&window, 21);
  EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.x() << "," << window.y();
}

// A window whose minimum comes from its layout is kept on screen at the size it shows with, also
// when the slot's height is far below that minimum.
TEST_F(WindowPlacementTest, AWindowSizedByItsLayoutIsKeptOnScreenAtItsFinalSize) {
  store(23, 5000, 6000, 20000, 30);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* content = new QWidget(&window);
  content->setMinimumSize(300, 400);
  // The layout must be filled before placing: its minimum of at least 400 overrides the stored
  // height of 30 and so decides how far up the window has to move.
  layout->addWidget(content);
  vnt::ui::restoreWindowPosition(&window, 23);
  window.show();
  QApplication::processEvents();
  EXPECT_GE(window.height(), 400);
  EXPECT_EQ(window.width(), 10000);  // wider than the screen: at its left edge
  // The frame is known only once the window shows: the window lies on the screen but for it.
  const int frame = window.frameGeometry().height() - window.height();
  EXPECT_EQ(window.x(), screen.left());
  EXPECT_GE(window.y(), screen.top());
  // With a 30 pixel frame, the bottom edge may lie up to 30 pixels below the available area.
  EXPECT_LE(window.geometry().bottom(), screen.bottom() + frame) << window.y();
}

TEST_F(WindowPlacementTest, OptionAloneForcesTheCornerOptionWithControlDoesNot) {
  store(22, 200, 150, 300, 200);
  QWidget window;
  vnt::OptionKeyDown = &keyDown;
  vnt::ui::restoreWindowPosition(&window, 22);
  EXPECT_EQ(window.geometry(), QRect(50, 50, 300, 200));

  // Option is still down from the step above, so both keys are held here and the slot's 200, 150
  // applies again.
  vnt::ControlKeyDown = &keyDown;
  vnt::ui::restoreWindowPosition(&window, 22);
  EXPECT_EQ(window.geometry(), QRect(200, 150, 300, 200));
}

TEST_F(WindowPlacementTest, SlotMinusOneCentresOnTheMainScreen) {
  const QRect full = QGuiApplication::primaryScreen()->geometry();
  QWidget window;
  window.resize(400, 300);
  vnt::ui::restoreWindowPosition(&window, -1);
  // On a 1920 by 1080 screen at the origin this gives x = 960 - 200 = 760 and y = 540 - 150 = 390.
  EXPECT_EQ(window.geometry(), QRect(full.x() + full.width() / 2 - 200, full.y() + full.height() / 2 - 150, 400, 300));

  QWidget wide;
  // Plain centring would put the left edge 150 pixels off the screen, so x is held at the screen's
  // edge.
  wide.resize(full.width() + 300, 100);
  vnt::ui::restoreWindowPosition(&wide, -1);
  EXPECT_EQ(wide.x(), full.x());
}

TEST_F(WindowPlacementTest, SlotOutsideTheTablesLeavesTheWindowAsItWas) {
  QWidget window;
  window.setGeometry(30, 40, 300, 200);
  vnt::test::FailureCollector failures;
  vnt::ui::restoreWindowPosition(&window, 64);
  // Slot -1 means centring, which makes -2 the first negative slot to be refused.
  vnt::ui::restoreWindowPosition(&window, -2);
  vnt::ui::restoreWindowPosition(nullptr, 0);
  EXPECT_EQ(window.geometry(), QRect(30, 40, 300, 200));
  EXPECT_EQ(failures.locations(), std::vector<std::string>(3, "FensterpositionSetzen"));
}

TEST_F(WindowPlacementTest, StoringWritesTheSlotAndPlacingRestoresIt) {
  QWidget window;
  // Four different numbers, so a mix-up between two arrays would show.
  window.setGeometry(60, 70, 333, 222);
  vnt::ui::storeWindowPosition(&window, 23);
  EXPECT_EQ(vnt::Fensterleft[23], 60);
  EXPECT_EQ(vnt::Fenstertop[23], 70);
  EXPECT_EQ(vnt::Fensterwidth[23], 333);
  EXPECT_EQ(vnt::Fensterheight[23], 222);
  vnt::ui::storeWindowPosition(&window, 64);  // ignored

  QWidget again;
  vnt::ui::restoreWindowPosition(&again, 23);
  EXPECT_EQ(again.geometry(), QRect(60, 70, 333, 222));
}

// A window closed maximised keeps its normal rectangle in the slot and opens maximised again;
// one closed in its normal state opens normal.
TEST_F(WindowPlacementTest, MaximisedWindowComesBackMaximisedOverItsNormalSize) {
  QWidget first;
  first.setGeometry(screen.x() + 60, screen.y() + 70, 400, 300);
  first.show();
  // Showing the window normally first gives Qt a normal rectangle to remember; the slot must
  // receive that 400 by 300, not the maximised size.
  first.showMaximized();
  QCoreApplication::processEvents();
  vnt::ui::storeWindowPosition(&first, 12);
  EXPECT_EQ(vnt::Fensterwidth[12], 400);
  EXPECT_EQ(vnt::Fensterheight[12], 300);

  QWidget second;
  vnt::ui::restoreWindowPosition(&second, 12);
  EXPECT_TRUE(second.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(second.size(), QSize(400, 300));

  first.showNormal();
  QCoreApplication::processEvents();
  // Storing to the same slot again must also clear the maximised state left by the first store.
  vnt::ui::storeWindowPosition(&first, 12);
  QWidget third;
  vnt::ui::restoreWindowPosition(&third, 12);
  EXPECT_FALSE(third.windowState() & Qt::WindowMaximized);
}

}  // namespace
