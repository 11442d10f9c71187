// In a thread-sanitizer build of a test program: when VNT_THREAD_ORIGINS names a file (as
// tests/tsan/TsanRun.sh does), every thread the process starts appends the stack of its creation
// there, as the machine has it. The sanitizer's own creation stack shows only instrumented frames:
// Qt's are missing, so it cannot tell a thread that Qt's code started from one that the program
// started through Qt (a pool of its own left unnamed, Qt's global pool, a QThread named as Qt names
// its own). The judge (TsanReports.awk) reads this file to tell them apart.
// One line per thread, written whole by the thread as it starts, innermost frame first:
//   PID TID MODULE(SYMBOL) MODULE(SYMBOL) ...   (SYMBOL empty where the module exports none)
#include "platform/ThreadSanitizer.h"

#ifdef VNT_THREAD_SANITIZER
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Origin {
  void* (*start)(void*);
  void* argument;
  int depth;
  void* frames[64];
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

[[gnu::no_sanitize_thread, gnu::noinline]] Origin* Capture(void* (*start)(void*), void* argument) {
  auto* origin = static_cast<Origin*>(std::malloc(sizeof(Origin)));
  if (!origin) return nullptr;
  origin->start = start;
  origin->argument = argument;
  origin->depth = backtrace(origin->frames, 64);
  return origin;
}

[[gnu::no_sanitize_thread]] void Write(const Origin& origin) {
  char line[16384];
  int length = std::snprintf(line, sizeof line, "%d %d", static_cast<int>(getpid()), static_cast<int>(gettid()));
  for (int i = 0; i < origin.depth && length < static_cast<int>(sizeof line) - 1; ++i) {
    // A return address lies just past its call, which may be the last byte of the function.
    Dl_info info{};
    const char* module = "?";
    const char* symbol = "";
    if (dladdr(static_cast<char*>(origin.frames[i]) - 1, &info) && info.dli_fname) {
      module = std::strrchr(info.dli_fname, '/') ? std::strrchr(info.dli_fname, '/') + 1 : info.dli_fname;
      if (info.dli_sname) symbol = info.dli_sname;
    }
    length += std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), " %s(%s)", module, symbol);
  }
  if (length > static_cast<int>(sizeof line) - 2) length = static_cast<int>(sizeof line) - 2;
  line[length++] = '\n';
  const int file = open(OriginsFile(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return;
  // One write of the whole line, appended: lines of threads that start at once stay whole.
  [[maybe_unused]] const ssize_t written = write(file, line, static_cast<std::size_t>(length));
  close(file);
}

[[gnu::no_sanitize_thread]] void* StartWithOrigin(void* data) {
  auto* origin = static_cast<Origin*>(data);
  Write(*origin);
  void* (*start)(void*) = origin->start;
  void* argument = origin->argument;
  std::free(origin);
  return start(argument);
}

}  // namespace

extern "C" [[gnu::no_sanitize_thread]] int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                                                          void* (*start)(void*), void* argument) noexcept {
  Origin* origin = OriginsFile() ? Capture(start, argument) : nullptr;
  if (!origin) return NextCreate()(thread, attributes, start, argument);
  const int result = NextCreate()(thread, attributes, StartWithOrigin, origin);
  if (result != 0) std::free(origin);
  return result;
}
#endif
