#pragma once
// Quit (the menu command and the main window's close box). GUI thread only.

namespace vnt::ui {

// Ends the program, asking what closing asks. A job that runs (a load, a record table build, a
// walk over all rows of the results window, a batch conversion) is stopped first, and the quit
// goes on from its end. Then the main window's question about unsaved changes, before any window
// closes; then every other window closes, and one that refuses (the language editor's cancel)
// keeps the program running; the main window closes last.
void quitProgram();

}  // namespace vnt::ui
