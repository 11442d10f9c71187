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

}  // namespace vnt
