/*
 * Reads the GEDCOM version from the header lines, starting at the second line and stopping at the
 * first line whose leading number is 0. The lines after GEDC are taken by position: VERS, then
 * _ADDENDUM, then its own VERS. Each must sit directly below the one before, and whatever was
 * found up to a mismatch is kept.
 */
#include "ui/main/HeaderVersion.h"

#include "ui/main/LineText.h"

namespace vnt::mainwin {

HeaderVersion ScanHeaderVersion(const LineTable& lines) {
  HeaderVersion result;
  const std::size_t n = lines.size();
  for (std::size_t i = 1; i < n; ++i) {
    const std::string_view line = lines[i];
    if (LeadingNumber(line) == 0) break;
    if (!EqualsNoCase(BlankField(line, 2), "GEDC")) continue;
    // Only the first GEDC line counts; every following line is read only when it exists.
    if (i + 1 >= n) break;
    const std::string_view version = lines[i + 1];
    if (!ContainsNoCase(version, "VERS")) break;
    const std::int64_t versionLevel = LeadingNumber(version);
    if (ContainsNoCase(version, "5.5.1")) {
      if (i + 2 < n) {
        const std::string_view addendum = lines[i + 2];
        // The levels must step down one at a time: VERS at 2 needs _ADDENDUM at 3 and the release
        // at 4.
        if (EqualsNoCase(BlankField(addendum, 2), "_ADDENDUM") &&
            LeadingNumber(addendum) == versionLevel + 1) {
          result.addendum = true;
          result.checkAddendum = 1;
          if (i + 3 < n) {
            const std::string_view release = lines[i + 3];
            if (EqualsNoCase(BlankField(release, 2), "VERS") &&
                LeadingNumber(release) == LeadingNumber(addendum) + 1) {
              std::string_view word;
              for (std::size_t at = 0; at + 6 <= release.size(); ++at) {
                if (EqualsNoCase(release.substr(at, 6), " VERS ")) {
                  word = BlankField(release.substr(at + 6), 1);
                  break;
                }
              }
              // Only two characters count, so "R1" with anything behind it matches. An empty word
              // matches neither release.
              const std::string_view two = word.substr(0, 2);
              if (EqualsNoCase(two, "R1")) {
                result.releaseRow = 1;
                result.checkAddendum = 1;
              } else if (EqualsNoCase(two, "R2")) {
                result.releaseRow = 2;
                result.checkAddendum = 2;
              }
            }
          }
        }
      }
    } else if (version.size() >= 4 && version.substr(version.size() - 4) == " 5.5") {
      result.version55 = true;
    }
    break;
  }
  return result;
}

}  // namespace vnt::mainwin
