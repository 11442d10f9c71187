// The main of every test program: GoogleTest with the watch on reported failures.
#include <gtest/gtest.h>

#include "FailureWatch.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vnt::test::WatchReportedFailures();
  return RUN_ALL_TESTS();
}
