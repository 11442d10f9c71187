/*
 * Lists, for one analysis row, the messages that its analysis can report. A row number becomes a
 * list of text numbers, which buildListBox looks up in the current language strings and shows as
 * striped rows, replacing what was listed before. The window itself only keeps the list fitted to
 * its size.
 */
#include "ui/analysis/AnalysisInfoWindow.h"

#include <QListWidget>

#include "core/TextTable.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {

// The numbers index LanguageStrings() and stand in display order. Rows may share texts: 337 to 339
// occur in rows 3, 13 and 15, so a changed text shows in all three.
InfoCatalogue infoCatalogueOf(int row) {
  switch (row) {
    case 0: return {{358, 524, 525, 356, 523, 601, 602}, false};
    case 1: return {{510}, false};
    case 3: return {{337, 338, 339, 289, 580, 527, 567, 528, 547, 529, 568, 566, 195, 575, 576, 244}, false};
    case 4: return {{584, 288}, false};
    case 6: return {{574, 511, 517}, false};
    case 10: return {{322}, false};
    case 11: return {{325}, false};
    case 13:
      return {{183, 179, 185, 186, 187, 188, 337, 338, 339, 377, 513, 378, 379, 380, 381, 160, 234, 383, 192, 193, 194},
              true};
    case 14: return {{211, 179, 578, 577, 541, 208, 191, 210, 212}, true};
    case 15:
      return {{512, 171, 533, 174, 172, 149, 488, 489, 490, 491, 285, 286, 337, 338, 339, 548, 270, 271, 155, 549,
               153, 287, 151, 152, 150},
              true};
    case 16: return {{274, 212, 247, 275}, true};
    case 17: return {{358, 192, 245, 211}, true};
    case 18: return {{240, 239, 252, 536, 283}, true};
    case 19: return {{256, 261, 516, 258, 259, 260, 262}, true};
    case 20: return {{268, 239, 536, 284}, true};
    case 21: return {{267}, true};
    default: return {};
  }
}

AnalysisInfoWindow::AnalysisInfoWindow() : ToolWindow({"AnalyseInfo", ToolWindowTraits::kNoSlot, false}) {
  // The same title in every language.
  setWindowTitle("Info");
  setMinimumSize(64, 64);
  resize(600, 400);
  list_ = new QListWidget(this);
  list_->setGeometry(20, 20, 560, 360);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setWordWrap(false);
  opened();
}

void AnalysisInfoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded(location("Resized"), [&] {
    // Keeps a margin of 20 on each side: 600 by 400 gives 560 by 360, as in the constructor. The
    // lower bound of 0 prevents a negative size.
    list_->setGeometry(20, 20, std::max(0, width() - 40), std::max(0, height() - 40));
  });
}

void AnalysisInfoWindow::buildListBox(int row) {
  list_->clear();
  const InfoCatalogue catalogue = infoCatalogueOf(row);
  const TextList& texts = LanguageStrings();
  auto add = [this](const std::string& text) {
    auto* item = new QListWidgetItem(QString::fromStdString(text), list_);
    // The item has already joined the list through its constructor, so count() includes it: the
    // first item sees 1 and turns blue, the second sees 2 and turns grey.
    item->setBackground(list_->count() % 2 == 1 ? QColor(0x9E, 0xEE, 0xFF) : QColor(0xC8, 0xC8, 0xC8));
  };
  // A number outside the text table still adds an empty row.
  for (int n : catalogue.texts) add(n >= 0 && static_cast<std::size_t>(n) < texts.size() ? texts[static_cast<std::size_t>(n)] : std::string());
  if (catalogue.more) add("...");
}

}  // namespace vnt::ui
