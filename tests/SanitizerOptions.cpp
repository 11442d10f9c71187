// The defaults of a ThreadSanitizer build of a test program. The test isolation tests start the
// program again as a child; QProcess forks a process that has threads, and by default the sanitizer
// ends a forked child that starts a thread. The longest history the sanitizer keeps loses the
// fewest stacks of a report's older access, also in a run outside tests/tsan/TsanRun.sh.
#include "platform/ThreadSanitizer.h"

#ifdef VNT_THREAD_SANITIZER
extern "C" const char* __tsan_default_options() { return "die_after_fork=0:history_size=7"; }
#endif
