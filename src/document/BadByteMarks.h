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

}  // namespace vnt
