// The allocator's settings, the one place they are made. Where the build links mimalloc
// (VNT_MIMALLOC_LINKED, CMakeLists.txt), a constructor sets them before main and before the
// program's first large allocation; mimalloc reads each when it uses it. CMakeLists.txt makes
// every program that links the core keep this file (the linker would drop it otherwise, as
// nothing calls it).
#if defined(VNT_MIMALLOC_LINKED)
#include <mimalloc.h>

#include <cstdlib>

namespace {

// A MIMALLOC_<NAME> variable of the environment still wins, so that a measurement can try others.
void SetUnlessGiven(mi_option_t option, const char* variable, long value) {
  if (!std::getenv(variable)) mi_option_set(option, value);
}

}  // namespace

extern "C" __attribute__((constructor(101))) void vnt_allocator_options() {
  // mimalloc gives a freed span back to the system once its delay has passed, and only when its
  // thread next takes a page in that segment; each further free pushes the time on by
  // decommit_extend_delay. With its defaults (25 ms, 1 ms more for each free) a thread that keeps
  // freeing never gives anything back, and a thread that ends keeps its freed spans resident
  // until another takes its segments over. The program's work runs on threads that free as they
  // go and end (load pieces, jobs, the analysis workers), so a large file's load and analysis held
  // 8-10 % more than with the C library's allocator. Without any delay (0) every span goes back
  // at once and is faulted in again when reused: as little memory as the C library's, at a fifth
  // more CPU. 1 ms without the push lets a span taken again at once stay, and gives the rest back
  // at the thread's next page; a thread's free spans go back when it ends.
  SetUnlessGiven(mi_option_decommit_delay, "MIMALLOC_DECOMMIT_DELAY", 1);
  SetUnlessGiven(mi_option_decommit_extend_delay, "MIMALLOC_DECOMMIT_EXTEND_DELAY", 0);
  SetUnlessGiven(mi_option_abandoned_page_decommit, "MIMALLOC_ABANDONED_PAGE_DECOMMIT", 1);
}
#endif
