#pragma once
// One rule for every paste into the windows' text fields, text areas and cell editors, whether it
// comes by the paste keys (Ctrl+V, Shift+Insert, ...), the middle button or the Edit menu:
// - A paste whose source offers no formats is ignored. On X11 the clipboard and the selection offer
//   none while no program owns them: the toolkit's text areas then read a format that is not there
//   and end the program, and its one-line fields replace their selection with nothing.
// - A paste takes at most what its field holds (a line field its maxLength, a text area
//   kTextAreaLength characters), replacing the selection as any paste does, and a notice says when
//   the text had to be cut. Only the part that is kept is inserted, so a paste of many megabytes
//   costs the window no more than one that fits.
// Fields and areas that are read-only take no paste at all. GUI thread only.
#include <QClipboard>

class QWidget;

namespace vnt::ui {

// The most characters a paste leaves in an editable text area: far more than the areas are meant
// for, still laid out at once.
inline constexpr int kTextAreaLength = 65536;

// Whether the clipboard (or the selection) offers nothing to paste.
bool pasteOffersNothing(QClipboard::Mode mode = QClipboard::Clipboard);
// Pastes the clipboard into `field` (the focused widget of the Edit menu's item) by the rules
// above; a widget that is no editable text field or area pastes as it would itself.
void pasteInto(QWidget* field);
// Installs the guard on the application; once, before the first window.
void installPasteGuard();

}  // namespace vnt::ui
