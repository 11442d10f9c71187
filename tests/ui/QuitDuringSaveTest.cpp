// A quit during a save is never lost: Ctrl+Q pressed at any step of a save's end, and a second
// Ctrl+Q at any later step, either ends the program or is ended by a failed save, whose end the
// user sees; a quit after that end always asks and goes on.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "DocumentJobSeam.h"
#include "FailureWatch.h"
#include "FileFaults.h"
#include "QuestionWatch.h"
#include "TestApplication.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/main/DocumentController.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"

namespace vnt::ui {
namespace {

// The steps of a save's end, in their order, where a quit is delivered: the worker has posted the
// end and the window has not taken it yet; the document has taken the written file (or not); the
// gate is free again; the job has told its end; the save tells its end (before a waiting quit
// hears it); a waiting quit has heard it (its going on is queued); all has ended.
enum class Point { EndPosted, Applied, Released, JobEnded, SaveEndTold, SaveEndHeard, AfterEnd };
constexpr Point kPoints[] = {Point::EndPosted,   Point::Applied,      Point::Released, Point::JobEnded,
                             Point::SaveEndTold, Point::SaveEndHeard, Point::AfterEnd};

const char* name(Point point) {
  switch (point) {
    case Point::EndPosted: return "EndPosted";
    case Point::Applied: return "Applied";
    case Point::Released: return "Released";
    case Point::JobEnded: return "JobEnded";
    case Point::SaveEndTold: return "SaveEndTold";
    case Point::SaveEndHeard: return "SaveEndHeard";
    case Point::AfterEnd: return "AfterEnd";
  }
  return "?";
}

struct Case {
  bool fails;                   // the write fails (a file size limit)
  Point first;                  // the first Ctrl+Q
  std::optional<Point> second;  // a second Ctrl+Q, later than the first
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << (c.fails ? "failed" : "written") << " save, quit at " << name(c.first);
  if (c.second) *out << ", again at " << name(*c.second);
}

std::vector<Case> AllCases(bool fails) {
  std::vector<Case> cases;
  for (const Point first : kPoints) {
    cases.push_back({fails, first, std::nullopt});
    for (const Point second : kPoints)
      // SaveEndHeard follows a quit that waits; one at SaveEndTold does not wait.
      if (second > first && !(first == Point::SaveEndTold && second == Point::SaveEndHeard))
        cases.push_back({fails, first, second});
  }
  return cases;
}

class QuitDuringSave : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    window_ = mainWindow();
    dir_ = std::make_unique<QTemporaryDir>();
    path_ = dir_->filePath("doc.ged");
    text_ = "0 HEAD\n1 CHAR UTF-8\n";
    for (int i = 0; i < 40; ++i) text_ += "0 @I" + std::to_string(i) + "@ INDI\n1 NAME Anna /Berg/\n";
    text_ += "0 TRLR\n";
    test::WriteTestFile(path_, text_.c_str());
    window_->controller().open(path_);
    test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); });
    CurrentDocument().mutableLines().set(3, "1 NAME Anna /Changed/");
    CurrentDocument().setChanged(true);
  }
  void TearDown() override { CurrentDocument().setChanged(false); }

  // Ctrl+Q at `here` when it is the next step a quit is due at; a window that has closed takes no
  // key (the program has ended).
  void arrive(Point here) {
    if (due_.empty() || due_.front() != here) return;
    due_.pop_front();
    if (!Window1Open.load()) return;
    ++pressed_;
    EXPECT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier)) << name(here);
    hearAfterTheQuits();
  }
  // SaveEndHeard comes after every quit pressed so far has heard the save's end: its watch is
  // bound after the last of them.
  void hearAfterTheQuits() {
    QObject::disconnect(heard_);
    heard_ = QObject::connect(&window_->controller(), &DocumentController::saveEnded, test::TestScope(),
                              [this] { arrive(Point::SaveEndHeard); });
  }

  MainWindow* window_ = nullptr;
  std::unique_ptr<QTemporaryDir> dir_;
  QString path_;
  std::string text_;
  std::deque<Point> due_;
  QMetaObject::Connection heard_;
  int pressed_ = 0;
};

TEST_P(QuitDuringSave, EndsTheProgramOrIsEndedByTheFailureNeverLost) {
  const Case c = GetParam();
  due_.push_back(c.first);
  if (c.second) due_.push_back(*c.second);
  test::QuestionWatch questions(QString::fromStdString(Text(27)));  // "Beenden"
  test::FailureCollector failures;
  const QMetaObject::Connection bound =
      QObject::connect(saveItem(), &QAction::triggered, [this] { window_->controller().save(); });
  const QMetaObject::Connection told = QObject::connect(&window_->controller(), &DocumentController::saveEnded,
                                                        test::TestScope(), [this] { arrive(Point::SaveEndTold); });
  {
    std::optional<test::FileSizeLimit> limit;
    if (c.fails) limit.emplace(200);
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    DocumentJobTestSeam::watchEndSteps([this](DocumentJobTestSeam::EndStep step) {
      arrive(step == DocumentJobTestSeam::EndStep::Applied ? Point::Applied : Point::Released);
    });
    window_->show();
    ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier));
    ASSERT_EQ(DocumentJobTestSeam::started(), 1);
    ASSERT_TRUE(window_->controller().saveRunning());
    QObject::connect(DocumentJob::running(), &DocumentJob::ended, test::TestScope(), [this] { arrive(Point::JobEnded); });
    hearAfterTheQuits();
    held.release();
    ASSERT_TRUE(DocumentJobTestSeam::waitUntilReturned(1));
    arrive(Point::EndPosted);  // the window has run no event since
    ASSERT_TRUE(test::RunEventsUntil([this] { return !window_->controller().saveRunning(); }));
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();  // what the quits queued at the end
    arrive(Point::AfterEnd);
    for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
  }
  QObject::disconnect(bound);
  QObject::disconnect(told);
  QObject::disconnect(heard_);
  EXPECT_TRUE(due_.empty());

  if (!c.fails) {
    // Written: the document has nothing left to ask about, and the first quit ends the program.
    EXPECT_EQ(questions.asked, 0);
    EXPECT_FALSE(Window1Open.load());
    EXPECT_NE(test::ReadTestFile(path_).indexOf("1 NAME Anna /Changed/"), -1);
    return;
  }
  EXPECT_EQ(test::ReadTestFile(path_).toStdString(), text_);  // the old file whole
  EXPECT_EQ(test::TakeNotices().size(), 2u);  // the failure's notice and the error handler's report
  EXPECT_EQ(failures.locations(), std::vector<std::string>{"Window1/Sichern"});
  // Failed: a quit that came before the save told its end waited for it and ended there, asking
  // nothing; one that came later asks, and "Beenden" ends the program.
  const Point last = c.second.value_or(c.first);
  if (last >= Point::SaveEndTold) {
    EXPECT_EQ(questions.asked, 1);
    EXPECT_FALSE(Window1Open.load());
    return;
  }
  EXPECT_EQ(questions.asked, 0);
  EXPECT_TRUE(CurrentDocument().changed());
  ASSERT_TRUE(Window1Open.load());
  ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_Q, Qt::ControlModifier));
  for (int k = 0; k < 5; ++k) QCoreApplication::processEvents();
  EXPECT_EQ(questions.asked, 1);
  EXPECT_FALSE(Window1Open.load());
}

INSTANTIATE_TEST_SUITE_P(WrittenSave, QuitDuringSave, ::testing::ValuesIn(AllCases(false)));
// A file size limit makes these saves fail (the thread checker's run leaves them out).
INSTANTIATE_TEST_SUITE_P(FailedSave, QuitDuringSave, ::testing::ValuesIn(AllCases(true)));

// The main window's close (its close box) is a quit: with nothing to ask or wait for it ends the
// program at once; during a save it waits for the save's end as Ctrl+Q does.
TEST_F(QuitDuringSave, TheCloseOfTheMainWindowEndsTheProgram) {
  for (const bool saving : {false, true}) {
    SCOPED_TRACE(saving ? "during a save" : "idle");
    if (!saving) {
      CurrentDocument().setChanged(false);
      EXPECT_TRUE(window_->close());
      EXPECT_FALSE(Window1Open.load());
      continue;
    }
    delete window_;  // the program starts again
    SetUp();
    const QMetaObject::Connection bound =
        QObject::connect(saveItem(), &QAction::triggered, [this] { window_->controller().save(); });
    {
      DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
      window_->show();
      ASSERT_TRUE(test::PressInActiveWindow(window_, Qt::Key_S, Qt::ControlModifier));
      ASSERT_EQ(DocumentJobTestSeam::started(), 1);
      EXPECT_FALSE(window_->close());
      EXPECT_TRUE(Window1Open.load());
      held.release();
      ASSERT_TRUE(test::RunEventsUntil([] { return !Window1Open.load(); }));
    }
    QObject::disconnect(bound);
    EXPECT_FALSE(CurrentDocument().changed());
  }
}

}  // namespace
}  // namespace vnt::ui
