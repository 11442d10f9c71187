#pragma once
// The structures that family, individual and location events share: the event detail, the address
// and the association. Each returns the index of the last line it consumed; the caller goes on after it.
#include <string_view>

#include "checks/CheckKernel.h"

namespace vnt {

// Who an event detail belongs to: an individual's event (AGE is part of it), a family event (HUSB and
// WIFE with their ages), or neither (a location's event). `eventTag` is the event's tag: BIRT, CHR and
// ADOP admit FAMC, FACT and IDNO require TYPE under the addendum; empty when the caller has none.
struct EventOwner {
  bool individual = false;
  bool family = false;
  std::string_view eventTag;
};

// The detail lines of one event from `index` on (the first line to examine, not the event line):
// the lines of level + 1, `level` being the event line's level. The place structure goes to
// `placeCheck`, or is passed over with its sub-lines when none is given. Returns index - 1 when the
// line at `index` is no detail line.
LineIndex CheckEventDetail(const CheckContext& ctx, int level, LineIndex index, std::string_view label,
                           const EventOwner& owner, SubCheck placeCheck = nullptr);

// The AGE lines below a partner's HUSB or WIFE line of a family event (level and index of that line).
LineIndex CheckPartnerAges(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// The lines below an ADDR line: each address tag once, CONT up to three times by GEDCOM 5.5.1.
LineIndex CheckAddressStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// The lines below an association line (ASSO, _ASSO): RELA exactly once, TYPE exactly once by GEDCOM 5.5.
LineIndex CheckAssociationStructure(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

// The contact lines of an address: PHON, and by GEDCOM 5.5.1 EMAIL, FAX and WWW, up to three each.
inline constexpr Row kContactRows[] = {
    grammar::row("PHON", grammar::upTo(3, 239)),
    grammar::rowIf(Only551, "EMAIL", grammar::upTo(3, 239)),
    grammar::rowIf(Only551, "FAX", grammar::upTo(3, 239)),
    grammar::rowIf(Only551, "WWW", grammar::upTo(3, 239)),
};

// An AGE line (at the walk's current line): its value after " AGE " must be an age, else 168 quoting it.
void AgeLine(Walk& walk);
// The FAMC line of a birth, christening or adoption `eventTag` (the walk's current line): its pointer
// (field 3) tested, one per event (422); below an adoption's FAMC the adopting parents (ADOP, 204).
void EventFamilyLink(Walk& walk, std::string_view eventTag);

// Contact lines need an address line while the addendum is off: for each of PHON (and by GEDCOM 5.5.1
// EMAIL, FAX, WWW) that the walk's table counted, finding 536 at the line `at`, unless the walk met
// two ADDR lines or one with a value (`lastAddressEmpty` tells of the last one).
void ReportContactsWithoutAddress(const Walk& walk, LineIndex at, bool lastAddressEmpty);
// Whether an ADDR line has no value (the text after its tag).
bool AddressEmpty(const Walk& walk);

}  // namespace vnt
