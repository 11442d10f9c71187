#include "document/Parallel.h"

#include <algorithm>
#include <exception>

#include "platform/Threads.h"

namespace vnt {

void RunTogether(std::vector<std::function<void()>>& tasks) {
  std::vector<std::exception_ptr> failures(tasks.size());
  auto guarded = [&](std::size_t k) {
    try {
      tasks[k]();
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<platform::Thread> threads;
  threads.reserve(tasks.size());  // a started thread is never dropped unjoined for want of room
  std::size_t k = 0;
  if (tasks.size() > 1) {
    try {
      for (; k + 1 < tasks.size(); ++k) threads.push_back(platform::StartThread("load part", [&guarded, k] { guarded(k); }));
    } catch (...) {
      // Out of threads: the rest runs here.
    }
  }
  for (; k < tasks.size(); ++k) guarded(k);
  for (platform::Thread& piece : threads) piece.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

unsigned ParallelPieces() { return std::clamp(platform::HardwareThreads(), 1u, 8u); }

}  // namespace vnt
