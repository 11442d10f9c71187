#pragma once
// Builds the full person index off the GUI thread, making the person table first when nobody has
// needed it yet. The person source is shared read-only with the worker; the result object is
// handed over by `finished`, emitted on the builder's own (GUI) thread once for every start, also
// after a cancel or a failure. The worker never touches a window, and the builder never waits for
// it: a cancelled build may still be making the person table (which it cannot leave halfway), and
// a builder destroyed meanwhile lets its worker end on its own, never to hear of it again.
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>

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
  bool running() const { return running_; }

  // How the worker is started (tests hold it).
  using ThreadStarter = platform::Thread (*)(std::string_view name, std::function<void()> body);
  inline static ThreadStarter threadStarter_ = &platform::StartThread;

 signals:
  // The finished index; `complete` is false in it after a cancel or a failure.
  void finished(std::shared_ptr<const vnt::persons::PersonIndex> index);

 private:
  // What the worker knows of the builder: the builder while it lives, cleared at its end under the
  // lock the worker posts its end under.
  struct Link;
  void ended(std::shared_ptr<const PersonIndex> index);

  std::shared_ptr<Link> link_;
  std::stop_source stop_;
  platform::Thread worker_;
  bool running_ = false;
};

}  // namespace vnt::persons
