/*
 * Walks a line table for lines that still hold replaced bytes of the loaded text, and turns the
 * result into the wording of the load notice and the save question.
 */
#include "document/BadByteMarks.h"

#include "core/TextTable.h"

namespace vnt {

MarkedLines FindMarkedLines(const LineTable& lines, const BadByteMarks& marks, std::size_t firstCount) {
  MarkedLines found;
  if (marks.offsets.empty()) return found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!marks.marks(lines[i])) continue;
    // Counting goes on after the list is full, because the notice gives the total.
    ++found.count;
    if (found.first.size() < firstCount) found.first.push_back(i);
  }
  return found;
}

std::string BadByteNotice(const MarkedLines& marked) {
  if (marked.count == 0) return {};
  std::string numbers;
  for (std::size_t index : marked.first) {
    if (!numbers.empty()) numbers += ", ";
    // Indexes start at 0, the numbers shown at 1: index 3 reads "4".
    numbers += std::to_string(index + 1);
  }
  // With 7 marked lines and 5 kept, the list ends in ", ...".
  if (marked.count > marked.first.size()) numbers += ", ...";
  return WithVars(TextOr(664, "<VAR1> lines were found with characters that do not match the declared "
                                 "character encoding (line <VAR2>). These characters are shown as '\xEF\xBF\xBD'."),
                  std::to_string(marked.count), numbers);
}

// A count of 0 still yields a full question, unlike the notice, so callers test for it first.
std::string BadByteSaveQuestion(std::size_t count) {
  return WithVars(TextOr(665, "<VAR1> lines contain characters that do not match the declared character encoding. "
                              "Saving replaces them with '\xEF\xBF\xBD' and the original characters are lost. "
                              "Save anyway?"),
                  std::to_string(count));
}

}  // namespace vnt
