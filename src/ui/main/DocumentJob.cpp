#include "ui/main/DocumentJob.h"

#include <QCoreApplication>
#include <QPointer>

#include <utility>

#include "core/ErrorHandler.h"
#include "document/Document.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

namespace {
DocumentJob* runningJob = nullptr;

std::thread startThread(std::function<void()> body) { return std::thread(std::move(body)); }
}  // namespace

DocumentJob::ThreadStarter DocumentJob::threadStarter_ = &startThread;

DocumentJob::DocumentJob(Document& document, const char* location) : document_(document), location_(location) {}

std::unique_ptr<DocumentJob> DocumentJob::begin(Document& document, const char* location) {
  if (!document.beginJob()) return nullptr;
  std::unique_ptr<DocumentJob> job(new DocumentJob(document, location));
  runningJob = job.get();
  return job;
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

void DocumentJob::runOnWorker(std::function<bool(std::stop_token)> work, std::function<void(bool)> then) {
  joinWorker();  // the previous step's worker has posted its end already
  // The end comes through the application: it is dropped when the job is gone by then, and the
  // owner may destroy the job from `then`.
  const QPointer<DocumentJob> self(this);
  const auto post = [self, then](bool result) {
    QMetaObject::invokeMethod(
        qApp,
        [self, then, result] {
          if (!self) return;
          self->joinWorker();
          then(result);
        },
        Qt::QueuedConnection);
  };
  try {
    worker_ = threadStarter_([this, work = std::move(work), post] {
      bool result = false;
      try {
        result = work(stop_.get_token());
      } catch (...) {
        ReportCurrentException(location_);
      }
      post(result);
    });
  } catch (...) {
    // No thread to be had: the failure is told and the job goes on to its end as if its work failed.
    ReportCurrentException(location_);
    post(false);
  }
}

void DocumentJob::finish(const std::function<void()>& apply) {
  if (finished_) return;
  finished_ = true;
  joinWorker();
  escape_.reset();
  if (apply) {
    try {
      apply();
    } catch (...) {
      ReportCurrentException(location_);
    }
  }
  document_.endJob();
  if (runningJob == this) runningJob = nullptr;
  emit ended();
}

void DocumentJob::requestStop() { stop_.request_stop(); }

void DocumentJob::stopOnEscape(const std::vector<QWidget*>& windows) {
  if (!finished_) escape_ = std::make_unique<EscapeStop>(stop_, windows);
}

}  // namespace vnt::ui
