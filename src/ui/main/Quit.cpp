#include "ui/main/Quit.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/PostCall.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/main/DocumentController.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/ConvertDialog.h"

namespace vnt::ui {
namespace {

// True from the quit's question until the quit goes on after the end of the jobs it stopped: a
// second quit meanwhile asks nothing again.
bool quitUnderWay = false;

// Stops the running job on the document and a running conversion, and goes on with the quit from
// the end of one of them (which then finds any other still running and waits again); true when
// one runs.
bool stopJobsThenQuit() {
  auto ends = std::make_shared<std::vector<QMetaObject::Connection>>();
  const auto goOn = [ends] {
    for (const QMetaObject::Connection& end : *ends) QObject::disconnect(end);
    ends->clear();
    // After the job's own end steps.
    platform::postCall(qApp, [] {
      quitUnderWay = false;
      quitProgram();
    });
  };
  const auto waitFor = [&](auto* sender, auto signal) {
    ends->push_back(QObject::connect(sender, signal, qApp, goOn));
  };
  if (DocumentJob* job = DocumentJob::running()) {
    waitFor(job, &DocumentJob::ended);
    job->requestStop();
  }
  if (ConvertDialog* convert = SingleWindow<ConvertDialog>::existing(); convert && convert->running()) {
    waitFor(convert, &ConvertDialog::runEnded);
    convert->stopRun();
  }
  return !ends->empty();
}

}  // namespace

void quitProgram() {
  if (quitUnderWay) return;
  MainWindow* main = openMainWindow();
  // A save runs to its end before the quit asks or stops anything: written, the document has no
  // changes left to ask about; failed, the quit ends there and the program keeps the document.
  if (main && main->controller().saveRunning()) {
    quitUnderWay = true;
    QObject::connect(
        &main->controller(), &DocumentController::saveEnded, qApp,
        [](bool saved) {
          // After the save's own end steps.
          platform::postCall(qApp, [saved] {
            quitUnderWay = false;
            if (saved) quitProgram();
          });
        },
        Qt::SingleShotConnection);
    return;
  }
  // The main window asks about unsaved changes before anything stops or closes, so that its
  // "Abbrechen" leaves every job and window as it was. Asked once per quit, and once more when
  // the jobs the quit stopped changed an unchanged document (a stopped walk applies the rows it
  // has done): "Abbrechen" then keeps the program with what they applied.
  if (main && main->quitMustAsk()) {
    const bool again = main->quitConfirmed();
    quitUnderWay = true;
    const bool goOn = main->mayQuit();
    quitUnderWay = false;
    if (!goOn) {
      if (again) main->quitCancelled();
      return;
    }
  }
  if (stopJobsThenQuit()) {
    quitUnderWay = true;
    return;
  }
  // The other windows close before the main window: one that keeps its data keeps the program.
  std::vector<ToolWindow*> open = ToolWindow::openWindows();
  std::reverse(open.begin(), open.end());
  std::vector<QPointer<ToolWindow>> windows(open.begin(), open.end());
  for (const QPointer<ToolWindow>& window : windows)
    if (window && window->isOpen() && !window->close()) {
      if (main) main->quitCancelled();
      return;
    }
  if (main && !main->close()) return;
  QApplication::closeAllWindows();
}

}  // namespace vnt::ui
