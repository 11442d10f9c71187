#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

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

}  // namespace
