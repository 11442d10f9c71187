/*
 * Opens the encoding question as a real modal window, answers it from a zero-delay timer and
 * compares the encoding that comes back. The other tests build the window directly, or look at it
 * while it is asked, to check its texts, entries, placement and layout. The window takes its texts
 * from the global language table, so a test changes that table before it makes a window, and the
 * fixture puts the table back afterwards.
 */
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
#include "ui/platform/UiPlatform.h"

using namespace vnt;
using vnt::ui::EncodingQuestionWindow;

namespace {


// Both events go straight to the widget, whatever has the focus, and are handled before sendEvent
// returns. The widget must outlive the press, since the release is sent to it even if the press
// closed it.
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
    // Copied before SetLanguages changes the table, so TearDown restores what was there before the
    // test.
    saved_ = LanguageStrings();
    SetLanguages();
  }
  void TearDown() override { EditLanguageStrings() = saved_; }

  // Shows the question modally through the asker and lets `act` answer it.
  static std::optional<TextEncoding> Ask(std::function<void(EncodingQuestionWindow&)> act, QWidget* over = nullptr) {
    // The timer has to be set before AskEncoding, which blocks until the question is answered; its
    // event loop then runs the action. A failed assertion here leaves only the lambda, not the
    // test.
    QTimer::singleShot(0, test::TestScope(), [act] {
      EncodingQuestionWindow* window = EncodingQuestionWindow::current();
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
    std::function<void(EncodingQuestionWindow&)> act;
    std::optional<TextEncoding> expected;
  };
  // Makes an action that picks an entry by its text and presses OK. An entry that is not in the
  // list gives index -1, which clears the choice.
  const auto choose = [](const char* entry) {
    return [entry](EncodingQuestionWindow& w) {
      w.encodingList()->setCurrentIndex(w.encodingList()->findText(entry));
      w.okButton()->click();
    };
  };
  const Case cases[] = {
      {"OK at once", [](EncodingQuestionWindow& w) { w.okButton()->click(); }, TextEncoding::Windows1252},
      {"Return", [](EncodingQuestionWindow& w) { PressKey(&w, Qt::Key_Return); }, TextEncoding::Windows1252},
      {"Ansel", choose("Ansel"), TextEncoding::Ansel},
      {"UNICODE", choose("UNICODE"), TextEncoding::Utf16},
      {"DOSLatin1", choose("DOSLatin1"), TextEncoding::Dos850},
      {"ISOLatin5", choose("ISOLatin5"), TextEncoding::Iso8859_9},
      {"Cancel", [](EncodingQuestionWindow& w) { w.cancelButton()->click(); }, std::nullopt},
      // The close box cancels; it does not mean ANSEL.
      {"close box", [](EncodingQuestionWindow& w) { w.close(); }, std::nullopt},
      // Escape cancels like the close box.
      {"Escape", [](EncodingQuestionWindow& w) { PressKey(&w, Qt::Key_Escape); }, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.act), c.expected) << c.what;
  // A new question starts from WindowsANSI again.
  EXPECT_EQ(Ask([](EncodingQuestionWindow& w) {
              // Earlier cases chose other entries, so this shows that a choice is not carried over
              // to the next question.
              EXPECT_EQ(w.encodingList()->currentText(), "WindowsANSI");
              w.okButton()->click();
            }),
            TextEncoding::Windows1252);
}

TEST_F(EncodingQuestionTest, EntriesAndTexts) {
  // Set before the window is built. The literal shows that the title comes from this table entry,
  // not from a fixed caption.
  EditLanguageStrings()[391] = "Encoding not recognised";
  EncodingQuestionWindow window;
  EXPECT_EQ(window.width(), 420);
  // Only a lower bound: a longer prompt may need a taller window.
  EXPECT_GE(window.height(), 163);
  EXPECT_EQ(window.titleLabel()->text(), "Encoding not recognised");
  EXPECT_EQ(window.promptLabel()->text(), QString::fromStdString(Text(392)));
  EXPECT_EQ(window.okButton()->text(), QString::fromStdString(Text(22)));
  EXPECT_EQ(window.cancelButton()->text(), QString::fromStdString(Text(24)));
  EXPECT_TRUE(window.okButton()->isDefault());
  QComboBox* list = window.encodingList();
  ASSERT_EQ(list->count(), 30);  // the 32 names without Mac Hebrew and Mac Georgian
  EXPECT_EQ(list->itemText(0), "UTF-8");
  EXPECT_EQ(list->itemText(4), "WindowsANSI");
  EXPECT_EQ(list->currentIndex(), 4);
  EXPECT_EQ(list->findText("MacHebrew"), -1);
  EXPECT_EQ(list->findText("MacGeorgian"), -1);
  EXPECT_EQ(list->itemText(29), "WindowsLatin5");
  // The lookup ignores case, and a name it has no encoding for gives nullopt.
  EXPECT_EQ(ui::encodingOfChoice("windowslatin2"), TextEncoding::Windows1250);
  EXPECT_EQ(ui::encodingOfChoice("MacRoman"), std::nullopt);
}

TEST_F(EncodingQuestionTest, PlacedOverTheMainWindowAndStoredInSlot9) {
  // Centred across, 20 below the top: x is 0 + (401 - 420) / 2 = -9, the half rounded towards
  // zero, and y is 100 + 20. In the next line x is 101 + 581 / 2 = 391.
  EXPECT_EQ(EncodingQuestionWindow::placementOver(0, 100, 401), QPoint(-9, 120));
  EXPECT_EQ(EncodingQuestionWindow::placementOver(101, 0, 1001), QPoint(391, 20));

  QWidget main;
  main.setGeometry(200, 150, 900, 600);
  main.show();
  // With -1 in the slot, the values checked below must come from this question.
  Fensterleft[9] = Fenstertop[9] = Fensterwidth[9] = Fensterheight[9] = -1;
  QPoint placed;
  QWidget* parent = nullptr;
  Ask(
      [&](EncodingQuestionWindow& w) {
        // Read while the window is still up, as it may be gone once Ask returns.
        placed = w.pos();
        parent = w.parentWidget();
        w.cancelButton()->click();
      },
      &main);
  EXPECT_EQ(placed, EncodingQuestionWindow::placementOver(main.x(), main.y(), main.width()));
  // Its parent comes from the one rule of every box: the asking window.
  EXPECT_EQ(parent, ui::modalParent(&main));
  EXPECT_EQ(parent, &main);
  EXPECT_EQ(Fensterwidth[9], 420);
  EXPECT_GE(Fensterheight[9], 163);
  EXPECT_EQ(Fensterleft[9], placed.x());
  EXPECT_EQ(Fenstertop[9], placed.y());
  // The close box stores it too.
  Fensterwidth[9] = -1;
  // The width was set back to -1, so 420 must have been stored by this second question.
  Ask([](EncodingQuestionWindow& w) { w.close(); }, &main);
  EXPECT_EQ(Fensterwidth[9], 420);
}

// Every label and button shows its whole text at the platform's font, in every built-in language
// and with a prompt far longer than any of them.
TEST_F(EncodingQuestionTest, EveryTextFitsItsControl) {
  std::vector<std::pair<std::string, TextList>> languages;
  for (const BuiltInLanguage& language : BuiltInLanguages())
    if (auto texts = BuiltInLanguageTexts(language.name)) languages.emplace_back(std::string(language.name), *texts);
  // Without a language the loop below would check the long prompt alone.
  ASSERT_FALSE(languages.empty());
  TextList longPrompt = LanguageStrings();
  // Words of 12, 40, 49 and 109 letters, 213 characters in all, so the wrapping also meets very
  // long words.
  longPrompt[392] = std::string(12, 'x') + " " + std::string(200, 'y').replace(40, 1, " ").replace(90, 1, " ");
  languages.emplace_back("long prompt", longPrompt);
  for (const auto& [name, texts] : languages) {
    EditLanguageStrings() = texts;
    EncodingQuestionWindow window;
    window.show();
    for (QLabel* label : {window.titleLabel(), window.promptLabel()}) {
      // The label's own width with almost unlimited height gives the height the wrapped text
      // really needs.
      const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 100000),
                                                            Qt::TextWordWrap | Qt::AlignCenter, label->text());
      EXPECT_LE(needed.height(), label->height()) << name << " " << label->objectName().toStdString();
      // QRect::bottom() is y + height - 1: a label at y 10 that is 20 high ends at 29.
      EXPECT_LE(label->geometry().bottom(), window.height()) << name;
    }
    for (QPushButton* button : {window.okButton(), window.cancelButton()}) {
      EXPECT_GE(button->width(), button->sizeHint().width()) << name << " " << button->text().toStdString();
      EXPECT_LE(button->geometry().right(), window.width()) << name;
    }
    // Nothing overlaps: title, prompt, list and buttons stand one below the other.
    EXPECT_LE(window.titleLabel()->geometry().bottom(), window.promptLabel()->y()) << name;
    EXPECT_LE(window.promptLabel()->geometry().bottom(), window.encodingList()->y()) << name;
    EXPECT_LE(window.encodingList()->geometry().bottom(), window.okButton()->y()) << name;
    // The two buttons may share a row, so they are tested for overlap, not for order.
    EXPECT_FALSE(window.okButton()->geometry().intersects(window.cancelButton()->geometry())) << name;
    window.close();
  }
}

}  // namespace
