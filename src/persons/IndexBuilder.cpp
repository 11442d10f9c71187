#include "persons/IndexBuilder.h"

#include <exception>

#include "core/ErrorHandler.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"
#include "platform/PostCall.h"

namespace vnt::persons {

IndexBuilder::IndexBuilder(QObject* parent) : QObject(parent) {}

IndexBuilder::~IndexBuilder() {
  // The worker posts its end to this object: it must be done before the object goes.
  if (worker_.joinable()) {
    stop_.request_stop();
    worker_.join();
  }
}

bool IndexBuilder::start(std::shared_ptr<const PersonSource> persons) {
  if (running_ || !persons) return false;
  running_ = true;
  stop_ = std::stop_source();
  worker_ = platform::StartThread("persons", [this, persons = std::move(persons), stop = stop_.get_token()]() mutable {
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
    platform::postCall(this, [this, index] {
      running_ = false;
      platform::LetEndedThreadGo(std::move(worker_));  // it posted this as its last step
      emit finished(index);
    });
  });
  return true;
}

void IndexBuilder::cancel() {
  if (running_) stop_.request_stop();
}

void IndexBuilder::cancelAndWait() {
  cancel();
  if (worker_.joinable()) worker_.join();
}

}  // namespace vnt::persons
