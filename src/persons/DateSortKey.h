#pragma once
// The date sort key of a person: a free-form date text turned into digits that read year, month
// and day (YYYYMMDD, longer for a year of more than four digits), so that keys sorted as text
// follow the dates. Never rejects a text: what it cannot read gives "00000000" or a key made of
// the digits it found. Stateless; safe on any thread.
#include <string>
#include <string_view>

namespace vnt::persons {

// `sortierwert`: the key of a birth (or christening) date text as the file holds it.
// Returns the empty text only when the routine itself fails (reported as
// "VariablenUndMethoden/Sortierwert").
std::string sortierwert(std::string_view dateText);

}  // namespace vnt::persons
