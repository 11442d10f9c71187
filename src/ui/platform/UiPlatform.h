#pragma once
// The window-facing part of the platform layer: message boxes, the clipboard, URLs and quitting,
// each usable from any thread by queuing to the GUI thread. desktopServices() hands them to the
// core, which never links the widgets.
#include <QObject>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <Qt>

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/Services.h"

class QFont;
class QTableView;
class QWidget;

namespace vnt::ui {

// The desktop's part of the services: notice and confirmation boxes, the clipboard, the
// system's web handler, quitting and the GUI-thread test. Needs the QApplication.
Services desktopServices();

// A top-level window with title, system menu, minimise and close buttons but no maximise button
// (the customise hint makes the window manager leave out what is not listed).
inline constexpr Qt::WindowFlags kWindowWithoutMaximise = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                          Qt::WindowCloseButtonHint;

// Makes Qt's own texts (standard buttons, file dialogs) follow the built-in language of that name
// (letter case ignored) through Qt's translation of it, replacing the one loaded before. False,
// and Qt's own English, for any other language or where Qt's translation is not installed.
// Every language load calls it (ui/main/LanguageLoad.h).
bool applyToolkitLanguage(std::string_view languageName);

// Shows `text` as plain text in a modal caution box with the single button `button`, after
// bringing the application to the front, over the active window, else the one the user last
// worked in while it is shown (right after a box closed no window is active), through
// modalParent; returns when the box is closed. Off the GUI thread it waits for the GUI thread to
// show the box (the core's hinweis queues such texts instead).
void showNoticeBox(const QString& text, const QString& button);
// Whether `window` is a box that showNoticeBox shows.
bool isNoticeBox(const QWidget* window);

// Whether a stop key (Escape; the load also takes Ctrl+W) pressed and sent to `receiver` asks to
// stop the job of `windows`: it is pressed in one of them (the receiver is that window or one of
// its controls) and no menu takes it. One that an open menu or popup takes is the menu's, and so
// is one the menu bar takes in its keyboard mode (after Alt, or after an Escape closed one of its
// menus; the bar then has the keys and an active item): that Escape only leaves the mode. One that
// a box, a dialog or another window takes is theirs. Asked from an application event filter, as
// the key arrives at each receiver, before the receiver has handled it.
bool isStopRequest(const QObject* receiver, const std::vector<QWidget*>& windows);

// The stop of a job (a search on its worker, a walk over the findings): while it lives, Escape
// pressed in the main window or in one of `windows` (those the job belongs to) requests it, as
// isStopRequest() tells. The key goes on to its window as usual.
class EscapeStop : public QObject {
 public:
  explicit EscapeStop(std::stop_source source = {}, const std::vector<QWidget*>& windows = {});
  std::stop_token token() const { return source_.get_token(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::stop_source source_;
  std::vector<QPointer<QWidget>> windows_;
};

// The height one line of text in `font` needs in a row of a list or table: the font's height and
// what reaches past it (the marks above capitals such as "Ä", tails below the line), on both
// sides, since a row centres its text.
int fullTextHeight(const QFont& font);
// Makes every row of `table` as high as its text needs (with its grid line), and at least `least`
// pixels (0: the header's default height). Called after the table's font is set.
void fitRowsToFont(QTableView* table, int least = 0);
// The program's style: the platform's own, with the rows of lists and trees as high as their text
// needs. Installed once, before the first window.
void installProgramStyle();

// Raises and activates the application's active window (else the one the user last worked in
// while it is shown, else the first visible one).
void bringApplicationToFront();
// Shows a window, or brings it to the front when it is shown already, and gives it the keys. From
// the first call on, the window the user last worked in is followed.
void showInFront(QWidget* window);

// Thread-safe: the work is queued to the GUI thread (done at once when called on it).
void setClipboardText(const QString& text);
// The same for UTF-8 text, which the clipboard keeps as it is (a long text joined off the GUI
// thread, by a copy that runs on a worker).
void setClipboardUtf8(QByteArray text);
// Pieces of text joined into one block of bytes, as setClipboardUtf8 takes them; any thread.
QByteArray joinedBytes(const std::vector<std::string>& pieces);
void openUrlInSystem(const QString& encodedUrl);
// Ends the application's event loop with `exitCode`, always queued so the caller can finish.
void quitWithExitCode(int exitCode);

// The parent of a modal box or dialog that `asking` opens on the stack; the box opens centred over
// `asking`'s window (kept on its screen). That window is the parent when neither it nor a window
// it lies in deletes itself on its close. A box is deleted with its parent, and a window that
// deletes itself may do so while the box's own loop runs (the progress window at the end of its
// run): such a window's box is owned by a hidden window that lives on, placed where the asking
// window is. A window that deletes itself and asks holds itself in a QPointer and checks it after
// the box. With no asking window: the program's main window while it is shown, else none. Every box and dialog of
// the program takes its parent from here; the boxes below do so themselves.
QWidget* modalParent(QWidget* asking);

// A caution box with an action button and a cancel button, shown modally on the GUI thread over
// modalParent(parent); true when the action was chosen. Return picks the action, or the cancel
// button when `cancelIsDefault` (for questions whose action loses data).
bool askCaution(QWidget* parent, const QString& message, const QString& explanation,
                const QString& action, const QString& cancel, bool cancelIsDefault = false);

// The modal confirmation of a change of every listed finding, after bringing the application to
// the front, over modalParent(parent): only its accept button (text 78) goes on; Return, Escape
// and the close box cancel (text 23).
bool askConfirmAll(QWidget* parent, const QString& message, const QString& explanation);

// The filters of the GEDCOM file dialogs: "GEDCOM (*.ged)" first, all files second.
QString gedcomFileFilters();
// The folder a file dialog opens in: the one last used, else the loaded file's, else none.
QString fileDialogFolder();
// Remembers the folder of `file` (a file chosen, opened or saved) for the next file dialog.
void rememberFileDialogFolder(const QString& file);

}  // namespace vnt::ui
