#include "ui/jobs/CopyJob.h"

#include <QByteArray>

#include <utility>

#include "document/Document.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

CopyJob::CopyJob(QWidget* owner) : owner_(owner) {}

CopyJob::~CopyJob() { stop(); }

// The job stops and joins its worker; its end, posted or not, is dropped with it.
void CopyJob::stop() { job_.reset(); }

void CopyJob::start(std::string location, MakeText make) {
  stop();
  auto text = std::make_shared<QByteArray>();
  job_ = DocumentJob::beside(CurrentDocument(), std::move(location));
  job_->stopOnEscape({owner_});
  job_->runOnWorker(
      [make = std::move(make), text](std::stop_token stop) {
        // Joined here: the GUI thread only hands the bytes to the clipboard.
        *text = joinedBytes(make(stop));
        return !stop.stop_requested();
      },
      [this, text](bool made) {
        const std::unique_ptr<DocumentJob> job = std::move(job_);
        job->finish([&] {
          if (made && !job->stopRequested()) setClipboardUtf8(std::move(*text));
        });
      });
}

}  // namespace vnt::ui
