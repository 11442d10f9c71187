// The window tests' clean-up and watch, tried on small inner tests run in a process of their own:
// a failure reported while a test's windows close fails that test, a modal window that nobody
// answers is closed and fails the test that left it (after 3 s here, 30 s in the real tests), and
// a notice the test does not take fails it, whether shown, queued by a worker or shown while its
// windows close; one shown after its end fails the next test, naming it.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestApplication.h"

#include "core/Notices.h"
#include "document/Document.h"
#include "ui/platform/Guard.h"

namespace vnt::test {
namespace {

// A window whose closing step fails: the clean-up closes it after the test.
class FailsWhenClosed : public QWidget {
 public:
  ~FailsWhenClosed() override {
    ui::guarded("Test/ClosingStep", [] { throw std::runtime_error("the closing step failed"); });
  }
};

// A window that shows a notice as it closes: the clean-up closes it after the test.
class NoticeWhenClosed : public QWidget {
 public:
  ~NoticeWhenClosed() override { hinweis("Shown while the window closes"); }
};

// The inner tests. They exist only in the process the test below starts (VNT_INNER_TESTS set), so
// that a run of the window tests neither lists nor skips them.
class InnerTest : public ::testing::Test {
 public:
  explicit InnerTest(void (*body)()) : body_(body) {}
  void TestBody() override { body_(); }

 private:
  void (*body_)();
};

void LeavesAWindowWhoseClosingStepFails() {
  ResetProgramState();
  (new FailsWhenClosed)->show();
}

void LeavesAQuestionNobodyAnswers() {
  ResetProgramState();
  QMessageBox::question(nullptr, "Inner test", "Nobody answers this");
}

void LeavesTheDocumentsGateTaken() {
  ResetProgramState();
  CurrentDocument().beginJob();
}

void LeavesANotice() {
  ResetProgramState();
  hinweis("Nobody takes this");
}

void LeavesANoticeQueuedByAWorker() {
  ResetProgramState();
  std::thread([] { hinweis("Queued by a worker"); }).join();
}

void LeavesAWindowThatShowsANoticeWhenClosed() {
  ResetProgramState();
  (new NoticeWhenClosed)->show();
}

void TakesTheNoticesItProvokes() {
  ResetProgramState();
  hinweis("Shown");
  std::thread([] { hinweis("Queued"); }).join();
  EXPECT_EQ(TakeNotices(), (std::vector<std::string>{"Shown", "Queued"}));
}

void ShowsANoticeAfterItsEnd() { ResetProgramState(); }
void LeavesNothing() { ResetProgramState(); }

// Work of a test that ends after the watch has judged the test: a notice shown once
// ShowsANoticeAfterItsEnd is over. GoogleTest ends a test with its listeners in reverse order, so
// this one, added before the watch's, comes after it.
class NoticeAfterTheEnd : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (std::string(test.name()) == "ShowsANoticeAfterItsEnd") hinweis("Shown after the end");
  }
};

[[maybe_unused]] const bool innerTestsRegistered = [] {
  if (!std::getenv("VNT_INNER_TESTS")) return false;
  const std::pair<const char*, void (*)()> tests[] = {
      {"LeavesAWindowWhoseClosingStepFails", LeavesAWindowWhoseClosingStepFails},
      {"LeavesAQuestionNobodyAnswers", LeavesAQuestionNobodyAnswers},
      {"LeavesTheDocumentsGateTaken", LeavesTheDocumentsGateTaken},
      {"LeavesANotice", LeavesANotice},
      {"LeavesANoticeQueuedByAWorker", LeavesANoticeQueuedByAWorker},
      {"LeavesAWindowThatShowsANoticeWhenClosed", LeavesAWindowThatShowsANoticeWhenClosed},
      {"TakesTheNoticesItProvokes", TakesTheNoticesItProvokes},
      {"ShowsANoticeAfterItsEnd", ShowsANoticeAfterItsEnd},
      {"LeavesNothing", LeavesNothing}};
  for (const auto& [name, body] : tests)
    ::testing::RegisterTest("InnerTests", name, nullptr, nullptr, __FILE__, __LINE__,
                            [body]() -> InnerTest* { return new InnerTest(body); });
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoticeAfterTheEnd);
  return true;
}();

struct InnerRun {
  int exitCode = -1;
  QString output;
};

// Runs the inner tests `tests`, in the order they were registered.
InnerRun RunInner(const QStringList& tests) {
  QProcess inner;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VNT_TEST_MODAL_SECONDS", "3");  // the fail-safe's 30 s, shortened
  environment.insert("VNT_INNER_TESTS", "1");
  inner.setProcessEnvironment(environment);
  inner.setProcessChannelMode(QProcess::MergedChannels);
  inner.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=InnerTests." + tests.join(":InnerTests.")});
  if (!inner.waitForFinished(300000)) {
    inner.kill();
    inner.waitForFinished();
    ADD_FAILURE() << tests.join(", ").toStdString() << " did not end";
  }
  return {inner.exitStatus() == QProcess::NormalExit ? inner.exitCode() : -1, QString::fromUtf8(inner.readAll())};
}

// What a test leaves behind fails that test: a failure reported while its windows close, a
// question left open that nobody answers, the document's gate taken with no job to free it, and a
// notice it does not take, named.
TEST(TestIsolation, WhatATestLeavesBehindFailsThatTest) {
  TestApplication();
  struct Case {
    const char* inner;
    const char* message;
  };
  for (const Case& c : {Case{"LeavesAWindowWhoseClosingStepFails", "a failure was reported to the error handler: Test/ClosingStep"},
                        Case{"LeavesAQuestionNobodyAnswers", "a modal window was left open for 3 s and is closed: QMessageBox"},
                        Case{"LeavesTheDocumentsGateTaken", "the document's gate was left taken with no job to give it back"},
                        Case{"LeavesANotice", "a notice the test did not take (test::TakeNotices): Nobody takes this"},
                        Case{"LeavesANoticeQueuedByAWorker", "a notice the test did not take (test::TakeNotices): Queued by a worker"},
                        Case{"LeavesAWindowThatShowsANoticeWhenClosed",
                             "a notice the test did not take (test::TakeNotices): Shown while the window closes"}}) {
    const InnerRun run = RunInner({c.inner});
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  FAILED  ] InnerTests.") + c.inner)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(c.message)) << run.output.toStdString();
  }
}

// A test that takes the notices it provokes, shown and queued, passes, and prints nothing of them.
TEST(TestIsolation, ATestThatTakesItsNoticesPasses) {
  TestApplication();
  const InnerRun run = RunInner({"TakesTheNoticesItProvokes"});
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains("Shown")) << run.output.toStdString();
}

// A notice that comes after a test's end, once the watch has judged it, fails the next test,
// naming the one that left it.
TEST(TestIsolation, ANoticeAfterATestsEndFailsTheNextNamingIt) {
  TestApplication();
  const InnerRun run = RunInner({"ShowsANoticeAfterItsEnd", "LeavesNothing"});
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[       OK ] InnerTests.ShowsANoticeAfterItsEnd")) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("[  FAILED  ] InnerTests.LeavesNothing")) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("a notice was shown after the end of InnerTests.ShowsANoticeAfterItsEnd: Shown after the end"))
      << run.output.toStdString();
}

}  // namespace
}  // namespace vnt::test
