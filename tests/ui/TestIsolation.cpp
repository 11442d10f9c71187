// After every window test, what it left in the program goes, so that no test sees what an earlier
// one did: its pending timers, the job on the document (stopped, and its end waited for; a gate
// left taken without a job fails the test), every
// window (the main window, the tool windows, boxes, the menu bar with the handlers a test gave it),
// the open flags, the document, the language it loaded, and keys or mouse buttons that a window
// closed before they were released. The failure watch runs this clean-up before it looks at what
// the test reported and the notices it left, so what the closing steps report or show fails the
// test that left them.
// While a window test runs, a modal window or popup left open for 30 s is closed and fails the test.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

#include "FailureWatch.h"
#include "TestApplication.h"

#include "core/ErrorHandler.h"
#include "core/FlagPicture.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/persons/PersonListWindow.h"

namespace QTestPrivate {
// The buttons QTest's mouse events hold pressed (declared by QtTest, not in its public headers).
extern Q_TESTLIB_EXPORT Qt::MouseButtons qtestMouseButtons;
}  // namespace QTestPrivate

namespace vnt::test {
namespace {

QPointer<QObject>& scope() {
  static QPointer<QObject> object;
  return object;
}

// How long the clean-up waits for a stopped job's end, however loaded the machine.
constexpr int kJobEndDeadlineMs = 120000;

// Stops the job that holds the document's gate and lets events run until its end has been
// signalled: its end steps (and what they report) belong to the test that started it. The one
// place that knows how a job is stopped and how its end is told.
void EndTheRunningJob() {
  QElapsedTimer clock;
  clock.start();
  while (ui::DocumentJob* job = ui::DocumentJob::running()) {
    QEventLoop loop;
    QObject::connect(job, &ui::DocumentJob::ended, &loop, &QEventLoop::quit);
    job->requestStop();
    const qint64 left = kJobEndDeadlineMs - clock.elapsed();
    if (left <= 0) {
      ADD_FAILURE() << "the job on the document did not end after the test";
      return;
    }
    QTimer::singleShot(static_cast<int>(left), &loop, &QEventLoop::quit);
    loop.exec();
  }
}

void ForgetTheTest() {
  if (!QCoreApplication::instance()) return;  // a test without windows
  delete scope();

  // The work on the document ends before the windows that own it go.
  EndTheRunningJob();
  // A gate taken with no job to give it back refuses every later load, build and save: a fault of
  // the program, never something to clear quietly. It is freed after the failure so that the
  // tests after this one still run.
  if (!ui::DocumentJob::running() && CurrentDocument().jobRunning()) {
    ADD_FAILURE() << "the document's gate was left taken with no job to give it back";
    CurrentDocument().endJob();
  }
  ui::stopResultsRun();
  ui::stopPersonIndex();
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (!window->parentWidget()) windows.emplace_back(window);
  for (const QPointer<QWidget>& window : windows) delete window.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  for (std::atomic<bool>* flag : {&Window1Open, &AnalysefensterOffen, &UserStoppedWork, &infoOffen, &SuchfensterOffen,
                                  &PersonenlisteOffen, &InfoPersonOffen, &LanguageEditorOffen()})
    *flag = false;
  CurrentDocument().clear();
  // Notices still queued for the main window's timer stay: the watch judges them for this test
  // right after this clean-up, as it does the notices shown.

  // The error handler's memory of recent failures: it shows a failure once in a row, so what an
  // earlier test reported would silence the same failure in the next one.
  ResetErrorHandlerState();

  // The built-in German texts, as before the first language load.
  SetLanguages();
  AktuelleSprache() = "Deutsch";
  LanguageFlag() = QImage();

  // A key click whose window closed on the press never sent its releases: the application would
  // go on seeing Ctrl held. A release without modifiers puts the state back.
  if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
    QWidget receiver;
    QTest::keyRelease(&receiver, Qt::Key_Control, Qt::NoModifier);
  }
  QTestPrivate::qtestMouseButtons = Qt::NoButton;
}

// A modal window or popup that stays open this long (30 s) was left by a test that waits for
// nothing to answer it; a real one is answered within a few seconds even on a loaded machine.
// VNT_TEST_MODAL_SECONDS shortens it for the test of the fail-safe itself.
qint64 modalLeftOpenMs() {
  static const qint64 ms = [] {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VNT_TEST_MODAL_SECONDS", &ok);
    return ok && seconds > 0 ? seconds * 1000LL : 30000LL;
  }();
  return ms;
}

// Looks every second at the modal window or popup on top; the same one open for 30 s is closed
// and fails the running test, which would otherwise wait for ever.
class ModalFailSafe : public QObject {
 public:
  ModalFailSafe() {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { look(); });
    timer->start(1000);
  }

 private:
  void look() {
    QWidget* top = QApplication::activePopupWidget();
    if (!top) top = QApplication::activeModalWidget();
    if (top != open_.data()) {
      open_ = top;
      since_.start();
      return;
    }
    if (!top || since_.elapsed() < modalLeftOpenMs()) return;
    ADD_FAILURE() << "a modal window was left open for " << modalLeftOpenMs() / 1000 << " s and is closed: "
                  << top->metaObject()->className() << " \"" << top->objectName().toStdString() << "\" titled \""
                  << top->windowTitle().toStdString() << "\"";
    open_ = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(top))
      dialog->reject();
    else
      top->close();
  }

  QPointer<QWidget> open_;
  QElapsedTimer since_;
};

const bool kRegistered = [] {
  SetTestCleanUp(ForgetTheTest);
  return true;
}();

}  // namespace

void StartModalFailSafe() {
  static QPointer<ModalFailSafe> failSafe;
  if (!failSafe && QCoreApplication::instance()) failSafe = new ModalFailSafe;
}

QObject* TestScope() {
  if (!scope()) scope() = new QObject;
  return scope();
}

}  // namespace vnt::test
