#pragma once
// Letting go of large data off the caller's thread: freeing a line table of millions of lines or a
// record index takes the GUI thread a noticeable time, which the user would feel as a window that
// does not answer. What is handed over is dropped, in the order handed over, on one thread of the
// program's own ("vnt let go"), started on the first call; the program's end waits for it to have
// dropped everything.
#include <memory>

#include "platform/Threads.h"

namespace vnt::platform {

// Drops `held` on the let-go thread. When that thread cannot start, it is dropped here and now.
// Whatever else still shares the data keeps it alive: only the last owner frees it, so hand over
// every owner the caller's thread holds.
void LetGo(std::shared_ptr<const void> held);

// Joins `ended` on the let-go thread, for a thread that has posted its end to the caller, or was
// told to stop and whose end the caller no longer wants: what is left of it (its body's captures,
// its thread's end, where the allocator gives its pages back) is no wait of the caller's.
// Whatever the thread still holds must not belong to the caller, which may be gone by then.
// Joined here and now when it cannot be handed over; nothing for a thread not joinable.
void LetEndedThreadGo(Thread ended);

}  // namespace vnt::platform
