#pragma once
// What find next and the list of all hits share on the window side; the matching itself is the
// search engine's (tools/SearchReplace.h).
#include <cstddef>
#include <string_view>

class QWidget;

namespace vnt::tools {
class PatternError;
}

namespace vnt::ui {

// The message box for a pattern the engine rejects (text 25 with the explanation text 26) or a
// search that reached a limit (text 670). Modal.
void showPatternErrorBox(QWidget* parent, const tools::PatternError& error);

// A byte range of a UTF-8 line as a range of UTF-16 units, for selecting it in a text field.
void byteRangeToUtf16(std::string_view line, std::size_t offset, std::size_t length,
                      int* start, int* count);

}  // namespace vnt::ui
