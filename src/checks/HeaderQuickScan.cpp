#include "checks/HeaderQuickScan.h"

#include "checks/CheckContext.h"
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

QuickScanResult CheckHeaderKurz(const HeaderModel& header, bool by551) {
  QuickScanResult result;
  Guarded("CheckHeaderKurz", 0, [&] {
    result.declaredVersion = header.version.value;
    // The label is decided at the end of every GEDC block, by then with the first version found.
    if (header.hasGedcBlock) result.label8Visible = by551 && !IsVersion(result.declaredVersion, "5.5.1");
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
