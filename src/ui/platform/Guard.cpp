#include "ui/platform/Guard.h"

#include <string>

#include "core/ErrorHandler.h"

namespace vnt::ui {

void reportHandlerFailure(std::string_view location) noexcept {
  try {
    ReportCurrentException(location);
  } catch (...) {
    // The error handler ends the program itself when it cannot report; nothing is left to do here.
  }
}

}  // namespace vnt::ui
