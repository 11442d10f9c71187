// The job on the document: a worker thread that cannot start, and a controller destroyed while
// its job runs, both leave the document free and end the job once.
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "DocumentJobSeam.h"
#include "FailureWatch.h"
#include "TestApplication.h"
#include "TestServices.h"

#include "core/ErrorHandler.h"
#include "document/Document.h"
#include "ui/main/DocumentController.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/main/MainWindow.h"


using namespace vnt;
using namespace vnt::ui;

namespace {

std::string ManyPersons(int count) {
  std::string text = "0 HEAD\n1 CHAR UTF-8\n";
  for (int k = 1; k <= count; ++k) text += "0 @I" + std::to_string(k) + "@ INDI\n1 NAME A /B/\n";
  return text + "0 TRLR\n";
}

// A search that waits until the test lets it go or its job is told to stop.
class HeldSearch {
 public:
  DocumentController::SearchWork work() {
    return [this](const LineTable&, std::stop_token stop) -> DocumentController::SearchOutcome {
      std::unique_lock lock(mutex_);
      released_.wait(lock, stop, [this] { return free_; });
      return [] {};
    };
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      free_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any released_;
  bool free_ = false;
};

// A document view that shows nothing and answers every question with no.
class SilentView : public DocumentView {
 public:
  QString chooseFileToOpen() override { return {}; }
  QString chooseFileToSave(const QString&) override { return {}; }
  bool askLoseChanges(int) override { return false; }
  bool askWriteBadBytes(std::size_t) override { return false; }
  bool askSaveAsUtf8() override { return false; }
  std::optional<TextEncoding> askEncoding() override { return std::nullopt; }
  bool askStopWork() override { return false; }
  void showPatternError(const tools::PatternError&) override {}
  void beep() override { ++beeps; }
  void showLoading(const QString&) override {}
  void showLoadProgress(std::size_t, std::size_t) override {}
  void showConversionStarted(std::uint64_t) override {}
  void showConversionPosition(std::uint64_t) override {}
  void showConversionEnded() override {}
  void showTitle(Title) override {}
  void showRecordTable() override {}
  void clearRecordTable() override {}
  void showLoadEnded(bool) override {}
  void closeOtherWindows() override {}
  void showPersonList() override {}
  bool showHit(std::int64_t, std::size_t, std::size_t) override { return true; }
  void selectFirstRow() override {}
  void showLine(std::int64_t, bool) override {}
  void showSearchRunning(bool) override {}
  void showLinesRewritten() override {}
  int beeps = 0;
};

class DocumentJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    window_ = mainWindow();
  }
  // Loads `text` through the window and waits for the load's end.
  void Load(const std::string& text) {
    const QString path = dir_.filePath("family.ged");
    test::WriteTestFile(path, text);
    window_->controller().open(path);
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    ASSERT_EQ(CurrentDocument().fileName(), "family.ged");
  }

  MainWindow* window_ = nullptr;
  QTemporaryDir dir_;
};

}  // namespace

// A job ends once its worker has posted its end, without waiting for the worker's thread to end
// (where the allocator gives a large job's pages back, seconds on a loaded machine): the thread
// is joined on the let-go thread.
TEST_F(DocumentJobTest, AJobEndsWithoutWaitingForItsWorkerThreadToEnd) {
  Load(ManyPersons(3));
  const DocumentJobTestSeam seam(DocumentJobTestSeam::Mode::Linger);
  bool applied = false;
  ASSERT_TRUE(window_->controller().startSearch(
      window_, "Test/Linger", [&applied](const LineTable&, std::stop_token) -> DocumentController::SearchOutcome {
        return [&applied] { applied = true; };
      }));
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_TRUE(applied);
  EXPECT_EQ(DocumentJobTestSeam::gone(), 0) << "the GUI thread waited for the worker thread to end";
  DocumentJobTestSeam::release();
  EXPECT_TRUE(DocumentJobTestSeam::waitUntilGone(1));
}

// Without a thread the job tells the failure under its own location and ends as a job whose work
// failed: the document is free again and as it was, its end comes once, and the next command is
// not refused.
TEST_F(DocumentJobTest, AJobWhoseThreadCannotStartReportsItAndFreesTheDocument) {
  Load(ManyPersons(15000));  // 30,003 lines: the table is built on a worker
  DocumentController& controller = window_->controller();
  HeldSearch search;
  const auto load = [&] {
    controller.open(dir_.filePath("other.ged"));
    return DocumentJob::running() != nullptr;
  };
  test::WriteTestFile(dir_.filePath("other.ged"), ManyPersons(3));
  struct Case {
    const char* name;
    int starts;  // the threads that still start
    const char* location;
    std::function<bool()> start;
    bool shown;  // the error handler shows a failure only once in a row
  };
  const std::vector<Case> cases = {
      {"rebuild", 0, "Window1/TabelleBelegen", [&] { return controller.rebuildTable(); }, true},
      {"search", 0, "Test/Suche", [&] { return controller.startSearch(window_, "Test/Suche", search.work()); }, true},
      {"load, reading", 0, "Window1/Oeffnen", load, true},
      {"load, decoding", 1, "Window1/Oeffnen", load, false},
  };
  for (const Case& c : cases) {
    test::FailureCollector failures;
    int ends = 0;
    {
      DocumentJobTestSeam noThreads(DocumentJobTestSeam::Mode::FailAfter, c.starts);
      ASSERT_TRUE(c.start()) << c.name;
      ASSERT_NE(DocumentJob::running(), nullptr) << c.name;
      QObject::connect(DocumentJob::running(), &DocumentJob::ended, [&ends] { ++ends; });
      EXPECT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); })) << c.name;
    }
    EXPECT_EQ(failures.locations(), std::vector<std::string>{c.location}) << c.name;
    const std::system_error noThread(std::make_error_code(std::errc::resource_unavailable_try_again));
    EXPECT_EQ(test::TakeNotices(), c.shown ? std::vector<std::string>{ErrorMessage(c.location, ExceptionName(&noThread))}
                                           : std::vector<std::string>{})
        << c.name;
    EXPECT_EQ(ends, 1) << c.name;
    EXPECT_EQ(DocumentJob::running(), nullptr) << c.name;
    EXPECT_EQ(CurrentDocument().fileName(), "family.ged") << c.name;
    EXPECT_EQ(CurrentDocument().lines().size(), 30003u) << c.name;
  }
  // With threads again, the table is built as before.
  ASSERT_TRUE(controller.rebuildTable());
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  EXPECT_EQ(window_->recordButton(1)->text(), "INDI (15000)");
}

// A controller destroyed while its job runs stops the job, joins its worker and gives the
// document back with the job's one end, so that the next job is not refused: a held search, and a
// record table build on the worker (whose end hands the lines back with an empty index).
TEST_F(DocumentJobTest, DestroyingTheControllerWhileItsJobRunsFreesTheDocument) {
  Load(ManyPersons(15000));  // 30,003 lines: the table is built on a worker
  SilentView view;
  HeldSearch search;
  struct Case {
    const char* name;
    std::function<bool(DocumentController&)> start;
  };
  const std::vector<Case> cases = {
      {"search", [&](DocumentController& c) { return c.startSearch(&c, "Test/Suche", search.work()); }},
      {"rebuild", [](DocumentController& c) { return c.rebuildTable(); }},
  };
  for (const Case& c : cases) {
    auto controller = std::make_unique<DocumentController>(CurrentDocument(), view);
    ASSERT_TRUE(c.start(*controller)) << c.name;
    ASSERT_TRUE(CurrentDocument().jobRunning()) << c.name;
    QSignalSpy ended(DocumentJob::running(), &DocumentJob::ended);

    controller.reset();  // the held search ends only through its stop
    ASSERT_EQ(ended.count(), 1) << c.name;
    EXPECT_EQ(ended.at(0).at(0).value<DocumentJob::Outcome>(), DocumentJob::Outcome::Stopped) << c.name;
    EXPECT_FALSE(CurrentDocument().jobRunning()) << c.name;
    EXPECT_EQ(DocumentJob::running(), nullptr) << c.name;
    EXPECT_EQ(CurrentDocument().lines().size(), 30003u) << c.name;
    EXPECT_TRUE(window_->controller().rebuildTable()) << c.name;
    EXPECT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); })) << c.name;
    EXPECT_EQ(window_->recordButton(1)->text(), "INDI (15000)") << c.name;
  }
  EXPECT_EQ(view.beeps, 0);
}

// A load the user cancels, at the file dialog, at the question about unsaved changes or at the
// encoding question, ends its job as cancelled and leaves the document as it was.
TEST_F(DocumentJobTest, ALoadTheUserCancelsEndsAsCancelled) {
  Load(ManyPersons(3));
  // Asked while the load's job holds the document, it hears how that job ends.
  class CancellingView : public SilentView {
   public:
    QString file;  // what the file dialog gives
    std::vector<DocumentJob::Outcome> ends;
    QString chooseFileToOpen() override {
      watch();
      return file;
    }
    bool askLoseChanges(int) override {
      watch();
      return false;
    }
    std::optional<TextEncoding> askEncoding() override {
      watch();
      return std::nullopt;
    }

   private:
    void watch() {
      if (DocumentJob::running() == watched_) return;
      watched_ = DocumentJob::running();
      QObject::connect(watched_, &DocumentJob::ended, [this](DocumentJob::Outcome outcome) { ends.push_back(outcome); });
    }
    DocumentJob* watched_ = nullptr;
  };
  test::WriteTestFile(dir_.filePath("plain.ged"), ManyPersons(2));
  test::WriteTestFile(dir_.filePath("unknown.ged"), "0 HEAD\n1 NOTE caf\xE9\n");
  struct Case {
    const char* name;
    QString file;
    bool changed;
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {"file dialog", QString(), false, {}},
      {"unsaved changes", dir_.filePath("plain.ged"), true, {}},
      {"encoding", dir_.filePath("unknown.ged"), false, {"Abbruch durch Benutzer."}},
  };
  for (const Case& c : cases) {
    CancellingView view;
    view.file = c.file;
    DocumentController controller(CurrentDocument(), view);
    CurrentDocument().setChanged(c.changed);
    controller.open(QString());
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); })) << c.name;
    EXPECT_EQ(view.ends, std::vector<DocumentJob::Outcome>{DocumentJob::Outcome::Cancelled}) << c.name;
    EXPECT_EQ(CurrentDocument().fileName(), "family.ged") << c.name;
    EXPECT_EQ(CurrentDocument().lines().size(), 9u) << c.name;
    EXPECT_EQ(test::WaitForNotices(c.notices.size()), c.notices) << c.name;
  }
}
