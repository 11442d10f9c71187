#include "FailureWatch.h"

#include <gtest/gtest.h>

#include <string_view>

#include "TestServices.h"

namespace vnt::test {
namespace {

std::mutex watchMutex;
FailureCollector* collector = nullptr;       // guarded by watchMutex
std::vector<ReportedFailure> unexpected;     // guarded by watchMutex

std::vector<ReportedFailure> takeUnexpected() {
  std::lock_guard lock(watchMutex);
  return std::exchange(unexpected, {});
}

class FailureListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { takeUnexpected(); }
  // Runs after the test's TearDown and before the result is printed, so the failure counts.
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (const ReportedFailure& failure : takeUnexpected())
      ADD_FAILURE() << "a failure was reported to the error handler: " << failure;
  }
};

}  // namespace

FailureCollector::FailureCollector() {
  std::lock_guard lock(watchMutex);
  outer_ = std::exchange(collector, this);
}

FailureCollector::~FailureCollector() {
  std::lock_guard lock(watchMutex);
  if (collector == this) collector = outer_;
}

std::vector<ReportedFailure> FailureCollector::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

std::vector<std::string> FailureCollector::locations() const {
  std::lock_guard lock(mutex_);
  return locations_;
}

void RecordReportedFailure(std::string_view location, std::string_view message) {
  std::string failure = std::string(location) + ": " + std::string(message);
  std::lock_guard lock(watchMutex);
  if (!collector) {
    unexpected.push_back(std::move(failure));
    return;
  }
  std::lock_guard own(collector->mutex_);
  collector->seen_.push_back(std::move(failure));
  collector->locations_.emplace_back(location);
}

void WatchReportedFailures() {
  ChangeServices([](Services& watched) { watched.failureReported = RecordReportedFailure; });
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
}

}  // namespace vnt::test
