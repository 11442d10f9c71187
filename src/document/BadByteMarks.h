#pragma once
// Where the load replaced undecodable bytes of the file by U+FFFD: offsets into the text buffer
// that the loaded lines point into. A line edited since the load no longer points into that
// buffer, so the marks stay right whatever edits removed or inserted lines. Immutable once made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/LineTable.h"

namespace vnt {

struct BadByteMarks {
  std::shared_ptr<const std::string> buffer;  // the text the offsets point into
  std::vector<std::size_t> offsets;           // sorted

  // Whether `line`, a view of a document line, is an unedited line of that text holding a marked
  // byte (an edited line lives elsewhere, so it is never taken for one).
  bool marks(std::string_view line) const {
    if (offsets.empty() || !buffer) return false;
    const auto begin = reinterpret_cast<std::uintptr_t>(buffer->data());
    const auto at = reinterpret_cast<std::uintptr_t>(line.data());
    if (at < begin || at >= begin + buffer->size()) return false;
    const std::size_t start = at - begin;
    const auto mark = std::lower_bound(offsets.begin(), offsets.end(), start);
    return mark != offsets.end() && *mark < start + line.size();
  }
};

// The lines of a table that hold a marked byte: how many, and the indexes of the first few.
struct MarkedLines {
  std::size_t count = 0;
  std::vector<std::size_t> first;  // ascending
};
MarkedLines FindMarkedLines(const LineTable& lines, const BadByteMarks& marks, std::size_t firstCount = 5);

// The notice after a load (text 664): how many lines hold undecodable bytes and the numbers the
// user sees of the first of them ("4, 9, 12", then ", ..." when there are more). Empty for none.
std::string BadByteNotice(const MarkedLines& marked);
// The question before writing such lines (text 665) with their count.
std::string BadByteSaveQuestion(std::size_t count);

}  // namespace vnt
