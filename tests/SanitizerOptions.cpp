// The defaults of a ThreadSanitizer build of a test program. The test isolation tests start the
// program again as a child; QProcess forks a process that has threads, and by default the sanitizer
// ends a forked child that starts a thread.
#if defined(__SANITIZE_THREAD__)
#define VNT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VNT_THREAD_SANITIZER 1
#endif
#endif

#ifdef VNT_THREAD_SANITIZER
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }
#endif
