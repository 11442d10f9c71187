#pragma once
// One rule for every paste into the windows' text fields, text areas and cell editors, whichever
// way it comes: the paste keys (Ctrl+V, Shift+Insert, ...), the middle button, the Edit menu, the
// field's own right-click menu, a drop. The rule lives in the fields themselves (PasteField,
// PasteArea), so no way of pasting goes past it:
// - A paste takes only plain text, at most what its field holds (a line field its maxLength, a text
//   area kTextAreaLength characters), in place of the selection, cut on a whole character as the
//   user sees it (an accent stays with its letter, a flag stays whole); a notice says when the
//   text had to be cut. Only the part that is kept is inserted, so a paste of many megabytes costs
//   the window no more than one that fits.
// - A paste that brings no text (no formats at all, only a picture, only HTML, an empty text)
//   changes nothing: a selection stays. On X11 the clipboard and the selection offer no formats
//   while no program owns them, and asking such a source for a format ends the program.
// Fields and areas that are read-only take no paste at all. GUI thread only.
#include <QClipboard>
#include <QLineEdit>
#include <QString>

class QMimeData;
class QTextCursor;

namespace vnt::ui {

// The most characters a paste leaves in an editable text area: far more than the areas are meant
// for, still laid out at once.
inline constexpr int kTextAreaLength = 65536;

namespace paste {
// Whether `source` offers plain text (perhaps an empty one), without reading it.
bool offersText(const QMimeData* source);
// The plain text `source` brings, or a null string when it brings none (also for a source that
// offers no formats, which is never asked for one).
QString textOf(const QMimeData* source);
// What of `text` a field takes that has room for `room` more characters: all of it, or its start
// cut before the first character that does not fit whole; `cut` says whether it was cut.
QString keptPart(const QString& text, qsizetype room, bool* cut);
// What of the plain text `source` brings a field takes that has room for `room` more characters,
// as keptPart; a null string when it brings none. Where the source hands its text over as UTF-8
// bytes, only their start is turned into characters: a text of many megabytes is never built whole.
QString keptText(const QMimeData* source, qsizetype room, bool* cut);
// Says, once the event that pasted has ended, that a paste was cut to `kept` characters.
void sayCut(qsizetype kept);
// How many characters a paste may put into a text area in place of the selection of `cursor`.
qsizetype roomInArea(const QTextCursor& cursor);
}  // namespace paste

// A one-line field whose every paste, and every drop from elsewhere, goes through pasteText.
class PasteField : public QLineEdit {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  // The paste of the clipboard (or of the selection clipboard), as the keys, the middle button,
  // the Edit menu and the right-click menu paste.
  void pasteFrom(QClipboard::Mode mode = QClipboard::Clipboard);
  // Puts the plain text of `text` in place of the selection by the rule above; a null or empty
  // text changes nothing.
  void pasteText(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

// A text area (QPlainTextEdit, QTextEdit) whose every paste and drop, which the toolkit all hands to
// insertFromMimeData, takes the rule above: only plain text, never its formatting.
template <class Area>
class PasteArea : public Area {
 public:
  using Area::Area;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return (this->textInteractionFlags() & Qt::TextEditable) && paste::offersText(source);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!(this->textInteractionFlags() & Qt::TextEditable)) return;
    bool cut = false;
    const QString kept = paste::keptText(source, paste::roomInArea(this->textCursor()), &cut);
    if (!kept.isEmpty()) {
      this->insertPlainText(kept);
      this->ensureCursorVisible();
    }
    if (cut) paste::sayCut(kept.size());
  }
};

// The Edit menu's paste into `focus`: a PasteField or an editable text area pastes by its rule;
// anything else pastes nothing.
void pasteInto(QWidget* focus);
// Makes the line editors that the item views make for themselves (the default editor of a text
// cell) PasteFields; once, before the first window.
void installPasteGuard();

}  // namespace vnt::ui
