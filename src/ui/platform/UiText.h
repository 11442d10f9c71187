#pragma once
// The one way a window reads an interface text, and the one way it turns UTF-8 into a QString.
// GUI thread only.
#include <QString>
#include <string_view>

namespace vnt::ui {

// Text n of the current language as it stands, "<CR>" marks turned into line ends; empty for a
// number the table does not hold (the language editor may shorten the table).
QString uiText(int n);

// UTF-8 text (the document's lines, the texts, the core's strings) as a QString.
inline QString toQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vnt::ui
