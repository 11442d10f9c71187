#include "ui/main/Quit.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/PostCall.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/main/DocumentController.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/ConvertDialog.h"

namespace vnt::ui {
namespace {

// The quit's question about unsaved changes is open: a second quit meanwhile asks nothing again,
// the answer decides.
bool asking = false;

// What a quit under way waits for: the end of a save, or the end of the jobs it stopped. A later
// quit returns at once only while that end is still to come; one that comes when the end has come
// (its go-on still queued) or can no longer come takes the quit over, so no quit is ever lost to a
// wait. Each wait has its own number: a go-on whose wait was taken over does nothing.
struct Wait {
  std::uint64_t number = 0;  // 0: no wait
  std::function<bool()> endToCome;
  std::vector<QMetaObject::Connection> ends;
};
Wait waiting;
std::uint64_t lastWait = 0;

void dropWait() {
  for (const QMetaObject::Connection& end : waiting.ends) QObject::disconnect(end);
  waiting = Wait();
}

// A quit under way that a later quit must leave to go on.
bool waitGoesOn() {
  if (waiting.number == 0) return false;
  if (waiting.endToCome && waiting.endToCome()) return true;
  dropWait();
  return false;
}

// Starts a wait; `endToCome` tells whether its end is still to come.
std::uint64_t beginWait(std::function<bool()> endToCome) {
  dropWait();
  waiting.number = ++lastWait;
  waiting.endToCome = std::move(endToCome);
  return waiting.number;
}

// The end of wait `number` has come: `goOn` follows after the end's own steps (the rest of the save
// or job end that emitted it), unless a later quit has taken the wait over by then.
void endWait(std::uint64_t number, std::function<void()> goOn) {
  if (waiting.number != number) return;
  for (const QMetaObject::Connection& end : waiting.ends) QObject::disconnect(end);
  waiting.ends.clear();
  waiting.endToCome = [] { return false; };
  platform::postCall(qApp, [number, goOn = std::move(goOn)] {
    if (waiting.number != number) return;
    dropWait();
    goOn();
  });
}

// Stops the running job on the document and a running conversion, and goes on with the quit from
// the end of one of them (which then finds any other still running and waits again); true when
// one runs. A job is waited for only while it is the running one: its end has not been told yet,
// and is told exactly once.
bool stopJobsThenQuit() {
  const QPointer<DocumentJob> job = DocumentJob::running();
  ConvertDialog* converting = SingleWindow<ConvertDialog>::existing();
  const QPointer<ConvertDialog> convert = converting && converting->running() ? converting : nullptr;
  if (!job && !convert) return false;
  const std::uint64_t number = beginWait([job, convert] {
    return (job && DocumentJob::running() == job.data()) || (convert && convert->running());
  });
  const auto goOn = [number] { endWait(number, [] { quitProgram(); }); };
  if (job) {
    waiting.ends.push_back(QObject::connect(job.data(), &DocumentJob::ended, qApp, goOn));
    job->requestStop();
  }
  if (convert) {
    waiting.ends.push_back(QObject::connect(convert.data(), &ConvertDialog::runEnded, qApp, goOn));
    convert->stopRun();
  }
  return true;
}

}  // namespace

void quitProgram() {
  if (asking || waitGoesOn()) return;
  MainWindow* main = openMainWindow();
  // A save runs to its end before the quit asks or stops anything: written, the document has no
  // changes left to ask about; failed, the quit ends there and the program keeps the document.
  if (main && main->controller().saveRunning()) {
    const QPointer<DocumentController> controller = &main->controller();
    const std::uint64_t number = beginWait([controller] { return controller && controller->saveRunning(); });
    waiting.ends.push_back(QObject::connect(controller.data(), &DocumentController::saveEnded, qApp, [number](bool saved) {
      endWait(number, [saved] {
        if (saved) quitProgram();
      });
    }));
    return;
  }
  // The main window asks about unsaved changes before anything stops or closes, so that its
  // "Abbrechen" leaves every job and window as it was. Asked once per quit, and once more when
  // the jobs the quit stopped changed an unchanged document (a stopped walk applies the rows it
  // has done): "Abbrechen" then keeps the program with what they applied.
  if (main && main->quitMustAsk()) {
    const bool again = main->quitConfirmed();
    asking = true;
    const auto asked = qScopeGuard([] { asking = false; });
    const bool goOn = main->mayQuit();
    if (!goOn) {
      if (again) main->quitCancelled();
      return;
    }
  }
  if (stopJobsThenQuit()) return;
  // The other windows close before the main window: one that keeps its data keeps the program.
  std::vector<ToolWindow*> open = ToolWindow::openWindows();
  std::reverse(open.begin(), open.end());
  std::vector<QPointer<ToolWindow>> windows(open.begin(), open.end());
  for (const QPointer<ToolWindow>& window : windows)
    if (window && window->isOpen() && !window->close()) {
      if (main) main->quitCancelled();
      return;
    }
  if (main && !main->closeForQuit()) return;
  QApplication::closeAllWindows();
}

}  // namespace vnt::ui
