#pragma once
// Holds the end of the threads a window starts: in place of the window's thread starter, each
// thread runs its work at once and, its work returned (its end posted), ends only at release()
// or the hold's end. A window that waits for such a thread's end waits for the hold; after two
// minutes the thread ends anyway, and the hold counts it gone, so that the test fails instead of
// hanging.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/Threads.h"

namespace vnt::test {

class ThreadEndHold {
 public:
  using Starter = platform::Thread (*)(std::string_view name, std::function<void()> body);

  // `starter`: the window's thread starter, replaced while the hold lives.
  explicit ThreadEndHold(Starter& starter) : starter_(starter), saved_(starter) {
    std::lock_guard lock(mutex());
    state() = State();
    starter = &start;
  }
  ~ThreadEndHold() {
    release();
    starter_ = saved_;
  }
  ThreadEndHold(const ThreadEndHold&) = delete;
  ThreadEndHold& operator=(const ThreadEndHold&) = delete;

  static void release() {
    {
      std::lock_guard lock(mutex());
      state().released = true;
    }
    changed().notify_all();
  }
  // The threads started (current once a start returned) and those that reached their end.
  static int started() { return read(&State::started); }
  static int gone() { return read(&State::gone); }
  // Wait until the work of `count` threads has returned (a window may have taken its end before
  // it is counted), or until `count` threads have reached their end, however loaded the machine;
  // false after two minutes.
  static bool waitUntilReturned(int count) { return waitUntil(&State::returned, count); }
  static bool waitUntilGone(int count) { return waitUntil(&State::gone, count); }

 private:
  struct State {
    bool released = false;
    int started = 0;
    int returned = 0;
    int gone = 0;
  };
  static bool waitUntil(int State::*counter, int count) {
    std::unique_lock lock(mutex());
    return changed().wait_for(lock, std::chrono::minutes(2), [counter, count] { return state().*counter >= count; });
  }
  static int read(int State::*counter) {
    std::lock_guard lock(mutex());
    return state().*counter;
  }
  static void count(int State::*counter) {
    {
      std::lock_guard lock(mutex());
      ++(state().*counter);
    }
    changed().notify_all();
  }
  static State& state() {
    static State current;
    return current;
  }
  static std::mutex& mutex() {
    static std::mutex guard;
    return guard;
  }
  static std::condition_variable& changed() {
    static std::condition_variable signal;
    return signal;
  }
  static platform::Thread start(std::string_view name, std::function<void()> body) {
    count(&State::started);
    // The work's captures go after the hold, at the thread's end, as they would without it.
    return platform::StartThread(name, [body = std::move(body)] {
      body();
      count(&State::returned);
      {
        std::unique_lock lock(mutex());
        // A thread waited for past the bound lets the others go too: the test has failed by then.
        if (!changed().wait_for(lock, std::chrono::minutes(2), [] { return state().released; }))
          state().released = true;
      }
      count(&State::gone);
    });
  }

  Starter& starter_;
  Starter saved_;
};

}  // namespace vnt::test
