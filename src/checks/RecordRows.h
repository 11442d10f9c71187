#pragma once
// Rows and steps that several record checks share.
#include <string_view>

#include "checks/CheckKernel.h"

namespace vnt {

// The lines below one REFN line: TYPE once, every further TYPE gets `Text`.
template <int Text>
inline constexpr Row kReferenceTypeRows[] = {grammar::row("TYPE", grammar::once(Text))};
template <int Text>
inline constexpr Structure kReferenceLines{.rows = kReferenceTypeRows<Text>, .fresh = true};

// A GEDCOM-L _UID line: the text after its tag, trimmed, to UIDCheck.
void UidLine(Walk& walk);

// The pointer in field 3 of the line (CHIL, SUBM, a location link), its written form tested.
void LinkPointer(Walk& walk);

// A source citation whose unknown lines are passed over without a finding.
LineIndex CheckSourceCitationQuietly(const CheckContext& ctx, int level, LineIndex index, std::string_view label);

}  // namespace vnt
