#pragma once
// The anonymiser window (Anonymisieren): the options of the anonymisation and its Start button.
// Start stops the analysis and the person-index build, rewrites the open document's lines,
// rebuilds the main window's table and closes the window. Modeless, one instance; every opening
// starts from the initial options. GUI thread only.
#include "tools/Anonymiser.h"
#include "ui/platform/ToolWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace vnt::ui {

class AnonymiserWindow : public ToolWindow {
  Q_OBJECT

 public:
  AnonymiserWindow();

  // The window's parts, for the tests.
  QCheckBox* option(int number) const;  // CheckBox1 .. CheckBox7
  QRadioButton* allDatesButton() const { return allDates_; }
  QRadioButton* afterYearButton() const { return afterYear_; }
  QLineEdit* yearField() const { return year_; }
  QPushButton* startButton() const { return start_; }
  QProgressBar* wheel() const { return wheel_; }

  // The options as the boxes, the radio buttons and the year field stand.
  tools::AnonymiseOptions options() const;
  // Start (PushButton1): the run over the open document.
  void start();

 protected:
  bool keyPressed(QKeyEvent* event) override;

 private:
  QLabel* purpose_;
  QCheckBox* options_[7];
  QRadioButton* allDates_;
  QRadioButton* afterYear_;
  QLineEdit* year_;
  QPushButton* start_;
  QProgressBar* wheel_;
};

}  // namespace vnt::ui
