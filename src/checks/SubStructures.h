#pragma once
// The sub-structures that every record uses: note, source citation, multimedia link, change date,
// GEDCOM-L status, and the _UID value. Each takes the level and index of its own line and the label
// of its findings, and returns the index of the structure's last line (the last line of the table
// when the structure runs to its end); the caller goes on with the line after it. A check that fails
// reports the failure and returns its own index, so its caller always moves forward.
#include <string_view>

#include "checks/CheckKernel.h"
#include "checks/PlaceStructure.h"

namespace vnt {

// NOTE line: pointer form (value starts with "@", must end with "@": 246) or text form with CONT/CONC;
// SOUR below it is a source citation under GEDCOM 5.5 only.
LineIndex CheckNoteStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// SOUR line: pointer form (PAGE, EVEN/ROLE, DATA/DATE/TEXT, QUAY, OBJE, NOTE) or text form (CONT, CONC,
// TEXT, NOTE; OBJE and QUAY under 5.5.1). `reportOthers` false passes unknown direct sub-lines over
// without a finding.
LineIndex CheckSourceCitationStructure(const CheckContext& ctx, int level, LineIndex index,
                                       std::string_view label, bool reportOthers = true);
// The same with `reportOthers` true, in the SubCheck form for rows.
LineIndex CheckSourceCitation(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// OBJE line: pointer form (with _PRIM), embedded form by 5.5.1 (FILE/FORM/MEDI, TITL, _PRIM) or, under
// GEDCOM 5.5, by CheckMultimediaLink_5_5 (FORM, TITL, FILE, NOTE).
LineIndex CheckMultimediaLink(const CheckContext& ctx, int level, LineIndex index, std::string_view label);
LineIndex CheckMultimediaLink_5_5(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// CHAN line: exactly one DATE (an exact date) with an optional TIME below it, and notes.
LineIndex CheckChangeDateStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// The GEDCOM-L status block of a family: `level` is the family record's level, `index` the _STAT line.
// Walks the lines directly below _STAT: DATE (a date value: 512; once: 532), PLAC (once: 532; handed to
// `placeCheck`, the place structure unless a test gives another; passed over with its sub-lines when
// it is null), NOTE, SOUR, others to the fallback. Returns the index of the block's last line.
LineIndex CheckStatusStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                               SubCheck placeCheck = CheckPlaceStructure);

// A GEDCOM-L _UID value (trimmed) of the line at `index`: notes 551 (not 36 characters) and 550 (wrong
// check digits) under the area "_UID" at line index + 1. Consumes no line.
void UIDCheck(const CheckContext& ctx, std::string_view value, LineIndex index);

}  // namespace vnt
