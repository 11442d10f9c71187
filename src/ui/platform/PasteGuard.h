#pragma once
// A paste whose source offers no formats is ignored in every text field and text area of the
// windows. On X11 the clipboard and the selection offer none while no program owns them: the
// toolkit's text areas then read a format that is not there and end the program, and its one-line
// fields replace their selection with nothing. The guard takes such a paste before the field sees
// it, whether it comes by the paste keys (Ctrl+V, Shift+Insert, ...) or the middle button; the Edit
// menu's item asks `pasteOffersNothing` itself. A source with any format pastes as before.
#include <QClipboard>

namespace vnt::ui {

// Whether the clipboard (or the selection) offers nothing to paste.
bool pasteOffersNothing(QClipboard::Mode mode = QClipboard::Clipboard);
// Installs the guard on the application; once, before the first window.
void installPasteGuard();

}  // namespace vnt::ui
