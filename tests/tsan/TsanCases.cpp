// Faults that the judge of a ThreadSanitizer run (TsanReports.awk) must fail, and hand-overs
// through the program's own post (platform/PostCall.h) that it must pass: each fault provokes at
// least one report, every time (the threads wait for each other through relaxed atomics, which the
// sanitizer does not count as synchronisation), and passes as a test. Built only in a
// ThreadSanitizer build; CTest runs each through tests/tsan/TsanRun.sh.
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PostCall.h"

namespace {

// Spins until `flag` is set, with no ordering the sanitizer could see.
void waitFor(const std::atomic<bool>& flag) {
  while (!flag.load(std::memory_order_relaxed)) std::this_thread::yield();
}

void set(std::atomic<bool>& flag) { flag.store(true, std::memory_order_relaxed); }

// Delivers the calls posted to the GUI thread once `posted` is set; the delivery itself does not
// wait for the wake-up, so no order comes from Qt's event queue but the one the post tells.
void deliverOnce(const std::atomic<bool>& posted) {
  waitFor(posted);
  QCoreApplication::sendPostedEvents();
}

// Makes enough calls, each with a write of its own, that the sanitizer's history of this thread
// (4M accesses at its longest) no longer holds what the thread did before: the stack of such an
// access cannot be restored, and its report shows none.
[[gnu::noinline]] void step(volatile int& sink, int value) { sink = value; }
void outliveHistory() {
  volatile int sink = 0;
  for (int i = 0; i < (1 << 24); ++i) step(sink, i);
}

// What a thread of the program does in the history cases: it writes a buffer in the program's code,
// then makes many calls.
struct Written {
  char buffer[64] = {};
  std::atomic<bool> done{false};
};
void writeThenOutliveHistory(Written* written) {
  for (int i = 0; i < 64; ++i) written->buffer[i] = static_cast<char>('a' + i % 26);
  outliveHistory();
  set(written->done);
}

class TsanCase : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "vnt_tsan_cases";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
  }
  static QCoreApplication* app() { return QCoreApplication::instance(); }

 private:
  static inline QCoreApplication* app_ = nullptr;
};

TEST_F(TsanCase, HeapUseAfterFree) {
  auto* value = new int(1);
  std::atomic<bool> freed{false};
  std::atomic<int> seen{0};
  std::thread reader([&] {
    waitFor(freed);
    seen.store(*static_cast<volatile int*>(value), std::memory_order_relaxed);
  });
  delete value;
  set(freed);
  reader.join();
  SUCCEED();
}

TEST_F(TsanCase, RaceBetweenTwoThreadsOfTheProgram) {
  int shared = 0;
  std::atomic<bool> written{false};
  std::thread first([&] {
    shared = 1;
    set(written);
  });
  std::thread second([&] {
    waitFor(written);
    shared = 2;
  });
  first.join();
  second.join();
  EXPECT_EQ(shared, 2);
}

TEST_F(TsanCase, LockOrderInversion) {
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

// Two threads write one member without order, and a call one of them posted reads it: the post
// orders the call after its own poster only.
TEST_F(TsanCase, TwoThreadsWriteAMemberAQueuedCallReads) {
  struct Holder {
    int value = 0;
  } holder;
  int seen = 0;
  std::atomic<bool> written{false}, posted{false}, read{false};
  std::thread second([&] {
    holder.value = 2;
    set(written);
  });
  std::thread first([&] {
    vnt::platform::postCall(app(), [&] {
      seen = holder.value;
      set(read);
    });
    set(posted);
    waitFor(read);
    holder.value = 1;
  });
  waitFor(written);
  deliverOnce(posted);
  first.join();
  second.join();
  EXPECT_EQ(seen, 2);
}

// A worker posts a reader and writes the value again while the reader runs.
TEST_F(TsanCase, WorkerWritesAgainAfterItsPost) {
  int value = 0;
  int seen = 0;
  std::atomic<bool> posted{false}, reading{false}, written{false};
  std::thread worker([&] {
    value = 1;
    vnt::platform::postCall(app(), [&] {
      set(reading);
      waitFor(written);
      seen = value;
    });
    set(posted);
    waitFor(reading);
    value = 2;
    set(written);
  });
  deliverOnce(posted);
  worker.join();
  EXPECT_EQ(seen, 2);
}

// A worker's plain counter read in a queued call that the worker never posted.
TEST_F(TsanCase, CounterReadInACallTheWorkerNeverPosted) {
  int counter = 0;
  int seen = 0;
  std::atomic<bool> counted{false}, posted{false};
  std::thread worker([&] {
    ++counter;
    set(counted);
  });
  waitFor(counted);
  vnt::platform::postCall(app(), [&] { seen = counter; });
  set(posted);
  deliverOnce(posted);
  worker.join();
  EXPECT_EQ(seen, 1);
}

// Two threads of the program append to one QString without a lock: the accesses are Qt's code.
TEST_F(TsanCase, TwoThreadsAppendToOneQString) {
  QString text = QString::number(1);
  std::atomic<bool> appended{false};
  std::thread first([&] {
    text.append(QString(100, u'a'));
    set(appended);
  });
  std::thread second([&] {
    waitFor(appended);
    text.append(QString(1000, u'b'));
  });
  first.join();
  second.join();
  EXPECT_EQ(text.size(), 1101);
}

// Threads that Qt starts for the program race on a plain int.
TEST_F(TsanCase, QThreadsOfTheProgramRaceOnAnInt) {
  // Left alive, as the threads are: the sanitizer sees no order in QThread::wait, and freeing what
  // the threads touched would add reports of its own.
  struct Shared {
    int value = 0;
    std::atomic<bool> written{false};
  };
  auto* shared = new Shared;
  QThread* first = QThread::create([shared] {
    shared->value = 1;
    set(shared->written);
  });
  QThread* second = QThread::create([shared] {
    waitFor(shared->written);
    shared->value = 2;
  });
  first->start();
  second->start();
  first->wait();
  second->wait();
  SUCCEED();
}

// A thread Qt starts for the program writes a buffer whose history has run out by the time the main
// thread copies it through Qt: the report has no stack of the thread's side, only its name.
TEST_F(TsanCase, QThreadOfTheProgramWritesABufferItsHistoryLost) {
  // Left alive, as the thread is (QThread::wait gives no order the sanitizer sees).
  auto* written = new Written;
  QThread* thread = QThread::create(writeThenOutliveHistory, written);
  thread->start();
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  thread->wait();
  EXPECT_EQ(copy.front(), 'a');
}

// The same on a pool the program owns: Qt names its threads after the pool.
TEST_F(TsanCase, TaskOnAPoolOfTheProgramWritesABufferItsHistoryLost) {
  auto* written = new Written;
  auto* pool = new QThreadPool;
  pool->setObjectName(QStringLiteral("Varnolt tasks"));
  pool->start([written] { writeThenOutliveHistory(written); });
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  pool->waitForDone();
  EXPECT_EQ(copy.front(), 'a');
}

// The same on a pool the program owns and left unnamed: Qt names its threads as those of its own
// pools, and only the creation stack tells them apart.
TEST_F(TsanCase, TaskOnAnUnnamedPoolOfTheProgramWritesABufferItsHistoryLost) {
  auto* written = new Written;
  auto* pool = new QThreadPool;
  pool->start([written] { writeThenOutliveHistory(written); });
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  pool->waitForDone();
  EXPECT_EQ(copy.front(), 'a');
}

// The same on Qt's global pool, which the program's work never runs on.
TEST_F(TsanCase, TaskOnQtsGlobalPoolWritesABufferItsHistoryLost) {
  auto* written = new Written;
  QThreadPool::globalInstance()->start([written] { writeThenOutliveHistory(written); });
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(copy.front(), 'a');
}

// The same on a QRunnable the program hands to a pool of its own, left unnamed.
TEST_F(TsanCase, RunnableOnAnUnnamedPoolOfTheProgramWritesABufferItsHistoryLost) {
  auto* written = new Written;
  auto* pool = new QThreadPool;
  pool->start(QRunnable::create([written] { writeThenOutliveHistory(written); }));
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  pool->waitForDone();
  EXPECT_EQ(copy.front(), 'a');
}

// A thread the program starts under the name of Qt's file-info thread, by `start`, writes a
// buffer the test then reads, the thread's history lost.
void FileInfoNamedThreadWrites(const std::function<void(QThread*)>& start) {
  auto* written = new Written;
  QThread* thread = QThread::create(writeThenOutliveHistory, written);
  thread->setObjectName(QStringLiteral("QFileInfoGatherer"));
  start(thread);
  // A start queued through the event loop comes from there.
  while (!thread->isRunning() && !thread->isFinished()) QCoreApplication::processEvents();
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  thread->wait();
  EXPECT_EQ(copy.front(), 'a');
}

TEST_F(TsanCase, QThreadOfTheProgramNamedAsQtsFileInfoThreadItsHistoryLost) {
  FileInfoNamedThreadWrites([](QThread* thread) { thread->start(); });
}

// The same started through Qt's own call mechanism, a timer's queued call or invokeMethod: the
// caller of QThread::start is Qt's, but what the thread runs is the program's.
TEST_F(TsanCase, QThreadOfTheProgramNamedAsQtsFileInfoThreadStartedByATimer) {
  FileInfoNamedThreadWrites([](QThread* thread) { QTimer::singleShot(0, thread, SLOT(start())); });
}

TEST_F(TsanCase, QThreadOfTheProgramNamedAsQtsFileInfoThreadStartedByInvokeMethod) {
  FileInfoNamedThreadWrites([](QThread* thread) { EXPECT_TRUE(QMetaObject::invokeMethod(thread, "start")); });
}

// A large image conversion starts the threads of Qt's global pool in Qt's image code, for Qt's own
// work; the program's task then runs on one of them, idle by then.
QImage convertOnQtsPool() {
  QImage image(2000, 2000, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QImage converted = image.convertToFormat(QImage::Format_RGB888);
  while (QThreadPool::globalInstance()->activeThreadCount() > 0) std::this_thread::yield();
  return converted;
}

TEST_F(TsanCase, TaskOfTheProgramOnAPooledThreadQtsImageCodeStarted) {
  ASSERT_FALSE(convertOnQtsPool().isNull());
  auto* written = new Written;
  QThreadPool::globalInstance()->start([written] { writeThenOutliveHistory(written); });
  waitFor(written->done);
  const QByteArray copy(written->buffer, sizeof written->buffer);
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(copy.front(), 'a');
}

// Qt's image code on Qt's own pool, read by the main thread through Qt.
TEST_F(TsanCase, ImageConvertedOnQtsPool) {
  const QImage converted = convertOnQtsPool();
  const QByteArray copy(reinterpret_cast<const char*>(converted.constBits()), converted.sizeInBytes());
  EXPECT_EQ(converted.pixelColor(1999, 1999), QColor(Qt::red));
  EXPECT_EQ(copy.size(), 2000 * converted.bytesPerLine());
}

// The main thread reads, through Qt, an object it has already posted for deletion to a thread Qt
// started for the program: Qt's code on both sides, on a thread of the program.
TEST_F(TsanCase, ObjectReadAfterItsDeleteLaterToAQThreadOfTheProgram) {
  auto* thread = new QThread;
  thread->start();
  auto* object = new QObject;
  object->setObjectName(QString(40, u'n'));
  object->moveToThread(thread);
  auto* read = new std::atomic<bool>(false);
  // Holds the thread's loop until the main thread has read, so that the deletion comes after.
  vnt::platform::postCall(object, [read] { waitFor(*read); });
  object->deleteLater();
  QString name = object->objectName();
  name.append(u'!');  // copies the shared text in Qt's code
  set(*read);
  thread->quit();
  thread->wait();
  EXPECT_EQ(name.size(), 41);
}

// A call reads what a second thread wrote before its own, later post, but after this call's post:
// the call takes the order of its own post only, not of a post that merely came before its delivery.
TEST_F(TsanCase, CallReadsWhatTheNextPosterWrote) {
  int value = 0;
  int seen = 0;
  std::atomic<bool> firstPosted{false}, secondPosted{false};
  std::thread first([&] {
    vnt::platform::postCall(app(), [&] { seen = value; });
    set(firstPosted);
  });
  std::thread second([&] {
    waitFor(firstPosted);
    value = 2;
    vnt::platform::postCall(app(), [] {});
    set(secondPosted);
  });
  deliverOnce(secondPosted);
  first.join();
  second.join();
  EXPECT_EQ(seen, 2);
}

// A worker's call is dropped unrun, its context deleted first: the call, and what it holds, is
// freed on the context's thread in the order of its post.
TEST_F(TsanCase, CallDroppedWithItsContext) {
  auto* context = new QObject;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    std::vector<int> values(100, 1);
    vnt::platform::postCall(context, [values] { EXPECT_FALSE(values.empty()); });
    set(posted);
  });
  waitFor(posted);
  delete context;
  worker.join();
  SUCCEED();
}

// A call posted to a thread whose loop has ended is dropped when that thread deletes its context.
TEST_F(TsanCase, CallDroppedAfterItsLoopEnded) {
  std::atomic<QObject*> context{nullptr};
  std::atomic<bool> posted{false};
  std::thread receiver([&] {
    auto* object = new QObject;
    QEventLoop loop;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
    context.store(object, std::memory_order_relaxed);
    waitFor(posted);
    delete object;
  });
  QObject* target = nullptr;
  while (!(target = context.load(std::memory_order_relaxed))) std::this_thread::yield();
  std::vector<int> values(100, 1);
  vnt::platform::postCall(target, [values] { EXPECT_FALSE(values.empty()); });
  set(posted);
  receiver.join();
  SUCCEED();
}

// A worker writes a value and posts a call that reads it; the GUI thread delivers the call from
// its event queue.
TEST_F(TsanCase, HandOverThroughThePost) {
  auto value = std::make_unique<int>(0);
  int seen = 0;
  std::atomic<bool> posted{false};
  std::thread worker([&] {
    *value = 42;
    vnt::platform::postCall(app(), [&] { seen = *value; });
    set(posted);
  });
  deliverOnce(posted);
  worker.join();
  EXPECT_EQ(seen, 42);
}

// A worker waits for a call it posted and reads what the call wrote.
TEST_F(TsanCase, HandOverThroughAWaitedPost) {
  int value = 0;
  int seen = 0;
  std::atomic<bool> ran{false};
  std::thread worker([&] {
    vnt::platform::postCall(app(), [&] {
      value = 42;
      set(ran);
    }, /*wait=*/true);
    seen = value;
  });
  // The call may be posted after any one delivery: deliver until it has run.
  while (!ran.load(std::memory_order_relaxed)) {
    QCoreApplication::sendPostedEvents();
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_EQ(seen, 42);
}

// After the process has started a child (QProcess's child shares its parent's memory until it runs
// its program), a thread takes blocks handed over under a lock and frees them: the lock orders
// each free after its hand-over.
TEST_F(TsanCase, HandOverUnderALockAfterAChildProcess) {
  std::mutex mutex;
  std::condition_variable wake;
  std::unique_ptr<std::vector<int>> handed;
  bool ending = false;
  QProcess child;
  child.start("true", {});
  ASSERT_TRUE(child.waitForFinished());
  std::thread taker([&] {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return ending || handed; });
      if (!handed) return;
      auto taken = std::move(handed);
      lock.unlock();
      taken.reset();
      lock.lock();
      wake.notify_all();
    }
  });
  for (int i = 0; i < 3; ++i) {
    auto block = std::make_unique<std::vector<int>>(100, i);
    std::unique_lock lock(mutex);
    handed = std::move(block);
    wake.notify_all();
    wake.wait(lock, [&] { return !handed; });
  }
  {
    const std::lock_guard lock(mutex);
    ending = true;
  }
  wake.notify_all();
  taker.join();
  SUCCEED();
}

}  // namespace
