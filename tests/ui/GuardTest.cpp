// The guard of the window handlers: every exception, of any type, is reported with the handler's
// location and goes no further.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/App.h"
#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "ui/main/MenuBar.h"
#include "ui/persons/Canvas.h"
#include "ui/platform/Guard.h"
#include "FailureWatch.h"
#include "TestApplication.h"
#include "TestServices.h"

namespace vnt::ui {
namespace {

// Every test starts with the German texts, a run log in its own folder, an empty error handler
// and the main window counted as open, and leaves them as it found them. The failures the tests
// provoke are collected and checked against the locations each test names.
class Guard : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApplication();
    SetLanguages();
    SetRunLogFolder(folder_.path().toStdString());
    ResetErrorHandlerState();
    Window1Open = true;
  }
  void TearDown() override {
    test::ExpectReportedLocations(provoked_, expected);
    Window1Open = false;
    ResetErrorHandlerState();
  }

  // The locations of the failures the test provokes, in order.
  std::vector<std::string> expected;

 private:
  QTemporaryDir folder_;
  test::FailureCollector provoked_;
};

// A failure a test provokes reaches the test program's stand-ins for the clipboard and the notice
// box, where the test reads it; none of it is printed among the tests' results.
TEST_F(Guard, AProvokedFailureIsKeptByTheStandInsNotPrinted) {
  expected = {"Window1/Sichern"};
  const Services saved = test::InstallServices(app::windowServices());  // as every window test has them
  std::ostringstream printed;
  std::streambuf* const standardError = std::cerr.rdbuf(printed.rdbuf());
  EXPECT_FALSE(guarded("Window1/Sichern", [] { throw 7; }));
  DrainNoticeQueue();
  std::cerr.rdbuf(standardError);
  installServices(saved);

  EXPECT_EQ(printed.str(), "");
  const std::string message = ErrorMessage("Window1/Sichern", "unkown error");
  const std::vector<std::string> clipboard = test::StandInClipboard();
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_NE(clipboard[0].find(message), std::string::npos);
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{message});
}

TEST_F(Guard, ReportsEveryExceptionWithItsLocation) {
  struct Case {
    const char* location;
    void (*body)();
    const char* name;
  };
  expected = {"Window1/Oeffnen", "Window1/Sichern", "ListBox1/CellAction", "Window1/TasteWeiter"};
  const Case cases[] = {
      {"Window1/Oeffnen", [] { throw std::out_of_range("x"); }, "OutOfBoundsException"},
      {"Window1/Sichern", [] { throw 7; }, "unkown error"},  // not a std::exception
      {"ListBox1/CellAction", [] { throw std::string("text"); }, "unkown error"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(guarded(c.location, c.body)) << c.location;
    const auto errors = CurrentErrorHandlerState().lastErrors;
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), ErrorMessage(c.location, c.name));
  }
  EXPECT_EQ(guardedOr("Window1/TasteWeiter", 5, []() -> int { throw std::runtime_error("x"); }), 5);
  EXPECT_EQ(guardedOr("Window1/TasteWeiter", 5, [] { return 9; }), 9);
  EXPECT_TRUE(guarded("Window1/Open", [] {}));
  // Each failure is also shown as a notice, the one that went without a failure none.
  EXPECT_EQ(test::TakeNotices(), (std::vector<std::string>{ErrorMessage("Window1/Oeffnen", "OutOfBoundsException"),
                                                          ErrorMessage("Window1/Sichern", "unkown error"),
                                                          ErrorMessage("ListBox1/CellAction", "unkown error"),
                                                          ErrorMessage("Window1/TasteWeiter", "unkown error")}));
}

// A click on a button whose handler throws: the failure reaches the error handler under the
// handler's location, the click returns normally, and the button keeps working.
TEST_F(Guard, ConnectedHandlerThatThrowsIsReportedAndStaysInside) {
  expected = {"Window1/PushButton1/Action"};
  QPushButton button("Go");
  button.resize(80, 30);
  button.show();
  int clicks = 0;
  connectGuarded(&button, &QPushButton::clicked, &button, "Window1/PushButton1/Action", [&](bool) {
    if (++clicks == 1) throw std::out_of_range("first click fails");
  });
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  auto errors = CurrentErrorHandlerState().lastErrors;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors.back(), ErrorMessage("Window1/PushButton1/Action", "OutOfBoundsException"));
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(CurrentErrorHandlerState().lastErrors.size(), 1u);
  EXPECT_EQ(test::TakeNotices(),
            std::vector<std::string>{ErrorMessage("Window1/PushButton1/Action", "OutOfBoundsException")});
}

// A canvas whose window handler throws reports it under the canvas's location and the event's
// name, and takes the next event as usual.
TEST_F(Guard, CanvasHandlerThatThrowsIsReportedAndStaysInside) {
  expected = {"Personenliste/Canvas2/MouseUp"};
  Canvas canvas(nullptr, "Personenliste/Canvas2");
  canvas.resize(100, 100);
  canvas.show();
  int releases = 0;
  canvas.mouseUp = [&](QMouseEvent*) {
    if (++releases == 1) throw std::out_of_range("first release fails");
  };
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(releases, 1);
  ASSERT_EQ(CurrentErrorHandlerState().lastErrors.size(), 1u);
  EXPECT_EQ(CurrentErrorHandlerState().lastErrors.back(),
            ErrorMessage("Personenliste/Canvas2/MouseUp", "OutOfBoundsException"));
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(releases, 2);
  EXPECT_EQ(CurrentErrorHandlerState().lastErrors.size(), 1u);
  EXPECT_EQ(test::TakeNotices(),
            std::vector<std::string>{ErrorMessage("Personenliste/Canvas2/MouseUp", "OutOfBoundsException")});
}

// A menu command that throws is reported under the menu item's name and the next choice of
// the item runs the command again.
TEST_F(Guard, MenuCommandThatThrowsIsReportedUnderItsItem) {
  expected = {"App/MenuHandlers/BearbeitenSuchen"};
  int runs = 0;
  // The handler reads this test's locals: it leaves the item with the test.
  const QMetaObject::Connection bound = addMenuHandler("BearbeitenSuchen", [&]() -> bool {
    if (++runs == 1) throw std::out_of_range("first run fails");
    return true;
  });
  const auto unbind = qScopeGuard([&] { QObject::disconnect(bound); });
  menuItem("BearbeitenSuchen")->trigger();
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(CurrentErrorHandlerState().lastErrors.size(), 1u);
  EXPECT_EQ(CurrentErrorHandlerState().lastErrors.back(),
            ErrorMessage("App/MenuHandlers/BearbeitenSuchen", "OutOfBoundsException"));
  menuItem("BearbeitenSuchen")->trigger();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(CurrentErrorHandlerState().lastErrors.size(), 1u);
  EXPECT_EQ(test::TakeNotices(),
            std::vector<std::string>{ErrorMessage("App/MenuHandlers/BearbeitenSuchen", "OutOfBoundsException")});
}

// A location that names the state it failed in is written after the failure; a failure while
// writing it keeps what was written so far.
TEST_F(Guard, LocationWrittenAfterTheFailure) {
  expected = {"Window1/Walk; step 1", "Window1/Walk; step 2"};
  int step = 0;
  const auto where = [&](std::string& location) {
    location = "Window1/Walk; step " + std::to_string(step);
    if (step == 2) throw std::logic_error("state unreadable");
  };
  EXPECT_FALSE(guarded(where, [&] {
    step = 1;
    throw std::out_of_range("x");
  }));
  EXPECT_FALSE(guarded(where, [&] {
    step = 2;
    throw std::out_of_range("x");
  }));
  const auto errors = CurrentErrorHandlerState().lastErrors;
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], ErrorMessage("Window1/Walk; step 1", "OutOfBoundsException"));
  EXPECT_EQ(errors[1], ErrorMessage("Window1/Walk; step 2", "OutOfBoundsException"));
  EXPECT_EQ(test::TakeNotices(), errors);
}

}  // namespace
}  // namespace vnt::ui
