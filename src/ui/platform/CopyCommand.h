#pragma once
// The one copy of the program: the copy key (Ctrl+C, Ctrl+Insert) and the Edit menu's "Kopieren"
// copy from the control that has the focus, whichever of them sees the key first. A list copies
// its selected rows whole (each as its own copy makes them, on a worker where the list has one),
// a text field or area its selection. GUI thread only.
class QWidget;

namespace vnt::ui {

// A control whose copy is its own: it puts what it holds selected on the clipboard.
class CopySource {
 public:
  virtual ~CopySource() = default;
  virtual void copySelection() = 0;
};

// Copies what `focus` holds selected: its own copy (CopySource), a text field's or area's
// selection, or another list's current cell. Nothing for any other control.
void copyFrom(QWidget* focus);

}  // namespace vnt::ui
