// In a thread-sanitizer build of a test program: when VNT_THREAD_ORIGINS names a file (as
// tests/tsan/TsanRun.sh does), every thread the process starts appends the stack of its creation
// there, as the machine has it, and what it runs: for a QThread the class of the thread object and
// the `run` it enters; for a thread of a QThreadPool also every task it takes, with the stack of the
// task's hand-over (the call of the pool's start) and the `run` of its runnable. The sanitizer's
// own stacks show only instrumented frames: Qt's are missing, so they cannot tell Qt's own workers
// from a thread of the program that Qt's code started or that runs the program's work on Qt's
// threads. The judge (TsanReports.awk) reads this file to tell them apart.
// One line per thread as it starts and one per task as it begins, each written whole, frames
// innermost first:
//   PID TID thread CLASS RUN FRAME FRAME ...   (CLASS and RUN "-" for a thread that is no QThread)
//   PID TID task CLASS RUN FRAME FRAME ...     (the task's runnable; the frames of its hand-over)
// where CLASS is the mangled name of the object's class and RUN and every FRAME is
// MODULE(SYMBOL), SYMBOL empty where the module exports none at that place.
// The system reuses a thread's id once it has ended, and the sanitizer its own thread numbers (T5)
// too, but at any moment a number is the thread's that last started under it: so the thread line
// comes after the number the sanitizer gave the thread, and each report adds the threads it names,
// with their numbers and ids as the sanitizer holds them then:
//   PID TID checker TN                         (the thread's number as it starts, before its line)
//   PID TID report K TN                        (report K of the process names thread TN, id TID)
// A child process that would start in its parent's memory gets a copy of it instead (see clone).
// Nothing here is instrumented (no_sanitize_thread): the wrapper that records a task runs on the
// pool's thread between Qt's frames and must not show there as a frame of the program.
#include "platform/ThreadSanitizer.h"

#ifdef VNT_THREAD_SANITIZER
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>

// The sanitizer's debugging calls (its runtime has them; no header declares them) and the call it
// makes after it has printed a report.
extern "C" int __tsan_get_alloc_stack(std::uintptr_t address, std::uintptr_t* trace, std::uintptr_t size,
                                      int* thread, std::uint64_t* system);
extern "C" int __tsan_get_report_data(void* report, const char** description, int* count, int* stacks, int* accesses,
                                      int* locations, int* mutexes, int* threads, int* uniqueThreads,
                                      void** sleepTrace, std::uintptr_t traceSize);
extern "C" int __tsan_get_report_thread(void* report, std::uintptr_t index, int* thread, std::uint64_t* system,
                                        int* running, const char** name, int* parent, void** trace,
                                        std::uintptr_t traceSize);

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

constexpr int kFrames = 64;

struct Origin {
  void* (*start)(void*);
  void* argument;
  const char* type;  // the mangled class of the QThread, or null
  void* run;         // the run it enters, or null
  int depth;
  void* frames[kFrames];
};

// The sanitizer's pthread_create, which this one stands before.
[[gnu::no_sanitize_thread]] Create NextCreate() {
  static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return next;
}

[[gnu::no_sanitize_thread]] const char* OriginsFile() {
  static const char* const path = std::getenv("VNT_THREAD_ORIGINS");
  return path && *path ? path : nullptr;
}

// The function a virtual member of `object` leads to, through its class's table (Itanium ABI).
template <typename Member, typename Object>
[[gnu::no_sanitize_thread]] void* Resolve(Member member, const Object* object) {
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjust;
  } parts;
  static_assert(sizeof parts == sizeof member);
  std::memcpy(&parts, &member, sizeof parts);
  if (!(parts.pointer & 1)) return reinterpret_cast<void*>(parts.pointer);
  const char* table = *reinterpret_cast<const char* const*>(reinterpret_cast<const char*>(object) + parts.adjust);
  return *reinterpret_cast<void* const*>(table + parts.pointer - 1);
}

// QThread::run is protected: a class of its own may name it.
struct RunOf : QThread {
  [[gnu::no_sanitize_thread]] static void* of(const QThread* thread) { return Resolve(&RunOf::run, thread); }
};

[[gnu::no_sanitize_thread]] bool Named(void* frame, const char* symbol) {
  Dl_info info{};
  return dladdr(static_cast<char*>(frame) - 1, &info) && info.dli_sname && std::strcmp(info.dli_sname, symbol) == 0;
}

// Keeps the frames from `caller` outwards: a stack as its caller sees it, without this file's.
[[gnu::no_sanitize_thread]] int From(void** frames, int depth, void* caller) {
  for (int i = 0; i < depth; ++i) {
    if (frames[i] != caller) continue;
    std::memmove(frames, frames + i, sizeof(void*) * static_cast<std::size_t>(depth - i));
    return depth - i;
  }
  return depth;
}

[[gnu::no_sanitize_thread, gnu::noinline]] Origin* Capture(void* (*start)(void*), void* argument, void* caller) {
  auto* origin = static_cast<Origin*>(std::malloc(sizeof(Origin)));
  if (!origin) return nullptr;
  origin->start = start;
  origin->argument = argument;
  origin->type = nullptr;
  origin->run = nullptr;
  origin->depth = From(origin->frames, backtrace(origin->frames, kFrames), caller);
  // QThread::start hands its object to the new thread.
  if (Named(caller, "_ZN7QThread5startENS_8PriorityE")) {
    const auto* thread = static_cast<const QThread*>(argument);
    origin->type = typeid(*thread).name();
    origin->run = RunOf::of(thread);
  }
  return origin;
}

// "MODULE(SYMBOL)" of a return address (`returning`: the call lies just before it, possibly at
// the last byte of its function) or of a function's own address.
[[gnu::no_sanitize_thread]] int Place(char* out, std::size_t room, void* address, bool returning) {
  Dl_info info{};
  const char* module = "?";
  const char* symbol = "";
  void* at = returning ? static_cast<char*>(address) - 1 : address;
  if (dladdr(at, &info) && info.dli_fname) {
    module = std::strrchr(info.dli_fname, '/') ? std::strrchr(info.dli_fname, '/') + 1 : info.dli_fname;
    // A function the module does not export would take the name of the one before it.
    if (info.dli_sname && (returning || info.dli_saddr == address)) symbol = info.dli_sname;
  }
  return std::snprintf(out, room, " %s(%s)", module, symbol);
}

// `number`: the sanitizer's number of the thread, written on a line of its own before the thread's
// line (or -1: none).
[[gnu::no_sanitize_thread]] void Write(const char* kind, const char* type, void* run, void* const* frames, int depth,
                                       int number = -1) {
  char line[16384];
  int length = 0;
  if (number >= 0)
    length = std::snprintf(line, sizeof line, "%d %d checker T%d\n", static_cast<int>(getpid()),
                           static_cast<int>(gettid()), number);
  length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), "%d %d %s %s",
                          static_cast<int>(getpid()), static_cast<int>(gettid()), kind, type ? type : "-");
  if (run) length += Place(line + length, sizeof line - static_cast<std::size_t>(length), run, false);
  else length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), " -");
  for (int i = 0; i < depth && length < static_cast<int>(sizeof line) - 1; ++i)
    length += Place(line + length, sizeof line - static_cast<std::size_t>(length), frames[i], true);
  if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
  line[length++] = '\n';
  const int file = open(OriginsFile(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  // One write of the whole line, appended: lines of threads that start at once stay whole.
  [[maybe_unused]] const ssize_t written = write(file, line, static_cast<std::size_t>(length));
  close(file);
}

// The sanitizer's number of the calling thread (T5 is 5): the thread it names as the one that
// allocated a block this thread just allocated. -1 when it tells none.
[[gnu::no_sanitize_thread]] int CheckerNumber() {
  void* block = std::malloc(1);
  if (!block) return -1;
  std::uintptr_t trace[1];
  int number = -1;
  std::uint64_t system = 0;
  if (!__tsan_get_alloc_stack(reinterpret_cast<std::uintptr_t>(block), trace, 1, &number, &system)) number = -1;
  std::free(block);
  return number;
}

[[gnu::no_sanitize_thread]] void* StartWithOrigin(void* data) {
  auto* origin = static_cast<Origin*>(data);
  Write("thread", origin->type, origin->run, origin->frames, origin->depth, CheckerNumber());
  void* (*start)(void*) = origin->start;
  void* argument = origin->argument;
  std::free(origin);
  return start(argument);
}

// What this file allocates and frees for a task stays out of the sanitizer's sight: the task's
// wrapper is made on the handing thread and freed by Qt on the pool's thread, and the sanitizer
// would name this file's frames on both sides, as if the program's code made the access.
struct Unseen {
  [[gnu::no_sanitize_thread]] Unseen() { __tsan_ignore_thread_begin(); }
  [[gnu::no_sanitize_thread]] ~Unseen() { __tsan_ignore_thread_end(); }
  Unseen(const Unseen&) = delete;
  Unseen& operator=(const Unseen&) = delete;
};

// A task handed to a pool, recorded by the thread that takes it before it runs. It stands in for
// the runnable it holds (which is why a pool's tryTake or cancel no longer finds that one).
class Recorded : public QRunnable {
 public:
  // `caller`: where the pool's start was called from, the first frame of the hand-over.
  [[gnu::no_sanitize_thread]] Recorded(QRunnable* inner, void* caller) : inner_(inner) {
    type_ = typeid(*inner).name();
    run_ = Resolve(&QRunnable::run, inner);
    depth_ = From(frames_, backtrace(frames_, kFrames), caller);
  }
  [[gnu::no_sanitize_thread]] ~Recorded() override {
    Unseen unseen;
    if (!ran_ && dropDeletes_ && inner_->autoDelete()) delete inner_;
  }
  [[gnu::no_sanitize_thread]] void run() override {
    ran_ = true;
    const bool deleteInner = inner_->autoDelete();
    Write("task", type_, run_, frames_, depth_);
    inner_->run();
    Unseen unseen;
    if (deleteInner) delete inner_;
  }
  // A tryStart that failed: the caller keeps what it handed over.
  [[gnu::no_sanitize_thread]] void keepInner() { dropDeletes_ = false; }

 private:
  QRunnable* inner_;
  bool dropDeletes_ = true;
  bool ran_ = false;
  const char* type_;
  void* run_;
  int depth_;
  void* frames_[kFrames];
};

// Inside a pool's start: a start that Qt's start calls in turn records nothing more.
thread_local int handing = 0;

struct Handing {
  [[gnu::no_sanitize_thread]] Handing() { ++handing; }
  [[gnu::no_sanitize_thread]] ~Handing() { --handing; }
};

template <typename Function>
[[gnu::no_sanitize_thread]] Function Next(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

using StartRunnable = void (*)(QThreadPool*, QRunnable*, int);
using TryStartRunnable = bool (*)(QThreadPool*, QRunnable*);
using ReservedRunnable = void (*)(QThreadPool*, QRunnable*);
using StartFunction = void (*)(QThreadPool*, std::function<void()>, int);
using TryStartFunction = bool (*)(QThreadPool*, std::function<void()>);
using ReservedFunction = void (*)(QThreadPool*, std::function<void()>);

const auto realStart = Next<StartRunnable>("_ZN11QThreadPool5startEP9QRunnablei");
const auto realTryStart = Next<TryStartRunnable>("_ZN11QThreadPool8tryStartEP9QRunnable");
const auto realReserved = Next<ReservedRunnable>("_ZN11QThreadPool21startOnReservedThreadEP9QRunnable");
const auto realStartFunction = Next<StartFunction>("_ZN11QThreadPool5startESt8functionIFvvEEi");
const auto realTryStartFunction = Next<TryStartFunction>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
const auto realReservedFunction = Next<ReservedFunction>("_ZN11QThreadPool21startOnReservedThreadESt8functionIFvvEE");

[[gnu::no_sanitize_thread]] Recorded* Wrap(QRunnable* runnable, void* caller) {
  Unseen unseen;
  return new Recorded(runnable, caller);
}

[[gnu::no_sanitize_thread]] Recorded* Wrap(std::function<void()> function, void* caller) {
  Unseen unseen;
  return new Recorded(QRunnable::create(std::move(function)), caller);
}

[[gnu::no_sanitize_thread]] bool Recording() { return OriginsFile() && handing == 0; }

}  // namespace

extern "C" [[gnu::no_sanitize_thread]] int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                          void* (*start)(void*), void* argument) noexcept {
  Origin* origin = OriginsFile() ? Capture(start, argument, __builtin_return_address(0)) : nullptr;
  if (!origin) return NextCreate()(thread, attributes, start, argument);
  const int result = NextCreate()(thread, attributes, StartWithOrigin, origin);
  if (result != 0) std::free(origin);
  return result;
}

// A child that starts in its parent's memory until it runs another program (QProcess starts one
// so, through clone with CLONE_VM and CLONE_VFORK) gets a copy of that memory instead, as the
// sanitizer does for vfork. Its clone takes such a child for a fork: the child resets the
// sanitizer's state for a process of its own, and in shared memory that is the parent's state,
// which then no longer sees the parent's locks (every hand-over from the calling thread afterwards
// is reported as a race). The parent still waits until the child runs the other program.
using Clone = int (*)(int (*)(void*), void*, int, void*, ...);

extern "C" [[gnu::no_sanitize_thread]] int clone(int (*function)(void*), void* stack, int flags, void* argument,
                                                 ...) {
  static const Clone next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
  std::va_list rest;
  va_start(rest, argument);
  // Read as glibc's clone reads them: present or not, per the flags.
  auto* parentId = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  auto* childId = va_arg(rest, pid_t*);
  va_end(rest);
  if ((flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD)) flags &= ~CLONE_VM;
  return next(function, stack, flags, argument, parentId, tls, childId);
}

// Qt's own starts of its pools, standing before them: every task handed to a pool, by Qt's code or
// the program's, runs wrapped so that the thread taking it records it. A runnable made from a
// function is Qt's own (QRunnable::create), as in Qt's start.

__attribute__((no_sanitize_thread)) void QThreadPool::start(QRunnable* runnable, int priority) {
  if (!runnable || !Recording()) return realStart(this, runnable, priority);
  Handing inside;
  realStart(this, Wrap(runnable, __builtin_return_address(0)), priority);
}

__attribute__((no_sanitize_thread)) bool QThreadPool::tryStart(QRunnable* runnable) {
  if (!runnable || !Recording()) return realTryStart(this, runnable);
  Handing inside;
  auto* recorded = Wrap(runnable, __builtin_return_address(0));
  if (realTryStart(this, recorded)) return true;
  recorded->keepInner();
  Unseen unseen;
  delete recorded;
  return false;
}

__attribute__((no_sanitize_thread)) void QThreadPool::startOnReservedThread(QRunnable* runnable) {
  if (!runnable || !Recording()) return realReserved(this, runnable);
  Handing inside;
  realReserved(this, Wrap(runnable, __builtin_return_address(0)));
}

__attribute__((no_sanitize_thread)) void QThreadPool::start(std::function<void()> function, int priority) {
  if (!function || !Recording()) return realStartFunction(this, std::move(function), priority);
  Handing inside;
  realStart(this, Wrap(std::move(function), __builtin_return_address(0)), priority);
}

__attribute__((no_sanitize_thread)) bool QThreadPool::tryStart(std::function<void()> function) {
  if (!function || !Recording()) return realTryStartFunction(this, std::move(function));
  Handing inside;
  auto* recorded = Wrap(std::move(function), __builtin_return_address(0));
  if (realTryStart(this, recorded)) return true;
  Unseen unseen;
  delete recorded;  // and the runnable made here with it
  return false;
}

__attribute__((no_sanitize_thread)) void QThreadPool::startOnReservedThread(std::function<void()> function) {
  if (!function || !Recording()) return realReservedFunction(this, std::move(function));
  Handing inside;
  realReserved(this, Wrap(std::move(function), __builtin_return_address(0)));
}

// After each report it prints, the sanitizer names here the threads of that report with their ids
// as it holds them now, while each of its thread numbers belongs to one thread alone. Reports come
// one at a time, in the order of the report file; inside one, the sanitizer's locks are held, so
// the file is written by system calls of its own, past the sanitizer's watch of files.
extern "C" [[gnu::no_sanitize_thread]] void __tsan_on_report(void* report) {
  // A child after a fork writes reports of its own, to a file of its own.
  static int reports = 0;
  static int counted = 0;
  if (counted != static_cast<int>(getpid())) {
    counted = static_cast<int>(getpid());
    reports = 0;
  }
  ++reports;
  if (!OriginsFile()) return;
  const char* description = nullptr;
  int count = 0, stacks = 0, accesses = 0, locations = 0, mutexes = 0, threads = 0, uniqueThreads = 0;
  void* sleepTrace[1];
  if (!__tsan_get_report_data(report, &description, &count, &stacks, &accesses, &locations, &mutexes, &threads,
                              &uniqueThreads, sleepTrace, 1))
    return;
  char lines[8192];
  int length = 0;
  for (int i = 0; i < threads && length < static_cast<int>(sizeof lines) - 64; ++i) {
    int number = -1, running = 0, parent = -1;
    std::uint64_t system = 0;
    const char* name = nullptr;
    void* trace[1];
    if (!__tsan_get_report_thread(report, static_cast<std::uintptr_t>(i), &number, &system, &running, &name, &parent,
                                  trace, 1))
      continue;
    length += std::snprintf(lines + length, sizeof lines - static_cast<std::size_t>(length), "%d %llu report %d T%d\n",
                            static_cast<int>(getpid()), static_cast<unsigned long long>(system), reports, number);
  }
  if (length <= 0) return;
  const long file = syscall(SYS_openat, AT_FDCWD, OriginsFile(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  [[maybe_unused]] const long written = syscall(SYS_write, file, lines, static_cast<std::size_t>(length));
  syscall(SYS_close, file);
}
#endif
