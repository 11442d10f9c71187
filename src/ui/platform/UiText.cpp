#include "ui/platform/UiText.h"

#include "core/TextTable.h"

namespace vnt::ui {

QString uiText(int n) { return QString::fromStdString(WithLineBreaks(TextOr(n, ""))); }

}  // namespace vnt::ui
