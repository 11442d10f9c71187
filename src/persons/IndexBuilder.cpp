#include "persons/IndexBuilder.h"

#include <exception>
#include <mutex>

#include "core/ErrorHandler.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"
#include "platform/PostCall.h"

namespace vnt::persons {

struct IndexBuilder::Link {
  std::mutex mutex;
  IndexBuilder* builder = nullptr;
};

IndexBuilder::IndexBuilder(QObject* parent) : QObject(parent), link_(std::make_shared<Link>()) {
  link_->builder = this;
}

IndexBuilder::~IndexBuilder() {
  stop_.request_stop();
  {
    const std::lock_guard lock(link_->mutex);
    link_->builder = nullptr;
  }
  // The worker posts nothing more and holds nothing of the builder's: its end is not waited for.
  platform::LetEndedThreadGo(std::move(worker_));
}

bool IndexBuilder::start(std::shared_ptr<const PersonSource> persons) {
  if (running_ || !persons) return false;
  running_ = true;
  stop_ = std::stop_source();
  worker_ = threadStarter_("persons", [link = link_, persons = std::move(persons), stop = stop_.get_token()]() mutable {
    std::shared_ptr<PersonIndex> index;
    try {
      const std::shared_ptr<const PersonTable> table = persons->table();
      if (!stop.stop_requested()) index = std::make_shared<PersonIndex>(buildPersonIndex(table, stop));
    } catch (...) {
      // A cancelled build reports nothing; a failed one keeps nothing half filed.
      if (!stop.stop_requested()) ReportCurrentException("PersonenlisteOeffnen/Run");
    }
    if (!index) {
      index = std::make_shared<PersonIndex>();
      index->complete = false;
    }
    // The thread's end is not waited for: its hold on the persons goes before the builder may.
    persons.reset();
    // Filing leaves much freed memory behind (the table's pieces, the surname maps): give it
    // back before the windows and an analysis need their own.
    platform::ReleaseFreeMemory();
    const std::lock_guard lock(link->mutex);
    if (IndexBuilder* builder = link->builder)
      platform::postCall(builder, [builder, index] { builder->ended(index); });
  });
  return true;
}

void IndexBuilder::ended(std::shared_ptr<const PersonIndex> index) {
  running_ = false;
  platform::LetEndedThreadGo(std::move(worker_));  // it posted this as its last step
  emit finished(std::move(index));
}

void IndexBuilder::cancel() {
  if (running_) stop_.request_stop();
}

}  // namespace vnt::persons
