#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QtTest/QTest>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <string>

#include "TestApplication.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/tools/ConvertDialog.h"

namespace vnt::ui {
namespace {

QString text(int n) { return QString::fromStdString(Text(n)); }

TEST(ConvertDialogTest, SourceBecomesTargetCountsAndRunsWithoutTouchingTheWindowFromTheWorker) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  test::WriteTestFile(dir.filePath("a.ged"), "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n0 TRLR\r\n");
  test::WriteTestFile(dir.filePath("notes.txt"), "x");
  ConvertDialog* window = SingleWindow<ConvertDialog>::get();
  EXPECT_EQ(window->sourceField()->text(), text(86));
  EXPECT_FALSE(window->startButton()->isEnabled());

  window->option(2)->setChecked(false);  // no ANSEL question
  window->chooseSource(dir.path());
  EXPECT_EQ(window->targetField()->text(), QDir::toNativeSeparators(dir.path()));
  EXPECT_EQ(window->startButton()->text(), "1 " + text(88));
  EXPECT_TRUE(window->startButton()->isEnabled());

  window->startRun();  // the suffix box is on: no overwrite question
  EXPECT_FALSE(window->option(1)->isEnabled());  // options locked while the run works
  test::RunEventsUntil([&] { return !window->running(); });
  EXPECT_TRUE(window->option(1)->isEnabled());
  EXPECT_TRUE(QFile::exists(dir.filePath("a_UTF-8.ged")));
  const QStringList log = window->log()->toPlainText().split('\n');
  EXPECT_EQ(log.front(), "------");
  EXPECT_EQ(log.back(), text(102));

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window->sourceField(), &escape);
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SingleWindow<ConvertDialog>::ifOpen(), nullptr);
}

// Quit during a run stops it at its current file, as Escape stops a file, and the program ends:
// the conversion window closes with the main window once the run has ended.
TEST(ConvertDialogTest, QuitDuringARunStopsItAndEndsTheProgram) {
  test::ResetProgramState();
  MainWindow* main = mainWindow();
  CurrentDocument().setChanged(false);
  ASSERT_TRUE(Window1Open.load());
  QTemporaryDir dir;
  std::string file = "0 HEAD\r\n1 CHAR ANSI\r\n";
  for (int k = 0; k < 2000; ++k) file += "0 @I" + std::to_string(k) + "@ INDI\r\n1 NAME \xE4 /B/\r\n";
  file += "0 TRLR\r\n";
  constexpr int kFiles = 300;
  for (int k = 0; k < kFiles; ++k) test::WriteTestFile(dir.filePath(QString("f%1.ged").arg(k)), file);
  QPointer<ConvertDialog> window = SingleWindow<ConvertDialog>::get();
  window->option(2)->setChecked(false);
  window->chooseSource(dir.path());
  window->startRun();
  ASSERT_TRUE(window->running());

  quitItem()->trigger();
  EXPECT_TRUE(test::RunEventsUntil([&] { return !Window1Open.load(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SingleWindow<ConvertDialog>::ifOpen(), nullptr);
  EXPECT_LT(QDir(dir.path()).entryList({"*_UTF-8.ged"}).size(), kFiles);  // stopped, not run to its end
  EXPECT_FALSE(main->isVisible());
}

TEST(ConvertDialogTest, FolderDialogsSpeakTheInterfaceAndReturnStarts) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  test::WriteTestFile(dir.filePath("b.ged"), "0 HEAD\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
  ConvertDialog* window = SingleWindow<ConvertDialog>::get();
  window->show();
  struct Seen {
    QString title, prompt, accept;
  } seen;
  QTimer::singleShot(100, [&seen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::FileName), dialog->labelText(QFileDialog::Accept)};
    dialog->reject();
  });
  QTest::mouseClick(window->targetField(), Qt::LeftButton);
  EXPECT_EQ(seen.title, text(92));
  EXPECT_EQ(seen.prompt, text(93));
  EXPECT_EQ(seen.accept, text(89));

  window->option(2)->setChecked(false);
  window->chooseSource(dir.path());
  ASSERT_TRUE(window->startButton()->isEnabled());
  QTest::keyClick(window->sourceField(), Qt::Key_Return);
  test::RunEventsUntil([&] { return !window->running(); });
  EXPECT_TRUE(QFile::exists(dir.filePath("b_UTF-8.ged")));
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vnt::ui
