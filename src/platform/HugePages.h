#pragma once
// Large buffers (the file text and its conversion, the line spans, the person table) are touched
// page by page while they are filled; on Linux, asking for transparent huge pages for them cuts
// the page faults of a large load by a factor of 512. Only an advice: nothing changes elsewhere.
#include <cstddef>
#include <cstdint>

namespace vnt {

void AdviseHugePages(const void* data, std::size_t bytes);

}  // namespace vnt
