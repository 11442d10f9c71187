#pragma once
// The rows of the hit-list window's two lists, each an immutable snapshot: the hits (one row per
// hit line) and the text area beneath them (one row per line of the table). The lists read their
// rows here, and a copy of selected rows is made here in one pass over the lines, so that it can
// run on a worker while the window answers.
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/RowWidth.h"
#include "document/LineTable.h"

namespace vnt::tools {

class LineRows {
 public:
  LineRows() = default;
  // A row for every line of `lines`, in order.
  static LineRows AllLines(LineTable lines);
  // A row for each line at `hits`, in the given order; without a hit the one row `noHit`, or no
  // row when that is empty.
  static LineRows Hits(LineTable lines, std::vector<LineIndex> hits, std::string noHit);

  std::size_t rowCount() const;
  // The line a row shows; 0 for the no-hit row.
  LineIndex lineOf(std::size_t row) const;
  // A row's text as stored: its line, the no-hit text, or nothing for a line the table lacks.
  std::string_view text(std::size_t row) const;
  // Whether the rows are the no-hit row alone.
  bool noHitRow() const { return !all_ && hits_.empty() && !noHit_.empty(); }

  // Finds the widest row as a list shows it (WidestRow), for the worker that made the rows;
  // false, with nothing found, once `stop` is requested.
  bool measureWidest(const CharAdvances& advances, std::stop_token stop = {});
  // The advance of the widest row that measureWidest found (0 before).
  std::int64_t widestAdvance() const { return widest_; }

 private:
  LineTable lines_;
  std::vector<LineIndex> hits_;
  std::string noHit_;
  bool all_ = false;
  std::int64_t widest_ = 0;
};

// Rows `first` to `last` of a selection, both included.
struct RowSpan {
  std::size_t first = 0;
  std::size_t last = 0;
  auto operator<=>(const RowSpan&) const = default;
};

// The text a list copies of the selected rows: top to bottom, each row once however the spans
// overlap, the rows' whole texts joined by `lineEnd` (none after the last). Each text is as the
// list decodes it from UTF-8: bytes that are not well-formed UTF-8 come out as U+FFFD, and a
// leading U+FEFF (a byte-order mark) is left out. In pieces of about a megabyte, in order; none
// once `stop` is requested. Spans past the last row are cut to the rows there are.
std::vector<std::string> CopyRowsPieces(const LineRows& rows, std::vector<RowSpan> spans, std::string_view lineEnd,
                                        std::stop_token stop = {});
// The same text in one string.
std::string CopyRowsText(const LineRows& rows, std::vector<RowSpan> spans, std::string_view lineEnd);

}  // namespace vnt::tools
