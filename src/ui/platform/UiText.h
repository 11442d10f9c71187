#pragma once
// The one way a window reads an interface text, and the one way it turns UTF-8 into a QString.
// GUI thread only.
#include <QString>
#include <string_view>

#include "core/RowWidth.h"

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
inline constexpr qsizetype kShownTextLength = static_cast<qsizetype>(kShownRowUnits);
// The same for a text area, which wraps a text and shows all of it by scrolling: far more than a
// row, still laid out at once.
inline constexpr qsizetype kShownAreaLength = 65536;

// The most of a text that a window title takes: about a line's worth.
inline constexpr qsizetype kShownTitleLength = 160;

// What a view paints of a text: all of it up to kShownTextLength, else its start cut there at a
// character boundary (never between the two halves of a surrogate pair), a line or paragraph
// separator as a blank (a row is one line: the rest would be cut off behind a "…"). Only for
// painting: the line itself, its copy, its search and its save take the whole text.
QString shownText(const QString& text);
// The same from UTF-8, reading no more of it than the cut needs (never inside a sequence).
QString shownText(std::string_view utf8);
// What a text area shows of a text: up to kShownAreaLength, and a cut text ends in "…", since an
// area does not elide. `cut`, when given, tells whether it was cut.
QString shownAreaText(std::string_view utf8, bool* cut = nullptr);
// What a read-only field shows of a text: as a row paints it, and a cut text ends in "…", so that
// the field shows it is cut. `cut`, when given, tells whether it was cut.
QString shownFieldText(std::string_view utf8, bool* cut = nullptr);
// A window title made of `text`: at most kShownTitleLength units, a cut one ending in "…".
QString shownTitle(const QString& text);

}  // namespace vnt::ui
