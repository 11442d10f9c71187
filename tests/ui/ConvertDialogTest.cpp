#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QTimer>
#include <QtTest/QTest>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FailureWatch.h"
#include "TestApplication.h"
#include "ThreadEndHold.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/tools/ConvertDialog.h"

namespace vnt::ui {

struct ConvertDialogTestSeam {
  static ConvertDialog::ThreadStarter& starter() { return ConvertDialog::threadStarter_; }
};

namespace {

QString text(int n) { return QString::fromStdString(Text(n)); }

// A click on a check box's square.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// The collection, the questions and the run of the window are over.
bool Settled(ConvertDialog* window) { return test::RunEventsUntil([window] { return !window->busy(); }); }

struct FolderDialogSeen {
  QString title, prompt, accept;
};

// Answers the next folder dialog as a user does: puts `folder` into its name field and presses
// Return; an empty `folder` cancels (Escape). Keeps the dialog's texts in `seen`.
void AnswerNextFolderDialog(const QString& folder, FolderDialogSeen* seen) {
  QTimer::singleShot(20, test::TestScope(), [folder, seen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      AnswerNextFolderDialog(folder, seen);
      return;
    }
    if (seen) *seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::FileName), dialog->labelText(QFileDialog::Accept)};
    if (folder.isEmpty()) {
      QTest::keyClick(dialog, Qt::Key_Escape);
      return;
    }
    // The path is put in whole: typed key by key, the name field's completer can take the keys
    // while the dialog's folder model is still loading on a busy machine.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    name->setText(folder);
    QTest::keyClick(name, Qt::Key_Return);
  });
}

TEST(ConvertDialogTest, SourceBecomesTargetCountsAndRunsWithoutTouchingTheWindowFromTheWorker) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  test::WriteTestFile(dir.filePath("a.ged"), "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n0 TRLR\r\n");
  test::WriteTestFile(dir.filePath("notes.txt"), "x");
  ConvertDialog* window = SingleWindow<ConvertDialog>::show();
  EXPECT_EQ(window->sourceField()->text(), text(86));
  EXPECT_FALSE(window->startButton()->isEnabled());

  ClickBox(window->option(2));  // no ANSEL question
  ASSERT_FALSE(window->option(2)->isChecked());
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});  // a run without the question may take long
  FolderDialogSeen seen;
  AnswerNextFolderDialog(dir.path(), &seen);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  EXPECT_EQ(seen.title, text(90));
  EXPECT_EQ(window->targetField()->text(), QDir::toNativeSeparators(dir.path()));
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(window->startButton()->text(), "1 " + text(88));
  EXPECT_TRUE(window->startButton()->isEnabled());

  QTest::mouseClick(window->startButton(), Qt::LeftButton);  // the suffix box is on: no overwrite question
  EXPECT_FALSE(window->option(1)->isEnabled());  // options locked from the press to the run's end
  ASSERT_TRUE(Settled(window));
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

// The window takes a collection's list and a run's end without waiting for their threads to end
// (their captures, the allocator's thread end): each is joined on the let-go thread, and nothing
// left of it needs the window.
TEST(ConvertDialogTest, TheWindowNeverWaitsForItsThreadsToEnd) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  test::WriteTestFile(dir.filePath("a.ged"), "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n0 TRLR\r\n");
  test::ThreadEndHold hold(ConvertDialogTestSeam::starter());
  QPointer<ConvertDialog> window = SingleWindow<ConvertDialog>::show();
  ClickBox(window->option(2));  // no ANSEL question
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(window->startButton()->text(), "1 " + text(88));
  EXPECT_EQ(hold.gone(), 0) << "the window waited for its collection's thread to end";

  QTest::mouseClick(window->startButton(), Qt::LeftButton);  // a collection, then the run
  ASSERT_TRUE(Settled(window));
  EXPECT_TRUE(QFile::exists(dir.filePath("a_UTF-8.ged")));
  EXPECT_EQ(window->log()->toPlainText().split('\n').back(), text(102));
  EXPECT_EQ(hold.started(), 3);  // two collections and the run
  EXPECT_TRUE(hold.waitUntilReturned(3));
  EXPECT_EQ(hold.gone(), 0) << "the window waited for a thread to end";

  // The window goes before the threads end.
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  hold.release();
  EXPECT_TRUE(hold.waitUntilGone(3));
}

// A new collection does not wait for one still walking (a slow folder that has not yet looked at
// its stop): the window answers at once, and the earlier list, when it comes, is dropped.
TEST(ConvertDialogTest, ANewCollectionDoesNotWaitForTheOneStillWalking) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  struct Walks {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool released = false;
    bool firstReturned = false;
  };
  auto walks = std::make_shared<Walks>();
  QPointer<ConvertDialog> window = SingleWindow<ConvertDialog>::show();
  window->setFileCollector([walks](const std::string& folder, const tools::ConversionOptions&, std::stop_token) {
    std::unique_lock lock(walks->mutex);
    if (++walks->calls > 1) return std::vector<tools::CollectedFile>(2, {folder + "/b.ged", "b.ged", {}});
    // The first walk is held in one folder; a window that waits for it is held until this
    // bound and the test fails rather than hangs.
    walks->changed.wait_for(lock, std::chrono::seconds(30), [&] { return walks->released; });
    walks->firstReturned = true;
    return std::vector<tools::CollectedFile>(5, {folder + "/a.ged", "a.ged", {}});
  });
  ClickBox(window->option(2));  // no ANSEL question
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);  // the first collection, held
  ASSERT_TRUE(test::RunEventsUntil([&] {
    const std::lock_guard lock(walks->mutex);
    return walks->calls == 1;
  }));

  ClickBox(window->option(1));  // the options changed: a second collection
  {
    const std::lock_guard lock(walks->mutex);
    EXPECT_FALSE(walks->firstReturned) << "the window waited for the earlier collection";
    walks->released = true;
  }
  walks->changed.notify_all();
  ASSERT_TRUE(Settled(window));
  ASSERT_TRUE(test::RunEventsUntil([&] {
    const std::lock_guard lock(walks->mutex);
    return walks->firstReturned;
  }));
  QCoreApplication::processEvents();
  EXPECT_EQ(window->startButton()->text(), "2 " + text(88));

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

// Closing the window while collections walk (the latest, and one an option change let go) does
// not wait for them, and their ends, which come after the window has gone, post nothing to it.
TEST(ConvertDialogTest, ClosingDoesNotWaitForACollectionStillWalking) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  struct Walks {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    int returned = 0;
    bool released = false;
  };
  auto walks = std::make_shared<Walks>();
  test::ThreadEndHold hold(ConvertDialogTestSeam::starter());
  QPointer<ConvertDialog> window = SingleWindow<ConvertDialog>::show();
  window->setFileCollector([walks](const std::string& folder, const tools::ConversionOptions&, std::stop_token) {
    std::unique_lock lock(walks->mutex);
    ++walks->calls;
    walks->changed.notify_all();
    // Held in one folder, past the stop; a window that waits for it is held until this bound and
    // the test fails rather than hangs.
    walks->changed.wait_for(lock, std::chrono::minutes(2), [&] { return walks->released; });
    ++walks->returned;
    return std::vector<tools::CollectedFile>(1, {folder + "/a.ged", "a.ged", {}});
  });
  const auto walking = [&](int calls) {
    return test::RunEventsUntil([&] {
      const std::lock_guard lock(walks->mutex);
      return walks->calls == calls;
    });
  };
  ClickBox(window->option(2));  // no ANSEL question
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  ASSERT_TRUE(walking(1));
  ClickBox(window->option(1));  // a second collection; the first is let go, still walking
  ASSERT_TRUE(walking(2));

  QTest::keyClick(window, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  {
    const std::lock_guard lock(walks->mutex);
    EXPECT_EQ(walks->returned, 0) << "the close waited for a collection";
    walks->released = true;
  }
  walks->changed.notify_all();
  // Both have tried to hand their lists over to the gone window.
  ASSERT_TRUE(hold.waitUntilReturned(2));
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(SingleWindow<ConvertDialog>::ifOpen(), nullptr);
  hold.release();
  EXPECT_TRUE(hold.waitUntilGone(2));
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
  ASSERT_TRUE(Settled(window));
  window->startRun();
  ASSERT_TRUE(test::RunEventsUntil([&] { return window->running(); }));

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
  ConvertDialog* window = SingleWindow<ConvertDialog>::show();
  FolderDialogSeen seen;
  AnswerNextFolderDialog(QString(), &seen);
  QTest::mouseClick(window->targetField(), Qt::LeftButton);
  EXPECT_EQ(seen.title, text(92));
  EXPECT_EQ(seen.prompt, text(93));
  EXPECT_EQ(seen.accept, text(89));
  EXPECT_EQ(window->targetField()->text(), text(86));  // cancelled: still no folder

  ClickBox(window->option(2));
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  ASSERT_TRUE(window->startButton()->isEnabled());
  QTest::keyClick(window->sourceField(), Qt::Key_Return);
  ASSERT_TRUE(Settled(window));
  EXPECT_TRUE(QFile::exists(dir.filePath("b_UTF-8.ged")));
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers every message box that shows while it lives, as a user does: a key into the box's
// focused button (Return, Escape) or a click on the button captioned `caption`; keeps each box's text.
class BoxAnswers {
 public:
  BoxAnswers() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || box == last_) return;
      last_ = box;
      seen_.push_back(box->text());
      if (key_ != Qt::Key_unknown) {
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key_);
        return;
      }
      for (QAbstractButton* button : box->buttons())
        if (captions_.contains(button->text())) QTest::mouseClick(button, Qt::LeftButton);
    });
    poll_.start(20);
  }
  void pressKey(Qt::Key key) { key_ = key; }
  // The button of each box whose caption is one of `captions`.
  void clickButton(const QString& caption) { clickButtons({caption}); }
  void clickButtons(const QStringList& captions) {
    key_ = Qt::Key_unknown;
    captions_ = captions;
  }
  const QStringList& seen() const { return seen_; }

 private:
  QTimer poll_;
  QPointer<QMessageBox> last_;
  Qt::Key key_ = Qt::Key_Escape;
  QStringList captions_;
  QStringList seen_;
};

// Copies that would be written over their own sources are asked for once, naming how many (c.ged,
// a hard link to a.ged, is a name of its own); Return and Escape keep every original as it was and
// start nothing, the action button converts.
TEST(ConvertDialogTest, ReplacingOriginalsIsAskedOnceAndTheDefaultWritesNothing) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  const QByteArray ansi = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME \xE4\r\n0 TRLR\r\n";
  test::WriteTestFile(dir.filePath("a.ged"), ansi);
  test::WriteTestFile(dir.filePath("b.ged"), ansi);
  ASSERT_EQ(::link(dir.filePath("a.ged").toLocal8Bit().constData(), dir.filePath("c.ged").toLocal8Bit().constData()), 0);
  ConvertDialog* window = SingleWindow<ConvertDialog>::show();
  ClickBox(window->option(2));  // no ANSEL question
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  ClickBox(window->option(4));  // no "_UTF-8": each copy would replace its source
  ASSERT_FALSE(window->option(4)->isChecked());
  // The count grows with the tree: each start makes it on the collection's worker, beside the list.
  std::vector<std::thread::id> countedOn;  // written by the worker, read once it has ended
  window->setReplacedCounter([&countedOn](const std::string& source, const std::string& target,
                                          const std::vector<tools::CollectedFile>& files,
                                          const tools::ConversionOptions& options, std::stop_token stop) {
    countedOn.push_back(std::this_thread::get_id());
    return tools::CountReplacedSources(source, target, files, options, stop);
  });
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  ASSERT_EQ(window->targetField()->text(), QDir::toNativeSeparators(dir.path()));
  ASSERT_TRUE(Settled(window));
  ASSERT_TRUE(window->startButton()->isEnabled());

  const QString question = QString::fromStdString(WithVars(Text(675), "3"));
  BoxAnswers answers;
  for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
    answers.pressKey(key);
    const qsizetype before = answers.seen().size();
    QTest::mouseClick(window->startButton(), Qt::LeftButton);
    ASSERT_TRUE(Settled(window));
    EXPECT_EQ(answers.seen().mid(before).join(" | ").toStdString(), question.toStdString()) << key;
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_TRUE(window->log()->toPlainText().isEmpty());
    EXPECT_EQ(test::ReadTestFile(dir.filePath("a.ged")), ansi);
    EXPECT_EQ(test::ReadTestFile(dir.filePath("b.ged")), ansi);
  }

  answers.clickButton(text(94));
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  EXPECT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen().size(), 3);
  const QByteArray copy = test::ReadTestFile(dir.filePath("a.ged"));
  EXPECT_TRUE(copy.startsWith("0 HEAD\r\n1 CHAR UTF-8\r\n") && copy.contains("1 NAME \xC3\xA4\r\n")) << copy.toStdString();
  EXPECT_EQ(test::ReadTestFile(dir.filePath("c.ged")), copy);
  EXPECT_EQ(window->log()->toPlainText().split('\n').back(), text(104));
  EXPECT_EQ(countedOn.size(), 3u);
  for (const std::thread::id thread : countedOn) EXPECT_NE(thread, std::this_thread::get_id());

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A target inside the source folder: the copy of a.ged would land on sub/a.ged, another original
// the run reads. The counted question comes (not the general one), its default writes nothing;
// "Überschreiben" reads sub/a.ged before the copy replaces it, so its own copy keeps it. An entry
// that is no file to convert is named in the log with its reason, and counted at its end.
TEST(ConvertDialogTest, ACopyOverAnotherOriginalIsAskedAndThatOriginalKept) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  const QByteArray anna = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Anna\r\n0 TRLR\r\n";
  const QByteArray bert = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Bert\r\n0 TRLR\r\n";
  test::WriteTestFile(dir.filePath("a.ged"), anna);
  QDir(dir.path()).mkdir("sub");
  test::WriteTestFile(dir.filePath("sub/a.ged"), bert);
  ASSERT_EQ(::mkfifo(dir.filePath("pipe.ged").toLocal8Bit().constData(), 0644), 0);
  ConvertDialog* window = SingleWindow<ConvertDialog>::show();
  ClickBox(window->option(2));  // no ANSEL question
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  ClickBox(window->option(4));  // no "_UTF-8"
  ClickBox(window->option(5));  // subfolders
  ASSERT_TRUE(window->option(5)->isChecked());
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  AnswerNextFolderDialog(dir.filePath("sub"), nullptr);
  QTest::mouseClick(window->targetField(), Qt::LeftButton);
  ASSERT_EQ(window->targetField()->text(), QDir::toNativeSeparators(dir.filePath("sub")));
  ASSERT_TRUE(Settled(window));
  ASSERT_TRUE(window->startButton()->isEnabled());

  BoxAnswers answers;
  answers.pressKey(Qt::Key_Return);
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen(), QStringList{QString::fromStdString(WithVars(Text(675), "1"))});
  EXPECT_FALSE(window->running());
  EXPECT_EQ(test::ReadTestFile(dir.filePath("sub/a.ged")), bert);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/sub")));

  answers.clickButton(text(94));
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  EXPECT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen().size(), 2);
  EXPECT_EQ(test::ReadTestFile(dir.filePath("sub/a.ged")), anna);
  EXPECT_EQ(test::ReadTestFile(dir.filePath("sub/sub/a.ged")), bert);
  const QStringList log = window->log()->toPlainText().split('\n');
  EXPECT_TRUE(log.contains(QString::fromStdString(WithVars(Text(678), dir.filePath("pipe.ged").toStdString(), "keine gewöhnliche Datei"))))
      << log.join('\n').toStdString();
  EXPECT_EQ(log.mid(log.size() - 2), (QStringList{text(103), QString::fromStdString(WithVars(Text(677), "1"))}));

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The copies of a.ged and notes.txt would land on sub/a.ged (an ANSEL file, skipped) and
// sub/notes.txt (no GEDCOM file), which get no copies of their own: after "Überschreiben" and "OK"
// neither is written, the log names both, and every original stays as it was.
TEST(ConvertDialogTest, NoCopyReplacesAnOriginalThatGetsNoCopyOfItsOwn) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  const QByteArray anna = "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME Anna M\xFCller\r\n0 TRLR\r\n";
  const QByteArray bert = "0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME Bert\r\n0 TRLR\r\n";
  const QByteArray carl = "0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME Carl\r\n0 TRLR\r\n";
  const QByteArray dora = "Dora: plain notes\r\n";
  QDir(dir.path()).mkdir("sub");
  const std::vector<std::pair<QString, QByteArray>> originals = {
      {"a.ged", anna}, {"sub/a.ged", bert}, {"notes.txt", carl}, {"sub/notes.txt", dora}};
  for (const auto& [name, bytes] : originals) test::WriteTestFile(dir.filePath(name), bytes);
  ConvertDialog* window = SingleWindow<ConvertDialog>::show();
  ClickBox(window->option(1));  // every file, not only ".ged"
  ClickBox(window->option(4));  // no "_UTF-8"
  ClickBox(window->option(5));  // subfolders
  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  AnswerNextFolderDialog(dir.filePath("sub"), nullptr);
  QTest::mouseClick(window->targetField(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  ASSERT_TRUE(window->startButton()->isEnabled());

  BoxAnswers answers;
  answers.clickButtons({text(94), text(22)});
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  EXPECT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen(), (QStringList{QString::fromStdString(WithVars(Text(675), "2")), text(97)}));
  for (const auto& [name, bytes] : originals) EXPECT_EQ(test::ReadTestFile(dir.filePath(name)), bytes) << name.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("sub/sub")));
  const QStringList log = window->log()->toPlainText().split('\n');
  for (const char* name : {"a.ged", "notes.txt"}) {
    const std::string refused = WithVars(Text(678), dir.filePath(name).toStdString(),
                                         WithVars(Text(682), dir.filePath(QString("sub/") + name).toStdString()));
    EXPECT_TRUE(log.contains(QString::fromStdString(refused))) << refused << "\n" << log.join('\n').toStdString();
  }
  EXPECT_EQ(log.mid(log.size() - 2), (QStringList{text(101), QString::fromStdString(WithVars(Text(677), "4"))}));

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The start collects the list afresh, and its question, its copies and the count on the button come
// from that list: a second run into a target inside the source counts the copies the first one
// made, and a file put in a copy's way after the source was chosen gets the counted question,
// whose default writes nothing.
TEST(ConvertDialogTest, TheStartCollectsTheListAfreshAndAsksAboutThatList) {
  test::TestApplication();
  SetLanguages();
  QTemporaryDir dir;
  const auto person = [](const char* name) {
    return QByteArray("0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n1 NAME ") + name + "\r\n0 TRLR\r\n";
  };
  ASSERT_TRUE(QDir(dir.path()).mkpath("S/sub"));
  test::WriteTestFile(dir.filePath("S/a.ged"), person("Anna"));
  test::WriteTestFile(dir.filePath("S/sub/a.ged"), person("Bert"));
  ConvertDialog* window = SingleWindow<ConvertDialog>::show();
  ClickBox(window->option(2));  // no ANSEL question
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{Text(612)});
  ClickBox(window->option(4));  // no "_UTF-8"
  ClickBox(window->option(5));  // subfolders
  AnswerNextFolderDialog(dir.filePath("S"), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  AnswerNextFolderDialog(dir.filePath("S/sub"), nullptr);
  QTest::mouseClick(window->targetField(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(window->startButton()->text(), "2 " + text(88));
  const auto replacing = [](const char* count) { return QString::fromStdString(WithVars(Text(675), count)); };

  BoxAnswers answers;
  answers.clickButton(text(94));
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen(), QStringList{replacing("1")});
  EXPECT_EQ(test::ReadTestFile(dir.filePath("S/sub/sub/a.ged")), person("Bert"));

  // The first run's copy S/sub/sub/a.ged is a third original now, and the second copy lands on it.
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen().mid(1), QStringList{replacing("2")});
  EXPECT_EQ(window->startButton()->text(), "3 " + text(88));
  bool bertKept = false;
  for (QDirIterator file(dir.filePath("S"), QDir::Files, QDirIterator::Subdirectories); file.hasNext();)
    bertKept = bertKept || test::ReadTestFile(file.next()).contains("1 NAME Bert\r\n");
  EXPECT_TRUE(bertKept);

  // T/sub/a.ged comes after the source was chosen, where T/a.ged's copy goes.
  ASSERT_TRUE(QDir(dir.path()).mkpath("T/sub"));
  test::WriteTestFile(dir.filePath("T/a.ged"), person("Anna"));
  AnswerNextFolderDialog(dir.filePath("T"), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  AnswerNextFolderDialog(dir.filePath("T/sub"), nullptr);
  QTest::mouseClick(window->targetField(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(window->startButton()->text(), "1 " + text(88));
  test::WriteTestFile(dir.filePath("T/sub/a.ged"), person("Carl"));
  answers.pressKey(Qt::Key_Return);
  QTest::keyClick(window->sourceField(), Qt::Key_Return);
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(answers.seen().mid(2), QStringList{replacing("1")});
  EXPECT_EQ(test::ReadTestFile(dir.filePath("T/sub/a.ged")), person("Carl"));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("T/sub/sub")));
  EXPECT_EQ(window->startButton()->text(), "2 " + text(88));
  EXPECT_TRUE(window->startButton()->isEnabled());
  EXPECT_TRUE(window->option(1)->isEnabled());

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DropFolderOn(QWidget* field, const QString& folder) { EXPECT_TRUE(test::DropFile(field, folder, QPoint(5, 5))); }

// A failure reaches the error handler under the handler it happens in: the source field's text
// change for the count a choice makes (the click or drop then goes on), each option box its own.
TEST(ConvertDialogTest, FailuresAreReportedUnderTheirOwnHandler) {
  test::TestApplication();
  SetLanguages();
  test::FailureCollector failures;
  QTemporaryDir dir;
  ConvertDialog* window = SingleWindow<ConvertDialog>::get();
  window->show();
  window->setFileCollector([](const std::string&, const tools::ConversionOptions&, std::stop_token) -> std::vector<tools::CollectedFile> {
    throw std::out_of_range("collection failed");
  });

  AnswerNextFolderDialog(dir.path(), nullptr);
  QTest::mouseClick(window->sourceField(), Qt::LeftButton);
  // The click went on: the source is the target too, and the button counts what was collected.
  EXPECT_EQ(window->targetField()->text(), QDir::toNativeSeparators(dir.path()));
  ASSERT_TRUE(Settled(window));
  EXPECT_EQ(window->startButton()->text(), "0 " + text(88));
  EXPECT_TRUE(window->startButton()->isEnabled());
  // A new collection does not wait for the one before: each failure is waited for here, so that
  // they come in the order of the clicks.
  const auto failed = [&](std::size_t count) {
    return test::RunEventsUntil([&] { return failures.locations().size() >= count; });
  };
  ClickBox(window->option(5));
  ASSERT_TRUE(failed(2));
  ClickBox(window->option(1));
  ASSERT_TRUE(failed(3));
  QTemporaryDir dropped;
  DropFolderOn(window->sourceField(), dropped.path());
  EXPECT_EQ(window->sourceField()->text(), QDir::toNativeSeparators(dropped.path()));
  ASSERT_TRUE(failed(4));
  ASSERT_TRUE(Settled(window));
  // The start collects afresh: its failure is the start button's, and nothing runs.
  QTest::mouseClick(window->startButton(), Qt::LeftButton);
  ASSERT_TRUE(Settled(window));
  EXPECT_TRUE(window->log()->toPlainText().isEmpty());
  EXPECT_TRUE(window->startButton()->isEnabled());
  EXPECT_TRUE(window->option(1)->isEnabled());
  EXPECT_EQ(failures.locations(),
            (std::vector<std::string>{"ConvertDialog/TextField1.TextChange", "ConvertDialog/CheckBox5.Action",
                                      "ConvertDialog/CheckBox1.Action", "ConvertDialog/TextField1.TextChange",
                                      "ConvertDialog/Pushbutton1.Action"}));

  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vnt::ui
