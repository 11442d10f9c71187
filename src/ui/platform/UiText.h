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

// The most of one text that a view is given to paint, in UTF-16 units: more than any row can
// show, and few enough that laying it out and eliding it stays quick, however long a line of the
// file is. The style elides the rest as it elides any text too wide for its place.
inline constexpr qsizetype kShownTextLength = 2048;
// The same for a text area, which wraps a text and shows all of it by scrolling: far more than a
// row, still laid out at once.
inline constexpr qsizetype kShownAreaLength = 65536;

// What a view paints of a text: all of it up to kShownTextLength, else its start cut there at a
// character boundary (never between the two halves of a surrogate pair). Only for painting: the
// line itself, its copy, its search and its save take the whole text.
QString shownText(const QString& text);
// The same from UTF-8, reading no more of it than the cut needs (never inside a sequence).
QString shownText(std::string_view utf8);
// What a text area shows of a text: up to kShownAreaLength, and a cut text ends in "…", since an
// area does not elide.
QString shownAreaText(std::string_view utf8);

}  // namespace vnt::ui
