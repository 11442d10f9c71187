#pragma once
// The line table of the open document: one GEDCOM line per entry, UTF-8, without its line end.
// Index 0 is the first line; the number shown to the user is index + 1.
// Not thread-safe for writing; an analysis run reads a const copy (snapshot) while the GUI edits its own.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vnt {

class LineTable {
 public:
  LineTable() = default;

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](std::size_t index) const { return lines_[index]; }
  std::string_view line(std::size_t index) const { return lines_[index]; }

  void set(std::size_t index, std::string text) { lines_[index] = std::move(text); }
  void insert(std::size_t index, std::string text) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
  }
  void append(std::string text) { lines_.push_back(std::move(text)); }
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace vnt
