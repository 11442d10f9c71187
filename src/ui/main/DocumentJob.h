#pragma once
// A long job on the document (a load, a record table build, a search, a walk over all rows of the
// results window): it holds the document's gate from its making until it ends, owns the stop of
// its work and its worker thread, applies its outcome on the GUI thread before it gives the
// document back, and tells one end. GUI thread only (the work it runs excepted).
#include <QObject>

class QWidget;

#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace vnt {
class Document;
}

namespace vnt::ui {

class DocumentJob : public QObject {
  Q_OBJECT
 public:
  // Takes the document's gate; null when a job (or a build) holds it already (the caller beeps).
  // `location` names the job's failures for the error handler.
  static std::unique_ptr<DocumentJob> begin(Document& document, const char* location);
  // The job that holds the document's gate now, or null. Quit, the tests' clean-up and the windows
  // stop "the running job" through this without knowing its kind.
  static DocumentJob* running();
  // Runs `step` at once when no job holds the document, else right after the running job's end
  // (dropped when `context` is gone by then): what an outcome starts that needs a free document.
  static void whenFree(QObject* context, std::function<void()> step);

  // Destroying an unfinished job requests its stop, joins its worker, releases the gate and emits
  // ended().
  ~DocumentJob() override;

  // Runs `work` on the job's worker with the job's stop token; `then(result)` follows on the GUI
  // thread. A failure inside `work` goes to the error handler under the job's location and gives
  // false. A thread that cannot start: the failure goes to the error handler and `then(false)`
  // follows all the same. May be called again for a next step (a load).
  void runOnWorker(std::function<bool(std::stop_token)> work, std::function<void(bool)> then);
  // Ends the job, once: `apply` (the outcome, on the GUI thread) runs first, then the gate is
  // released, then ended() is emitted. Later calls do nothing.
  void finish(const std::function<void()>& apply = {});

  void requestStop();
  bool stopRequested() const { return stop_.stop_requested(); }
  std::stop_token stopToken() const { return stop_.get_token(); }
  // Escape in the main window or in one of `windows` (those the job belongs to) stops the job from
  // now on; not one that closes a menu, answers a box or closes another window.
  void stopOnEscape(const std::vector<QWidget*>& windows = {});
  bool finished() const { return finished_; }

 signals:
  void ended();  // exactly once per job

 private:
  DocumentJob(Document& document, const char* location);
  void joinWorker();

  // How a worker thread starts; the tests replace it to see a thread that cannot start.
  friend struct DocumentJobTestSeam;
  using ThreadStarter = std::thread (*)(std::function<void()> body);
  static ThreadStarter threadStarter_;

  Document& document_;
  const char* location_;
  std::stop_source stop_;
  std::unique_ptr<QObject> escape_;
  std::thread worker_;
  bool finished_ = false;
};

}  // namespace vnt::ui
