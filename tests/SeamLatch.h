#pragma once
// The state a test seam shares with the threads it holds: the seam's own `State` (counters and
// flags, `released` among them) under one lock, and waits on it that give up after two minutes, so
// that a test whose thread never comes fails instead of hanging. Each seam derives from its own
// `SeamLatch<State>` and so has state of its own.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vnt::test {

template <typename State>
class SeamLatch {
 public:
  // Lets every held thread go, now and from now on.
  static void release() {
    {
      std::lock_guard lock(mutex());
      state().released = true;
    }
    changed().notify_all();
  }

 protected:
  static void reset(State fresh) {
    std::lock_guard lock(mutex());
    state() = std::move(fresh);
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
  // Waits until `done` holds (it is called under the lock), however loaded the machine; false
  // after two minutes.
  template <typename Done>
  static bool waitUntil(Done done) {
    std::unique_lock lock(mutex());
    return changed().wait_for(lock, std::chrono::minutes(2), done);
  }
  static bool waitUntil(int State::*counter, int count) {
    return waitUntil([counter, count] { return state().*counter >= count; });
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
};

}  // namespace vnt::test
