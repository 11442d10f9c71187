#include "analysis/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <system_error>

namespace vnt {

WorkerPool::WorkerPool(int workers) {
  // Room first: a started thread is never dropped unjoined for want of it.
  workers_.reserve(static_cast<std::size_t>(std::max(workers, 0)));
  for (int k = 0; k < workers; ++k) {
    try {
      workers_.push_back(platform::StartThread("check", [this] { work(); }));
    } catch (const std::system_error&) {
      break;  // fewer workers; with none, jobs run where they are submitted
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  jobReady_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void WorkerPool::Run(Job& job) noexcept {
  try {
    job.run();
  } catch (...) {
    try {
      if (job.failed) job.failed();
    } catch (...) {
    }
  }
}

void WorkerPool::submit(std::function<void()> job, std::function<void()> failed, bool urgent) {
  Job queued{std::move(job), std::move(failed)};
  if (workers_.empty()) {
    Run(queued);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (urgent) queue_.push_front(std::move(queued));
    else queue_.push_back(std::move(queued));
  }
  jobReady_.notify_one();
}

void WorkerPool::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobReady_.wait(lock, [this] { return closing_ || !queue_.empty(); });
    if (queue_.empty()) return;  // closing, and nothing left to do
    Job job = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    Run(job);
    job = {};
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

void WorkerPool::ForEachIndex(WorkerPool* pool, std::size_t count, const std::function<void(std::size_t)>& body) {
  if (!pool || pool->workers_.empty() || count <= 1) {
    for (std::size_t k = 0; k < count; ++k) body(k);
    return;
  }
  // The indices are shared out one at a time. A helper that starts late finds none left and ends
  // at once; it holds its own share of the state, so the caller need not wait for it to start.
  struct Shared {
    explicit Shared(const std::function<void(std::size_t)>& b) : body(b) {}
    std::function<void(std::size_t)> body;
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::exception_ptr failure;  // the first call that threw
    std::mutex mutex;
    std::condition_variable allDone;
  };
  auto shared = std::make_shared<Shared>(body);
  // Every index taken counts as done, whether its call returned or threw: the caller waits for
  // all of them, as the calls may use what lives on its stack.
  auto take = [count](Shared& state) noexcept {
    std::size_t finished = 0;
    std::exception_ptr failure;
    for (std::size_t k = state.next.fetch_add(1); k < count; k = state.next.fetch_add(1)) {
      try {
        state.body(k);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
      ++finished;
    }
    if (finished == 0) return;
    std::lock_guard lock(state.mutex);
    state.done += finished;
    if (failure && !state.failure) state.failure = failure;
    state.allDone.notify_all();
  };
  const std::size_t helpers = std::min(count - 1, pool->workers_.size());
  for (std::size_t h = 0; h < helpers; ++h) pool->submit([shared, take] { take(*shared); }, {}, true);
  take(*shared);
  std::unique_lock lock(shared->mutex);
  shared->allDone.wait(lock, [&] { return shared->done == count; });
  if (shared->failure) std::rethrow_exception(shared->failure);
}

}  // namespace vnt
