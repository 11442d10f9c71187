/*
 * Checks the way of a notice from hinweis to its box. On the GUI thread it is shown at once; on
 * another thread it waits in FehlerHinweis until DrainNoticeQueue shows it. The tests read the
 * recorded notices and the queue, so no window opens.
 */
#include "ErrorTestSupport.h"
#include "TestServices.h"

using namespace vnt;
using NoticeTest = vnt::testing::ErrorFixture;

TEST_F(NoticeTest, NoticeShowsTheTextWithTheOkOfTheCurrentLanguage) {
  hinweis("Zeile eins\nZeile zwei");
  // Entry 22 is changed between two calls, so the second caption proves that the table is read at
  // each notice.
  EditLanguageStrings()[22] = "Okay";
  hinweis("x");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "Zeile eins\nZeile zwei");
  EXPECT_EQ(shown[0].button, "OK");
  EXPECT_EQ(shown[1].button, "Okay");
}

TEST_F(NoticeTest, NoticeOffTheGuiThreadIsQueuedNotShown) {
  onGuiThread = false;
  hinweis("from a worker");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(FehlerHinweis().snapshot(), std::vector<std::string>{"from a worker"});
}

TEST_F(NoticeTest, DrainShowsEveryQueuedTextOnceInOrder) {
  DrainNoticeQueue();
  EXPECT_TRUE(shown.empty());

  for (const char* text : {"one", "two", "three"}) FehlerHinweis().enqueue(text);
  // While the first box is open another failure is queued, and the timer fires again.
  onShow = [this](const std::string& text) {
    if (text == "one") {
      FehlerHinweis().enqueue("four");
      // This inner drain runs before the outer one has returned; the expected list holds only if
      // neither takes a text twice.
      DrainNoticeQueue();
    }
  };
  DrainNoticeQueue();
  std::vector<std::string> texts;
  for (const auto& notice : shown) texts.push_back(notice.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_TRUE(FehlerHinweis().empty());
}

TEST_F(NoticeTest, AFailingNoticeBoxGoesToTheHandler) {
  provokes({"VariablenUndMethoden/Hinweis"});
  test::ChangeServices([](Services& changed) {
    changed.showNotice = [](const std::string&, const std::string&) { throw std::runtime_error("no box"); };
  });
  hinweis("x");
  ASSERT_GE(logLines().size(), 2u);
  EXPECT_EQ(logLines()[1], "0unkown error in: VariablenUndMethoden/Hinweis");
  EXPECT_EQ(FehlerHinweis().size(), 1u);
}
