#pragma once
// The individual record and its structures: names, events, attributes, LDS ordinances and family
// links. Each structure check takes the level and index of its own line (the event, attribute and
// ordinance checks the level of the record) and the label of its findings, and returns the index
// of the structure's last line. What one record's check passes between its checks lives in an
// IndividualScratch that the record check owns, so record threads can check individuals at once.
#include <string_view>

#include "checks/CheckKernel.h"

namespace vnt {

// Scratch values of one individual record check. The views point into the run's line table.
struct IndividualScratch {
  bool FoundIndividualEvent = false;      // set by the event check when it takes a line
  bool FoundIndividualAttribute = false;  // set by the attribute check when it takes a line
  bool FoundIndividualOrdinance = false;  // set by the ordinance check when it takes a line
  std::string_view Rufname;               // the first _RUFNAME of the current NAME
  std::string_view Given;                 // the GIVN of the current NAME that was met last
};

// INDI record at `index` (level 0): its single-value lines, NAME with the call-name rule, and every
// structure through the checks below; `label` is the area of the findings.
void CheckIndividualRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// NAME line at `index` with its `level`: TYPE, FONE, ROMN, _RUFNAME, the name pieces, NOTE, SOUR.
// Fills `scratch.Rufname` and `scratch.Given`.
LineIndex CheckPersonalNameStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                               IndividualScratch& scratch);
// A run of name pieces that begins with the line at `index` itself, one level below `level`; stops
// before the first line that is no name piece (index - 1 when the first one is none).
LineIndex CheckPersonalNamePieces(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                            IndividualScratch& scratch);

// The line at `index`, one level below the record's `level`, when its tag is an individual event,
// an attribute or an LDS ordinance; each sets its Found flag when it takes the line, and returns
// `index` unchanged when it does not.
LineIndex CheckIndividualEventStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                  IndividualScratch& scratch);
LineIndex CheckIndividualAttributeStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                      IndividualScratch& scratch);
LineIndex CheckLDSIndividualOrdinance(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                                IndividualScratch& scratch);

// The lines after `index` one level below `level` of an individual's event or attribute: AGE,
// _GODP below BAPM and CHR, FAMC below BIRT, CHR and ADOP; the first other line and all after it go
// to CheckEventDetail. `eventTag` names the event where a rule depends on it, else it is empty.
LineIndex CheckIndividualEventDetail(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                               std::string_view eventTag);

// FAMC and FAMS lines of an individual: pointer form, PEDI and STAT (FAMC), notes.
LineIndex CheckChildToFamilyLinkStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);
LineIndex CheckSpouseToFamilyLinkStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

}  // namespace vnt
