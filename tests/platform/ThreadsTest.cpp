#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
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

// The program's threads work below the window's thread (the main thread, which starts them here):
// read back on each thread's id while it lives. Below it, not idle: a thread of the idle class
// would starve beside any busy program. A thread started by one of them is at the same level,
// not lower still (the analysis pool is started by the analysis' own thread).
TEST(Threads, TheFactorysThreadsRunBelowTheWindowsThreadAndNotIdle) {
  struct Seen {
    int nice = 0;
    int policy = -1;
  };
  // Starts `start` on a thread of the factory and reads its priority while it waits.
  const auto seenOnAThread = [](const std::function<void()>& inside) {
    std::promise<pid_t> tid;
    std::promise<void> read;
    std::shared_future<void> readDone = read.get_future().share();
    vnt::platform::Thread thread = vnt::platform::StartThread("below", [&tid, readDone, inside] {
      if (inside) inside();
      tid.set_value(gettid());
      readDone.wait();
    });
    const pid_t id = tid.get_future().get();
    Seen seen;
    errno = 0;
    seen.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(id));
    EXPECT_EQ(errno, 0);
    seen.policy = sched_getscheduler(id);
    read.set_value();
    thread.join();
    return seen;
  };
  errno = 0;
  const int window = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  ASSERT_EQ(errno, 0);
  ASSERT_EQ(gettid(), getpid()) << "the tests run on the main thread";
  ASSERT_LT(window, 19) << "run at the lowest priority: nothing can run below it";
  const Seen first = seenOnAThread({});
  EXPECT_GT(first.nice, window);
  EXPECT_EQ(first.policy, SCHED_OTHER);
  Seen nested;
  seenOnAThread([&] { nested = seenOnAThread({}); });
  EXPECT_EQ(nested.nice, first.nice);
  EXPECT_EQ(nested.policy, SCHED_OTHER);
  // The caller keeps its own.
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), window);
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

// A thread let go while it still works holds nothing else that is let go: what comes after it, a
// free or a thread that has ended, is dropped and joined meanwhile. The held thread is joined once
// it has ended, and only then is what it works on dropped.
TEST(Threads, NothingLetGoWaitsForAThreadStillWorking) {
  using namespace std::chrono_literals;
  using vnt::platform::LetEndedThreadGo;
  // Dropping one of these tells its promise.
  const auto told = [](std::promise<void>& dropped) {
    return std::shared_ptr<const int>(new int(0), [&dropped](const int* held) {
      delete held;
      dropped.set_value();
    });
  };
  std::promise<void> open;
  // Bounded beyond the waits below, so that a let-go that waits for it fails the test first.
  vnt::platform::Thread held = vnt::platform::StartThread("held", [opened = open.get_future().share()] {
    opened.wait_for(4min);
  });
  std::promise<void> heldWork, laterFree, laterWork;
  std::future<void> heldWorkDropped = heldWork.get_future();
  vnt::platform::Thread ended = vnt::platform::StartThread("ended", [] {});
  LetEndedThreadGo(std::move(held), told(heldWork));
  vnt::platform::LetGo(told(laterFree));
  LetEndedThreadGo(std::move(ended), told(laterWork));
  EXPECT_EQ(laterFree.get_future().wait_for(2min), std::future_status::ready) << "a free waited for the held thread";
  EXPECT_EQ(laterWork.get_future().wait_for(2min), std::future_status::ready)
      << "an ended thread waited for the held one";
  EXPECT_EQ(heldWorkDropped.wait_for(0s), std::future_status::timeout) << "dropped before its thread ended";
  open.set_value();
  EXPECT_EQ(heldWorkDropped.wait_for(2min), std::future_status::ready);
}

}  // namespace
