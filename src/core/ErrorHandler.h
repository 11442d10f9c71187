#pragma once
// The central exception handler: every routine's catch-all passes what it caught here.
// Thread-safe (one handling at a time); shows no dialog itself: its report goes to the clipboard
// and its notice into the notice queue that the main window's timer shows.
#include <atomic>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextTable.h"

namespace vnt {

// `message`: the exception's own message; `location`: the caller, as "Window1/Oeffnen";
// `exception`: the caught exception (may be null when it was not a std::exception);
// `flag`: passed as false by every caller and not read.
void Fehlerbehandlung(std::string_view message, std::string_view location,
                      const std::exception* exception, bool flag = false);

// For a catch (...) block: hands the exception in flight to Fehlerbehandlung.
void ReportCurrentException(std::string_view location);

// The program's own failure kinds that the standard library has no type for. The handler also
// names standard exceptions: std::invalid_argument "TypeMismatchException", std::bad_optional_access
// "NilObjectException", std::bad_cast / std::bad_any_cast / std::bad_variant_access
// "IllealCastException", std::out_of_range / std::length_error "OutOfBoundsException",
// std::bad_alloc "OutOfMemoryException", std::regex_error "RegExException".
struct NilObjectException : std::logic_error {
  using std::logic_error::logic_error;
};
struct KeyNotFoundException : std::logic_error {
  using std::logic_error::logic_error;
};
struct RegExException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct RegExSearchPatternException : RegExException {
  using RegExException::RegExException;
};
struct UnsupportedFormatException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The name the handler gives an exception ("unkown error" for any other kind, or none).
std::string ExceptionName(const std::exception* exception);
// The label of a failure inside the handler itself, as "NilObjectException (2)".
std::string HandlerFailureLabel(const std::exception* exception);
// The two-line error message of a failure: text 519, " >", the location (its first line break
// preceded by "<"), a line break, "(", text 520, ": ", the exception name and ")".
std::string ErrorMessage(std::string_view location, std::string_view exceptionName);

// True from the start of a handling to its end; stays true after the handler itself failed
// (the application is then quitting).
bool FehlerbehandlungIsRunning();
// How many handlings are under way on the calling thread (more than 1 only when the run-log
// writer reports its own failure from inside a handling).
int HandlingDepth();

// The exit code of the application when the handler itself fails.
inline constexpr int kHandlerFailureExitCode = 70;
// Where the handler's failure path addresses its mail: the project's contact address.
inline constexpr const char* kSupportMailAddress = kContactAddress;

// The handler's memory between handlings, for inspection and for tests.
struct ErrorHandlerState {
  std::vector<std::string> lastErrors;  // `LastErrors`, oldest first
  std::int64_t ticksOnError = 0;        // `TicksOnError`
  std::string lastReported;             // `LetzteFehlermeldung`
};
ErrorHandlerState CurrentErrorHandlerState();
// Back to the state at program start (tests).
void ResetErrorHandlerState();

}  // namespace vnt
