#pragma once
// The one way a window reads an interface text. GUI thread only.
#include <QString>

namespace vnt::ui {

// Text n of the current language as it stands, "<CR>" marks turned into line ends; empty for a
// number the table does not hold (the language editor may shorten the table).
QString uiText(int n);

}  // namespace vnt::ui
