#pragma once
// A long job on the document (a load, a record table build, a search, a walk over all rows of the
// results window): it holds the document's one gate from its making until it ends, owns the stop
// of its work, its worker thread and a record table build it started, applies its outcome on the
// GUI thread before it gives the document back, and tells one end that says how it ended. GUI
// thread only (the work it runs excepted).
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "document/RecordTableBuild.h"
#include "platform/Threads.h"

class QWidget;

namespace vnt {
class Document;
}

namespace vnt::ui {

class DocumentJob : public QObject {
  Q_OBJECT
 public:
  // How a job ended: its work ran to its end; it was stopped (by the user, a quit, its owner's
  // end); the user cancelled it at a dialog or question it asked before its work changed anything
  // (a load whose file dialog, unsaved-changes question or encoding question was cancelled); or
  // its work failed (reported under the job's location, or its thread did not start).
  enum class Outcome { Done, Stopped, Cancelled, Failed };
  Q_ENUM(Outcome)

  // Takes the document's gate, after what the open editors hold has been written into the document
  // (OpenEdits.h); null when a job holds it already (the caller beeps). `location` names the job's
  // failures for the error handler.
  static std::unique_ptr<DocumentJob> begin(Document& document, std::string location);
  // A job that works only on a copy of its own (a copy or a sort of a result list): it takes no
  // gate and runs beside the document's jobs and edits; all else is as for any job.
  static std::unique_ptr<DocumentJob> beside(Document& document, std::string location);
  // The job that holds the document's gate now, or null. Quit, the tests' clean-up and the windows
  // stop "the running job" through this without knowing its kind.
  static DocumentJob* running();
  // Runs `step` at once when no job holds the document, else right after the running job's end
  // (dropped when `context` is gone by then): what an outcome starts that needs a free document.
  static void whenFree(QObject* context, std::function<void()> step);

  // Destroying an unfinished job requests its stop, joins its worker, hands a build it started to
  // the document (stopped: the lines stay, the index is empty), releases the gate and emits
  // ended(Stopped).
  ~DocumentJob() override;

  // Runs `work` on the job's worker with the job's stop token; `then(result)` follows on the GUI
  // thread. A failure inside `work` goes to the error handler under the job's location and gives
  // false. A thread that cannot start: the failure goes to the error handler and `then(false)`
  // follows all the same. May be called again for a next step (a load).
  void runOnWorker(std::function<bool(std::stop_token)> work, std::function<void(bool)> then);
  // Makes a record table build part of this job: the document's index and persons are empty from
  // now until the job's end hands the build over. Gives the work that builds, stopped by the
  // job's stop, for runOnWorker or to run at once on this thread (a small table).
  std::function<bool(std::stop_token)> addTableBuild(BuildHooks hooks);
  // A build of this job has started and not been handed over yet.
  bool building() const { return build_ != nullptr; }
  // The owner saw the job's work fail (a failure it reported itself): the job ends as failed.
  void markFailed() { failed_ = true; }
  // The user cancelled the job at a dialog or question it asked: it ends as cancelled, unless it
  // was stopped or failed.
  void markCancelled() { cancelled_ = true; }
  // Ends the job, once: a build it started goes to the document, `apply` (the outcome, on the GUI
  // thread) runs, then the gate is released, then ended() is emitted. Later calls do nothing.
  void finish(const std::function<void()>& apply = {});

  void requestStop();
  bool stopRequested() const { return stop_.stop_requested(); }
  std::stop_token stopToken() const { return stop_.get_token(); }
  // Escape in the main window or in one of `windows` (those the job belongs to) stops the job from
  // now on; not one that closes a menu, answers a box or closes another window.
  void stopOnEscape(const std::vector<QWidget*>& windows = {});
  bool finished() const { return finished_; }
  // How the job ended; Done before its end.
  Outcome outcome() const { return outcome_; }

 signals:
  void ended(vnt::ui::DocumentJob::Outcome outcome);  // exactly once per job

 private:
  struct TableBuild;

  DocumentJob(Document& document, std::string location, bool gated);
  void joinWorker();
  // Hands a worker that has posted its end to the let-go thread, which joins it.
  void letWorkerGo();

  // How a worker thread starts; the tests replace it to see a thread that cannot start.
  friend struct DocumentJobTestSeam;
  using ThreadStarter = platform::Thread (*)(std::function<void()> body);
  static ThreadStarter threadStarter_;
  // The tests' look into a job's end, between its steps: after the outcome is applied, and after
  // the gate is released (before ended()). Empty in the program.
  enum class EndStep { Applied, Released };
  static std::function<void(EndStep)> endStep_;

  Document& document_;
  const std::string location_;
  const bool gated_;  // holds the document's gate
  std::stop_source stop_;
  std::unique_ptr<QObject> escape_;
  std::shared_ptr<TableBuild> build_;  // the record table build of this job, until handed over
  platform::Thread worker_;
  bool failed_ = false;  // written on the worker only while the GUI thread waits for its end
  bool cancelled_ = false;
  bool finished_ = false;
  Outcome outcome_ = Outcome::Done;
};

}  // namespace vnt::ui
