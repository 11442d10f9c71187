#include "analysis/HeaderVersion.h"

#include "core/TextOps.h"
#include "document/GedcomLine.h"

namespace vnt {

HeaderVersion ScanHeaderVersion(const LineTable& lines) {
  HeaderVersion result;
  const std::size_t n = lines.size();
  for (std::size_t i = 1; i < n; ++i) {
    const std::string_view line = lines[i];
    if (LevelOf(line) == 0) break;
    if (!IEquals(TagOf(line), "GEDC")) continue;
    // Only the first GEDC line counts; every following line is read only when it exists.
    if (i + 1 >= n) break;
    const std::string_view version = lines[i + 1];
    if (!IContains(version, "VERS")) break;
    if (IContains(version, "5.5.1")) {
      if (i + 2 >= n) break;
      const std::string_view addendum = lines[i + 2];
      if (!IEquals(TagOf(addendum), "_ADDENDUM") || LevelOf(addendum) != LevelOf(version) + 1) break;
      result.addendum = true;
      result.checkAddendum = 1;
      if (i + 3 >= n) break;
      const std::string_view release = lines[i + 3];
      if (!IEquals(TagOf(release), "VERS") || LevelOf(release) != LevelOf(addendum) + 1) break;
      // The release is the word after " VERS ", e.g. "R2" or "R2.1".
      const std::string_view word = NthField(NthField(release, " VERS ", 2), " ", 1);
      if (IStartsWith(word, "R1")) {
        result.releaseRow = 1;
        result.checkAddendum = 1;
      } else if (IStartsWith(word, "R2")) {
        result.releaseRow = 2;
        result.checkAddendum = 2;
      }
    } else if (version.size() >= 4 && version.substr(version.size() - 4) == " 5.5") {
      result.version55 = true;
    }
    break;
  }
  return result;
}

}  // namespace vnt
