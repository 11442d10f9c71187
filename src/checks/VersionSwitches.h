#pragma once
// The version switches that choose the rule set of an analysis run live in the run's RunConfig,
// made once by ConfigFor (analysis/StartAnalysis.h) from the header and the user's choice; every
// check of one run reads that copy. There are no program-wide switches.
#include <string>
#include <string_view>

#include "checks/CheckContext.h"  // RunConfig: the rules one run checks by
#include "document/LineTable.h"

namespace vnt {

// The addendum switch the results window's check box and release pop-up give:
// 0 when cleared, 2 when ticked with "R2" chosen, otherwise 1.
int AddendumFromOptions(bool ticked, std::string_view release);

}  // namespace vnt
