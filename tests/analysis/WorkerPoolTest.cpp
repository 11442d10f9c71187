// The run's worker pool: a job or a shared-out call that throws never ends the program.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "analysis/WorkerPool.h"

namespace vnt {
namespace {

// Without workers (jobs run where submitted) and with them: the failure goes to the job's own
// handler with the exception in flight, one without a handler is dropped, and the pool goes on.
TEST(WorkerPool, AJobThatThrowsIsHandedToItsFailureAndThePoolGoesOn) {
  for (int workers : {0, 2}) {
    WorkerPool pool(workers);
    std::mutex mutex;
    std::vector<std::string> failures;
    std::atomic<int> ran{0};
    pool.submit([] { throw std::runtime_error("job kaputt"); },
                [&] {
                  try {
                    throw;
                  } catch (const std::exception& e) {
                    std::lock_guard lock(mutex);
                    failures.push_back(e.what());
                  }
                });
    pool.submit([] { throw 7; }, {});
    pool.submit([] { throw 8; }, [] { throw 9; });  // a handler that throws is dropped as well
    pool.submit([&ran] { ++ran; }, {});
    pool.waitIdle();
    EXPECT_EQ(failures, std::vector<std::string>{"job kaputt"}) << workers;
    EXPECT_EQ(ran.load(), 1) << workers;
  }
}

// Calls on the workers that throw do not stop the others; the caller gets the failure once every
// call has returned, so nothing still runs on what lives on its stack.
TEST(WorkerPool, SharedOutCallsThatThrowReachTheCallerAfterAllHaveRun) {
  WorkerPool pool(3);
  constexpr std::size_t kCount = 40;
  std::vector<std::atomic<int>> calls(kCount);
  EXPECT_THROW(WorkerPool::ForEachIndex(&pool, kCount,
                                        [&calls](std::size_t k) {
                                          std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                          ++calls[k];
                                          throw std::out_of_range("part " + std::to_string(k));
                                        }),
               std::out_of_range);
  for (std::size_t k = 0; k < kCount; ++k) EXPECT_EQ(calls[k].load(), 1) << k;
}

}  // namespace
}  // namespace vnt
