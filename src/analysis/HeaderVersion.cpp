/*
 * Derives a run's version and addendum switches from the header's version, addendum and release
 * entries, starting from all-off defaults.
 */
#include "analysis/HeaderVersion.h"

#include "core/TextOps.h"

namespace vnt {

HeaderVersion HeaderVersionOf(const HeaderModel& header) {
  HeaderVersion result;
  const std::string_view version = header.afterGedc.text;
  if (!header.afterGedc.found() || !IContains(version, "VERS")) return result;
  if (IContains(version, "5.5.1")) {
    if (!header.addendum.found()) return result;
    result.addendum = true;
    // An addendum with an unrecognised release, say "R3", is still checked as R1, while releaseRow
    // stays 0.
    result.checkAddendum = 1;
    // The release is the word after " VERS ", e.g. "R2" or "R2.1".
    if (IStartsWith(header.release.value, "R1")) {
      result.releaseRow = 1;
      result.checkAddendum = 1;
    } else if (IStartsWith(header.release.value, "R2")) {
      result.releaseRow = 2;
      result.checkAddendum = 2;
    }
  } else if (version.size() >= 4 && version.substr(version.size() - 4) == " 5.5") {
    // The line must end here: "2 VERS 5.5.5" ends in ".5.5" and keeps the defaults.
    result.version55 = true;
  }
  return result;
}

}  // namespace vnt
