#pragma once
// The language chooser (Sprachwahl): a small modal window listing the ten built-in languages and
// the further translations of the settings folder; its apply button makes the selected language
// the interface language and keeps it as "language.txt". It keeps no position. GUI thread only.
#include <QDialog>

#include <string>

#include "language/LanguageChoice.h"

class QPushButton;
class QTableWidget;

namespace vnt::ui {

class LanguageChooser : public QDialog {
  Q_OBJECT

 public:
  // `folder`: where further translations are listed and read (the settings folder).
  explicit LanguageChooser(std::string folder, QWidget* parent = nullptr);

  QTableWidget* listbox1() const { return list_; }
  QPushButton* pushButton1() const { return apply_; }  // apply, the default button
  QPushButton* pushButton2() const { return cancel_; }

  // The apply button's command: loads the selected row's language and closes the window.
  void pushButton1Action();

 private:
  void fillList();
  void selectionChanged();

  std::string folder_;
  QTableWidget* list_;
  QPushButton* apply_;
  QPushButton* cancel_;
};

// Shows a fresh chooser modally over `parent` (the main window when it is open) and returns when
// it has closed. A second call while one is shown does nothing.
void showLanguageChooser(QWidget* parent);

}  // namespace vnt::ui
