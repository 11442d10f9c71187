#pragma once
// Holds the let-go thread (platform/LetGo.h) until the holder ends: whatever is handed over
// meanwhile waits behind the hold, so a thing freed while it stands was not handed over.
#include <future>
#include <memory>
#include <thread>

#include "platform/LetGo.h"

namespace vnt::test {

class LetGoHold {
 public:
  LetGoHold() {
    std::shared_future<void> opened = open_.get_future().share();
    // Without a let-go thread the hold is dropped here and now, and holds nothing.
    const std::thread::id here = std::this_thread::get_id();
    platform::LetGo(std::shared_ptr<const int>(new int(0), [opened, here](const int* held) {
      if (std::this_thread::get_id() != here) opened.wait();
      delete held;
    }));
  }
  LetGoHold(const LetGoHold&) = delete;
  LetGoHold& operator=(const LetGoHold&) = delete;

  // Lets the thread go on and waits until it has dropped everything LetGo handed over before (a
  // thread handed over is joined once it has ended, which this does not wait for).
  ~LetGoHold() {
    open_.set_value();
    std::promise<void> dropped;
    std::future<void> done = dropped.get_future();
    platform::LetGo(std::shared_ptr<const int>(new int(0), [&dropped](const int* last) {
      delete last;
      dropped.set_value();
    }));
    done.wait();
  }

 private:
  std::promise<void> open_;
};

}  // namespace vnt::test
