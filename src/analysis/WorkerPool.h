#pragma once
// A fixed set of worker threads that take jobs from one queue, and the sharing of a counted piece of
// work between the caller and the workers. A run makes one pool with a worker per core instead of a
// thread per task: the tasks queue up in the order they are submitted, urgent jobs go first.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/Threads.h"

namespace vnt {

class WorkerPool {
 public:
  // `workers` threads (fewer when the system gives no more; none: every job runs where it is
  // submitted, at once).
  explicit WorkerPool(int workers);
  ~WorkerPool();  // runs the jobs still queued, then joins the workers
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job behind the others, or before them when `urgent`. A job that lets an exception out
  // ends there: `failed` runs inside the pool's catch, with the exception in flight, to report it
  // (an exception out of `failed` itself is dropped); the pool goes on with the next job.
  void submit(std::function<void()> job, std::function<void()> failed, bool urgent = false);
  // Blocks until the queue is empty and no job is running.
  void waitIdle();
  std::size_t workerCount() const { return workers_.size(); }

  // Calls body(0) … body(count - 1), each once, on the calling thread and on the workers that are free
  // meanwhile, and returns when every call has returned. The caller works too, so this never waits
  // for a worker that is busy elsewhere; `pool` null: one after another on the calling thread.
  // The first exception a call throws reaches the caller once no call runs any more (on the
  // workers, a call that throws does not stop the others).
  static void ForEachIndex(WorkerPool* pool, std::size_t count, const std::function<void(std::size_t)>& body);

 private:
  struct Job {
    std::function<void()> run;
    std::function<void()> failed;
  };
  static void Run(Job& job) noexcept;
  void work();

  std::vector<platform::Thread> workers_;
  std::mutex mutex_;
  std::condition_variable jobReady_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  int running_ = 0;
  bool closing_ = false;
};

}  // namespace vnt
