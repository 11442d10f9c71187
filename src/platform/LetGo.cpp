#include "platform/LetGo.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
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
    if (!startWorker()) {
      lock.unlock();
      held.reset();
      return;
    }
    pending_.push_back(std::move(held));
    lock.unlock();
    wake_.notify_one();
  }

  // `handed` is joinable; it and `after` are taken only once nothing can fail.
  void handThread(Thread& handed, std::shared_ptr<const void>& after) {
    std::unique_lock lock(mutex_);
    if (!startWorker()) {
      lock.unlock();
      handed.join();
      after.reset();
      return;
    }
    // The entry stays where it is until its thread has ended: only then does the worker take it.
    Waiting& entry = waiting_.emplace_back();
    entry.handed = std::move(handed);
    entry.after = std::move(after);
    lock.unlock();
    entry.handed.whenEnded([this, &entry] {
      {
        const std::lock_guard ended(mutex_);
        entry.ended = true;
      }
      wake_.notify_one();
    });
  }

 private:
  struct Waiting {
    Thread handed;
    std::shared_ptr<const void> after;
    bool ended = false;
  };

  // Under the lock: whether the let-go thread runs, started on the first call.
  bool startWorker() {
    if (!started_) {
      started_ = true;
      try {
        worker_ = StartThread("let go", [this] { work(); });
      } catch (...) {
        // No thread to be had: everything is dropped or joined by whoever hands it over.
      }
    }
    return worker_.joinable();
  }

  void work() {
    std::unique_lock lock(mutex_);
    const auto endedOne = [this] {
      return std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return w.ended; });
    };
    while (true) {
      wake_.wait(lock, [&] {
        return !pending_.empty() || endedOne() != waiting_.end() || (ending_ && waiting_.empty());
      });
      // What is handed over is dropped first; a thread is joined only once its body has ended.
      if (!pending_.empty()) {
        std::shared_ptr<const void> next = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        next.reset();
        lock.lock();
        continue;
      }
      const auto ended = endedOne();
      if (ended == waiting_.end()) return;  // ending, and nothing left to drop or join
      Waiting entry = std::move(*ended);
      waiting_.erase(ended);
      lock.unlock();
      entry.handed.join();
      entry.after.reset();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<const void>> pending_;
  std::list<Waiting> waiting_;  // threads handed over, in the order handed over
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

void LetEndedThreadGo(Thread ended, std::shared_ptr<const void> after) {
  if (!ended.joinable()) {
    LetGo(std::move(after));
    return;
  }
  try {
    letGoQueue().handThread(ended, after);
  } catch (...) {
    // No memory for the hand-over: `ended` is still this caller's.
    if (ended.joinable()) ended.join();
  }
}

}  // namespace vnt::platform
