#pragma once
// The tests' hold on how the document job's worker threads start: threads that fail to start, or
// threads whose work waits until the test lets it go.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "ui/main/DocumentJob.h"

namespace vnt::ui {

struct DocumentJobTestSeam {
  enum class Mode { FailAfter, Hold };
  // FailAfter: the threads after the first `starts` of them fail to start. Hold: every thread
  // starts, and its work waits for release() (or the seam's end).
  explicit DocumentJobTestSeam(Mode mode, int starts = 0) : saved_(DocumentJob::threadStarter_) {
    std::lock_guard lock(mutex());
    state() = {mode, starts, false};
    DocumentJob::threadStarter_ = &start;
  }
  ~DocumentJobTestSeam() {
    release();
    DocumentJob::threadStarter_ = saved_;
  }
  static void release() {
    {
      std::lock_guard lock(mutex());
      state().released = true;
    }
    released().notify_all();
  }

 private:
  struct State {
    Mode mode = Mode::FailAfter;
    int startsLeft = 0;
    bool released = false;
  };
  static State& state() {
    static State current;
    return current;
  }
  static std::mutex& mutex() {
    static std::mutex guard;
    return guard;
  }
  static std::condition_variable& released() {
    static std::condition_variable signal;
    return signal;
  }
  static std::thread start(std::function<void()> body) {
    std::unique_lock lock(mutex());
    if (state().mode == Mode::FailAfter && state().startsLeft-- <= 0)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    if (state().mode == Mode::FailAfter) return std::thread(std::move(body));
    return std::thread([body = std::move(body)] {
      {
        std::unique_lock wait(mutex());
        released().wait(wait, [] { return state().released; });
      }
      body();
    });
  }

  DocumentJob::ThreadStarter saved_;
};

}  // namespace vnt::ui
