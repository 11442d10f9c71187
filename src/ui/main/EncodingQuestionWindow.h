#pragma once
// The question for a file's character encoding, asked when the header does not say it.
// A small modal dialog, made anew for every question, its parent from modalParent; it opens
// centred across the asking window, 20 pixels below its top; GUI thread only.
#include <QDialog>
#include <QPoint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Codepages.h"
#include "document/EncodingDetection.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vnt::ui {

// One entry of the list: the name shown (the same in every language) and its encoding.
struct EncodingChoice {
  const char* name;
  TextEncoding encoding;  // Ansel for "Ansel"
};
// The entries in list order, without the encodings this program cannot read.
const std::vector<EncodingChoice>& encodingChoices();
// The encoding of an entry name, letter case ignored.
std::optional<TextEncoding> encodingOfChoice(std::string_view name);

class EncodingQuestionWindow : public QDialog {
  Q_OBJECT
 public:
  explicit EncodingQuestionWindow(QWidget* over = nullptr);
  ~EncodingQuestionWindow() override;

  // The entry chosen with OK; nothing after Cancel or the close box.
  std::optional<TextEncoding> chosenEncoding() const { return chosen_; }

  // Where the dialog goes over a main window with that frame position and width:
  // 20 below its top, centred (truncated toward zero).
  static QPoint placementOver(int mainLeft, int mainTop, int mainWidth);

  QLabel* titleLabel() const { return title_; }
  QLabel* promptLabel() const { return prompt_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QComboBox* encodingList() const { return list_; }

  // The one question window while it is open, else null.
  static EncodingQuestionWindow* current();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void onOk();
  void onCancel();
  void fitToTexts();

  QWidget* over_;
  QLabel* title_;
  QLabel* prompt_;
  QComboBox* list_;
  QPushButton* cancel_;
  QPushButton* ok_;
  std::optional<TextEncoding> chosen_;
  bool stored_ = false;
};

// The asker the load uses: shows EncodingQuestionWindow modally over `over` (the main window).
class EncodingQuestionAsker : public EncodingAsker {
 public:
  explicit EncodingQuestionAsker(QWidget* over = nullptr) : over_(over) {}
  std::optional<TextEncoding> AskEncoding() override;

 private:
  QWidget* over_;
};

}  // namespace vnt::ui
