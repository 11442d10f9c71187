#pragma once
// The about window (AboutWindow): the logo, the author line with the build date, the maker's web
// address and the thanks for the GEDCOM translation texts. Modeless, one instance, placed from
// and stored into window slot 8. GUI thread only.
#include "ui/platform/ToolWindow.h"

class QLabel;
class QPushButton;

namespace vnt::ui {

class AboutWindow : public ToolWindow {
  Q_OBJECT

 public:
  AboutWindow();

  QLabel* staticText(int number) const;  // 4 .. 8
  QPushButton* pushButton1() const { return ok_; }

 protected:
  bool keyPressed(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* author_;     // StaticText7
  QLabel* maker_;      // StaticText8
  QLabel* thanks_;     // StaticText4
  QLabel* address_;    // StaticText6
  QLabel* allowed_;    // StaticText5
  QPushButton* ok_;
};


}  // namespace vnt::ui
