#pragma once
// Letting go of large data and of threads off the caller's thread: freeing a line table of millions
// of lines or a record index takes the GUI thread a noticeable time, which the user would feel as a
// window that does not answer, and a thread told to stop may take a while to notice. What is
// handed over is dropped, in the order handed over, on one thread of the program's own ("vnt let
// go"), started on the first call; a thread handed over is joined there once its body has ended,
// and nothing else handed over waits for it. The program's end waits for that thread to have
// dropped everything and joined every thread.
#include <memory>

#include "platform/Threads.h"

namespace vnt::platform {

// Drops `held` on the let-go thread. When that thread cannot start, it is dropped here and now.
// Whatever else still shares the data keeps it alive: only the last owner frees it, so hand over
// every owner the caller's thread holds.
void LetGo(std::shared_ptr<const void> held);

// Joins `ended` on the let-go thread once its body has ended, then drops `after` there (what the
// thread works on, which must outlive it), for a thread that has posted its end to the caller, or
// was told to stop and whose end the caller no longer wants: what is left of it (its work, its
// body's captures, its thread's end, where the allocator gives its pages back) is no wait of the
// caller's, nor of what else is let go meanwhile. Whatever the thread still holds must not belong
// to the caller, which may be gone by then. Joined here and now (and `after` dropped) when it
// cannot be handed over; for a thread not joinable, `after` is let go as LetGo does.
void LetEndedThreadGo(Thread ended, std::shared_ptr<const void> after = nullptr);

}  // namespace vnt::platform
