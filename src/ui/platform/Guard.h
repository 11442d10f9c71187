#pragma once
// The one guard of every window handler. A handler (button action, menu command, timer tick, model
// callback, event) runs its body inside guarded(); whatever the body throws, of any type, goes to
// the error handler with the handler's location ("Window1/Oeffnen") and never further: an exception
// must not leave a Qt slot or event handler.
//
//   connect(button, &QPushButton::clicked, this, [this] {
//     guarded("Window1/BevelButton4/Action", [&] { doTheWork(); });
//   });
//   if (!guarded("Window1/Oeffnen", [&] { load(); })) showTheOldTable();
//   return guardedOr("ListBox1/Data", QVariant(), [&] { return cell(index); });
//   connectGuarded(button, &QPushButton::clicked, this, "Window1/BevelButton4/Action", [this] { doTheWork(); });
#include <QObject>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vnt::ui {

// Hands the exception in flight to the error handler under `location`; never throws.
void reportHandlerFailure(std::string_view location) noexcept;

// Runs `body`; true when it ended normally, false after a failure it reported.
template <class Body>
bool guarded(std::string_view location, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    reportHandlerFailure(location);
    return false;
  }
}

// The same with a location that is written only after a failure, for handlers whose location
// names the state they failed in: `describe(location)` appends to the string, and what it wrote
// before failing itself is still reported.
template <class Describe, class Body>
  requires std::is_invocable_v<Describe&, std::string&>
bool guarded(Describe&& describe, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    std::string location;
    try {
      describe(location);
    } catch (...) {
      // The failure itself still goes out, under the part of the location written so far.
    }
    reportHandlerFailure(location);
    return false;
  }
}

// The same for a handler with a result: `fallback` after a failure.
template <class Result, class Body>
Result guardedOr(std::string_view location, Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    reportHandlerFailure(location);
    return fallback;
  }
}

// Connects `signal` to `body`, which runs inside guarded() under `location` in `context`'s thread.
// The body takes either all of the signal's arguments or none.
template <class Sender, class Signal, class Body>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, const QObject* context,
                                       std::string_view location, Body body,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(
      sender, signal, context,
      [where = std::string(location), body = std::move(body)](auto&&... args) mutable {
        guarded(where, [&] {
          if constexpr (std::is_invocable_v<Body&, decltype(args)...>)
            body(std::forward<decltype(args)>(args)...);
          else
            body();
        });
      },
      type);
}

}  // namespace vnt::ui
