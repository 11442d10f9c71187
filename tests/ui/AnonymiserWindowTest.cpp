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

#include "TestApplication.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "ui/main/MainWindow.h"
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
  EXPECT_FALSE(main->controller().save());  // Ctrl+S
  answerDialog(&saveAs, "anonymous.ged");
  EXPECT_TRUE(main->controller().saveAs());  // Save as, as the menu calls it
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

}  // namespace
}  // namespace vnt::ui
