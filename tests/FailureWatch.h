#pragma once
// Every test program watches the error handler: a failure handed to it during a test fails that
// test, whether or not the handler would have shown it. A test that provokes failures collects
// them with a FailureCollector and judges them itself.
// The boxes and the clipboard of a test program are stand-ins that keep what they are given
// (the error handler's report, a notice) for the running test instead of printing it: what a test
// provokes on purpose stays out of the output. A test takes the notices it means to provoke
// (TakeNotices) and asserts them; a notice it leaves fails it, named, and one that comes after its
// end fails the next test, naming it. A test that fails prints the clipboard texts it was given.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vnt::test {

// One failure handed to the error handler, as "location: message".
using ReportedFailure = std::string;

// While one lives, failures reported on any thread are collected in it instead of failing the
// test. Collectors do not nest: the newest one collects.
class FailureCollector {
 public:
  FailureCollector();
  ~FailureCollector();
  FailureCollector(const FailureCollector&) = delete;
  FailureCollector& operator=(const FailureCollector&) = delete;

  // The failures reported since this collector was made, oldest first.
  std::vector<ReportedFailure> seen() const;
  // Only the locations, oldest first.
  std::vector<std::string> locations() const;

 private:
  friend void RecordReportedFailure(std::string_view location, std::string_view message);
  mutable std::mutex mutex_;
  std::vector<ReportedFailure> seen_;
  std::vector<std::string> locations_;
  FailureCollector* outer_ = nullptr;
};

// The watch's member of the services (failureReported): records the failure for the current test.
void RecordReportedFailure(std::string_view location, std::string_view message);

// Installs the watch: the services' failureReported and the stand-ins, and a listener that fails a
// test for every failure reported during it that no collector took and every notice it did not
// take. Called once by the test programs' main.
// What comes between two tests (a failure or a notice from a late end of a run) fails the next
// test, naming the one before.
void WatchReportedFailures();

// The clean-up the watch runs at the end of every test, before it looks at what was reported and
// shown, so that failures and notices of the closing steps count for the test that left them (the
// window tests' clean-up).
void SetTestCleanUp(std::function<void()> cleanUp);

// The notices the running test provoked since it began or since it last took them, oldest first,
// which it now takes: those the stand-in was shown, then those still queued to be shown
// (FehlerHinweis, core/Notices.h). The watch fails the test for every notice left at its end, after
// the clean-up, so a test that means to provoke one asserts what this returns, e.g.
//   EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{"Encoding nicht erkannt."});
std::vector<std::string> TakeNotices();
// The texts put on the clipboard since the running test began, oldest first. A test that looks at
// them reads them here; nobody needs to take them.
std::vector<std::string> StandInClipboard();
// The stand-ins themselves, the services' showNotice and setClipboard of a test program.
void KeepNotice(const std::string& text, const std::string& button);
void KeepClipboardText(const std::string& text);

// Fails the running test unless `collector` saw exactly the failure locations `expected`, in
// this order; a collector's test says so with this instead of taking every failure blindly.
void ExpectReportedLocations(const FailureCollector& collector, const std::vector<std::string>& expected);

}  // namespace vnt::test
