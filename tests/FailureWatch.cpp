#include "FailureWatch.h"

#include <gtest/gtest.h>

#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "core/Notices.h"
#include "TestServices.h"

namespace vnt::test {
namespace {

std::mutex watchMutex;
FailureCollector* collector = nullptr;       // guarded by watchMutex
std::vector<ReportedFailure> unexpected;     // guarded by watchMutex

// What the stand-ins for the boxes and the clipboard were given: the notices until a test takes
// them, the clipboard texts during the running test.
std::mutex keptMutex;
std::vector<std::string> keptNotices;    // guarded by keptMutex
std::vector<std::string> keptClipboard;  // guarded by keptMutex

void forgetClipboard() {
  std::lock_guard lock(keptMutex);
  keptClipboard.clear();
}

// A failed test shows what was put on the clipboard, as the program would have.
void printClipboard() {
  std::lock_guard lock(keptMutex);
  for (const std::string& text : keptClipboard) std::cout << "put on the clipboard during the test:\n" << text << '\n';
  std::cout.flush();
}

std::vector<ReportedFailure> takeUnexpected() {
  std::lock_guard lock(watchMutex);
  return std::exchange(unexpected, {});
}

std::function<void()>& testCleanUp() {
  static std::function<void()> cleanUp;
  return cleanUp;
}

std::string fullName(const ::testing::TestInfo& test) {
  return std::string(test.test_suite_name()) + "." + test.name();
}

class FailureListener : public ::testing::EmptyTestEventListener {
  // Failures reported between two tests: the earlier test's work ended late. The current test
  // fails with them, naming the test that left them.
  // Notices shown or queued between two tests fail it the same way.
  void OnTestStart(const ::testing::TestInfo& test) override {
    failLate();
    previous_ = fullName(test);
    forgetClipboard();
  }
  // Runs after the test's TearDown and before the result is printed, so the failure counts. The
  // clean-up comes first: what the closing steps report belongs to this test.
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (const std::function<void()>& cleanUp = testCleanUp()) {
      try {
        cleanUp();
      } catch (const std::exception& error) {
        ADD_FAILURE() << "the clean-up after the test threw: " << error.what();
      } catch (...) {
        ADD_FAILURE() << "the clean-up after the test threw";
      }
    }
    for (const ReportedFailure& failure : takeUnexpected())
      ADD_FAILURE() << "a failure was reported to the error handler: " << failure;
    for (const std::string& notice : TakeNotices())
      ADD_FAILURE() << "a notice the test did not take (test::TakeNotices): " << notice;
    if (test.result()->Failed()) printClipboard();
  }
  // After the last test: what came since its end fails the run.
  void OnTestIterationEnd(const ::testing::UnitTest&, int) override { failLate(); }

  void failLate() const {
    for (const ReportedFailure& failure : takeUnexpected())
      ADD_FAILURE() << "a failure was reported after the end of " << previous_ << ": " << failure;
    for (const std::string& notice : TakeNotices())
      ADD_FAILURE() << "a notice was shown after the end of " << previous_ << ": " << notice;
  }

  std::string previous_ = "the start of the program";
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

// The shown ones first, then those still waiting for the main window's timer: a notice queued by
// a worker counts as soon as it is queued.
std::vector<std::string> TakeNotices() {
  std::vector<std::string> notices;
  {
    std::lock_guard lock(keptMutex);
    notices = std::exchange(keptNotices, {});
  }
  while (std::optional<std::string> queued = FehlerHinweis().takeFirst()) notices.push_back(std::move(*queued));
  return notices;
}

std::vector<std::string> StandInClipboard() {
  std::lock_guard lock(keptMutex);
  return keptClipboard;
}

void KeepNotice(const std::string& text, const std::string&) {
  std::lock_guard lock(keptMutex);
  keptNotices.push_back(text);
}

void KeepClipboardText(const std::string& text) {
  std::lock_guard lock(keptMutex);
  keptClipboard.push_back(text);
}

void SetTestCleanUp(std::function<void()> cleanUp) { testCleanUp() = std::move(cleanUp); }

void ExpectReportedLocations(const FailureCollector& collector, const std::vector<std::string>& expected) {
  const std::vector<std::string> seen = collector.locations();
  EXPECT_EQ(seen, expected) << "the failures reported: " << ::testing::PrintToString(collector.seen());
}

void WatchReportedFailures() {
  ChangeServices([](Services& watched) {
    watched.failureReported = RecordReportedFailure;
    watched.showNotice = KeepNotice;
    watched.setClipboard = KeepClipboardText;
  });
  ::testing::UnitTest::GetInstance()->listeners().Append(new FailureListener);
}

}  // namespace vnt::test
