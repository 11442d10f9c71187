#pragma once
// The analysis results window (Analyse): starts a run of the open document, shows its findings in
// the error list and the note list as the run records them (taken in batches from the run's finding
// store whenever the run signals a change), and offers the jump to a line, the repairs and the copies. One
// instance, made by SingleWindow<ResultsWindow>; GUI thread only. The run works on its own snapshot of the lines.
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>

#include <QPointer>

#include "analysis/ResultLists.h"
#include "analysis/RunSignals.h"
#include "ui/jobs/CopyJob.h"
#include "document/HeaderModel.h"
#include "platform/Threads.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/ToolWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vnt {
class AnalysisRun;
}

namespace vnt::ui {

class DocumentJob;
class ResultListModel;
class RowListView;

class ResultsWindow : public ToolWindow {
  Q_OBJECT
 public:
  ResultsWindow();
  ~ResultsWindow() override;

  // Starts a new run of the open document with the window's version choice (StartNewAnalyse).
  void startNewAnalysis();
  // Takes what the run recorded since the last change it signalled (RunChange bits).
  void showRunChanges(unsigned changes);
  // A run is on (the progress wheel shows).
  bool running() const;
  // Closes the window without asking (loading a file, a change of language); stops the run.
  void closeByCode();
  void languageChanged() override { closeByCode(); }
  // The main window's start: title, then the options as the header declares them, then one run.
  void startFromHeader(const std::string& title, bool version55, bool addendum, int releaseRow,
                       std::shared_ptr<const HeaderModel> header = nullptr);
  // The title naming the file (cut as every title: a long file name keeps it a line's worth).
  void showTitle(const std::string& title);

  // The option handlers, as a click runs them.
  void radioButton1Action();
  void radioButton2Action();
  void checkBox1Action();
  // A context-menu command on the row of either list that `opened` names (no row: only what
  // needs none), found again where it stands now; a row that has gone changes nothing and says so.
  void menuAction(ResultListKind kind, const ResultLists::RowKey& opened, const ResultMenuItem& item);
  // A walk over all rows (correct all dates or ages, remove trailing blanks everywhere) runs on a
  // worker over copies of the lists and the lines; while the run goes on it also takes the rows
  // the run records, up to the run's end. Its end applies what it did in one step.
  bool walkRunning() const { return walk_ != nullptr; }
  // The walk has walked the rows it has and waits for the run's next ones.
  bool walkWaitsForRun() const;
  // Stops the walk at its current row; what it did so far is applied at its end.
  void stopWalk();
  // A copy or a sort of a list is being made on its worker, from a copy of the lists that nothing
  // changes meanwhile; the window goes on answering, Escape stops it, and its end puts the text
  // on the clipboard or the rows into their order in one step.
  bool listJobRunning() const { return copy_.running() || sortJob_; }

 public:
  // Selecting a row selects its line in the main window.
  void rowSelected(ResultListKind kind, std::size_t row);

  ResultLists& lists() { return lists_; }
  const std::shared_ptr<AnalysisRun>& run() const { return run_; }

  // ---- controls ----
  QTabWidget* tabPanel1() const { return tabs_; }
  RowListView* analyseListbox() const { return errorsView_; }
  RowListView* hinweiseListbox() const { return notesView_; }
  QRadioButton* radioButton1() const { return radio55_; }
  QRadioButton* radioButton2() const { return radio551_; }
  QCheckBox* checkBox1() const { return addendumBox_; }
  QComboBox* popupMenu1() const { return releaseMenu_; }
  QProgressBar* progressWheel1() const { return wheel_; }
  QLabel* label6() const { return label6_; }
  QLabel* staticText1() const { return staticText1_; }
  QLabel* label8() const { return label8_; }
  // The signals of the current run; null before the first run and after its display has ended.
  RunSignals* runSignals() const { return signals_; }

 protected:
  // The user's own close asks before it stops a run that is still going.
  bool mayClose(bool byUser) override;
  // Escape during a walk over all rows stops the walk and keeps the window.
  bool keyPressed(QKeyEvent* event) override;
  // The run stops first, before anything that can fail.
  void closing() override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void placeControls();
  void fitStatusRow();
  void showMenu(ResultListKind kind, const QPoint& at);
  // The run's end; `stopped`: it was stopped before its end.
  void closingFinding(bool stopped);
  // Makes the rows of what the run recorded since the last take on the window's takes thread
  // (started with the first take); what it posts back is taken into the lists in one step and
  // shown. A change signalled meanwhile starts the next.
  void startTake();
  void tookRows(const std::shared_ptr<ResultLists::Taken>& taken, const std::exception_ptr& failure);
  // Shows what a take of the run's findings brought.
  void showTaken(const ResultLists::Batch& batch);
  bool askStopRun();
  int releaseFromMenu() const;
  // Edits of the document's lines; each line written sets *linesChanged.
  LineEdits documentEdits(bool* linesChanged, std::function<bool()> goOn = {});
  void rebuildMainTable();
  struct Walk;
  void startWalk(ResultAction action, std::string location);
  void finishWalk();
  RowListView* viewOf(ResultListKind kind) const { return kind == ResultListKind::Errors ? errorsView_ : notesView_; }
  void startCopy(ResultListKind kind, const std::string& location);
  // A click on a column's heading: ascending, or descending when the list is (or is being)
  // sorted ascending by that column.
  void sortByColumn(ResultListKind kind, int column);
  struct Sorting {
    ResultListKind kind = ResultListKind::Errors;
    int column = 0;
    bool ascending = true;
  };
  void startSort(const Sorting& sorting);
  // The heading's mark shows the order the list was last sorted in.
  void showSortMark(ResultListKind kind);
  // Repairs rewrote the result and comment of rows: a list sorted by one of those columns is no
  // longer in its order. Its mark goes, and unless `sortAgain` is false (another sort follows) or
  // a sort of it is being made (which sees the change at its end), the sort is made again.
  void rowsRewritten(ResultListKind kind, bool sortAgain = true);

  void dropRunSignals();

  // How the takes' thread starts; the tests replace it to see a thread that cannot start.
  friend struct ResultsWindowTestSeam;
  using ThreadStarter = platform::Thread (*)(std::string_view name, std::function<void()> body);
  inline static ThreadStarter takeThreadStarter_ = &platform::StartThread;
  // How long a take made while the run works waits for the run's next hand-over to pick it up
  // before it is posted on its own: two hand-over intervals. The tests make it longer.
  inline static std::atomic<int> takePickUpMs_{2 * RunSignals::kIntervalMs};

  std::shared_ptr<AnalysisRun> run_;
  std::shared_ptr<const HeaderModel> startHeader_;  // for the run startFromHeader starts
  RunSignals* signals_ = nullptr;
  ResultLists lists_;
  ResultListModel* errors_ = nullptr;
  ResultListModel* notes_ = nullptr;
  bool by551_ = true;
  int addendum_ = 0;
  bool closingByCode_ = false;
  std::shared_ptr<Walk> walk_;           // what the running walk over all rows works on
  std::unique_ptr<DocumentJob> walkJob_;  // its job on the document: its worker, stop and end
  bool closeAfterWalk_ = false;          // a close came during the walk: it closes at the walk's end
  CopyJob copy_{this};                    // a copy of a list being made
  std::unique_ptr<DocumentJob> sortJob_;  // a sort of a list being made, as `sorting_` asks
  // What the window and its takes thread share; the thread may outlive the window.
  struct Takes;
  std::shared_ptr<Takes> takes_;
  platform::Thread takeThread_;           // makes the rows of the run's latest findings, one take at a time
  std::stop_source takeStop_;             // the window's end stops it
  bool taking_ = false;                   // a take handed to it has not come back yet
  bool takeAgain_ = false;                // the run signalled again while one was made
  Sorting sorting_;
  std::optional<Sorting> sorted_[2];  // by list: the order it was last sorted in
  std::optional<Sorting> sortAfterWalk_;  // a sort the walk's start stopped, made again at its end
  QPointer<QMessageBox> stopQuestion_;   // the stop question while it is open
  int statusWidth_ = 290;  // the status labels at the foot of the pages
  int hintWidth_ = 425;    // the hint labels beside them

  QTabWidget* tabs_ = nullptr;
  QWidget* errorsPage_ = nullptr;
  QWidget* notesPage_ = nullptr;
  RowListView* errorsView_ = nullptr;
  RowListView* notesView_ = nullptr;
  QRadioButton* radio55_ = nullptr;
  QRadioButton* radio551_ = nullptr;
  QCheckBox* addendumBox_ = nullptr;
  QComboBox* releaseMenu_ = nullptr;
  QPushButton* hintTags_ = nullptr;
  QPushButton* hintGedcomL_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* staticText1_ = nullptr;
  QLabel* label5_ = nullptr;
  QLabel* label6_ = nullptr;
  QLabel* label8_ = nullptr;
  BusyBar* wheel_ = nullptr;
};

// Closes the open results window by code: its run stops without a question.
void closeResultsWindow();
// Tells the results window's run to stop; its end arrives by signal (the run works on its own
// snapshot of the document).
void stopResultsRun();

}  // namespace vnt::ui
