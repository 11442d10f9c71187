#pragma once
// Window-open flags and the few main-window states that the core reads (the error handler,
// the finding recorder, the language loader). Atomic: analysis threads read them.
#include <atomic>

namespace vnt {

inline std::atomic<bool> Window1Open{false};          // the main window is open
inline std::atomic<bool> AnalysefensterOffen{false};  // the analysis results window is open
inline std::atomic<bool> WillQuit{false};             // the user stopped the record table build

}  // namespace vnt
