#include "checks/HeaderQuickScan.h"

#include "checks/CheckContext.h"
#include "checks/HeaderCheck.h"
#include "core/TextTable.h"

namespace vnt {

namespace {

// The notices announce the version the run checks by; in a run by GEDCOM 5.5 that is 5.5.
std::string NoticeFor(int textNumber, bool by551) {
  std::string text = Text(textNumber);
  if (!by551) {
    std::size_t at = text.rfind("5.5.1");
    if (at != std::string::npos) text.replace(at, 5, "5.5");
  }
  return text;
}

}  // namespace

QuickScanResult CheckHeaderKurz(const LineTable& lines, bool by551) {
  QuickScanResult result;
  Guarded("CheckHeaderKurz", 0, [&] {
    int versCount = 0;
    const std::size_t count = lines.size();
    // Line 0 is taken to be the header line; the walk ends at the next level-0 line.
    for (std::size_t i = 1; i < count; ++i) {
      std::string_view line = lines[i];
      int level = LevelOf(line);
      if (level <= 0) break;
      if (level != 1 || !IEquals(TagOf(line), "GEDC")) continue;
      std::size_t k = i + 1;
      for (; k < count; ++k) {
        std::string_view sub = lines[k];
        if (LevelOf(sub) != 2) break;
        if (IEquals(TagOf(sub), "VERS") && ++versCount == 1) result.declaredVersion = std::string(DeclaredVersionOf(sub));
      }
      i = k - 1;
      result.label8Visible = by551 && !IsVersion(result.declaredVersion, "5.5.1");
    }
    const std::string& v = result.declaredVersion;
    if (IsVersion(v, "5.5") || IsVersion(v, "5.5.1")) {
      // fits; the label was decided at the GEDC block
    } else if (IsVersion(v, "5.5.5")) {
      result.noticeText = 482;
      result.label8Visible = true;
    } else if (!by551) {
      result.noticeText = 483;
      result.label8Visible = true;
    }
    if (result.noticeText != 0) result.notice = NoticeFor(result.noticeText, by551);
    return 0;
  });
  return result;
}

}  // namespace vnt
