#pragma once
// Letting go of large data off the caller's thread: freeing a line table of millions of lines or a
// record index takes the GUI thread a noticeable time, which the user would feel as a window that
// does not answer. What is handed over is dropped, in the order handed over, on one thread of the
// program's own ("vnt let go"), started on the first call; the program's end waits for it to have
// dropped everything.
#include <memory>

namespace vnt::platform {

// Drops `held` on the let-go thread. When that thread cannot start, it is dropped here and now.
// Whatever else still shares the data keeps it alive: only the last owner frees it, so hand over
// every owner the caller's thread holds.
void LetGo(std::shared_ptr<const void> held);

}  // namespace vnt::platform
