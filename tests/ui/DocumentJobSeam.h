#pragma once
// The tests' hold on how the document job's worker threads start: threads that fail to start,
// threads whose work waits until the test lets it go, or threads the test only watches.
#include <functional>
#include <system_error>

#include "../SeamLatch.h"
#include "platform/Threads.h"
#include "ui/jobs/DocumentJob.h"

namespace vnt::ui {

enum class DocumentJobSeamMode { FailAfter, Hold, Watch, Linger };

struct DocumentJobSeamState {
  DocumentJobSeamMode mode = DocumentJobSeamMode::FailAfter;
  int startsLeft = 0;
  bool released = false;
  int allowed = 0;
  int started = 0;
  int begun = 0;
  int returned = 0;
  int gone = 0;
};

struct DocumentJobTestSeam : test::SeamLatch<DocumentJobSeamState> {
 private:
  using State = DocumentJobSeamState;

 public:
  using Mode = DocumentJobSeamMode;
  // FailAfter: the threads after the first `starts` of them fail to start. Hold: every thread
  // starts, and its work waits for release(), for allow() to reach it, or for the seam's end. Watch: every thread starts and
  // works at once. Linger: as Watch, and each thread, its work returned, ends only at release()
  // or the seam's end. Hold, Watch and Linger count the threads started, the work begun and
  // returned, and the threads that reached their end.
  explicit DocumentJobTestSeam(Mode mode, int starts = 0) : saved_(DocumentJob::threadStarter_) {
    State fresh;
    fresh.mode = mode;
    fresh.startsLeft = starts;
    reset(fresh);
    DocumentJob::threadStarter_ = &start;
  }
  ~DocumentJobTestSeam() {
    release();
    DocumentJob::threadStarter_ = saved_;
    DocumentJob::endStep_ = nullptr;
  }
  // Lets the work of the first `count` threads started go, the later ones still wait.
  static void allow(int count) {
    {
      std::lock_guard lock(mutex());
      state().allowed = count;
    }
    changed().notify_all();
  }

  // The steps of a job's end that watchEndSteps shows: after the outcome is applied, after the
  // gate is released (the job is still the running one, its ended() not emitted yet).
  using EndStep = DocumentJob::EndStep;
  // From now until the seam's end, `step` runs at each of those steps of every job's end (GUI
  // thread, inside the end).
  static void watchEndSteps(std::function<void(EndStep)> step) { DocumentJob::endStep_ = std::move(step); }

  // The worker threads started so far (GUI thread: the count is current once the start returned).
  static int started() { return read(&State::started); }
  // Waits until `count` threads have begun their work, however loaded the machine; false after
  // two minutes.
  static bool waitUntilBegun(int count) { return waitUntil(&State::begun, count); }
  // Waits until the work of `count` threads has returned (its end is posted by then).
  static bool waitUntilReturned(int count) { return waitUntil(&State::returned, count); }
  // The threads that reached their end so far.
  static int gone() { return read(&State::gone); }
  static bool waitUntilGone(int count) { return waitUntil(&State::gone, count); }

 private:

  static platform::Thread start(std::function<void()> body) {
    std::unique_lock lock(mutex());
    if (state().mode == Mode::FailAfter && state().startsLeft-- <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (state().mode == Mode::FailAfter) return platform::StartThread("job", std::move(body));
    const int ordinal = ++state().started;
    const bool hold = state().mode == Mode::Hold;
    const bool linger = state().mode == Mode::Linger;
    return platform::StartThread("job", [body = std::move(body), hold, linger, ordinal] {
      if (hold) waitUntilLetGo(ordinal);
      count(&State::begun);
      body();
      count(&State::returned);
      if (linger) waitUntil([] { return state().released; });
      count(&State::gone);
    });
  }
  // Without a bound: a held thread waits for the test, whatever it does meanwhile.
  static void waitUntilLetGo(int ordinal) {
    std::unique_lock wait(mutex());
    changed().wait(wait, [ordinal] { return state().released || state().allowed >= ordinal; });
  }

  DocumentJob::ThreadStarter saved_;
};

}  // namespace vnt::ui
