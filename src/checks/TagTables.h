#pragma once
// The standard tags of GEDCOM 5.5 and 5.5.1, for telling a misplaced standard tag from a tag the
// chosen version does not know. Constant; safe from any thread.
#include <string_view>

namespace vnt {

// Every standard tag of the version, joined by "#", in alphabetical order.
extern const std::string_view AllGEDCOMTags_5_5_1;
extern const std::string_view AllGEDCOMTags_5_5;

// True when `tag` is a whole entry of the table of the chosen version (ASCII case ignored).
// A piece of a tag ("FAMC" for "FAM", "EMAIL" for "EMAI") does not count.
bool IsTagOfVersion(std::string_view tag, bool by551);

}  // namespace vnt
