// The one file of src that makes threads (platform/Threads.h).
#include "platform/Threads.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/Platform.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vnt::platform {

namespace {
const std::thread::id mainThread = std::this_thread::get_id();

// Qt's own workers are named "Thread (pooled)" and "QFileInfoGatherer"; a name of the program's
// always begins so, whatever the caller passes.
constexpr std::string_view kPrefix = "vnt ";
constexpr std::size_t kNameLength = 15;  // what the system keeps of a thread's name

#if defined(__linux__)
// Every thread made here works for the window, which runs on the process's main thread: it runs
// so many nice steps below that thread, so that the window's steps and its replies to the X server
// come first when the processors are all busy. Five steps give it about a quarter of the weight of
// a thread at the window's level: the work still gets its share beside a busy program of the same
// user (a scheduling class for idle work would starve it there). On Linux a nice value belongs to
// the thread; the process's id names its main thread.
constexpr int kWorkNice = 5;
constexpr int kLowestNice = 19;

void runBelowWindow() {
  errno = 0;
  const int window = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
  if (window == -1 && errno != 0) return;
  // A thread started by another of these starts at its level already and stays there. Without
  // the right to raise a priority again, a failure leaves the thread as it was.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), std::min(kLowestNice, window + kWorkNice));
}
#endif
}  // namespace

// Whether a thread's body has ended, and who is told when it does.
struct Thread::End {
  std::mutex mutex;
  bool ended = false;
  std::function<void()> then;
};

struct Thread::Native {
  std::thread thread;
  std::shared_ptr<End> end = std::make_shared<End>();
};

Thread::Thread() noexcept = default;
Thread::Thread(std::unique_ptr<Native> native) noexcept : native_(std::move(native)) {}
Thread::Thread(Thread&& other) noexcept = default;
Thread& Thread::operator=(Thread&& other) noexcept = default;
Thread::~Thread() = default;

bool Thread::joinable() const noexcept { return native_ && native_->thread.joinable(); }

void Thread::join() {
  if (!native_) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
  native_->thread.join();
}

bool Thread::isCurrent() const noexcept {
  return native_ && native_->thread.get_id() == std::this_thread::get_id();
}

void Thread::whenEnded(std::function<void()> ended) {
  if (joinable()) {
    End& end = *native_->end;
    std::unique_lock lock(end.mutex);
    if (!end.ended) {
      end.then = std::move(ended);
      return;
    }
  }
  if (ended) ended();
}

Thread StartThread(std::string_view name, std::function<void()> body) {
  std::string named(kPrefix);
  named.append(name.substr(0, kNameLength - kPrefix.size()));
  auto native = std::make_unique<Thread::Native>();
  native->thread = std::thread([named = std::move(named), body = std::move(body), end = native->end]() mutable {
    // Named before its work begins: a report of the thread sanitizer never shows it unnamed.
#if defined(__linux__)
    pthread_setname_np(pthread_self(), named.c_str());
    runBelowWindow();
#endif
    body();
    body = nullptr;  // its captures go before the end is told
    std::function<void()> then;
    {
      const std::lock_guard lock(end->mutex);
      end->ended = true;
      then = std::move(end->then);
    }
    if (then) then();
  });
  return Thread(std::move(native));
}

unsigned HardwareThreads() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

bool OnGuiThread() {
  if (auto* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return std::this_thread::get_id() == mainThread;
}

}  // namespace vnt::platform
