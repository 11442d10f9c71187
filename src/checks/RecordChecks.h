#pragma once
// The structure checks of the level-0 records other than the header and individuals, and the
// structures only they use. A record check takes the record's level (0), the index of its level-0
// line and the area text of its findings; it returns nothing. A structure check returns the index of
// the last line it consumed.
#include <string_view>

#include "checks/CheckContext.h"

namespace vnt {

void CheckNoteRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
// The multimedia record by GEDCOM 5.5.1 (FILE with FORM) and by GEDCOM 5.5 (FORM and BLOB).
void CheckObjeRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
void CheckObjeRecord_5_5(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
void CheckRepositoryRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
void CheckSubmitterRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
void CheckSourceRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
void CheckSubmissionRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
// The GEDCOM-L location record (checked only while the addendum is on).
void Check_LOCRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
void CheckFamRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area);

// A REPO line of a source record, pointer or not, with its call numbers and notes.
LineIndex CheckSourceRepositoryCitation(const CheckContext& ctx, int level, LineIndex index, std::string_view area);

// A level-1 line of a family record that no row of the record takes (level: the record's level): a
// family event has its value tested by its group and its detail checked; any other tag goes to the
// unknown-tag check.
LineIndex CheckFamilyEventStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
// The lines below a family event line (level and index of that line): partners' ages and the detail.
LineIndex CheckFamilyEventDetail(const CheckContext& ctx, int level, LineIndex index, std::string_view area);

// The structures below the level-1 lines of a location record (level and index of that line).
LineIndex Check_LOCNameStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
LineIndex Check_LOCTypeStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
LineIndex Check_LOCPostStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
// MAP with LATI and LONG; the missing-coordinate findings name the record's line `recordIndex`.
LineIndex Check_LOCMapStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area,
                                LineIndex recordIndex);
LineIndex Check_LOCLinkStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
LineIndex Check_LOCDemographicStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);
LineIndex Check_LOCAidnStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view area);

}  // namespace vnt
