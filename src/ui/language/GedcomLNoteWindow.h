#pragma once
// The GEDCOM-L note window (HinweisGEDCOM_L): what the GEDCOM-L working group is, with its web
// addresses as links that open on a double click, and the list of the programs taking part, whose
// link cells open on a click. Modeless, one instance, no stored position. GUI thread only.
#include <cstdint>
#include <optional>

#include "ui/platform/ToolWindow.h"

class QTableWidget;
class QTextEdit;

namespace vnt::ui {

class GedcomLNoteWindow : public ToolWindow {
  Q_OBJECT

 public:
  GedcomLNoteWindow();

  QTextEdit* textArea1() const { return text_; }
  QTableWidget* listbox1() const { return list_; }
  const QString& info() const { return info_; }
  // The last press that counted as a first click; none yet in a new window. (A tick count of 0 is a
  // real time: the first tick of the program.)
  std::optional<std::int64_t> lastClickTicks;

  // A press in the text area: a first click, or within the double-click interval after one,
  // a double click that opens the web address at the caret.
  void textArea1MouseDown();
  // A click on a list cell: a link cell opens its address.
  void listbox1CellClick(int row, int column);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fillList();
  void textChanged();

  QTextEdit* text_;
  QTableWidget* list_;
  QString info_;
};

}  // namespace vnt::ui
