// A copy whose text is made on a worker: its text reaches the clipboard in one step, and Escape
// in its window or a next copy stops it, leaving the clipboard as it was.
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "TestApplication.h"

#include "ui/jobs/CopyJob.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// A text whose making waits, once begun, until the test lets it go or the copy is stopped.
class HeldText {
 public:
  explicit HeldText(std::string text) : text_(std::move(text)) {}
  CopyJob::MakeText make() {
    return [this](std::stop_token stop) -> std::vector<std::string> {
      std::unique_lock lock(mutex_);
      begun_ = true;
      changed_.notify_all();
      changed_.wait(lock, stop, [this] { return free_; });
      if (stop.stop_requested()) {
        stopped_ = true;
        return {};
      }
      return {text_.substr(0, 3), text_.substr(3)};
    };
  }
  bool waitUntilBegun() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(2), [this] { return begun_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    free_ = true;
    changed_.notify_all();
  }
  bool stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
  }

 private:
  const std::string text_;
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool begun_ = false;
  bool free_ = false;
  bool stopped_ = false;
};

}  // namespace

TEST(CopyJobTest, ItsTextArrivesWholeAndAStoppedCopyLeavesTheClipboardAlone) {
  test::ResetProgramState();
  QWidget window;
  window.setObjectName("Kopierfenster");
  window.show();
  ASSERT_TRUE(test::ActivateWindow(&window));
  QClipboard* clipboard = QGuiApplication::clipboard();
  CopyJob copy(&window);

  {  // Escape in the copy's window
    clipboard->setText(QStringLiteral("vorher"));
    HeldText held("gehalten");
    copy.start("Test/Kopie", held.make());
    ASSERT_TRUE(held.waitUntilBegun());
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(test::RunEventsUntil([&] { return !copy.running(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.stopped());
    EXPECT_EQ(clipboard->text(), "vorher");
  }
  {  // a next copy: only its text arrives
    HeldText first("erste"), second("zweite Kopie \xC3\xA4");
    copy.start("Test/Kopie", first.make());
    ASSERT_TRUE(first.waitUntilBegun());
    copy.start("Test/Kopie", second.make());
    EXPECT_TRUE(first.stopped());
    second.release();
    ASSERT_TRUE(test::RunEventsUntil([&] { return clipboard->text() != "vorher"; }));
    EXPECT_EQ(clipboard->text(), QString::fromUtf8("zweite Kopie \xC3\xA4"));
    EXPECT_FALSE(copy.running());
  }
}
