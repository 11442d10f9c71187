#include "platform/LetGo.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/Threads.h"

namespace vnt::platform {

namespace {

class LetGoQueue {
 public:
  ~LetGoQueue() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
  }

  void hand(std::shared_ptr<const void> held) {
    std::unique_lock lock(mutex_);
    if (!started_) {
      started_ = true;
      try {
        worker_ = StartThread("let go", [this] { work(); });
      } catch (...) {
        // No thread to be had: everything is dropped by whoever hands it over.
      }
    }
    if (!worker_.joinable()) {
      lock.unlock();
      held.reset();
      return;
    }
    pending_.push_back(std::move(held));
    lock.unlock();
    wake_.notify_one();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return ending_ || !pending_.empty(); });
      if (pending_.empty()) return;  // ending, and nothing left to drop
      std::shared_ptr<const void> next = std::move(pending_.front());
      pending_.pop_front();
      lock.unlock();
      next.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<const void>> pending_;
  bool started_ = false;
  bool ending_ = false;
  Thread worker_;
};

LetGoQueue& letGoQueue() {
  static LetGoQueue queue;
  return queue;
}

}  // namespace

void LetGo(std::shared_ptr<const void> held) {
  if (held) letGoQueue().hand(std::move(held));
}

void LetEndedThreadGo(Thread ended) {
  if (!ended.joinable()) return;
  // Joined by whoever drops it last: the let-go thread, or this one when the hand-over fails.
  struct Joined {
    explicit Joined(Thread&& handed) noexcept : worker(std::move(handed)) {}
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;
    ~Joined() {
      if (worker.joinable()) worker.join();
    }
    Thread worker;
  };
  std::shared_ptr<const Joined> held;
  try {
    held = std::make_shared<const Joined>(std::move(ended));
  } catch (...) {
    ended.join();  // no memory for the hand-over: `ended` is still this caller's
    return;
  }
  LetGo(std::move(held));
}

}  // namespace vnt::platform
