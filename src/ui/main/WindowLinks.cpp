#include "ui/main/WindowLinks.h"

#include "ui/main/MainWindow.h"

namespace vnt::ui {

WindowLinks& Links() {
  static WindowLinks links;
  return links;
}

void StopDocumentWork() {
  if (MainWindow* window = OpenWindow1()) window->StopAnalysis();
  if (Links().stopAnalysisRun) Links().stopAnalysisRun();
  if (Links().stopPersonIndex) Links().stopPersonIndex();
}

}  // namespace vnt::ui
