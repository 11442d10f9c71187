#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "tools/SearchReplace.h"

// This test program's operator new and delete: the system's malloc and free, and the bytes a
// thread frees counted while it watches.
namespace {
thread_local std::size_t* freedHere = nullptr;
}  // namespace

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  if (block && freedHere) *freedHere += malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace vnt::tools {
namespace {

// The bytes this thread frees destroying `plan`.
std::size_t BytesFreedDestroying(std::optional<ReplaceResult>& plan) {
  std::size_t freed = 0;
  freedHere = &freed;
  plan.reset();
  freedHere = nullptr;
  return freed;
}

// A replace-all's plan, once its lines are written, holds nothing that grows with them: the
// thread that takes it (the GUI thread) frees a few bytes, whatever the number of changed lines.
TEST(PlanFree, AWrittenPlanFreesLittleOnTheThreadThatDropsIt) {
  std::string text = "0 HEAD\n";
  for (int i = 0; i < 200000; ++i) text += "1 NAME Anna /Berg/\n";
  text += "0 TRLR\n";
  const LineTable lines = LineTable::FromText(std::move(text));
  SearchOptions options;
  options.search = "Berg";
  std::optional<ReplaceResult> plan = PlanReplaceAll(lines, options, "Burg");
  ASSERT_EQ(plan->changedLines, 200000u);
  const std::optional<LineTable> written = WrittenCopy(lines, *plan);
  ASSERT_TRUE(written);
  ASSERT_EQ((*written)[1], "1 NAME Anna /Burg/");
  EXPECT_LT(BytesFreedDestroying(plan), 4096u);
}

}  // namespace
}  // namespace vnt::tools
