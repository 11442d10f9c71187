#pragma once
// Runs a few independent tasks side by side, for the large passes of loading.
#include <functional>
#include <vector>

namespace vnt {

// Runs every task, each on a thread of its own (the last one on the caller's thread; all of
// them there when no thread can be made), waits for all and then rethrows the first failure.
void RunTogether(std::vector<std::function<void()>>& tasks);

// How many pieces a large pass is cut into: the hardware's threads, at most 8.
unsigned ParallelPieces();

}  // namespace vnt
