// Faults that the judge of a ThreadSanitizer run (TsanReports.awk) must fail, and a hand-over
// through Qt's event queue that it must pass: each test provokes one report, every time (the
// threads wait for each other through relaxed atomics, which the sanitizer does not count as
// synchronisation), and passes as a test. Built only in a ThreadSanitizer build; CTest runs each
// through tests/tsan/TsanRun.sh.
#include <QCoreApplication>
#include <QMetaObject>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Spins until `flag` is set, with no ordering the sanitizer could see.
void waitFor(const std::atomic<bool>& flag) {
  while (!flag.load(std::memory_order_relaxed)) std::this_thread::yield();
}

TEST(TsanCase, HeapUseAfterFree) {
  auto* value = new int(1);
  std::atomic<bool> freed{false};
  std::atomic<int> seen{0};
  std::thread reader([&] {
    waitFor(freed);
    seen.store(*static_cast<volatile int*>(value), std::memory_order_relaxed);
  });
  delete value;
  freed.store(true, std::memory_order_relaxed);
  reader.join();
  SUCCEED();
}

TEST(TsanCase, RaceBetweenTwoThreadsOfTheProgram) {
  int shared = 0;
  std::atomic<bool> written{false};
  std::thread first([&] {
    shared = 1;
    written.store(true, std::memory_order_relaxed);
  });
  std::thread second([&] {
    waitFor(written);
    shared = 2;
  });
  first.join();
  second.join();
  EXPECT_EQ(shared, 2);
}

TEST(TsanCase, LockOrderInversion) {
  std::mutex a, b;
  std::thread([&] {
    std::lock_guard first(a);
    std::lock_guard second(b);
  }).join();
  std::thread([&] {
    std::lock_guard first(b);
    std::lock_guard second(a);
  }).join();
  SUCCEED();
}

// A worker writes a value and posts a call that reads it; the GUI thread delivers the call from
// its event queue. Delivered without waiting for the wake-up, the hand-over is one the sanitizer
// cannot see.
TEST(TsanCase, HandOverThroughQtsEventQueue) {
  static int argc = 1;
  static char name[] = "vnt_tsan_cases";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  auto value = std::make_unique<int>(0);
  int seen = 0;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    *value = 42;
    QMetaObject::invokeMethod(&app, [&] { seen = *value; }, Qt::QueuedConnection);
    posted.store(true, std::memory_order_relaxed);
  });
  waitFor(posted);
  QCoreApplication::sendPostedEvents();
  worker.join();
  EXPECT_EQ(seen, 42);
}

}  // namespace
