#pragma once
// What the header of the open document declares about its GEDCOM version and the GEDCOM-L
// addendum, read as the analysis start reads it (the main window and the benchmark alike).
#include "document/HeaderModel.h"

namespace vnt {

struct HeaderVersion {
  bool version55 = false;  // the version line under GEDC ends in " 5.5": check by GEDCOM 5.5
  bool addendum = false;   // 5.5.1 followed directly by an _ADDENDUM line one level deeper
  int releaseRow = 0;      // release menu row: 0 (none or unknown), 1 "R1", 2 "R2"
  int checkAddendum = 0;   // the addendum switch the run uses: 0 off, 1 R1, 2 R2
};

// The version line is the line directly after the header's first GEDC line; it counts when it
// holds VERS. A version line that contains 5.5.1 turns the addendum on when an _ADDENDUM line
// follows it one level deeper.
HeaderVersion HeaderVersionOf(const HeaderModel& header);

}  // namespace vnt
