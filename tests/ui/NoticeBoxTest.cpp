/*
 * Checks that notices, clipboard text and a quit request take effect in the Qt GUI, also when a
 * worker thread issues them. The fixture wraps the desktop notice service so that a text is
 * recorded before its real message box opens, while a timer reads and clicks away the modal box. A
 * notice can thus be checked twice, in the kept notices and in seen_. Services and language texts
 * outlive a test, so TearDown puts back what SetUp saved.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "TestServices.h"

#include <thread>

#include "core/Notices.h"
#include "core/TextTable.h"
#include "ui/platform/UiPlatform.h"

using namespace vnt;

namespace {


struct SeenBox {
  QString text;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class NoticeBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vnt::test::TestApplication();
    savedTexts_ = LanguageStrings();
    SetLanguages();
    // The real boxes, whose notices are also kept, so that the tests take them as every test does
    // and a stray one fails.
    Services desktop = ui::desktopServices();
    // The capture copies the old function before the assignment replaces it; calling
    // desktop.showNotice from inside would recurse.
    desktop.showNotice = [showBox = desktop.showNotice](const std::string& text, const std::string& button) {
      test::KeepNotice(text, button);
      showBox(text, button);
    };
    savedServices_ = test::InstallServices(std::move(desktop));
    // Closes every box as soon as it is shown, noting what it showed.
    closer_ = new QTimer;
    // A modal box runs its own event loop, so the timer still fires while the showing call is
    // blocked, and the click lets that call return.
    QObject::connect(closer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      SeenBox seen{box->text(), {}, box->icon()};
      for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
      seen_.push_back(seen);
      box->buttons().first()->click();
    });
    closer_->start(5);
  }
  void TearDown() override {
    // The timer goes first, as its lambda writes to this fixture.
    delete closer_;
    installServices(std::move(savedServices_));
    EditLanguageStrings() = savedTexts_;
  }

  std::vector<SeenBox> seen_;

 private:
  TextList savedTexts_;
  Services savedServices_;
  QTimer* closer_ = nullptr;
};

}  // namespace

TEST_F(NoticeBoxTest, ShowsAPlainCautionBoxWithTheLanguagesOk) {
  EditLanguageStrings()[22] = "Einverstanden";
  hinweis("Fehler in der Routine >Window1/Oeffnen\n(Fehlermeldung: <b>x</b>)");
  EXPECT_EQ(test::TakeNotices(), std::vector<std::string>{"Fehler in der Routine >Window1/Oeffnen\n(Fehlermeldung: <b>x</b>)"});
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].text, "Fehler in der Routine >Window1/Oeffnen\n(Fehlermeldung: <b>x</b>)");
  EXPECT_EQ(seen_[0].buttons, QStringList{"Einverstanden"});
  EXPECT_EQ(seen_[0].icon, QMessageBox::Warning);
}

TEST_F(NoticeBoxTest, NoticesFromAWorkerAreShownByTheDrainInOrder) {
  std::thread worker([] {
    hinweis("eins");
    hinweis("zwei");
  });
  worker.join();
  // The worker only queued its notices: no box appears until this thread drains them.
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(FehlerHinweis().size(), 2u);
  DrainNoticeQueue();
  EXPECT_EQ(test::TakeNotices(), (std::vector<std::string>{"eins", "zwei"}));
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].text, "eins");
  EXPECT_EQ(seen_[1].text, "zwei");
}

TEST_F(NoticeBoxTest, ClipboardTextFromAWorkerArrivesOnTheGuiThread) {
  std::thread worker([] { PutOnClipboard("###\nBericht\n###"); });
  worker.join();
  // Delivers what the worker posted to this thread.
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "###\nBericht\n###");
}

TEST_F(NoticeBoxTest, QuittingEndsTheEventLoopWithTheGivenCode) {
  std::thread worker([] { QuitApplication(70); });
  // The worker has ended before exec() starts, so the request must wait in the event queue; a
  // plain exit() before the loop runs has no effect.
  worker.join();
  QTimer::singleShot(120000, test::TestScope(), [] { QCoreApplication::exit(-1); });  // fail rather than hang
  EXPECT_EQ(QApplication::exec(), 70);
}
