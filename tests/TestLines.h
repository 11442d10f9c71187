#pragma once
// Line tables for tests: made from literal lines, and read back as strings for comparison.
#include <initializer_list>
#include <string>
#include <vector>

#include "document/LineTable.h"

namespace vnt::test {

inline LineTable Lines(std::initializer_list<std::string> text) {
  LineTable lines;
  for (const std::string& line : text) lines.append(line);
  return lines;
}

inline std::vector<std::string> LinesOf(const LineTable& table) {
  std::vector<std::string> out;
  out.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) out.emplace_back(table[i]);
  return out;
}

}  // namespace vnt::test
