#pragma once
// ANSEL (ANSI/NISO Z39.47 as GEDCOM uses it): the code tables and the conversion to UTF-8.
// The tables are built once and never change afterwards, so any thread may read them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Codepages.h"

namespace vnt {

// Builds the two code tables; called once at start by the settings defaults. Cheap to call
// again (the tables are built on first use anyway). Failures go to Fehlerbehandlung.
void ANSELCodesBelegen();

// Unicode code point -> ANSEL code (one byte, or diacritic byte * 256 + letter byte);
// 0 when the code point has no ANSEL code.
std::uint16_t AnselCode(std::uint32_t codePoint);
// ANSEL code -> Unicode code point; 0 when the code is not in the table.
std::uint32_t UnicodeOfAnsel(std::uint16_t anselCode);
// Number of entries of the two tables.
std::size_t AnselCodesCount();
std::size_t UtfCodesCount();

// Converts ANSEL text to UTF-8. Diacritics stand before their base letter; the result holds
// the base letter with its marks, composed (NFC). Diacritics with no letter after them (before a
// control character or the end of the text) stay as the combining marks. Bytes that ANSEL does
// not define (graphics the tables lack, the bytes FC, FD and FF that stand for no mark) become the
// character of the same number; `latin1` (when given) receives where, as BadByteOffsets do (the
// offsets point at those characters, not at U+FFFD). When `progress.stop` is requested, the text
// converted so far is returned and `*stopped` (when given) set; it is cleared otherwise. On
// failure (out of memory) the input comes back unchanged after a notice.
std::string AnselToUtf8(std::string_view ansel, const ConversionProgress& progress = {}, bool* stopped = nullptr,
                        BadByteOffsets* latin1 = nullptr);

}  // namespace vnt
