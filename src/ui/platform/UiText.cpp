#include "ui/platform/UiText.h"

#include "core/TextTable.h"

namespace vnt::ui {

QString uiText(int n) { return toQString(WithLineBreaks(TextOr(n, ""))); }

namespace {

// The start of UTF-8 `text` up to `limit` UTF-16 units, cut at a character boundary; `cut` tells
// whether anything was left out.
QString cutText(std::string_view utf8, qsizetype limit, bool& cut) {
  // A character takes at most three bytes per UTF-16 unit it becomes.
  const std::size_t enough = 3 * static_cast<std::size_t>(limit);
  std::size_t end = utf8.size();
  if (end > enough) {
    end = enough;
    // Back to the start of the sequence the cut would split (a lead byte is never 10xxxxxx).
    for (int k = 0; k < 3 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80; ++k) --end;
  }
  QString text = toQString(utf8.substr(0, end));
  cut = end < utf8.size();
  if (text.size() > limit) {
    qsizetype at = limit;
    if (text.at(at - 1).isHighSurrogate()) --at;
    text.truncate(at);
    cut = true;
  }
  return text;
}

}  // namespace

namespace {

QString& oneLine(QString& text) {
  if (text.contains(QChar::LineSeparator) || text.contains(QChar::ParagraphSeparator))
    text.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
  return text;
}

}  // namespace

QString shownText(const QString& text) {
  QString shown = text;
  if (shown.size() > kShownTextLength) {
    qsizetype end = kShownTextLength;
    if (shown.at(end - 1).isHighSurrogate()) --end;
    shown.truncate(end);
  }
  return oneLine(shown);
}

QString shownText(std::string_view utf8) {
  bool cut = false;
  QString shown = cutText(utf8, kShownTextLength, cut);
  return oneLine(shown);
}

QString shownAreaText(std::string_view utf8, bool* cut) {
  bool wasCut = false;
  QString text = cutText(utf8, kShownAreaLength, wasCut);
  if (wasCut) text += QChar(0x2026);
  if (cut) *cut = wasCut;
  return text;
}

QString shownFieldText(std::string_view utf8, bool* cut) {
  bool wasCut = false;
  QString text = cutText(utf8, kShownTextLength, wasCut);
  if (wasCut) text += QChar(0x2026);
  if (cut) *cut = wasCut;
  return text;
}

QString shownTitle(const QString& text) {
  if (text.size() <= kShownTitleLength) return text;
  qsizetype end = kShownTitleLength - 1;
  if (text.at(end - 1).isHighSurrogate()) --end;
  return text.left(end) + QChar(0x2026);
}

}  // namespace vnt::ui
