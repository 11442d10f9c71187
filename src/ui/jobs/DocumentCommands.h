#pragma once
// What the windows beside the main window ask of the document's commands (the main window's
// DocumentController) without knowing the main window. GUI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>

class QObject;

namespace vnt {
class LineTable;
struct HeaderModel;
}

namespace vnt::ui {

class DocumentCommands {
 public:
  // True while a job holds the document (a load, a build, a walk over all rows, a search).
  virtual bool jobRunning() const = 0;
  // Before a change made at once that keeps every line in its place (a repair): false with the
  // beep while a job holds the document.
  virtual bool mayChangeDocument() = 0;
  // True when the record dictionaries are current; otherwise starts their rebuild, after whose
  // unstopped end `whenBuilt` runs, and gives false.
  virtual bool makeDictionariesCurrent(std::function<void()> whenBuilt) = 0;
  // Reads the document's header for a run and hands it to `whenRead`: at once when it ends within
  // the first lines, else from a job on a worker (a header that never ends reads every line), at
  // that job's unstopped end. With the beep and nothing read while another job holds the document.
  using HeaderRead = std::function<void(std::shared_ptr<const HeaderModel> header)>;
  virtual void readHeader(const char* location, HeaderRead whenRead) = 0;
  // Rebuilds the record table from the lines as a job; false (with the beep) while one runs.
  virtual bool rebuildTable() = 0;
  // The record table paints again (its colours changed).
  virtual void repaintTable() = 0;
  // Shows line `line` of the document in the main window (a finding's line).
  virtual void showLine(std::int64_t line, bool inFront) = 0;

  // ---- find next and the search jobs, for the search window ----
  // The next hit of the search term from the find position; `owner`'s close stops the search.
  virtual void findNext(QObject* owner) = 0;
  virtual const std::string& searchTerm() const = 0;
  virtual void setSearchTerm(std::string term) = 0;
  // The line where the next search starts; 0 starts from the top.
  virtual void setFindPosition(std::int64_t line) = 0;
  // Regular-expression mode, kept for the search window.
  virtual bool regexSearch() const = 0;
  virtual void setRegexSearch(bool on) = 0;
  // What a search hands back from its worker: the step that shows its outcome on the GUI thread
  // (empty: nothing to show).
  using SearchOutcome = std::function<void()>;
  using SearchWork = std::function<SearchOutcome(const LineTable& lines, std::stop_token stop)>;
  // Runs `work` as a document job on a worker over a snapshot of the lines; false (with the beep)
  // while another job runs. Escape in the main window, in `owner` or in `shownIn` (the window that
  // shows its outcome) stops it. Its outcome is shown only when `owner` still lives and the lines
  // are still those of the snapshot.
  virtual bool startSearch(QObject* owner, const char* location, SearchWork work, QObject* shownIn = nullptr) = 0;
  // Requests the stop of the running search when `window` started it or shows its outcome.
  virtual void stopSearch(const QObject* window) = 0;

 protected:
  ~DocumentCommands() = default;
};

// The commands of the open main window, or null.
DocumentCommands* openDocumentCommands();
// The main window names its commands while it lives (null when it goes).
void setDocumentCommands(DocumentCommands* commands);

}  // namespace vnt::ui
