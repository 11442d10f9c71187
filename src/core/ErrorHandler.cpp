#include "core/ErrorHandler.h"

#include <iostream>
#include <string>

namespace vnt {

// Placeholder until the full handler is in: logs to standard error.
void Fehlerbehandlung(std::string_view message, std::string_view location,
                      const std::exception*, bool) {
  std::cerr << "Fehlerbehandlung: " << location << ": " << message << '\n';
}

void ReportCurrentException(std::string_view location) {
  try {
    throw;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), location, &e, false);
  } catch (...) {
    Fehlerbehandlung("", location, nullptr, false);
  }
}

}  // namespace vnt
