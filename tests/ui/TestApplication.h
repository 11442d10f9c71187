#pragma once
// The one QApplication of the widget tests, made on first use (offscreen platform, set by CTest).
#include <QApplication>
#include <QByteArrayView>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <functional>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWindow>
#include <QString>
#include <QTimer>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/TextTable.h"
#include "app/App.h"
#include "core/Services.h"
#include "FailureWatch.h"
#include "TestServices.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::test {

// An object that lives as long as the running test (TestIsolation.cpp): the timers a test starts
// for itself (answering a box, a watchdog) take it as their context, so that one left waiting
// never acts in a later test.
QObject* TestScope();

// Starts the watch that closes a modal window or popup left open for 30 s and fails the test that
// left it (TestIsolation.cpp); made with the application.
void StartModalFailSafe();

inline QApplication& TestApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "vnt_tests_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  ui::installProgramStyle();  // as the program's application object does
  ui::installPasteGuard();
  ui::installMenuGuard();
  StartModalFailSafe();
  return *app;
}

// Runs `answer` on the next modal window as soon as it shows, however late that is (looking every
// 20 ms while events run); the look-out ends with the test.
inline void WhenModalShows(std::function<void(QWidget*)> answer) {
  QTimer::singleShot(20, TestScope(), [answer = std::move(answer)]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      WhenModalShows(std::move(answer));
      return;
    }
    answer(modal);
  });
}

// Runs `answer` on the next popup menu as soon as it shows and the platform has given it the keys,
// however late that is (looking every 20 ms while events run); the look-out ends with the test. The
// test platform hands a popup its activation by a queued event: one that came after the popup had
// closed would leave no window active, and a cell's editor in its window would close.
inline void WhenMenuShows(std::function<void(QMenu*)> answer) {
  QTimer::singleShot(20, TestScope(), [answer = std::move(answer)]() mutable {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || QGuiApplication::focusWindow() != menu->windowHandle()) {
      WhenMenuShows(std::move(answer));
      return;
    }
    answer(menu);
  });
}

// A double click as the platform delivers it to a widget: press, release, then the second press
// as a double-click event, and its release.
inline void DoubleClick(QWidget* widget, QPoint at) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Writes `bytes` as the file `path`, made or emptied; the test fails when it cannot.
inline void WriteTestFile(const QString& path, QByteArrayView bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes.data(), bytes.size()), bytes.size()) << path.toStdString();
}

// The bytes of the file `path`; empty when it cannot be read.
inline QByteArray ReadTestFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


// Lets the events run until `done` holds (at most two minutes, for a loaded machine); whether it
// holds.
inline bool RunEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return done();
}

// Lets the events run until `count` notices have come (at most two minutes), and takes them
// (TakeNotices): for a notice that is queued to the GUI thread and shown after the step that
// provoked it has ended.
inline std::vector<std::string> WaitForNotices(std::size_t count) {
  std::vector<std::string> notices;
  RunEventsUntil([&] {
    for (std::string& notice : TakeNotices()) notices.push_back(std::move(notice));
    return notices.size() >= count;
  });
  return notices;
}

// Runs `answer` on the popup menu that `open` opens, as WhenMenuShows does, and lets the events run
// until that menu has gone (at most two minutes): the command chosen from a menu runs after the
// menu has closed, from the event loop, and the menu is deleted right after it. The events run one
// pass at a time, so that what the command posts has not run yet when this returns. Whether the
// menu showed and went.
inline bool AnswerMenu(const std::function<void()>& open, std::function<void(QMenu*)> answer) {
  auto shown = std::make_shared<QPointer<QMenu>>();
  auto seen = std::make_shared<bool>(false);
  WhenMenuShows([shown, seen, answer = std::move(answer)](QMenu* menu) {
    *seen = true;
    *shown = menu;
    answer(menu);
  });
  open();
  QElapsedTimer clock;
  clock.start();
  while (!(*seen && shown->isNull()) && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return *seen && shown->isNull();
}

// Whether `widget`'s window becomes the active window, with no popup open, while the events run
// (at most two minutes): the window whose shortcuts answer a key.
inline ::testing::AssertionResult WaitUntilActive(QWidget* widget) {
  QWidget* window = widget->window();
  if (RunEventsUntil([window] { return QApplication::activeWindow() == window && !QApplication::activePopupWidget(); }))
    return ::testing::AssertionSuccess();
  QWidget* active = QApplication::activeWindow();
  return ::testing::AssertionFailure() << window->objectName().toStdString() << " did not become the active window ("
                                       << (active ? active->objectName().toStdString() : "none") << " is)";
}

// Makes `widget`'s window the active window, as a click on it does, and waits until it is. The
// platform activates windows by queued events: a popup or window shown just before may still be
// taking the activation (a popup's comes late under load, after the popup has closed, and leaves
// no window active). A window already active is not asked again and no events run: a request
// left pending would take the activation back later, from a menu the test opens next.
inline ::testing::AssertionResult ActivateWindow(QWidget* widget) {
  QWidget* window = widget->window();
  if (QApplication::activeWindow() == window && !QApplication::activePopupWidget()) return ::testing::AssertionSuccess();
  window->activateWindow();
  return WaitUntilActive(widget);
}

// Presses `key` with `modifiers` in `target` once `target`'s window is the active window: a
// window's shortcuts (the menu bar's Ctrl+Q, Ctrl+S, Ctrl+O, Ctrl+G, a window's own Ctrl+W) answer
// only in the active window, and another window's shortcut must not take a key meant for this
// one. Every test that presses a key with Ctrl presses it through this.
inline ::testing::AssertionResult PressInActiveWindow(QWidget* target, Qt::Key key,
                                                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  if (::testing::AssertionResult active = ActivateWindow(target); !active) return active;
  QTest::keyClick(target, key, modifiers);
  return ::testing::AssertionSuccess();
}

// Runs `act` (a right click, a drag and drop, the opening of a menu) on `target` once `target`'s
// window is the active window (ActivateWindow), as PressInActiveWindow does for keys: the test
// platform hands the activation out late under load (the step before may still be taking it), and
// a cell's editor in a window that is not active closes when its menu takes the focus, as it does
// when the user leaves the window. Every test that right-clicks, drags or opens a menu does it
// through this.
inline ::testing::AssertionResult InActiveWindow(QWidget* target, const std::function<void()>& act) {
  if (!target) return ::testing::AssertionFailure() << "no control to act on";
  if (::testing::AssertionResult active = ActivateWindow(target); !active) return active;
  act();
  return ::testing::AssertionSuccess();
}

// A press and release of `button` at `at` of `control`, as the window system delivers them to its
// window, once that window is active (a right press opens the control's context menu from there).
// The release goes only to a window that is still there.
inline ::testing::AssertionResult ClickInActiveWindow(QWidget* control, QPoint at,
                                                      Qt::MouseButton button = Qt::RightButton) {
  return InActiveWindow(control, [control, at, button] {
    const QPointer<QWindow> handle = control->window()->windowHandle();
    if (!handle) return;
    const QPoint inWindow = control->mapTo(control->window(), at);
    QTest::mousePress(handle, button, {}, inWindow);
    if (handle) QTest::mouseRelease(handle, button, {}, inWindow);
  });
}

// The context menu request of a right click at `at` of `control` (as the platform sends it after
// the press), once its window is active.
inline ::testing::AssertionResult ContextMenuInActiveWindow(QWidget* control, QPoint at) {
  return InActiveWindow(control, [control, at] {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
  });
}

// The file or folder `path` dragged onto `widget` and dropped there at `at`, as a real drag, once
// the widget's window is active: the widget is entered first. What the drop starts runs from the
// event loop.
inline ::testing::AssertionResult DropFile(QWidget* widget, const QString& path, QPoint at = QPoint(20, 120)) {
  return InActiveWindow(widget, [widget, &path, at] {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
  });
}

// The window's close box, as the window system reports it.
inline void ClickCloseBox(QWidget* window) {
  QCloseEvent close;
  QSpontaneKeyEvent::setSpontaneous(&close);
  QApplication::sendEvent(window->windowHandle(), &close);
}

// What every window test starts from: the application, the built-in texts, the default settings,
// and the services the windows give the core (no boxes, clipboard, web handler or quitting).
inline void ResetProgramState() {
  TestApplication();
  SetLanguages();
  VorgabenSetzen();
  InstallServices(app::windowServices());
}

}  // namespace vnt::test
