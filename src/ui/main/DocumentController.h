#pragma once
// What the main window does with the open document: open (from a dialog, a drop or a reload),
// save, rebuild the record table, find next, the search jobs and start an analysis. It holds the state of these
// commands and shows nothing itself: every question, dialog and change on screen goes through the
// DocumentView the window gives it. One instance, owned by the main window; GUI thread only.
#include <QObject>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/Codepages.h"
#include "core/RowWidth.h"
#include "ui/jobs/DocumentCommands.h"

class QUrl;

namespace vnt {
class Document;
class LineTable;
class FileLoad;
struct HeaderModel;
struct SaveWrite;
enum class LoadOutcome;
}
namespace vnt::tools {
class PatternError;
struct SearchOptions;
}

namespace vnt::ui {

class DocumentJob;

// The name Save as writes for a chosen `path`: a file name that does not end in ".ged" (any letter
// case) gets it added ("family.txt" -> "family.txt.ged", "family." -> "family.ged"), since the
// program opens no other file.
QString withGedExtension(const QString& path);

// The window side of the document commands: its questions and what it shows.
class DocumentView {
 public:
  virtual ~DocumentView() = default;

  // ---- questions (modal) ----
  // The file dialogs; an empty name when cancelled. `start` is the proposed folder and name. The
  // save dialog gives and confirms the name that withGedExtension makes of the typed one.
  virtual QString chooseFileToOpen() = 0;
  virtual QString chooseFileToSave(const QString& start) = 0;
  // Unsaved changes (texts 28/29): true only for the button captioned `goOnText`.
  virtual bool askLoseChanges(int goOnText) = 0;
  // `count` lines hold undecodable bytes (text 665): true to write them anyway.
  virtual bool askWriteBadBytes(std::size_t count) = 0;
  // The file is written as UTF-8 (texts 17/18): true to go on.
  virtual bool askSaveAsUtf8() = 0;
  // The encoding the header does not name; nothing when cancelled.
  virtual std::optional<TextEncoding> askEncoding() = 0;
  // The stop question of a load or build (text 603): true to stop.
  virtual bool askStopWork() = 0;
  virtual void showPatternError(const tools::PatternError& error) = 0;

  // ---- what the window shows ----
  // The advances of the record table's font, for the build to find its widest row; not valid: none.
  virtual PendingAdvances rowAdvances() const { return {}; }
  virtual void beep() = 0;
  // The loading page for `fileName`: the title names it, the table says the file is read.
  virtual void showLoading(const QString& fileName) = 0;
  virtual void showLoadProgress(std::size_t done, std::size_t total) = 0;
  // The ANSEL conversion: its cancel hint, and its position on the load progress bar.
  virtual void showConversionStarted(std::uint64_t maximum) = 0;
  virtual void showConversionPosition(std::uint64_t position) = 0;
  virtual void showConversionEnded() = 0;
  enum class Title { OfDocument, BeforeLoad, Plain };
  virtual void showTitle(Title title) = 0;
  // The record table and buttons from the document's record index; cleared before a build.
  virtual void showRecordTable() = 0;
  virtual void clearRecordTable() = 0;
  // Back from the loading page; a loaded document starts at its first row.
  virtual void showLoadEnded(bool loaded) = 0;
  virtual void closeOtherWindows() = 0;
  virtual void showPersonList() = 0;
  // Find next: the hit (a byte range of a line) shown and selected for editing; false when its
  // row cannot be shown. The first row selected.
  virtual bool showHit(std::int64_t line, std::size_t offset, std::size_t length) = 0;
  virtual void selectFirstRow() = 0;
  // A line chosen elsewhere (a finding's): selected, rows opened on the way, its text repainted;
  // the window brought to the front when `inFront`.
  virtual void showLine(std::int64_t line, bool inFront) = 0;
  // Lines were rewritten in place (no line moved): the table shows their new text.
  virtual void showLinesRewritten() = 0;
  // A search or a save runs on its worker (the busy cursor), or has ended.
  virtual void showSearchRunning(bool running) = 0;
};

class DocumentController : public QObject, public DocumentCommands {
  Q_OBJECT
 public:
  DocumentController(Document& document, DocumentView& view);
  ~DocumentController() override;

  // ---- open and save ----
  // Loads a file (asks for one when `file` is empty). Asks first when the document has unsaved
  // changes; refused while a load or build runs. The file is read, decoded and built on a worker
  // thread: the call returns at once and the document changes when the load has ended.
  void open(const QString& file = {});
  // Loads the document's file again; nothing for a document without a file.
  void reload();
  // Files dropped on the window: the person list closes, the first file is loaded after the
  // drop has returned, the others are ignored.
  void openDropped(const QList<QUrl>& urls);
  // Writes the document as UTF-8 over its file. A document detached from its file asks for a
  // name, proposing only the folder. The save is a document job (refused with the beep while
  // another job runs): its questions come first, then the file is written on its worker. True when
  // the write began; saveEnded() tells the end of every save that took the document, once the
  // document and the windows show the outcome.
  bool save();
  // Writes the document as UTF-8 to a file chosen in a save dialog that proposes the document's
  // name; from then on the document and the title name the chosen file. As save().
  bool saveAs();
  // A save holds the document (its question, its write) or is in its end steps, and has not told
  // its end (saveEnded) yet. Another save is refused meanwhile.
  bool saveRunning() const { return saveRunning_; }
  // Before the document is replaced: asks (texts 28/29) when it has unsaved changes; true: go on
  // and lose the changes. Escape and the close box keep the document.
  bool mayDiscardChanges();
  // Changes a quit must ask about: those of the document, unless the user chose to lose them for
  // the file that is loading now.
  bool hasUnsavedChanges() const;

  // ---- the record table ----
  // Rebuilds the record table, dictionaries and person table from the line table as a document
  // job: a large table on a worker (the call returns at once), a small one at once.
  // Refused (false, with the beep) while a job runs on the document.
  bool rebuildTable() override;
  // ---- the document gate ----
  // True while a job (a DocumentJob) reads or changes the document off the GUI thread (a load, a
  // record table build, a walk over all rows of the results window, a search): Open, Reload, a
  // drop, Save, Save as, Analyse, Replace, a repair and a language change are refused with the
  // beep meanwhile.
  bool jobRunning() const override;
  // Before a change made at once on the GUI thread that keeps every line in its place (a repair,
  // the anonymiser): false with the beep while a job runs; otherwise the person index build stops
  // and the change may go ahead. A running analysis goes on over the lines it started with.
  bool mayChangeDocument() override;
  // A quit was cancelled after it had stopped a record table build: the table is built again.
  void quitCancelled();
  // A line was edited in the table: the document is changed and the dictionaries are stale.
  void lineEdited();
  // The record dictionaries no longer match the lines (a cell was edited since the last build).
  bool dictionariesStale() const { return dictionariesStale_; }
  // Every run start calls this first: true when the dictionaries are current. Otherwise it starts
  // the rebuild and returns false; a rebuild that ends unstopped then calls `whenBuilt` (which
  // starts the run again). False also when the rebuild was refused.
  bool makeDictionariesCurrent(std::function<void()> whenBuilt = {}) override;
  void readHeader(const char* location, HeaderRead whenRead) override;
  // The first line after `line` that starts a record of record-type button `button` (0 .. 8),
  // in the record dictionaries of the last build; -1 when there is none.
  std::int64_t nextRecordLine(int button, std::int64_t line) const;
  // A load or build runs that the stop question may stop, and the question is not open yet.
  bool mayAskToStop() const { return stoppableWorkRunning() && !askingStop_; }
  // Asks the stop question; on yes the load or build stops. The load's next step waits meanwhile.
  void askToStop();

  // ---- find next ----
  // The next hit of the search term from the find position, plain or as the search window says.
  // Refused with the beep while a job runs. The search window passes itself as `owner`: its close
  // stops the search.
  void findNext(QObject* owner = nullptr) override;
  // Find next from the keys: a term changed in the search window starts again from the top.
  // False after a failure it reported.
  bool findNextFromKeys();
  const std::string& searchTerm() const override { return searchTerm_; }
  void setSearchTerm(std::string term) override { searchTerm_ = std::move(term); }
  // The line where the next search starts; 0 starts from the top.
  std::int64_t findPosition() const { return findPosition_; }
  void setFindPosition(std::int64_t line) override { findPosition_ = line; }
  // Regular-expression mode, kept for the search window.
  bool regexSearch() const override { return regexSearch_; }
  void setRegexSearch(bool on) override { regexSearch_ = on; }

  // ---- search jobs (find next, the list of all hits, replace-all) ----
  // Runs `work` as a document job on a worker over a snapshot of the document's lines; Escape in
  // the main window, in `owner` or in `shownIn` (the window that shows its outcome) stops it. Its
  // outcome is shown in one step when it ends, before the document is free again, and only when
  // it was not stopped, `owner` still lives and the document's lines are still those of the
  // snapshot (else a beep). Refused with the beep (false) while a load, a build or another search
  // runs. A failure inside `work` goes to the error handler with `location`.
  bool startSearch(QObject* owner, const char* location, SearchWork work, QObject* shownIn = nullptr) override;
  bool searchRunning() const { return search_ != nullptr; }
  // Requests the stop of the running search when `window` started it or shows its outcome.
  void stopSearch(const QObject* window) override;

  // ---- analysis ----
  // Opens the results window afresh with the options read from the header, which starts the
  // run; a run going on is only brought to the front.
  void startAnalysis();
  // The record table paints again: it reads the lines and their colours when it paints.
  void repaintTable() override { view_.showLinesRewritten(); }
  // Shows line `line` of the document in the window (a finding's line, for the results window).
  void showLine(std::int64_t line, bool inFront) override { view_.showLine(line, inFront); }

 signals:
  // A save that took the document has ended; `saved`: the file was written.
  void saveEnded(bool saved);

 private:
  void findRegex(const std::string& pattern, bool ignoreCase, QObject* owner);
  // One find-next step from the find position, plain or a regular expression as `search` says;
  // the scan runs as a search job of `owner`.
  void searchStep(const tools::SearchOptions& search, QObject* owner);
  void showFound(std::int64_t line, std::size_t offset, std::size_t length);
  void noHit();
  void searchEnded();
  // The run's start once the header has been read.
  void startAnalysisWith(const std::shared_ptr<const HeaderModel>& scanned);
  bool save(bool chooseName);
  // The save's question and its write on the job's worker, once the header is read; false when
  // it ended at once (declined, or a failure it reported).
  bool writeSave(const std::string& target, const HeaderModel& header);
  // The end of every save that took the document: the outcome shown, the document free again.
  void endSave(const std::shared_ptr<SaveWrite>& write);
  // After a save: the windows show the file as written.
  void showSavedFile();
  // The results window's title: text 2 and the document's file name.
  std::string resultsTitle() const;
  // The steps of a load: the worker reads and detects, the encoding question comes here, the
  // worker decodes and builds, and the finished file becomes the document here.
  void startLoad(const std::string& path);
  // A step of the load or build on the job's worker; its end waits while the stop question is open.
  void runStep(std::function<bool(std::stop_token)> work, std::function<void(bool)> then);
  // The running job, handed over to its end step.
  std::unique_ptr<DocumentJob> takeJob();
  // Progress of a worker step, queued to this thread at most every 50 ms.
  std::function<void(std::size_t done, std::size_t total)> queuedProgress();
  // The end of every record table build, stopped or not: the job hands its build to the
  // document before the document is free again.
  void endRebuild();
  // A load, or a record table build on the worker: what the stop question stops.
  bool stoppableWorkRunning() const;
  void afterDetect(bool goOn);
  // `decoded` false: the decoding step did not run to its end, and the previous document stays.
  void finishLoad(bool decoded = true);
  // The closing steps of every load, refused ones too, once the document is free; no outcome:
  // no file was taken (the dialog cancelled).
  void endLoad(std::optional<LoadOutcome> outcome, bool stopped);

  Document& doc_;
  DocumentView& view_;
  std::string searchTerm_;
  std::int64_t findPosition_ = 0;
  bool regexSearch_ = true;
  bool dictionariesStale_ = false;
  bool askingStop_ = false;
  bool saveRunning_ = false;
  bool rebuildOnCancel_ = false;  // the last build was stopped by a quit
  bool changesDropped_ = false;   // the user chose to lose the changes for the load now running
  std::shared_ptr<FileLoad> load_;  // the running load
  std::function<void()> deferred_;  // a load step that came while the stop question was open
  struct SearchSnapshot;
  std::shared_ptr<SearchSnapshot> search_;  // the running search
  std::unique_ptr<DocumentJob> job_;  // the running load, build or search; last: it goes first
};

}  // namespace vnt::ui
