#include "document/Parallel.h"

#include <algorithm>
#include <exception>
#include <thread>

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
  std::vector<std::thread> threads;
  std::size_t k = 0;
  if (tasks.size() > 1) {
    try {
      for (; k + 1 < tasks.size(); ++k) threads.emplace_back(guarded, k);
    } catch (...) {
      // Out of threads: the rest runs here.
    }
  }
  for (; k < tasks.size(); ++k) guarded(k);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

unsigned ParallelPieces() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

}  // namespace vnt
