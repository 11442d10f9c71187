#include "ui/platform/UiText.h"

#include "core/TextTable.h"

namespace vnt::ui {

QString uiText(int n) { return toQString(WithLineBreaks(TextOr(n, ""))); }

}  // namespace vnt::ui
