// The window tests' clean-up and watch, tried on small inner tests run in a process of their own:
// a failure reported while a test's windows close fails that test, and a modal window that nobody
// answers is closed and fails the test that left it (after 3 s here, 30 s in the real tests).
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestApplication.h"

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

// The inner tests: disabled, so that only the test below runs them.
TEST(InnerTests, DISABLED_LeavesAWindowWhoseClosingStepFails) {
  ResetProgramState();
  (new FailsWhenClosed)->show();
}

TEST(InnerTests, DISABLED_LeavesAQuestionNobodyAnswers) {
  ResetProgramState();
  QMessageBox::question(nullptr, "Inner test", "Nobody answers this");
}

TEST(InnerTests, DISABLED_LeavesTheDocumentsGateTaken) {
  ResetProgramState();
  CurrentDocument().beginJob();
}

struct InnerRun {
  int exitCode = -1;
  QString output;
};

InnerRun RunInner(const QString& test) {
  QProcess inner;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VNT_TEST_MODAL_SECONDS", "3");  // the fail-safe's 30 s, shortened
  inner.setProcessEnvironment(environment);
  inner.setProcessChannelMode(QProcess::MergedChannels);
  inner.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=InnerTests." + test});
  if (!inner.waitForFinished(300000)) {
    inner.kill();
    inner.waitForFinished();
    ADD_FAILURE() << test.toStdString() << " did not end";
  }
  return {inner.exitStatus() == QProcess::NormalExit ? inner.exitCode() : -1, QString::fromUtf8(inner.readAll())};
}

// What a test leaves behind fails that test: a failure reported while its windows close, a
// question left open that nobody answers, and the document's gate taken with no job to free it.
TEST(TestIsolation, WhatATestLeavesBehindFailsThatTest) {
  TestApplication();
  struct Case {
    const char* inner;
    const char* message;
  };
  for (const Case& c : {Case{"LeavesAWindowWhoseClosingStepFails", "a failure was reported to the error handler: Test/ClosingStep"},
                        Case{"LeavesAQuestionNobodyAnswers", "a modal window was left open for 3 s and is closed: QMessageBox"},
                        Case{"LeavesTheDocumentsGateTaken", "the document's gate was left taken with no job to give it back"}}) {
    const InnerRun run = RunInner(QStringLiteral("DISABLED_") + c.inner);
    EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  FAILED  ] InnerTests.DISABLED_") + c.inner)) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(c.message)) << run.output.toStdString();
  }
}

}  // namespace
}  // namespace vnt::test
