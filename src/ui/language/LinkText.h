#pragma once
// Web addresses in a styled text area behave as links: highlightUri colours them blue and
// underlines them, openLinkAtCaret opens the one around the caret. Only http and https addresses are
// ever handed to the system's web handler. GUI thread only.
#include <QString>

class QTextEdit;

namespace vnt::ui {

// Restyles the whole text: the area's own text colour without underline, every web address in
// blue (0, 0, 255) and underlined; the selection keeps its place and the colour its characters
// had, without underline. The text itself is not changed. Failures go to "HighlightURI".
void highlightUri(QTextEdit* area);

// Opens the web address around the caret (the selection's start); true when one was opened.
// Failures go to "GetURL" and give false.
bool openLinkAtCaret(QTextEdit* area);

// Hands an http or https address, encoded, to the services' openUrl (the system's web handler);
// anything else is refused (false).
bool openWebAddress(const QString& address);

}  // namespace vnt::ui
