#pragma once
// The keys that move through a long list of rows of one height (arrows, Page Up/Down, Home, End),
// counted from the row numbers alone. The toolkit's list finds the row a page away by walking the
// laid-out rows pixel by pixel, and knows no row past those it has laid out: while a list of
// millions of rows is still laid out in batches, a page key walked to the end of the pixel range
// (minutes), and End stopped at the last row laid out so far. GUI thread only.
class QAbstractItemView;

namespace vnt::ui {

enum class RowStep { Up, Down, PageUp, PageDown, First, Last };

// The row `step` moves the current row `current` to in a list of `rowCount` rows whose view shows
// `pageRows` rows whole; -1 when there is no current row or no row.
int SteppedRow(RowStep step, int current, int rowCount, int pageRows);

// How many rows of `rowHeight` pixels `view` shows whole (at least 1).
int RowsShown(const QAbstractItemView* view, int rowHeight);

}  // namespace vnt::ui
