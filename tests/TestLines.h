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

// Whether the load of a saved document gave the lines it holds in memory, line for line, but for
// the "1 CHAR UTF-8" that a header without a CHAR line gets in the file only.
inline bool ReadBackAsInMemory(const LineTable& memory, bool charLineOnlyInFile, const LineTable& reloaded) {
  const std::size_t inserted = charLineOnlyInFile ? 1 : 0;
  if (reloaded.size() != memory.size() + inserted) return false;
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < memory.size(); ++i) {
    if (skipped < inserted && reloaded[i] != memory[i]) {
      if (reloaded[i] != "1 CHAR UTF-8") return false;
      skipped = 1;
    }
    if (reloaded[i + skipped] != memory[i]) return false;
  }
  return skipped == inserted || reloaded[reloaded.size() - 1] == "1 CHAR UTF-8";
}

}  // namespace vnt::test
