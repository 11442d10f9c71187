/*
 * Holds the one set of window links, made empty on first use.
 */
#include "ui/main/WindowLinks.h"

namespace vnt::ui {

WindowLinks& Links() {
  static WindowLinks links;
  return links;
}

void StopDocumentWork() {
  if (Links().stopAnalysisRun) Links().stopAnalysisRun();
  if (Links().stopPersonIndex) Links().stopPersonIndex();
}

}  // namespace vnt::ui
