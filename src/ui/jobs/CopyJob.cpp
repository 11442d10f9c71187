#include "ui/jobs/CopyJob.h"

#include <QByteArray>

#include <utility>

#include "core/ErrorHandler.h"
#include "platform/PostCall.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

CopyJob::CopyJob(QWidget* owner) : owner_(owner) {}

CopyJob::~CopyJob() { stop(); }

void CopyJob::stop() {
  stop_.request_stop();
  if (worker_.joinable()) worker_.join();
  escape_.reset();
}

void CopyJob::start(std::string location, MakeText make) {
  stop();
  location_ = std::move(location);
  stop_ = std::stop_source();
  escape_ = std::make_unique<EscapeStop>(stop_, std::vector<QWidget*>{owner_});
  const unsigned started = ++started_;
  try {
    worker_ = std::thread([this, started, make = std::move(make), stop = stop_.get_token()] {
      auto text = std::make_shared<QByteArray>();
      try {
        // Joined here: the GUI thread only hands the bytes to the clipboard.
        *text = joinedBytes(make(stop));
      } catch (...) {
        ReportCurrentException(location_);
        text.reset();
      }
      // The end comes through this object: it is dropped when the object is gone by then.
      platform::postCall(this, [this, started, text] { finish(started, text); });
    });
  } catch (...) {
    ReportCurrentException(location_);
    escape_.reset();
  }
}

void CopyJob::finish(unsigned started, const std::shared_ptr<QByteArray>& text) {
  if (started != started_) return;  // a later copy stopped this one
  const bool stopped = stop_.stop_requested();
  if (worker_.joinable()) worker_.join();
  escape_.reset();
  if (text && !stopped) setClipboardUtf8(std::move(*text));
}

}  // namespace vnt::ui
