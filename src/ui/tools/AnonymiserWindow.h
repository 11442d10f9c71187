#pragma once
// The anonymiser window (Anonymisieren): the options of the anonymisation and its Start button.
// Start runs a document job that makes the rewritten table on a worker over a snapshot of the
// lines, with the busy wheel showing; at its end the document takes the table in one step, the
// main window's table is rebuilt and the window closes. Escape and closing the window stop the job
// and leave the document as it was. Modeless, one instance; every opening starts from the
// initial options. GUI thread only.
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
  void closing() override;

 private:
  // The end of the run: the document takes the table, the old lines are let go.
  void take(tools::Anonymised made);

  QLabel* purpose_;
  QCheckBox* options_[7];
  QRadioButton* allDates_;
  QRadioButton* afterYear_;
  QLineEdit* year_;
  QPushButton* start_;
  QProgressBar* wheel_;
};

}  // namespace vnt::ui
