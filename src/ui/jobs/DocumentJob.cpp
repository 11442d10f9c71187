#include "ui/jobs/DocumentJob.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

#include "core/ErrorHandler.h"
#include "document/Document.h"
#include "platform/LetGo.h"
#include "platform/PostCall.h"
#include "ui/jobs/OpenEdits.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

namespace {
DocumentJob* runningJob = nullptr;

platform::Thread startThread(std::function<void()> body) { return platform::StartThread("job", std::move(body)); }
}  // namespace

DocumentJob::ThreadStarter DocumentJob::threadStarter_ = &startThread;
std::function<void(DocumentJob::EndStep)> DocumentJob::endStep_;

// The lines a build works on, those it started from (to see that the document kept them) and
// what it made of them. Only the worker touches it while the build runs.
struct DocumentJob::TableBuild {
  LineTable lines;
  LineTable startedFrom;
  RecordTableBuild made;
};

DocumentJob::DocumentJob(Document& document, std::string location, bool gated)
    : document_(document), location_(std::move(location)), gated_(gated) {}

std::unique_ptr<DocumentJob> DocumentJob::begin(Document& document, std::string location) {
  // What an open editor holds goes into the document before the job takes it: a save writes it,
  // a load asks about it, a search sees it, and no edit is refused or written over the job's work.
  if (!document.jobRunning()) commitOpenEdits();
  if (!document.beginJob()) return nullptr;
  std::unique_ptr<DocumentJob> job(new DocumentJob(document, std::move(location), true));
  runningJob = job.get();
  return job;
}

std::unique_ptr<DocumentJob> DocumentJob::beside(Document& document, std::string location) {
  return std::unique_ptr<DocumentJob>(new DocumentJob(document, std::move(location), false));
}

DocumentJob* DocumentJob::running() { return runningJob; }

void DocumentJob::whenFree(QObject* context, std::function<void()> step) {
  if (!runningJob) {
    step();
    return;
  }
  connect(runningJob, &DocumentJob::ended, context, std::move(step), Qt::SingleShotConnection);
}

DocumentJob::~DocumentJob() {
  stop_.request_stop();
  joinWorker();
  finish();
}

void DocumentJob::joinWorker() {
  if (worker_.joinable()) worker_.join();
}

void DocumentJob::letWorkerGo() {
  // The worker has posted its end; what is left of it is its thread's own end, where the
  // allocator gives the pages of a large job back to the system (seconds on a loaded machine).
  platform::LetEndedThreadGo(std::move(worker_));
}

void DocumentJob::runOnWorker(std::function<bool(std::stop_token)> work, std::function<void(bool)> then) {
  joinWorker();  // the previous step's worker has posted its end and been let go already
  // The end comes through the application: it is dropped when the job is gone by then, and the
  // owner may destroy the job from `then`.
  const QPointer<DocumentJob> self(this);
  const auto post = [self, then](bool result) {
    platform::postCall(qApp, [self, then, result] {
      if (!self) return;
      self->letWorkerGo();
      then(result);
    });
  };
  try {
    worker_ = threadStarter_([this, work = std::move(work), post] {
      bool result = false;
      try {
        result = work(stop_.get_token());
      } catch (...) {
        failed_ = true;
        ReportCurrentException(location_.c_str());
      }
      post(result);
    });
  } catch (...) {
    // No thread to be had: the failure is told and the job goes on to its end as if its work failed.
    failed_ = true;
    ReportCurrentException(location_.c_str());
    post(false);
  }
}

std::function<bool(std::stop_token)> DocumentJob::addTableBuild(BuildHooks hooks) {
  auto build = std::make_shared<TableBuild>();
  build->lines = document_.startBuild();
  build->startedFrom = build->lines;
  build_ = build;
  return [build, hooks = std::move(hooks)](std::stop_token stop) mutable {
    hooks.stop = stop;
    build->made = BuildRecordTable(build->lines, hooks);
    return true;
  };
}

void DocumentJob::finish(const std::function<void()>& apply) {
  if (finished_) return;
  finished_ = true;
  joinWorker();
  escape_.reset();
  if (build_) {
    // A build that failed, stopped or never ran leaves the lines and an empty index.
    const std::shared_ptr<TableBuild> build = std::exchange(build_, nullptr);
    document_.finishBuild(build->startedFrom, std::move(build->lines), std::move(build->made));
  }
  if (apply) {
    try {
      apply();
    } catch (...) {
      failed_ = true;
      ReportCurrentException(location_.c_str());
    }
  }
  if (endStep_) endStep_(EndStep::Applied);
  outcome_ = failed_                  ? Outcome::Failed
             : stop_.stop_requested() ? Outcome::Stopped
             : cancelled_             ? Outcome::Cancelled
                                      : Outcome::Done;
  if (gated_) document_.endJob();
  if (endStep_) endStep_(EndStep::Released);
  if (runningJob == this) runningJob = nullptr;
  emit ended(outcome_);
}

void DocumentJob::requestStop() { stop_.request_stop(); }

void DocumentJob::stopOnEscape(const std::vector<QWidget*>& windows) {
  if (!finished_) escape_ = std::make_unique<EscapeStop>(stop_, windows);
}

}  // namespace vnt::ui
