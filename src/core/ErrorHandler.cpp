/*
 * Turns a caught exception into run-log entries, a clipboard report and a queued notice.
 * ReportCurrentException recovers the exception in flight and passes it to Fehlerbehandlung, which
 * names it, builds the message and decides whether the user hears of it again. The memory for that
 * decision is shared by the threads and lives under one mutex, while the nesting depth is kept per
 * thread. If a step of the handling itself throws, control leaves the normal path for a
 * last-resort report that ends the application.
 */
#include "core/ErrorHandler.h"

#include <QString>
#include <QUrl>
#include <any>
#include <mutex>
#include <optional>
#include <regex>
#include <typeinfo>
#include <variant>

#include "core/Notices.h"
#include "core/RunLog.h"
#include "core/Services.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "platform/Platform.h"

namespace vnt {
namespace {

// One handling at a time across threads; recursive because the run-log writer reports its own
// failure from inside a handling on the same thread.
std::recursive_mutex handlerMutex;
ErrorHandlerState state;  // guarded by handlerMutex
// Atomic so that FehlerbehandlungIsRunning can ask without waiting for a handling that holds the
// mutex.
std::atomic<bool> running{false};
thread_local int depth = 0;

// Compared with CurrentTicks: an error that comes sooner than this after the previous one is
// checked against the remembered messages.
constexpr std::int64_t kRepeatTicks = 300;
constexpr std::size_t kRecentErrors = 6;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

template <class T>
bool Is(const std::exception* e) {
  return dynamic_cast<const T*>(e) != nullptr;
}

// Texts for the path taken when the handler itself fails: that path must not fail on a short
// or still empty text table.
std::string SafeText(int n, const char* fallback) {
  try {
    const std::string& text = Text(n);
    if (!text.empty()) return text;
  } catch (...) {
  }
  return fallback;
}

// The subject is percent-encoded because labels hold blanks, brackets and exclamation marks, and a
// "&" or "#" would otherwise cut the link short.
std::string MailLink(const std::string& subject) {
  const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(subject));
  return std::string("mailto:") + kSupportMailAddress + "?subject=" + encoded.toStdString();
}

// Swallows whatever the step throws, so each step of the failure path gets its turn even when the
// one before it failed.
void Attempt(auto&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

// The handler failed at `step`: report that as well as possible, then end the application.
void HandlerFailed(const std::exception* e, int step) noexcept {
  std::string label;
  std::string stepText;
  Attempt([&] { label = HandlerFailureLabel(e); });
  if (label.empty()) label = "unbekannter Fehler (13)";
  Attempt([&] {
    stepText = WithVars(SafeText(522, " an Position <VAR1> in der Fehlerbehandlung! Bitte unbedingt "
                                      "die Nummer des Fehlers an den Entwickler melden!"),
                        std::to_string(step));
  });
  const std::string line = "*** " + label + stepText + " ***";
  Attempt([&] { FehlerprotokollAktuelleMethode().append(line); });
  Attempt([&] { PutOnClipboard(line); });
  Attempt([&] { FehlerHinweis().enqueue(label + line); });
  Attempt([&] { OpenUrl(MailLink(label + stepText)); });
  // Comes last, after the log, clipboard, notice and mail steps have had their chance.
  Attempt([&] { QuitApplication(kHandlerFailureExitCode); });
}

}  // namespace

std::string ExceptionName(const std::exception* e) {
  std::string name = "unkown error";
  if (!e) return name;
  // Every kind that matches replaces the name, so the last match in this order wins.
  if (Is<std::invalid_argument>(e)) name = "TypeMismatchException";
  // The standard types are matched next to the program's own, so both kinds share one name in the
  // log.
  if (Is<NilObjectException>(e) || Is<std::bad_optional_access>(e)) name = "NilObjectException";
  if (Is<std::bad_cast>(e) || Is<std::bad_variant_access>(e)) name = "IllealCastException";
  if (Is<KeyNotFoundException>(e)) name = "KeyNotFoundException";
  if (Is<std::out_of_range>(e) || Is<std::length_error>(e)) name = "OutOfBoundsException";
  if (Is<std::bad_alloc>(e)) name = "OutOfMemoryException";
  if (Is<RegExException>(e) || Is<std::regex_error>(e)) name = "RegExException";
  if (Is<UnsupportedFormatException>(e)) name = "UnsupportedFormatException";
  // Must stay after the RegExException test: this type derives from RegExException, so both match
  // and the later, narrower name has to win.
  if (Is<RegExSearchPatternException>(e)) name = "RegExSearchPatternException";
  return name;
}

// Returns at the first match, unlike ExceptionName, so a RegExSearchPatternException is labelled
// "RegExException (7)" here. A null pointer or an unlisted kind ends up with number 13.
std::string HandlerFailureLabel(const std::exception* e) {
  if (e) {
    // The first kind that matches gives the label.
    if (Is<std::invalid_argument>(e)) return "TypeMismatchException (1)";
    if (Is<NilObjectException>(e) || Is<std::bad_optional_access>(e)) return "NilObjectException (2)";
    if (Is<std::bad_cast>(e) || Is<std::bad_variant_access>(e)) return "IllealCastException (3)";
    if (Is<KeyNotFoundException>(e)) return "KeyNotFoundException (4)";
    if (Is<std::out_of_range>(e) || Is<std::length_error>(e)) return "OutOfBoundsException (5)";
    if (Is<std::bad_alloc>(e)) return "OutOfMemoryException (6)";
    if (Is<RegExException>(e) || Is<std::regex_error>(e)) return "RegExException (7)";
    if (Is<UnsupportedFormatException>(e)) return "UnsupportedFormatException (12)";
  }
  return SafeText(521, "unbekannter Fehler") + " (13)";
}

// With location "A/B" the first line ends in ">A/B"; with "A/B", a line feed and "C" it becomes
// ">A/B<", and "C" follows on a line of its own.
std::string ErrorMessage(std::string_view location, std::string_view exceptionName) {
  std::string where(location);
  // The first line of the message ends in "<" when the location carries details on further lines.
  if (auto lineBreak = where.find_first_of("\r\n"); lineBreak != std::string::npos)
    where.insert(lineBreak, "<");
  const std::string lineEnd = platform::LineEnd();
  return Text(519) + " >" + where + lineEnd + "(" + Text(520) + ": " + std::string(exceptionName) + ")";
}

bool FehlerbehandlungIsRunning() { return running.load(); }
int HandlingDepth() { return depth; }

ErrorHandlerState CurrentErrorHandlerState() {
  std::lock_guard lock(handlerMutex);
  return state;
}

void ResetErrorHandlerState() {
  std::lock_guard lock(handlerMutex);
  state = ErrorHandlerState{};
  running.store(false);
}

void Fehlerbehandlung(std::string_view message, std::string_view location,
                      const std::exception* exception, bool) {
  // Runs before the window check and the lock, so an installed listener hears of failures that are
  // not logged below. A listener that throws does not stop the handling.
  Attempt([&] {
    if (const auto installed = services(); installed->failureReported) installed->failureReported(location, message);
  });
  // Without an open main window, or once the user has stopped the work, nothing is logged,
  // remembered or shown.
  if (!Window1Open.load() || UserStoppedWork.load()) return;
  std::lock_guard lock(handlerMutex);
  // A handling may report one failure of the run-log writer from inside itself, no deeper.
  if (depth >= 2) return;
  ++depth;
  // Lowers the depth on every way out, including the path through HandlerFailed; a count left too
  // high would make later handlings on this thread return early.
  struct Leave {
    ~Leave() { --depth; }
  } leave;
  running.store(true);

  // Tells HandlerFailed how far the handling got; the number appears in the failure text. Set it
  // before the work it stands for.
  int step = 0;
  try {
    RunLog& log = FehlerprotokollAktuelleMethode();
    const std::string lineEnd = platform::LineEnd();

    log.appendTimed("*** " + Text(518) + " (" + platform::PlatformWord() + ") *** " + std::string(message),
                    /*moveMark=*/true);
    Fehlerprotokoll();

    step = 1;
    const std::string name = ExceptionName(exception);

    step = 2;
    log.appendTimed(name + " " + Text(138) + ": " + std::string(location), /*moveMark=*/false);
    Fehlerprotokoll();

    step = 4;
    const std::string errorMessage = ErrorMessage(location, name);
    log.append(errorMessage);
    Fehlerprotokoll();

    step = 5;
    // A repeat is a message still in the list while the last handling is under 300 ticks old. Say
    // A comes at tick 0 and B at 100: A at 200 is a repeat, but A at 500 is past 400 and is
    // reported again.
    bool repeat = false;
    if (CurrentTicks() < state.ticksOnError + kRepeatTicks)
      for (const std::string& recent : state.lastErrors)
        if (SameIgnoringCase(recent, errorMessage)) {
          repeat = true;
          break;
        }
    // Added after the search, or each message would find itself and count as a repeat. Repeats are
    // added too and take up places in the list.
    state.lastErrors.push_back(errorMessage);

    step = 6;
    // The message reported last stays silent however much time has passed, until a different one
    // has been reported.
    if (!repeat && !SameIgnoringCase(errorMessage, state.lastReported)) {
      const std::string report =
          "###" + lineEnd + Text(520) + ": " + lineEnd + errorMessage + lineEnd + "###";
      if (const auto installed = services(); installed->setClipboard)
        installed->setClipboard(report);
      else
        PutOnClipboard(report);
      FehlerHinweis().enqueue(errorMessage);
      state.lastReported = errorMessage;
    }

    step = 7;
    // A handling adds one entry, so dropping the oldest one is enough to get back to six.
    if (state.lastErrors.size() > kRecentErrors) state.lastErrors.erase(state.lastErrors.begin());
    // Also set for repeats, so a steady stream of errors keeps extending the window.
    state.ticksOnError = CurrentTicks();
    // A nested handling leaves the flag alone, since the outer one is still at work.
    if (depth == 1) running.store(false);
  } catch (const std::exception& e) {
    HandlerFailed(&e, step);
  } catch (...) {
    HandlerFailed(nullptr, step);
  }
}

void ReportCurrentException(std::string_view location) {
  // A bare throw with no exception in flight would end the program through std::terminate, so this
  // case is handled first.
  if (!std::current_exception()) {
    Fehlerbehandlung("", location, nullptr, false);
    return;
  }
  try {
    // Rethrown only to get at the type and message; the pointer handed on is valid just for the
    // duration of the call.
    throw;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), location, &e, false);
  } catch (...) {
    Fehlerbehandlung("", location, nullptr, false);
  }
}

}  // namespace vnt
