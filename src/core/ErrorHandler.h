#pragma once
// The central exception handler: every routine's catch-all passes what it caught here.
// Thread-safe; shows no dialog itself (its notices go through the notice queue).
#include <exception>
#include <string_view>

namespace vnt {

// `message`: the exception's own message; `location`: the caller, as "Window1/Oeffnen";
// `exception`: the caught exception (may be null when it was not a std::exception);
// `flag`: passed as false by every caller and not read.
void Fehlerbehandlung(std::string_view message, std::string_view location,
                      const std::exception* exception, bool flag = false);

// For a catch (...) block: hands the exception in flight to Fehlerbehandlung.
void ReportCurrentException(std::string_view location);

}  // namespace vnt
