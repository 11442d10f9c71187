/*
 * Asks the user, in a modal dialog, which text encoding a file is to be read with, and hands back
 * that encoding or nothing. One table of names and encodings fills the list and later turns the
 * selected name back into its encoding, so the two cannot drift apart. OK stores the match in
 * chosen_ and closes the dialog; Escape, Cancel and the close box empty chosen_ first. AskEncoding
 * blocks in exec() and then takes the answer from the window. The layout starts from fixed
 * coordinates and is stretched once, after the captions and fonts are set.
 */
#include "ui/main/EncodingQuestionWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <algorithm>

#include "core/Settings.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {
namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 163;
// Must be spelled as a name in the table below, since the constructor looks it up in the filled
// list.
constexpr const char* kPreselected = "WindowsANSI";

// The question that exists now, or null; set at the end of the constructor and cleared by the
// destructor.
EncodingQuestionWindow* shownQuestion = nullptr;

void setPointSize(QWidget* widget, int points, bool bold = false) {
  QFont font = widget->font();
  font.setPointSize(points);
  font.setBold(bold);
  widget->setFont(font);
}

}  // namespace

// The table is built and filtered on the first call and kept for the life of the program. Its
// order is the order of the list on screen.
const std::vector<EncodingChoice>& encodingChoices() {
  static const std::vector<EncodingChoice> choices = [] {
    const EncodingChoice all[] = {
        {"UTF-8", TextEncoding::Utf8},
        {"UNICODE", TextEncoding::Utf16},
        {"ASCII", TextEncoding::Ascii},
        {"Ansel", TextEncoding::Ansel},
        {"WindowsANSI", TextEncoding::Windows1252},
        {"MacHebrew", TextEncoding::MacHebrew},
        {"MacGreek", TextEncoding::MacGreek},
        {"MacGeorgian", TextEncoding::MacGeorgian},
        {"MacCentralEurRoman", TextEncoding::MacCentralEurRoman},
        {"MacTurkish", TextEncoding::MacTurkish},
        {"ISOLatin1", TextEncoding::Iso8859_1},
        {"ISOLatin2", TextEncoding::Iso8859_2},
        {"ISOLatin3", TextEncoding::Iso8859_3},
        {"ISOLatin4", TextEncoding::Iso8859_4},
        {"ISOLatin5", TextEncoding::Iso8859_9},
        {"ISOLatin6", TextEncoding::Iso8859_10},
        {"ISOLatin7", TextEncoding::Iso8859_13},
        {"ISOLatin8", TextEncoding::Iso8859_14},
        {"ISOLatin9", TextEncoding::Iso8859_15},
        {"ISOLatinArabic", TextEncoding::Iso8859_6},
        {"ISOLatinCyrillic", TextEncoding::Iso8859_5},
        {"ISOLatinGreek", TextEncoding::Iso8859_7},
        {"ISOLatinHebrew", TextEncoding::Iso8859_8},
        {"DOSLatin1", TextEncoding::Dos850},
        {"DOSLatin2", TextEncoding::Dos852},
        {"DOSLatinUS", TextEncoding::Dos437},
        {"WindowsCyrillic", TextEncoding::Windows1251},
        {"WindowsGreek", TextEncoding::Windows1253},
        {"WindowsHebrew", TextEncoding::Windows1255},
        {"WindowsLatin1", TextEncoding::Windows1252},
        {"WindowsLatin2", TextEncoding::Windows1250},
        {"WindowsLatin5", TextEncoding::Windows1254},
    };
    std::vector<EncodingChoice> offered;
    // Mac Hebrew and Mac Georgian have no converter here: offering them would read the file wrongly.
    for (const EncodingChoice& choice : all)
      if (EncodingAvailable(choice.encoding)) offered.push_back(choice);
    return offered;
  }();
  return choices;
}

// Compares without regard to letter case. Two names may share an encoding: "WindowsANSI" and
// "WindowsLatin1" both give Windows1252. An unknown name gives nothing.
std::optional<TextEncoding> encodingOfChoice(std::string_view name) {
  for (const EncodingChoice& choice : encodingChoices())
    if (IEquals(name, choice.name)) return choice.encoding;
  return std::nullopt;
}

EncodingQuestionWindow::EncodingQuestionWindow(QWidget* over)
    : QDialog(modalParent(over),
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                  Qt::WindowMinimizeButtonHint),
      over_(over) {
  setWindowTitle(QString());
  setModal(true);

  title_ = new QLabel(this);
  title_->setObjectName("StaticText1");
  title_->setGeometry(20, 14, 384, 20);
  title_->setAlignment(Qt::AlignCenter);
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  setPointSize(title_, 13, true);
  title_->setText(uiText(391));

  prompt_ = new QLabel(this);
  prompt_->setObjectName("StaticText2");
  prompt_->setGeometry(38, 46, 362, 20);
  prompt_->setAlignment(Qt::AlignCenter);
  prompt_->setTextFormat(Qt::PlainText);
  prompt_->setWordWrap(true);
  setPointSize(prompt_, 11);
  prompt_->setText(uiText(392));

  list_ = new QComboBox(this);
  list_->setObjectName("PopupMenu1");
  list_->setGeometry(110, 78, 219, 20);
  setPointSize(list_, 13);
  for (const EncodingChoice& choice : encodingChoices()) list_->addItem(QString::fromLatin1(choice.name));
  // findText gives -1 for a name that is not in the list; the box would then show no selection,
  // and OK without a choice would end as a rejection.
  list_->setCurrentIndex(list_->findText(QString::fromLatin1(kPreselected)));

  cancel_ = new QPushButton(this);
  cancel_->setObjectName("PushButton2");
  cancel_->setGeometry(180, 121, 110, 22);
  setPointSize(cancel_, 13);
  // Otherwise Cancel would become the default button on taking the focus, and Enter would cancel
  // there instead of confirming.
  cancel_->setAutoDefault(false);
  cancel_->setText(uiText(24));

  ok_ = new QPushButton(this);
  ok_->setObjectName("PushButton1");
  ok_->setGeometry(320, 121, 80, 22);
  setPointSize(ok_, 13);
  ok_->setDefault(true);
  ok_->setText(uiText(22));

  // Measures the captions in their fonts, so it has to follow every setText and setPointSize
  // above.
  fitToTexts();

  setTabOrder(ok_, cancel_);
  setTabOrder(cancel_, list_);
  ok_->setFocus();

  connectGuarded(ok_, &QPushButton::clicked, this, "EncodingAbfragen/PushButton1/Action", [this] { onOk(); });
  connectGuarded(cancel_, &QPushButton::clicked, this, "EncodingAbfragen/PushButton2/Action", [this] { onCancel(); });
  shownQuestion = this;
}

EncodingQuestionWindow::~EncodingQuestionWindow() {
  // Clears the pointer only if it is still this window's, so that a newer question stays
  // registered.
  if (shownQuestion == this) shownQuestion = nullptr;
}

EncodingQuestionWindow* EncodingQuestionWindow::current() { return shownQuestion; }

QPoint EncodingQuestionWindow::placementOver(int mainLeft, int mainTop, int mainWidth) {
  // Truncated toward zero, as the division is done in floating point: -9.5 gives -9.
  const double offset = (static_cast<double>(mainWidth) - kWidth) / 2.0;
  // Centres by the fixed width, 20 pixels below the top of the main window: left 100 and width
  // 1000 give an offset of 290 and x = 390.
  return QPoint(mainLeft + static_cast<int>(offset), mainTop + 20);
}

void EncodingQuestionWindow::fitToTexts() {
  // The two labels wrap their texts; the window grows by the lines they need beyond one, so a
  // long prompt is read in full at any font. The buttons widen for a long caption.
  const int titleHeight = std::max(20, title_->heightForWidth(title_->width()));
  title_->resize(title_->width(), titleHeight);
  // A title 40 high moves the prompt from 46 to 66; with a one-line prompt `extra` is 20, so the
  // list goes to 98 and the buttons to 141.
  const int promptTop = 46 + (titleHeight - 20);
  const int promptHeight = std::max(20, prompt_->heightForWidth(prompt_->width()));
  prompt_->setGeometry(prompt_->x(), promptTop, prompt_->width(), promptHeight);
  const int extra = (titleHeight - 20) + (promptHeight - 20);
  list_->move(list_->x(), 78 + extra);
  const int cancelWidth = std::max(110, cancel_->sizeHint().width());
  const int okWidth = std::max(80, ok_->sizeHint().width());
  const int buttonHeight = std::max(22, std::max(cancel_->sizeHint().height(), ok_->sizeHint().height()));
  // OK keeps its right edge at 400 and grows to the left. Cancel ends 30 pixels before it: at the
  // minimum widths OK starts at 320 and Cancel at 320 - 30 - 110 = 180. Cancel stops at x = 20, so
  // with very long captions that gap shrinks.
  ok_->setGeometry(400 - okWidth, 121 + extra, okWidth, buttonHeight);
  cancel_->setGeometry(std::max(20, ok_->x() - 30 - cancelWidth), 121 + extra, cancelWidth, buttonHeight);
  setFixedSize(kWidth, kHeight + extra + (buttonHeight - 22));
}

void EncodingQuestionWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Without a window to stand over, the placement is left to Qt.
  if (over_ != nullptr) move(placementOver(over_->x(), over_->y(), over_->width()));
}

void EncodingQuestionWindow::onOk() {
  // An entry name that matched nothing would leave the choice open; the fixed list never does.
  chosen_ = encodingOfChoice(list_->currentText().toStdString());
  if (chosen_) {
    accept();
  } else {
    reject();
  }
}

void EncodingQuestionWindow::onCancel() {
  chosen_.reset();
  reject();
}

void EncodingQuestionWindow::keyPressEvent(QKeyEvent* event) {
  // Escape cancels, as the close box does.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    // Handled here because QDialog would reject on Escape by itself, without passing through
    // onCancel.
    onCancel();
    return;
  }
  // The other keys keep their dialog meaning, such as Enter for the default button.
  QDialog::keyPressEvent(event);
}

void EncodingQuestionWindow::closeEvent(QCloseEvent* event) {
  // The close box is a cancel: no encoding is taken, in particular not ANSEL.
  chosen_.reset();
  QDialog::closeEvent(event);
}

// accept() and reject() both end here, so the position is stored whatever the answer, and before
// QDialog hides the window.
void EncodingQuestionWindow::done(int result) {
  storeWindowPosition(this, kSlotEncodingQuestion);
  QDialog::done(result);
}

std::optional<TextEncoding> EncodingQuestionAsker::AskEncoding() {
  EncodingQuestionWindow window(over_);
  // The result code is not needed: an empty chosen encoding already means cancelled.
  window.exec();
  return window.chosenEncoding();
}

}  // namespace vnt::ui
