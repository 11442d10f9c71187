#pragma once
// Holds the end of the threads a window starts: in place of the window's thread starter, each
// thread runs its work at once and, its work returned (its end posted), ends only at release()
// or the hold's end. A window that waits for such a thread's end waits for the hold; after two
// minutes the thread ends anyway, and the hold counts it gone, so that the test fails instead of
// hanging.
#include <functional>
#include <string_view>
#include <utility>

#include "SeamLatch.h"
#include "platform/Threads.h"

namespace vnt::test {

struct ThreadEndHoldState {
  bool released = false;
  int started = 0;
  int returned = 0;
  int gone = 0;
};

class ThreadEndHold : public SeamLatch<ThreadEndHoldState> {
  using State = ThreadEndHoldState;

 public:
  using Starter = platform::Thread (*)(std::string_view name, std::function<void()> body);

  // `starter`: the window's thread starter, replaced while the hold lives.
  explicit ThreadEndHold(Starter& starter) : starter_(starter), saved_(starter) {
    reset(State());
    starter = &start;
  }
  ~ThreadEndHold() {
    release();
    starter_ = saved_;
  }
  ThreadEndHold(const ThreadEndHold&) = delete;
  ThreadEndHold& operator=(const ThreadEndHold&) = delete;

  // The threads started (current once a start returned) and those that reached their end.
  static int started() { return read(&State::started); }
  static int gone() { return read(&State::gone); }
  // Wait until the work of `count` threads has returned (a window may have taken its end before
  // it is counted), or until `count` threads have reached their end, however loaded the machine;
  // false after two minutes.
  static bool waitUntilReturned(int count) { return waitUntil(&State::returned, count); }
  static bool waitUntilGone(int count) { return waitUntil(&State::gone, count); }

 private:
  static platform::Thread start(std::string_view name, std::function<void()> body) {
    count(&State::started);
    // The work's captures go after the hold, at the thread's end, as they would without it.
    return platform::StartThread(name, [body = std::move(body)] {
      body();
      count(&State::returned);
      // A thread waited for past the bound lets the others go too: the test has failed by then.
      if (!waitUntil([] { return state().released; })) release();
      count(&State::gone);
    });
  }

  Starter& starter_;
  Starter saved_;
};

}  // namespace vnt::test
