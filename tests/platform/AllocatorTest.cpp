#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#ifdef VNT_MIMALLOC_LINKED
#include <mimalloc.h>
#endif

namespace {

// Where the build links mimalloc, every free goes through it (not the C library's, whose frees
// of another thread's blocks wait on that thread's arena lock): were it dropped from the link or
// placed after the C library, the GUI thread would wait again while the let-go thread frees.
TEST(Allocator, MallocAndFreeAreMimallocsWhereTheBuildLinksIt) {
#ifndef VNT_MIMALLOC_LINKED
  GTEST_SKIP() << "built with the C library's allocator (a sanitizer build, or VNT_MIMALLOC off)";
#else
  for (void* function : {reinterpret_cast<void*>(&std::malloc), reinterpret_cast<void*>(&std::free)}) {
    Dl_info info{};
    ASSERT_NE(dladdr(function, &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    EXPECT_NE(std::string(info.dli_fname).find("mimalloc"), std::string::npos) << info.dli_fname;
  }
#endif
}

// The allocator's settings are made by a constructor in the core that nothing calls
// (src/platform/AllocatorOptions.cpp): were it dropped from a program's link, that program's freed
// tables would stay resident beside the new ones again.
TEST(Allocator, ItsSettingsReachEveryProgramThatLinksTheCore) {
#ifndef VNT_MIMALLOC_LINKED
  GTEST_SKIP() << "built with the C library's allocator (a sanitizer build, or VNT_MIMALLOC off)";
#else
  for (const char* variable :
       {"MIMALLOC_DECOMMIT_DELAY", "MIMALLOC_DECOMMIT_EXTEND_DELAY", "MIMALLOC_ABANDONED_PAGE_DECOMMIT"})
    if (std::getenv(variable)) GTEST_SKIP() << variable << " is set in the environment";
  EXPECT_EQ(mi_option_get(mi_option_decommit_delay), 1);
  EXPECT_EQ(mi_option_get(mi_option_decommit_extend_delay), 0);
  EXPECT_EQ(mi_option_get(mi_option_abandoned_page_decommit), 1);
#endif
}

}  // namespace
