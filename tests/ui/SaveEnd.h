#pragma once
// A save of the main window run to its end: the file is written on a worker, and the document and
// the windows show the outcome when its end has come.
#include <QObject>
#include <memory>
#include <optional>

#include "TestApplication.h"
#include "ui/main/DocumentController.h"

namespace vnt::test {

// Runs Save (Save as when `as`) of `controller` and lets the events run until the save's end
// (RunEventsUntil); whether the file was written. A save that ends before its write (refused,
// cancelled, declined) has ended when the call returns.
inline bool SaveToEnd(ui::DocumentController& controller, bool as = false) {
  auto saved = std::make_shared<std::optional<bool>>();
  const QMetaObject::Connection end = QObject::connect(&controller, &ui::DocumentController::saveEnded, TestScope(),
                                                       [saved](bool written) { *saved = written; });
  const bool began = as ? controller.saveAs() : controller.save();
  if (began) RunEventsUntil([saved] { return saved->has_value(); });
  QObject::disconnect(end);
  return began && saved->value_or(false);
}

}  // namespace vnt::test
