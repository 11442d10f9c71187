#pragma once
// The preferences window: the two options and the record-type colours, each change written to
// the settings at once (they reach the preferences file when the program quits).
#include <QColor>

#include <functional>

#include "ui/platform/ToolWindow.h"

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace vnt::ui {

class PreferencesWindow : public ToolWindow {
  Q_OBJECT

 public:
  PreferencesWindow();

  QCheckBox* autostartBox() const { return autostart_; }
  QCheckBox* levelZeroBox() const { return levelZero_; }
  QPushButton* colourfulButton() const { return colourful_; }
  QPushButton* greyButton() const { return grey_; }
  QTableWidget* colourList() const { return list_; }

  // A click on a row of the colour list: the colour picker, started at the type's base colour;
  // `pick` stands in for the picker in tests (it returns whether a colour was confirmed).
  void editRow(int row);
  std::function<bool(QColor&)> pick;

 private:
  void repaintColours();

  QCheckBox* autostart_;
  QCheckBox* levelZero_;
  QPushButton* colourful_;
  QPushButton* grey_;
  QTableWidget* list_;
};

}  // namespace vnt::ui
