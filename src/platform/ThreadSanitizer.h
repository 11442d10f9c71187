#pragma once
// VNT_THREAD_SANITIZER is defined in a build with the thread sanitizer (GCC or clang).
#if defined(__SANITIZE_THREAD__)
#define VNT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VNT_THREAD_SANITIZER 1
#endif
#endif

#ifdef VNT_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
// The sanitizer's runtime has these; its header does not declare them.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif
