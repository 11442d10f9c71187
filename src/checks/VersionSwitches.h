#pragma once
// The version switches that choose the rule set of an analysis run. The globals are written only on
// the GUI thread while no run works; a run copies them into its RunConfig when it starts and its
// threads read only that copy, so every check of one run sees the same values.
#include <atomic>
#include <string_view>

#include "checks/CheckContext.h"  // RunConfig: the rules one run checks by
#include "document/LineTable.h"

namespace vnt {

// The program-wide switches (options of the results window), defaults as at program start.
inline std::atomic<bool> CheckBy_5_5_1{false};
inline std::atomic<int> CheckAddendum{0};

// The switches as they stand now, for a run that is about to start.
RunConfig CurrentRunConfig();

// The addendum switch the results window's check box and release pop-up give:
// 0 when cleared, 2 when ticked with "R2" chosen, otherwise 1.
int AddendumFromOptions(bool ticked, std::string_view release);

}  // namespace vnt
