#pragma once
// The check of the header record ("0 HEAD") with its source system, transmission date, GEDC, CHAR,
// PLAC, NOTE and GEDCOM-L _SCHEMA structures. Runs on the analysis driver's thread; keeps no state
// between calls.
#include <string_view>

#include "checks/CheckContext.h"
#include "document/HeaderModel.h"
#include "document/LineTable.h"

namespace vnt {

// Checks the header record (at `header.headLine`) and records its findings through `ctx`. True
// when the walk was ended by a stop request (the end rules did not run); false otherwise, also
// after a failure (reported to Fehlerbehandlung).
bool CheckHeader(const CheckContext& ctx, const HeaderModel& header);

// Takes the lines of exactly level + 1 that follow the _SCHEMA line at `index`, without a check.
// Returns the last line taken (`index` when none; one past the last line when they reach the end).
LineIndex CheckSchemaStructure(const CheckContext& ctx, int level, LineIndex index);

}  // namespace vnt
