#pragma once
// The place structure below a PLAC line of an event detail, a family status or a _LOC event.
#include <string_view>

#include "checks/CheckKernel.h"

namespace vnt {

// PLAC line at `index` with its `level`: FORM; under GEDCOM 5.5.1 FONE and ROMN (each with one TYPE)
// and MAP (once, with one LATI and one LONG co-ordinate); with the GEDCOM-L addendum _POST (with
// dates), _MAIDENHEAD, _GOV and _LOC (each once); SOUR under GEDCOM 5.5; NOTE; others to the
// fallback. The PLAC value is not examined. Returns the index of the structure's last line.
LineIndex CheckPlaceStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// The value of a LATI (`latitude`) or LONG line, the walk's current line, after its tag and one blank:
// a compass direction first (488: N or S, E or W, either case), whole degrees up to 90 (489) or 180
// (491), and a note for more than six decimals, counted in characters (490). A repeated coordinate is
// the caller's to report.
void CheckCoordinateLine(const Walk& walk, bool latitude);

}  // namespace vnt
