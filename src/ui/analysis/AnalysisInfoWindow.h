#pragma once
// The analysis information window (AnalyseInfo): for one progress row, the texts of what that
// row's analysis can report, in the current language. One instance (SingleWindow), no window
// slot, no closing keys; a change of language leaves its list as it is. GUI thread only.
#include <vector>

#include "ui/platform/ToolWindow.h"

class QListWidget;

namespace vnt::ui {

// The catalogue of a progress row: text numbers, and whether "..." follows (rows 13 to 21).
// Rows without a catalogue (and numbers outside 0..21) give an empty list.
struct InfoCatalogue {
  std::vector<int> texts;
  bool more = false;
};
InfoCatalogue infoCatalogueOf(int row);

class AnalysisInfoWindow : public ToolWindow {
  Q_OBJECT
 public:
  AnalysisInfoWindow();
  // Empties the list and fills it with the catalogue of `row`.
  void buildListBox(int row);
  QListWidget* listbox1() const { return list_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QListWidget* list_ = nullptr;
};

}  // namespace vnt::ui
