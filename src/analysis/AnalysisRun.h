#pragma once
// One analysis run of the loaded document.
//
// An AnalysisRun is made on the GUI thread by StartNewAnalyse before any timer polls it. It owns an
// immutable snapshot of the lines and the record start lines, the version switches and the texts of
// the run, a stop token, the findings store and the hand-over state that the results and progress
// windows read (ended flags, progress values, go-on flags). Every member that a window reads while
// the run works is atomic or thread-safe; the driver thread and the task threads write them, and
// wake the run's one observer when something changed (RunSignals carries that to the windows).
// Destroying a run stops it and joins its threads; a run shared by the windows (Share) is stopped
// when its last holder lets go of it, and freed once its threads have ended, unwaited.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "checks/CheckContext.h"
#include "core/Findings.h"
#include "core/TextTable.h"
#include "document/BadByteMarks.h"
#include "document/HeaderModel.h"
#include "document/LineTable.h"
#include "analysis/AnalysisFrame.h"
#include "analysis/Tasks.h"
#include "document/RecordIndex.h"
#include "platform/Threads.h"

namespace vnt {

class WorkerPool;

// The record start lines of a run by type, in file order: every level-0 line "0 @ID@ TAG" of the
// line table (field 1 exactly "0", field 3 the record tag, letter case ignored), also those after a
// trailer in the middle of the file; and the record dictionaries that the marks of referenced
// records look records up in. The dictionaries are there before any task starts, the start lines
// before the record tasks start; each is immutable once set.
struct RunRecordIndex {
  using StartLines = std::array<std::vector<LineIndex>, kRecordTypeCount>;
  StartLines starts;
  std::shared_ptr<const RecordIndex> dictionaries;  // the document's, or one built from the lines

  const std::vector<LineIndex>& of(RecordType type) const { return starts[static_cast<std::size_t>(type)]; }
  std::size_t count(RecordType type) const { return dictionaries ? dictionaries->count(type) : 0; }
  // The start lines from the lines (one pass).
  static StartLines StartLinesOf(const LineTable& lines);
  // The dictionaries of `index` when given, else built from the lines.
  static std::shared_ptr<const RecordIndex> DictionariesOf(const LineTable& lines, std::shared_ptr<const RecordIndex> index);
};

// What a run works on.
struct AnalysisInput {
  LineTable lines;                              // a copy: an O(1) snapshot that edits never change
  std::shared_ptr<const RecordIndex> records;   // the record index of these lines; optional
  // Whether the loaded file began with the UTF-8 byte-order mark. The loader drops the mark from
  // the lines, so it tells; unset: the first line is looked at for the mark.
  std::optional<bool> utf8ByteOrderMark;
  // Where the load met bytes that are not valid in the file's declared encoding.
  BadByteMarks badBytes;
  // The load read the file as UTF-8 although its CHAR value names another encoding or none.
  bool utf8AgainstCharValue = false;
  // The header of these lines, scanned once; unset: the run's start scans it.
  std::shared_ptr<const HeaderModel> header;
};

class AnalysisRun;

// What changed in a run since its observer last took the changes (bits).
enum RunChange : unsigned {
  kFindingsAdded = 1u,   // findings were recorded (a check's own ones show with the next change)
  kProgressMoved = 2u,   // a progress value, the page of task rows, a task's end or go-on flag
  kRunEnded = 4u,        // the closing finding is recorded: the run has ended
};

// The record check of one record: level 0, the index of its level-0 line, the area text. Null:
// the task only walks its records.
using RecordCheck = void (*)(const CheckContext& ctx, int level, int index, std::string_view area);
// One of the line-level and reference analyses; it reports progress through TaskProgress. Null: the
// task only reports itself ready.
using AnalysisTaskBody = void (*)(AnalysisRun& run, const CheckContext& ctx);
// The same as a run calls them: a test injects ones that hold state of their own.
using RecordCheckFn = std::function<void(const CheckContext& ctx, int level, int index, std::string_view area)>;
using AnalysisTaskFn = std::function<void(AnalysisRun& run, const CheckContext& ctx)>;

// The record tag of a type, as the failure texts name it ("FAM", "INDI", "_LOC", ...).
inline std::string_view RecordTag(RecordType type) { return RecordTypeName(type); }

struct AnalysisOptions {
  bool synchronous = false;  // run the driver and every task one after another on the calling thread
  // The record tasks take their records in chunks of this many (0: the run's own choice), in
  // parallel; the findings of one record type still come out in file order.
  std::size_t recordsPerChunk = 0;
  // Replacements of the plug points below for this one run (tests); empty: the plug points. Being
  // part of the run, they leave nothing behind for the next run.
  std::function<RecordCheckFn(RecordType, const RunConfig&)> recordChecks;
  std::function<AnalysisTaskFn(Task)> analysisTasks;
};

class AnalysisRun {
 public:
  // Runs are made by MakeAnalysisRun / StartNewAnalyse (StartAnalysis.h), which choose the config.
  AnalysisRun(AnalysisInput input, RunConfig config, TextSnapshot texts, AnalysisOptions options = {});
  ~AnalysisRun();  // stops the run and joins its threads
  AnalysisRun(const AnalysisRun&) = delete;
  AnalysisRun& operator=(const AnalysisRun&) = delete;

  // A run for holders that never wait for it (the windows): when the last of them lets go, the
  // run is told to stop, and it is freed on the let-go thread once its driver has ended. Throws
  // what `new` throws; `run` is then gone.
  static std::shared_ptr<AnalysisRun> Share(std::unique_ptr<AnalysisRun> run);

  // Starts the driver (on its own thread, or right here in synchronous mode, returning when the
  // run has ended). Called once.
  void Start();
  // Asks the run to stop (the results window closed): every loop ends at its next test; the run
  // still ends with its closing finding. Safe from any thread.
  void Stop();
  bool StopRequested() const { return stop_.stop_requested(); }
  // Blocks until the driver has ended (joins it). Safe to call more than once.
  void Wait();

  // True once the closing finding has been recorded: it is then the last of `findings`.
  bool Finished() const { return finished_.load(std::memory_order_acquire); }

  const RunConfig& Config() const { return config_; }
  const LineTable& Lines() const { return input_.lines; }
  const BadByteMarks& BadBytes() const { return input_.badBytes; }
  bool ReadAsUtf8AgainstCharValue() const { return input_.utf8AgainstCharValue; }
  const HeaderModel& Header() const;
  // The texts of the run: the language as it was when the run was made; a language loaded while
  // the run works changes nothing here.
  const TextList& Texts() const { return *texts_; }
  // Text n of the run's texts; empty for a number outside the table.
  std::string_view T(int n) const;

  // ---- hand-over state that the windows read ----
  FindingStore findings;                  // the findings, the closing finding last
  std::atomic<bool> analysing{false};      // from after the header check to after the count
  std::atomic<int> errorCount{-1};         // the count of error findings of the finished run
  // Set before the closing finding: the run was stopped, or one of its tasks before that task's
  // end, so its findings are not all there are.
  std::atomic<bool> cutShort{false};
  std::atomic<bool> versionMismatch{false};  // the declared version does not fit the run
  std::vector<std::string> startNotices;   // the notices of the run's start (set before Start)

  // Per task (kTaskFacts): the ready flag, set when the task has ended; the progress it reported;
  // its go-on flag, cleared by the progress window's stop buttons and by a record task at its end.
  PerTask<std::atomic<bool>> taskEnded;
  PerTask<std::atomic<int>> taskPosition;
  PerTask<std::atomic<int>> taskMaximum;
  PerTask<std::atomic<bool>> goOn;
  bool AllReady() const;
  // A task's stop button: clears its go-on flag; a task that had not ended yet cuts the run short.
  void StopTask(Task task);

  // The overall bar of the driver's own pass, and whether the progress window shows the task rows.
  std::atomic<int> overallPosition{1};
  std::atomic<int> overallMaximum{1};
  std::atomic<bool> taskRowsShown{false};

  // A task's progress: stores max(1, maximum) and max(1, value); answers whether the task may go on.
  bool RefreshData(Task task, int value, int maximum);
  // The driver's pass: stores the overall bar's values.
  void RefreshOverall(int value, int maximum);
  // Switches the progress window to its task rows.
  void ShowTaskRows() {
    taskRowsShown.store(true);
    changed(kProgressMoved);
  }

  // ---- the observer ----
  // `wake` is called, on the thread that made the change, when something changes while no earlier
  // change waits to be taken; the observer then takes the changes with takeChanges(), and the next
  // change wakes it again. So it is woken once per take, however much the run does meanwhile; it
  // must only hand the wake on (post an event), never call back into the run. Set it before
  // Start() or later: changes made before are woken at once. Empty: nobody watches. Safe from any
  // thread; once it returns, the previous function is no longer called.
  void setObserver(std::function<void()> wake);
  // The changes (RunChange bits) since the last take, cleared. `comeBack`: the observer takes
  // again by itself (on a timer of its own), so the changes until then wake nobody; a take
  // without it, which finds nothing to come back for, makes the next change wake it again.
  unsigned takeChanges(bool comeBack = false) {
    return changes_.exchange(comeBack ? kWakeHeld : 0u, std::memory_order_acq_rel) & ~kWakeHeld;
  }

  // Marks of referenced records, by record ordinal (set by the driver before the tasks start; read
  // them once Finished()). LOC: the "_LOC" records.
  std::vector<std::uint8_t> FAM, INDI, NOTE, OBJE, REPO, SOUR, SUBM, SUBN, LOC;

  // The record start lines and dictionaries the run works on (the driver sets the dictionaries
  // before the tasks start and the start lines before the record tasks start; read the start lines
  // from another thread only once Finished()).
  const RunRecordIndex& Records() const { return records_; }

  // Records a finding of the run itself (driver or task), bypassing the stop test: text `textNo`
  // of the run's texts with "<VAR1>" replaced by `var1`, made when it is shown.
  void Record(std::string_view area, FindingCategory category, int line, int textNo, std::string_view var1 = {}) {
    findings.add(area, category, line, textNo, var1, {}, *texts_);
    changed(kFindingsAdded);
  }

  // Per task: the seconds from the run's start to the task's end (0 until it has ended), which
  // show the run's critical path.
  PerTask<std::atomic<double>> EndedAfter;

  // While the tasks work: the run's workers (null in a one-thread run), which a task may share its
  // work out to, and the number of parts it cuts its work into.
  WorkerPool* Workers() const { return workers_; }
  std::size_t PartsWanted() const;

 private:
  struct RecordChunks;
  void DriverMain();
  void RunTasks();
  void MarkReferencedRecords();
  void RecordTaskChunk(Task task, const CheckContext& ctx, FindingStore& sink, const RecordCheckFn& check,
                       std::size_t from, std::size_t to);
  void ChunkEnded(Task task, RecordChunks& chunks, std::size_t chunk) noexcept;
  void TaskEnded(Task task);
  // Reports the exception in flight under `location`, and as a finding into `sink` (null: the run's store).
  void ReportTaskFailure(std::string_view location, FindingStore* sink = nullptr) noexcept;
  double SecondsSinceStart() const;
  void changed(unsigned what);

  AnalysisInput input_;
  RunConfig config_;
  TextSnapshot texts_;
  AnalysisOptions options_;
  RunRecordIndex records_;
  std::stop_source stop_;
  platform::Thread driver_;
  std::atomic<bool> started_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> taskStopped_{false};  // a task was stopped before its end
  std::mutex waitMutex_;
  std::condition_variable waitCondition_;
  std::mutex joinMutex_;
  // Beside the RunChange bits: the observer comes back by itself, no change wakes it.
  static constexpr unsigned kWakeHeld = 1u << 31;
  std::atomic<unsigned> changes_{0};
  std::mutex observerMutex_;
  std::function<void()> wake_;
  std::chrono::steady_clock::time_point startedAt_{};
  WorkerPool* workers_ = nullptr;
  // Per record type: records walked (progress of the chunked tasks).
  std::array<std::atomic<std::int64_t>, kRecordTypeCount> recordsDone_{};
};

// The progress slot of one task of a run, through which an analysis body reports:
//   [](AnalysisRun& run, const CheckContext& ctx) { TaskProgress slot(run, Task::NoData); AnalyseNoData(ctx, slot); }
class TaskProgress final : public ProgressSlot {
 public:
  TaskProgress(AnalysisRun& run, Task task) : run_(&run), task_(task) {}
  bool refresh(int position, int maximum) override { return run_->RefreshData(task_, position, maximum); }
  bool goOn() const override { return run_->goOn[task_].load(); }
  void clearGoOn() override { run_->goOn[task_].store(false); }
  bool runOn() const override { return run_->analysing.load(); }

 private:
  AnalysisRun* run_;
  Task task_;
};

// ---- plug points that the record checks and analyses fill (TaskTable.cpp) ----

// The record check of a kind under the run's switches; nullptr while none exists (the task then
// only walks its records).
RecordCheck RecordCheckFor(RecordType type, const RunConfig& config);
// The body of one of the seven line-level and reference analyses; nullptr while none exists (the
// task then only reports itself ready).
AnalysisTaskBody AnalysisTaskFor(Task task);

}  // namespace vnt
