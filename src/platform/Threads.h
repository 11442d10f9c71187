#pragma once
// The program's thread factory: every thread of the program is made here, and nowhere else in
// src (tests/ThreadRule.sh). Each is named before its work starts, always under the program's
// prefix "vnt ", so that none takes a name Qt gives its own workers ("Thread (pooled)",
// "QFileInfoGatherer"): the thread-sanitizer judge tells Qt's own threads by those names.
// The program runs nothing on Qt's pools; a pool of its own is a set of these threads
// (analysis/WorkerPool.h).
#include <functional>
#include <memory>
#include <string_view>

namespace vnt::platform {

// A started thread. Like a standard thread it is moved, not copied, and is joined before it goes:
// destroying or assigning over one still joinable ends the program.
class Thread {
 public:
  Thread() noexcept;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread();

  bool joinable() const noexcept;
  void join();
  // Whether the calling code runs on this thread (which then cannot join itself).
  bool isCurrent() const noexcept;
  // Calls `ended` once the thread's body has returned and its captures are gone: on that thread,
  // or here and now when that has happened already or the thread is not joinable. It replaces one
  // given before. What a join then still waits for is the thread's own end (the system's and the
  // allocator's). `ended` must be short and must not touch this object.
  void whenEnded(std::function<void()> ended);

 private:
  friend Thread StartThread(std::string_view name, std::function<void()> body);
  struct Native;
  struct End;
  explicit Thread(std::unique_ptr<Native> native) noexcept;
  std::unique_ptr<Native> native_;
};

// Starts `body` on a new thread named "vnt " + `name` (cut to the 15 characters the system keeps
// for a thread's name), named before `body` begins. The thread runs below the priority of the
// window's (main) thread, for good: none of these threads may later do the window's work. Throws
// std::system_error when the system gives no thread; `body` must not let an exception out.
Thread StartThread(std::string_view name, std::function<void()> body);

// The processor threads of the machine, at least 1.
unsigned HardwareThreads() noexcept;

}  // namespace vnt::platform
