#pragma once
// The check of the header record ("0 HEAD") with its source system, transmission date, GEDC, CHAR,
// PLAC, NOTE and GEDCOM-L _SCHEMA structures. Runs on the analysis driver's thread; keeps no state
// between calls.
#include <string_view>

#include "checks/CheckContext.h"
#include "document/LineTable.h"

namespace vnt {

// Index of the header's record line, -1 when there is none: line 0 when it contains "0 HEAD"
// anywhere (a byte-order mark may stand in front), any later line when it starts with "0" and its
// field 2 is HEAD (each line trimmed for the test).
LineIndex FindHeaderLine(const LineTable& lines);
LineIndex FindHeaderLine(const CheckContext& ctx);

// What a character-set line declares. The tests run in this order on the text given: ANSEL,
// UNICODE in its zero-byte form, UNICODE, UTF-8, ASCII, ANSI; anything else is not accepted.
enum class CharSet { Ansel, Unicode, Utf8, Ascii, Ansi, NotAccepted };
CharSet ClassifyCharSet(std::string_view text);
// The zero-byte forms of CHAR and UNICODE (UTF-16 text that reached the lines byte by byte).
inline constexpr std::string_view kZeroByteChar{"C\0H\0A\0R", 7};
inline constexpr std::string_view kZeroByteUnicode{"U\0N\0I\0C\0O\0D\0E", 13};

// The version a level-2 VERS line under GEDC declares: the text after its first "VERS " as written,
// so "5.5.1 " with a trailing blank is another version than "5.5.1". The header check and the
// quick scan before a run read it alike.
std::string_view DeclaredVersionOf(std::string_view versLine);
// Whether `declared` is `version` (letter case ignored, nothing else).
bool IsVersion(std::string_view declared, std::string_view version);

// Checks the header record and records its findings through `ctx`. True when the walk was ended by
// a stop request (the end rules did not run); false otherwise, also after a failure (reported to
// Fehlerbehandlung).
bool CheckHeader(const CheckContext& ctx);

// Takes the lines of exactly level + 1 that follow the _SCHEMA line at `index`, without a check.
// Returns the last line taken (`index` when none; one past the last line when they reach the end).
LineIndex CheckSchemaStructure(const CheckContext& ctx, int level, LineIndex index);

}  // namespace vnt
