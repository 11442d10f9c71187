#pragma once
// Window-open flags and the few main-window states that the core reads (the error handler,
// the finding recorder, the language loader). Each window sets its flag when it opens and
// clears it when it closes. Atomic: analysis threads read them.
// The language editor's flag is LanguageEditorOffen() in core/TextTable.h.
#include <atomic>

namespace vnt {

inline std::atomic<bool> Window1Open{false};          // the main window is open
inline std::atomic<bool> AnalysefensterOffen{false};  // the analysis results window is open
inline std::atomic<bool> UserStoppedWork{false};      // the user stopped a load or build (the stop question), until its end
inline std::atomic<bool> infoOffen{false};            // the header information window is open
inline std::atomic<bool> SuchfensterOffen{false};     // the search window is open
inline std::atomic<bool> PersonenlisteOffen{false};   // the person list window is open
inline std::atomic<bool> InfoPersonOffen{false};      // the person details window is open

}  // namespace vnt
