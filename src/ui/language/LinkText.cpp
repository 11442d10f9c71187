/*
 * Link styling here is plain character formatting recomputed from the text on each highlightUri
 * call, and no link target is stored, so openLinkAtCaret finds the address again from the text
 * around the caret.
 */
#include "ui/language/LinkText.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include "core/Notices.h"
#include "language/WebAddresses.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {

namespace {

QTextCharFormat coloured(const QBrush& colour, bool underline) {
  QTextCharFormat format;
  format.setForeground(colour);
  format.setFontUnderline(underline);
  return format;
}

}  // namespace

void highlightUri(QTextEdit* area) {
  guarded("HighlightURI", [&] {
    const QTextCursor selection = area->textCursor();
    // The colour of the selection's characters: the format after its first character.
    QTextCursor first(area->document());
    first.setPosition(selection.selectionStart());
    // charFormat() describes the character before the cursor, so for a selection from 5 to 9 the
    // cursor must stand at 6 to read character 5.
    if (selection.hasSelection()) first.movePosition(QTextCursor::NextCharacter);
    const QBrush selectionColour = first.charFormat().foreground();

    QTextCursor all(area->document());
    all.select(QTextCursor::Document);
    // Merging sets only colour and underline, so bold or font size survive; it must precede the
    // link pass, which it would otherwise wipe out.
    all.mergeCharFormat(coloured(area->palette().text(), false));

    const QString text = area->toPlainText();
    const QTextCharFormat link = coloured(QColor(0, 0, 255), true);
    for (const language::TextRange& range : language::FindWebAddresses(text)) {
      QTextCursor cursor(area->document());
      cursor.setPosition(static_cast<int>(range.start));
      cursor.setPosition(static_cast<int>(range.start + range.length), QTextCursor::KeepAnchor);
      cursor.mergeCharFormat(link);
    }

    area->setTextCursor(selection);
    if (selection.hasSelection()) {
      // Comes last so that it overrides the link style inside the selection.
      QTextCursor restyle(selection);
      restyle.mergeCharFormat(coloured(selectionColour, false));
    }
  });
}

bool openLinkAtCaret(QTextEdit* area) {
  return guardedOr("GetURL", false, [&] {
    const QTextCursor cursor = area->textCursor();
    const QString word = language::WordAtCaret(area->toPlainText(), cursor.selectionStart());
    return language::IsWebAddress(word) && openWebAddress(word);
  });
}

bool openWebAddress(const QString& address) {
  if (!language::IsWebAddress(address)) return false;
  OpenUrl(QUrl(address, QUrl::TolerantMode).toEncoded().toStdString());
  // True means the address was handed over; the outcome of OpenUrl is not checked.
  return true;
}

}  // namespace vnt::ui
