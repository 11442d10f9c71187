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
#include <string_view>
#include <utility>

namespace vnt::ui {

// Hands the exception in flight to the error handler under `location`; never throws.
void ReportHandlerFailure(std::string_view location) noexcept;

// Runs `body`; true when it ended normally, false after a failure it reported.
template <class Body>
bool guarded(std::string_view location, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    ReportHandlerFailure(location);
    return false;
  }
}

// The same for a handler with a result: `fallback` after a failure.
template <class Result, class Body>
Result guardedOr(std::string_view location, Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    ReportHandlerFailure(location);
    return fallback;
  }
}

}  // namespace vnt::ui
