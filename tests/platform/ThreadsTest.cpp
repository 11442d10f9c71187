#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "platform/LetGo.h"
#include "platform/Threads.h"

namespace {

// The name the work of a thread of the factory runs under.
std::string nameRunUnder(std::string_view asked) {
  std::string name;
  vnt::platform::Thread thread = vnt::platform::StartThread(asked, [&name] {
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
  });
  EXPECT_TRUE(thread.joinable());
  EXPECT_FALSE(thread.isCurrent());
  thread.join();
  EXPECT_FALSE(thread.joinable());
  return name;
}

// Every thread's work runs under the program's name, never under one Qt gives its own workers,
// whatever the caller asks for; the system keeps 15 characters of it.
TEST(Threads, EveryThreadWorksUnderTheProgramsName) {
  const struct {
    const char* asked;
    const char* runsAs;
  } cases[] = {
      {"job", "vnt job"},
      {"Thread (pooled)", "vnt Thread (poo"},
      {"QFileInfoGatherer", "vnt QFileInfoGa"},
      {"", "vnt "},
  };
  for (const auto& c : cases) EXPECT_EQ(nameRunUnder(c.asked), c.runsAs) << c.asked;
}

TEST(Threads, AThreadKnowsItRunsItself) {
  std::atomic<bool> handed{false};
  bool current = false;
  vnt::platform::Thread thread;
  thread = vnt::platform::StartThread("self", [&] {
    while (!handed.load(std::memory_order_acquire)) {
    }
    current = thread.isCurrent();
  });
  handed.store(true, std::memory_order_release);
  thread.join();
  EXPECT_TRUE(current);
  EXPECT_FALSE(vnt::platform::Thread().joinable());
  EXPECT_GE(vnt::platform::HardwareThreads(), 1u);
}

// What is let go is freed on the let-go thread, not on the caller's, and each thing handed over
// is freed.
TEST(Threads, LetGoFreesOnItsOwnThread) {
  struct Freed {
    explicit Freed(std::promise<std::thread::id>& told) : told_(told) {}
    ~Freed() { told_.set_value(std::this_thread::get_id()); }
    std::promise<std::thread::id>& told_;
  };
  std::promise<std::thread::id> first, second;
  vnt::platform::LetGo(std::make_shared<const Freed>(first));
  vnt::platform::LetGo(std::make_shared<const Freed>(second));
  EXPECT_NE(first.get_future().get(), std::this_thread::get_id());
  EXPECT_NE(second.get_future().get(), std::this_thread::get_id());
}

}  // namespace
