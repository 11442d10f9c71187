// A user tag full of illegal characters: one finding per character, memory in proportion to the file.
#include <gtest/gtest.h>

#include "CheckTestSupport.h"

using namespace vnt;

TEST(FindingMemoryTest, IllegalCharactersOfOneTagShareTheTag) {
  const std::string tag = "_" + std::string(40000, '!');
  const std::string line = "1 " + tag;
  test::CheckRun run({"0 HEAD", line.c_str()});
  CheckForIndividualTag(run.ctx(), 1, 1, "A");
  ASSERT_EQ(run.store.size(), 40000u);
  // Each finding names the tag; it is held once, not once per finding (that took 1.5 GB).
  EXPECT_LT(run.store.memoryBytes(), 40000 * sizeof(FindingRecord) + 2 * 1024 * 1024);
  const Finding last = run.store.finding(39999);
  EXPECT_EQ(last.line, 2);
  EXPECT_NE(last.message.find(tag), std::string::npos);
}
