#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "DocumentJobSeam.h"
#include "SaveEnd.h"
#include "TestApplication.h"
#include "TestLines.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "platform/Platform.h"
#include "ui/jobs/DocumentCommands.h"
#include "ui/main/MainWindow.h"
#include "ui/platform/BusyBar.h"
#include "ui/tools/AnonymiserWindow.h"

namespace vnt::ui {
namespace {

void press(QWidget* target, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs `answer` on the next file dialog as soon as it shows (looking every 20 ms).
void WhenSaveDialogShows(std::function<void(QFileDialog*)> answer) {
  QTimer::singleShot(20, test::TestScope(), [answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      WhenSaveDialogShows(answer);
      return;
    }
    answer(dialog);
  });
}

const char* kFamily =
    "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n1 OCCU Baker\n1 BIRT\n2 DATE 1 JAN 1950\n0 TRLR\n";

// Lets the events run until no job holds the document: the run and the rebuild after it.
bool JobsEnded() {
  return test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); });
}

// A click on Start, as the user gives it, in the active window.
void ClickStart(AnonymiserWindow* window) {
  ASSERT_TRUE(test::ActivateWindow(window));
  QTest::mouseClick(window->startButton(), Qt::LeftButton, {}, window->startButton()->rect().center());
}

class AnonymiserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
  }
  void TearDown() override {
    if (AnonymiserWindow* window = SingleWindow<AnonymiserWindow>::ifOpen()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CurrentDocument().setChanged(false);
  }
  AnonymiserWindow* open() {
    SingleWindow<AnonymiserWindow>::show();
    return SingleWindow<AnonymiserWindow>::ifOpen();
  }
  // The document of `text`, loaded from family.ged in a folder of the test's own.
  Document& load(const char* text) {
    path_ = dir_.filePath("family.ged");
    test::WriteTestFile(path_, text);
    mainWindow()->controller().open(path_);
    EXPECT_TRUE(JobsEnded());
    EXPECT_EQ(CurrentDocument().file(), path_.toStdString());
    return CurrentDocument();
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(AnonymiserWindowTest, OpensWithTheInitialOptionsEveryTime) {
  for (int opening = 0; opening < 2; ++opening) {
    AnonymiserWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(Text(597)));
    const bool ticked[] = {false, true, true, true, false, false, false};
    for (int n = 1; n <= 7; ++n) EXPECT_EQ(window->option(n)->isChecked(), ticked[n - 1]) << n;
    EXPECT_EQ(window->option(5)->text(), QString::fromStdString(Text(593)));
    EXPECT_EQ(window->option(7)->text(), "EMAIL, PHON, FAX, WWW");
    EXPECT_TRUE(window->afterYearButton()->isChecked());
    EXPECT_EQ(window->yearField()->text(), "1920");
    EXPECT_EQ(window->options().afterYear, 1920);

    // The year field takes digits only, at most four; empty counts as the year 0.
    window->yearField()->clear();
    EXPECT_EQ(window->options().afterYear, 0);
    QTest::keyClicks(window->yearField(), "1x95577");
    EXPECT_EQ(window->yearField()->text(), "1955");
    window->allDatesButton()->click();
    EXPECT_FALSE(window->options().afterYear.has_value());
    window->option(5)->click();
    window->option(2)->click();
    EXPECT_TRUE(window->options().occupation);
    EXPECT_FALSE(window->options().surnames);

    SingleWindow<AnonymiserWindow>::show();  // the menu command again: the same window, as the user left it
    EXPECT_EQ(SingleWindow<AnonymiserWindow>::ifOpen(), window);
    EXPECT_TRUE(window->option(5)->isChecked());

    press(window, Qt::Key_Escape);  // closes without a run
    EXPECT_EQ(SingleWindow<AnonymiserWindow>::ifOpen(), nullptr);
  }
}

TEST_F(AnonymiserWindowTest, ReturnRewritesTheDocumentRebuildsTheTableAndCloses) {
  QTemporaryDir dir;
  const QString path = dir.filePath("family.ged");
  test::WriteTestFile(path, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n1 OCCU Baker\n1 BIRT\n"
                            "2 DATE 1 JAN 1950\n0 @N1@ NOTE private\n0 TRLR\n");
  MainWindow* main = mainWindow();
  main->controller().open(path);
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  Document& doc = CurrentDocument();
  ASSERT_EQ(doc.file(), path.toStdString());

  AnonymiserWindow* window = open();
  window->option(5)->setChecked(true);
  window->move(120, 140);
  press(window->option(5), Qt::Key_Return);  // Return reaches the window from a check box
  ASSERT_TRUE(JobsEnded());

  EXPECT_EQ(SingleWindow<AnonymiserWindow>::ifOpen(), nullptr);
  EXPECT_EQ(doc.lines()[3], "1 NAME Anna /Doe/");
  EXPECT_EQ(doc.lines()[4], "1 OCCU occupation.");
  EXPECT_EQ(doc.lines()[6], "2 DATE 28 JUL 1914");
  EXPECT_EQ(doc.lines()[7], "0 @N1@ NOTE Lorem ipsum dolor sit amet, consetetur sadipscing.");
  EXPECT_TRUE(doc.changed());
  EXPECT_TRUE(doc.file().empty());  // a plain save cannot write over family.ged
  EXPECT_EQ(doc.recordIndex()->count(RecordType::NOTE), 1u);
  EXPECT_EQ(main->recordTable()->recordModel()->rowCount(), static_cast<int>(doc.recordIndex()->rows.size()));
  EXPECT_EQ(Fensterleft[14], 120);  // slot 14 keeps where the window stood
  EXPECT_EQ(Fensterwidth[14], 545);
}

// After anonymising, Save and Save as both ask for a name in the file's folder and propose none:
// the original is never one confirmation away. A name chosen there becomes the document's file.
TEST_F(AnonymiserWindowTest, SavingTheAnonymisedDocumentProposesTheFolderButNoName) {
  QTemporaryDir dir;
  const QString path = dir.filePath("family.ged");
  test::WriteTestFile(path, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Anna /Berg/\n0 TRLR\n");
  MainWindow* main = mainWindow();
  main->controller().open(path);
  test::RunEventsUntil([&] { return !CurrentDocument().jobRunning(); });
  Document& doc = CurrentDocument();
  AnonymiserWindow* window = open();
  press(window, Qt::Key_Return);
  ASSERT_TRUE(JobsEnded());
  ASSERT_TRUE(doc.file().empty());

  struct Proposal {
    QString folder;
    QString name;
  };
  // Answers the next save dialog: records what it proposes, then types `typed` (empty: Escape).
  const auto answerDialog = [](Proposal* seen, const QString& typed) {
    WhenSaveDialogShows([seen, typed](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      seen->folder = dialog->directory().absolutePath();
      seen->name = name->text();
      if (typed.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
  };

  Proposal save, saveAs;
  answerDialog(&save, {});
  EXPECT_FALSE(test::SaveToEnd(main->controller()));  // Ctrl+S
  answerDialog(&saveAs, "anonymous.ged");
  EXPECT_TRUE(test::SaveToEnd(main->controller(), true));  // Save as, as the menu calls it
  for (const Proposal& seen : {save, saveAs}) {
    EXPECT_EQ(seen.folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen.name, "");
  }
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_TRUE(original.readAll().contains("/Berg/"));
  EXPECT_EQ(doc.file(), dir.filePath("anonymous.ged").toStdString());
  EXPECT_TRUE(main->windowTitle().contains("anonymous.ged"));
}

// Start makes the new table on a job's worker: it is refused while another job holds the document;
// while its worker is held the window answers, the document keeps its lines, its file and its
// unchanged mark, and other jobs are refused. At the end the document takes the table made with the
// options as they stood at Start, and its old lines are freed off the GUI thread.
TEST_F(AnonymiserWindowTest, TheTableIsMadeOnAWorkerWhileTheWindowAnswers) {
  Document& doc = load(kFamily);
  auto freed = std::make_shared<std::promise<bool>>();
  std::future<bool> onGuiThread = freed->get_future();
  std::shared_ptr<const std::string> text(new std::string(kFamily), [freed](const std::string* buffer) {
    freed->set_value(platform::OnGuiThread());
    delete buffer;
  });
  doc.mutableLines() = LineTable::FromText(std::move(text));
  MainWindow* main = mainWindow();
  ASSERT_TRUE(main->controller().rebuildTable());
  ASSERT_TRUE(JobsEnded());
  const std::vector<std::string> original = test::LinesOf(doc.lines());
  int beeps = 0;
  const Services saved = test::ChangeServices([&beeps](Services& recording) { recording.beep = [&beeps] { ++beeps; }; });
  DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);

  ASSERT_TRUE(main->controller().startSearch(
      main, "Test/Suche", [](const LineTable&, std::stop_token) { return DocumentCommands::SearchOutcome(); }));
  AnonymiserWindow* window = open();
  ClickStart(window);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(DocumentJobTestSeam::started(), 1);
  EXPECT_TRUE(window->startButton()->isVisible());
  DocumentJobTestSeam::allow(1);
  ASSERT_TRUE(JobsEnded());

  ClickStart(window);
  EXPECT_EQ(DocumentJobTestSeam::started(), 2);
  EXPECT_TRUE(doc.jobRunning());
  EXPECT_TRUE(window->isOpen());
  EXPECT_TRUE(window->wheel()->isVisible());
  EXPECT_TRUE(BusyBar::clock()->isActive());  // the wheel turns while the job works
  EXPECT_FALSE(window->startButton()->isVisible());
  QTest::mouseClick(window->option(5), Qt::LeftButton, {}, QPoint(8, window->option(5)->height() / 2));
  EXPECT_TRUE(window->option(5)->isChecked());
  EXPECT_FALSE(main->controller().rebuildTable());
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(test::LinesOf(doc.lines()), original);
  EXPECT_FALSE(doc.changed());
  EXPECT_EQ(doc.file(), path_.toStdString());

  DocumentJobTestSeam::release();
  ASSERT_TRUE(test::RunEventsUntil([&] {
    return !doc.jobRunning() && onGuiThread.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  })) << "the old lines were not freed";
  EXPECT_FALSE(onGuiThread.get());
  EXPECT_EQ(SingleWindow<AnonymiserWindow>::ifOpen(), nullptr);
  EXPECT_FALSE(BusyBar::clock()->isActive());
  EXPECT_EQ(doc.lines()[3], "1 NAME Anna /Doe/");
  EXPECT_EQ(doc.lines()[4], "1 OCCU Baker");  // ticked after Start
  EXPECT_EQ(doc.lines()[6], "2 DATE 28 JUL 1914");
  EXPECT_TRUE(doc.changed());
  EXPECT_TRUE(doc.file().empty());
  EXPECT_EQ(main->recordTable()->recordModel()->rowCount(), static_cast<int>(doc.recordIndex()->rows.size()));
  EXPECT_EQ(beeps, 2);
  installServices(saved);
}

// Escape and closing the window while the run's worker is held stop the run: the document keeps
// its very lines, its file and its unchanged mark. An Escape in the main window stops it too and
// gives the window back its Start.
TEST_F(AnonymiserWindowTest, EscapeAndClosingTheWindowStopTheRunAndLeaveTheDocumentWhole) {
  Document& doc = load(kFamily);
  const LineTable before = doc.lines();
  struct Case {
    const char* name;
    std::function<void(AnonymiserWindow*)> stop;
    bool windowStays;
  };
  const std::vector<Case> cases = {
      {"Escape in the window", [](AnonymiserWindow* window) { QTest::keyClick(window, Qt::Key_Escape); }, false},
      {"the close box", [](AnonymiserWindow* window) { test::ClickCloseBox(window); }, false},
      {"Escape in the main window",
       [](AnonymiserWindow*) { QTest::keyClick(mainWindow()->recordTable(), Qt::Key_Escape); }, true},
  };
  for (const Case& c : cases) {
    DocumentJobTestSeam held(DocumentJobTestSeam::Mode::Hold);
    AnonymiserWindow* window = open();
    ClickStart(window);
    ASSERT_TRUE(doc.jobRunning()) << c.name;
    c.stop(window);
    DocumentJobTestSeam::release();
    ASSERT_TRUE(JobsEnded()) << c.name;
    QApplication::processEvents();
    EXPECT_TRUE(doc.lines().sharesDataWith(before)) << c.name;
    EXPECT_FALSE(doc.changed()) << c.name;
    EXPECT_EQ(doc.file(), path_.toStdString()) << c.name;
    EXPECT_EQ(SingleWindow<AnonymiserWindow>::ifOpen() == window, c.windowStays) << c.name;
    if (!c.windowStays) continue;
    EXPECT_TRUE(window->startButton()->isVisible()) << c.name;
    EXPECT_FALSE(window->wheel()->isVisible()) << c.name;
    window->close();
  }
}

}  // namespace
}  // namespace vnt::ui
