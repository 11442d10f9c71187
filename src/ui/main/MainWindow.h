#pragma once
// The main window (Window1): the record table of the open document with the record-type
// buttons, the tool buttons, the loading page and the main timer; it loads, rebuilds, saves and
// searches the document. One instance, made by Window1(); GUI thread only.
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "ui/main/RecordTableView.h"

class QLabel;
class QUrl;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace vnt {
class AnalysisRun;
class Document;
class LoadJob;
enum class LoadOutcome;
}
namespace vnt::tools {
struct SearchOptions;
}

namespace vnt::ui {

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow();
  ~MainWindow() override;

  // ---- find-next state ----
  std::string LetzterSuchbegriff;   // the last search term
  std::int64_t LetzteFundstelle = 0;  // the line where the next search starts
  bool RegExSuche = false;          // regular-expression mode, kept for the search window

  // ---- loading state ----
  std::int64_t ProgressBar1Value = 0;  // progress of the running load phase
  long long faktor = 0;                // its divisor (0 before the first load)
  bool AbbruchEncoding = false;        // the encoding step was broken off

  // The analysis run started from here while no results window takes it over.
  std::shared_ptr<AnalysisRun> athread;

  // ---- the document routines ----
  // Loads a file (asks for one when `file` is empty). Asks first when the document has unsaved
  // changes; refused while a load or build runs. The file is read, decoded and built on a worker
  // thread: the call returns at once and the document changes when the load has ended.
  void Oeffnen(const QString& file = {});
  // Runs events until the running load has ended (tests).
  void WaitForLoad();
  // Writes the document as UTF-8: `name` empty over the loaded file, else to a file chosen in a
  // save dialog that proposes `name`; from then on the document and the title name the chosen
  // file. A document detached from its file always asks, proposing only the folder. True when
  // the file was written.
  bool Sichern(const QString& name);
  // Rebuilds the record table, dictionaries and person table from the line table. Refused
  // (false) while a load or build runs.
  bool TabelleBelegen();
  // True while a load or a record table build runs: commands that change the table wait.
  bool Busy() const { return busy_; }
  // Before the document is replaced: asks (texts 28/29) when it has unsaved changes; true: go on
  // and lose the changes. Escape and the close box keep the document.
  bool AskDiscardChanges();

  // ---- find and locate ----
  void Weitersuchen();
  void SucheMitRegEx(const std::string& pattern, bool ignoreCase);
  // Enter, Return, Ctrl+G (Meta+G): find next; true when the key was one of them.
  bool TasteWeiter(int key, Qt::KeyboardModifiers modifiers);
  // Selects a line given as decimal text (a finding's line index), opening rows on the way.
  void WeitersuchenZeile(const QString& line);
  // Files dropped on the window: the person list closes, the first file is loaded after the
  // drop has returned, the others are ignored.
  void DropFiles(const QList<QUrl>& urls);
  // Moves to the next record of type `index` (0 FAM .. 8 _LOC) after the selected line.
  void RecordButton_Action(int index);

  // ---- analysis ----
  void StartAnalyse();
  // Stops the run started here (without a results window) and waits for it.
  void StopAnalysis();
  // The record dictionaries no longer match the lines (a cell was edited since the last build).
  bool DictionariesStale() const { return dictionariesStale_; }
  // Every run start calls this first: rebuilds the record table when the dictionaries are stale.
  // False when the rebuild was refused (a load or build runs): no run may start then.
  bool MakeDictionariesCurrent();

  // ---- texts ----
  // Labels and help tags from the text table (on opening and after a language load).
  void Recaption();

  // ---- controls ----
  QStackedWidget* PagePanel1() const { return pages_; }
  mainwin::RecordTableView* Listbox1() const { return table_; }
  QPushButton* RecordButton(int index) const { return recordButtons_.at(static_cast<std::size_t>(index)); }
  QToolButton* BevelButton(int number) const;  // 1 ("?") .. 6
  QLabel* StaticText(int number) const;        // 1 .. 6
  QProgressBar* ProgressBar1() const { return progress_; }
  QTimer* Timer1() const { return timer_; }

  // One tick of the main timer: the load progress and the queued notices.
  void Timer1_Action();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void LayoutPage0(int width, int height);
  void LayoutPage1(int width, int height);
  void ShowRecordTable();          // model and buttons from the document's record index
  void ResetRecordButtons();       // "FAM (0)" ... disabled
  void ShowFirstRow();             // first row selected and in view, the table focused
  bool AskWriteBadBytes();         // text 665 when lines hold undecodable bytes; true: write
  bool AskLoseChanges(int goOnText);  // texts 28/29; true only for the button captioned goOnText
  void CloseOtherWindows();
  void SetLoadProgress(std::size_t done, std::size_t total);
  // One find-next step from LetzteFundstelle, plain or a regular expression as `search` says.
  void SearchStep(const tools::SearchOptions& search);
  // The steps of a load: the worker reads and detects, the encoding question comes here, the
  // worker decodes and builds, and the finished file becomes the document here.
  void StartLoad(const std::string& path);
  void RunOnWorker(std::function<bool()> work, std::function<void(bool)> then);
  void AfterDetect(bool goOn);
  void FinishLoad();
  void EndLoad(LoadOutcome outcome);  // the closing steps of every load, refused ones too
  void RevealAndEdit(std::int64_t line, std::size_t offset, std::size_t length);
  void NoHit();
  void ContextMenuAt(const QPoint& position);
  void OnLineEdited(std::int64_t line);
  bool AskStopBuild();             // text 603; true: stop

  Document& doc_;
  QStackedWidget* pages_ = nullptr;
  mainwin::RecordTableView* table_ = nullptr;
  std::array<QPushButton*, 9> recordButtons_{};
  std::array<QToolButton*, 6> bevelButtons_{};
  std::array<QLabel*, 6> labels_{};
  QProgressBar* progress_ = nullptr;
  QProgressBar* wheel_ = nullptr;
  QTimer* timer_ = nullptr;
  bool busy_ = false;
  bool dictionariesStale_ = false;
  bool askingStop_ = false;
  bool jobRunning_ = false;   // a record table build that Escape may stop
  std::stop_source jobStop_;  // the stop of the load or the build
  std::shared_ptr<LoadJob> job_;  // the running load
  std::thread worker_;            // its worker for the current step
  QString titleBeforeLoad_;
  std::function<void()> deferred_;  // a load step that came while the stop question was open
};

// The main window, made and opened on the first call.
MainWindow* Window1();
// The main window when it is open, else null (never makes one).
MainWindow* OpenWindow1();

}  // namespace vnt::ui
