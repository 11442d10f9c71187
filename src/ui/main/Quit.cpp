#include "ui/main/Quit.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <vector>

#include "ui/analysis/ResultsWindow.h"
#include "ui/main/DocumentController.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/ToolWindow.h"
#include "ui/tools/ConvertDialog.h"

namespace vnt::ui {
namespace {

// Stops every running job and goes on with the quit from the end of one of them (which then
// finds any other still running and waits again); true when one runs.
bool stopJobsThenQuit() {
  auto ends = std::make_shared<std::vector<QMetaObject::Connection>>();
  const auto goOn = [ends] {
    for (const QMetaObject::Connection& end : *ends) QObject::disconnect(end);
    ends->clear();
    // After the job's own end steps.
    QMetaObject::invokeMethod(qApp, [] { quitProgram(); }, Qt::QueuedConnection);
  };
  const auto waitFor = [&](auto* sender, auto signal) {
    ends->push_back(QObject::connect(sender, signal, qApp, goOn));
  };
  if (ResultsWindow* results = SingleWindow<ResultsWindow>::existing(); results && results->bulkJobRunning()) {
    waitFor(results, &ResultsWindow::bulkJobEnded);
    results->stopBulkJob();
  } else if (MainWindow* main = openMainWindow(); main && main->controller().jobRunning()) {
    waitFor(&main->controller(), &DocumentController::jobEnded);
    main->controller().stopJob();
  }
  if (ConvertDialog* convert = SingleWindow<ConvertDialog>::existing(); convert && convert->running()) {
    waitFor(convert, &ConvertDialog::runEnded);
    convert->stopRun();
  }
  return !ends->empty();
}

}  // namespace

void quitProgram() {
  if (stopJobsThenQuit()) return;
  MainWindow* main = openMainWindow();
  // The main window asks about unsaved changes before any other window closes, so that its
  // "Abbrechen" leaves every window as it was.
  if (main && !main->mayQuit()) return;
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
