#pragma once
// Builds the full person index off the GUI thread, making the person table first when nobody has
// needed it yet. The person source is shared read-only with the worker; the result object is handed over by `finished`, emitted on the builder's own (GUI)
// thread once for every start, also after a cancel or a failure. The worker never touches a
// window. Destroying the builder cancels a running build and waits for the worker.
#include <memory>
#include <stop_token>

#include <QObject>

#include "document/PersonTable.h"
#include "persons/PersonIndex.h"
#include "platform/Threads.h"

namespace vnt::persons {

class IndexBuilder : public QObject {
  Q_OBJECT

 public:
  explicit IndexBuilder(QObject* parent = nullptr);
  ~IndexBuilder() override;

  // Starts a build of every person of `persons`; refused (false) while one runs.
  bool start(std::shared_ptr<const PersonSource> persons);
  // Asks a running build to stop after the person it is filing; it still signals its end.
  void cancel();
  // Cancels a running build and waits for its worker; its end is still signalled afterwards.
  void cancelAndWait();
  bool running() const { return running_; }

 signals:
  // The finished index; `complete` is false in it after a cancel or a failure.
  void finished(std::shared_ptr<const vnt::persons::PersonIndex> index);

 private:
  std::stop_source stop_;
  platform::Thread worker_;
  bool running_ = false;
};

}  // namespace vnt::persons
