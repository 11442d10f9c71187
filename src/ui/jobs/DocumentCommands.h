#pragma once
// What the windows beside the main window ask of the document's commands (the main window's
// DocumentController) without knowing the main window. GUI thread only.
#include <cstdint>
#include <functional>

namespace vnt::ui {

class DocumentCommands {
 public:
  // Before a change made at once that keeps every line in its place (a repair): false with the
  // beep while a job holds the document.
  virtual bool mayChangeDocument() = 0;
  // True when the record dictionaries are current; otherwise starts their rebuild, after whose
  // unstopped end `whenBuilt` runs, and gives false.
  virtual bool makeDictionariesCurrent(std::function<void()> whenBuilt) = 0;
  // Rebuilds the record table from the lines as a job; false (with the beep) while one runs.
  virtual bool rebuildTable() = 0;
  // Shows line `line` of the document in the main window (a finding's line).
  virtual void showLine(std::int64_t line, bool inFront) = 0;

 protected:
  ~DocumentCommands() = default;
};

// The commands of the open main window, or null.
DocumentCommands* openDocumentCommands();
// The main window names its commands while it lives (null when it goes).
void setDocumentCommands(DocumentCommands* commands);

}  // namespace vnt::ui
