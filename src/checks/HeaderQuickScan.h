#pragma once
// The quick scan of the declared GEDCOM version before a run: tells the user when the version the
// header declares does not fit the run. Reads only the header; changes no switch.
#include <optional>
#include <string>

#include "document/HeaderModel.h"

namespace vnt {

struct QuickScanResult {
  std::string declaredVersion;        // value of the first level-2 VERS line under GEDC, as written
  std::optional<bool> label8Visible;  // the results window's "not GEDCOM 5.5.1" label; empty: leave it
  int noticeText = 0;                 // 0 (no notice), 482 (version 5.5.5) or 483 (unknown version)
  std::string notice;                 // the notice to show, naming the version the run checks by
};

// The version is the first level-2 VERS line under a level-1 GEDC line of `header`. `by551`: the
// run checks by GEDCOM 5.5.1. Failures go to Fehlerbehandlung; the result then holds
// what was decided so far.
QuickScanResult CheckHeaderKurz(const HeaderModel& header, bool by551);

}  // namespace vnt
