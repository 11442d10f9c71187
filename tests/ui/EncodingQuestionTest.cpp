#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "TestApplication.h"

#include <functional>

#include "core/LanguageFile.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "ui/main/EncodingQuestionWindow.h"

using namespace vnt;
using vnt::ui::EncodingAbfragen;

namespace {


void PressKey(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

class EncodingQuestionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vnt::test::TestApplication();
    saved_ = LanguageStrings();
    SetLanguages();
  }
  void TearDown() override { LanguageStrings() = saved_; }

  // Shows the question modally through the asker and lets `act` answer it.
  static std::optional<TextEncoding> Ask(std::function<void(EncodingAbfragen&)> act, QWidget* over = nullptr) {
    QTimer::singleShot(0, [act] {
      EncodingAbfragen* window = EncodingAbfragen::Current();
      ASSERT_NE(window, nullptr);
      act(*window);
    });
    ui::EncodingQuestionAsker asker(over);
    return asker.AskEncoding();
  }

  TextList saved_;
};

TEST_F(EncodingQuestionTest, Answers) {
  struct Case {
    const char* what;
    std::function<void(EncodingAbfragen&)> act;
    std::optional<TextEncoding> expected;
  };
  const auto choose = [](const char* entry) {
    return [entry](EncodingAbfragen& w) {
      w.PopupMenu1()->setCurrentIndex(w.PopupMenu1()->findText(entry));
      w.PushButton1()->click();
    };
  };
  const Case cases[] = {
      {"OK at once", [](EncodingAbfragen& w) { w.PushButton1()->click(); }, TextEncoding::Windows1252},
      {"Return", [](EncodingAbfragen& w) { PressKey(&w, Qt::Key_Return); }, TextEncoding::Windows1252},
      {"Ansel", choose("Ansel"), TextEncoding::Ansel},
      {"UNICODE", choose("UNICODE"), TextEncoding::Utf16},
      {"DOSLatin1", choose("DOSLatin1"), TextEncoding::Dos850},
      {"ISOLatin5", choose("ISOLatin5"), TextEncoding::Iso8859_9},
      {"Cancel", [](EncodingAbfragen& w) { w.PushButton2()->click(); }, std::nullopt},
      // The close box cancels; it does not mean ANSEL.
      {"close box", [](EncodingAbfragen& w) { w.close(); }, std::nullopt},
      // Escape cancels like the close box.
      {"Escape", [](EncodingAbfragen& w) { PressKey(&w, Qt::Key_Escape); }, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.act), c.expected) << c.what;
  // A new question starts from WindowsANSI again.
  EXPECT_EQ(Ask([](EncodingAbfragen& w) {
              EXPECT_EQ(w.PopupMenu1()->currentText(), "WindowsANSI");
              w.PushButton1()->click();
            }),
            TextEncoding::Windows1252);
}

TEST_F(EncodingQuestionTest, EntriesAndTexts) {
  LanguageStrings()[391] = "Encoding not recognised";
  EncodingAbfragen window;
  EXPECT_EQ(window.width(), 420);
  EXPECT_GE(window.height(), 163);
  EXPECT_EQ(window.StaticText1()->text(), "Encoding not recognised");
  EXPECT_EQ(window.StaticText2()->text(), QString::fromStdString(Text(392)));
  EXPECT_EQ(window.PushButton1()->text(), QString::fromStdString(Text(22)));
  EXPECT_EQ(window.PushButton2()->text(), QString::fromStdString(Text(24)));
  EXPECT_TRUE(window.PushButton1()->isDefault());
  QComboBox* list = window.PopupMenu1();
  ASSERT_EQ(list->count(), 30);  // the 32 names without Mac Hebrew and Mac Georgian
  EXPECT_EQ(list->itemText(0), "UTF-8");
  EXPECT_EQ(list->itemText(4), "WindowsANSI");
  EXPECT_EQ(list->currentIndex(), 4);
  EXPECT_EQ(list->findText("MacHebrew"), -1);
  EXPECT_EQ(list->findText("MacGeorgian"), -1);
  EXPECT_EQ(list->itemText(29), "WindowsLatin5");
  EXPECT_EQ(ui::EncodingOfChoice("windowslatin2"), TextEncoding::Windows1250);
  EXPECT_EQ(ui::EncodingOfChoice("MacRoman"), std::nullopt);
}

TEST_F(EncodingQuestionTest, PlacedOverTheMainWindowAndStoredInSlot9) {
  EXPECT_EQ(EncodingAbfragen::PlacementOver(0, 100, 401), QPoint(-9, 120));
  EXPECT_EQ(EncodingAbfragen::PlacementOver(101, 0, 1001), QPoint(391, 20));

  QWidget main;
  main.setGeometry(200, 150, 900, 600);
  main.show();
  Fensterleft[9] = Fenstertop[9] = Fensterwidth[9] = Fensterheight[9] = -1;
  QPoint placed;
  Ask(
      [&placed](EncodingAbfragen& w) {
        placed = w.pos();
        w.PushButton2()->click();
      },
      &main);
  EXPECT_EQ(placed, EncodingAbfragen::PlacementOver(main.x(), main.y(), main.width()));
  EXPECT_EQ(Fensterwidth[9], 420);
  EXPECT_GE(Fensterheight[9], 163);
  EXPECT_EQ(Fensterleft[9], placed.x());
  EXPECT_EQ(Fenstertop[9], placed.y());
  // The close box stores it too.
  Fensterwidth[9] = -1;
  Ask([](EncodingAbfragen& w) { w.close(); }, &main);
  EXPECT_EQ(Fensterwidth[9], 420);
}

// Every label and button shows its whole text at the platform's font, in every built-in language
// and with a prompt far longer than any of them.
TEST_F(EncodingQuestionTest, EveryTextFitsItsControl) {
  std::vector<std::pair<std::string, TextList>> languages;
  for (const BuiltInLanguage& language : BuiltInLanguages())
    if (auto texts = BuiltInLanguageTexts(language.name)) languages.emplace_back(std::string(language.name), *texts);
  ASSERT_FALSE(languages.empty());
  TextList longPrompt = LanguageStrings();
  longPrompt[392] = std::string(12, 'x') + " " + std::string(200, 'y').replace(40, 1, " ").replace(90, 1, " ");
  languages.emplace_back("long prompt", longPrompt);
  for (const auto& [name, texts] : languages) {
    LanguageStrings() = texts;
    EncodingAbfragen window;
    window.show();
    for (QLabel* label : {window.StaticText1(), window.StaticText2()}) {
      const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                            Qt::TextWordWrap | Qt::AlignCenter, label->text());
      EXPECT_LE(needed.height(), label->height()) << name << " " << label->objectName().toStdString();
      EXPECT_LE(label->geometry().bottom(), window.height()) << name;
    }
    for (QPushButton* button : {window.PushButton1(), window.PushButton2()}) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << name << " " << button->text().toStdString();
      EXPECT_LE(button->geometry().right(), window.width()) << name;
    }
    // Nothing overlaps: title, prompt, list and buttons stand one below the other.
    EXPECT_LE(window.StaticText1()->geometry().bottom(), window.StaticText2()->y()) << name;
    EXPECT_LE(window.StaticText2()->geometry().bottom(), window.PopupMenu1()->y()) << name;
    EXPECT_LE(window.PopupMenu1()->geometry().bottom(), window.PushButton1()->y()) << name;
    EXPECT_FALSE(window.PushButton1()->geometry().intersects(window.PushButton2()->geometry())) << name;
    window.close();
  }
}

}  // namespace
