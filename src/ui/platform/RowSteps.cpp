/*
 * Computes the row a key leads to by arithmetic on row numbers alone, with RowsShown giving the
 * page size that SteppedRow takes.
 */
#include "ui/platform/RowSteps.h"

#include <QAbstractItemView>
#include <algorithm>

namespace vnt::ui {

int SteppedRow(RowStep step, int current, int rowCount, int pageRows) {
  if (rowCount <= 0 || current < 0) return -1;
  // A page key keeps one row of the old page in sight.
  const long long page = std::max(1, pageRows - 1);
  // 64 bits, so a page added near the int limit cannot overflow before the clamp.
  long long row = current;
  switch (step) {
    case RowStep::Up: row -= 1; break;
    case RowStep::Down: row += 1; break;
    case RowStep::PageUp: row -= page; break;
    case RowStep::PageDown: row += page; break;
    case RowStep::First: row = 0; break;
    case RowStep::Last: row = rowCount - 1; break;
  }
  // Row 95 of 100, 10 shown: PageDown gives 104, clamped to 99.
  return static_cast<int>(std::clamp<long long>(row, 0, rowCount - 1));
}

int RowsShown(const QAbstractItemView* view, int rowHeight) {
  if (rowHeight <= 0) return 1;
  return std::max(1, view->viewport()->height() / rowHeight);
}

}  // namespace vnt::ui
