#pragma once
// What the core needs of the windows, as one object: notices, the clipboard, web addresses,
// quitting, confirmations, the language load's steps, stopping the work on the document and
// the watch on reported failures. The core never links the widgets: the program installs the
// windows' set at start (app::programServices(), src/app/App.h), a test installs what it
// records. A member left empty is the least stub: the step is skipped, a question is answered
// no, notices and clipboard texts go to standard error. Thread-safe: any thread may read the
// set in force.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vnt {

struct AnalysisOptions;
struct AnalysisStart;
struct WelcomeDocument;

// What loading and choosing a language need of the windows. GUI thread only.
struct LanguageHooks {
  // Shows the language chooser modally; its choice loads a language through LoadLanguageProperties.
  std::function<void()> showLanguageChooser;
  // Asks whether to update an outdated language file (caution box: texts 564, 565, buttons 563
  // and 24). True: update.
  std::function<bool()> askUpdateLanguageFile;
  // The interface language has changed (AktuelleSprache and the table are set): the toolkit's
  // own dialogs follow it.
  std::function<void()> languageApplied;
  // Captions the menus from MenuCaptionTexts() and sets the Language item's icon to LanguageFlag().
  std::function<void()> recaptionMenus;
  // Replaces the open document (GEDCOMDatei, Zeilenende, GEDCOMZeilen) with the welcome text.
  std::function<void(const WelcomeDocument&)> setWelcomeDocument;
  // Only while the main window is open: captions its controls ...
  std::function<void()> recaptionMainWindow;
  // ... and rebuilds its record table (TabelleBelegen).
  std::function<void()> rebuildRecordTable;
  // The last step of every load: an open language editor follows the new language.
  std::function<void()> languageLoaded;
  // A chosen language is about to replace the document: false keeps it (the user cancelled).
  // Empty: the document may be replaced.
  std::function<bool()> mayReplaceDocument;
  // A chosen language differs from the current one: closes the analysis results, person list,
  // header information and search windows that are open.
  std::function<void()> closeLanguageWindows;
  // A test's seam in place of loading a language file as the interface language.
  // Empty: LoadLanguageProperties(file, "").
  std::function<void(const std::string& file)> loadLanguageFile;
};

struct Services {
  // Shows `text` in a modal caution box with one button captioned `button`, after bringing the
  // application to the front; returns when the box is closed. Called on the GUI thread only.
  std::function<void(const std::string& text, const std::string& button)> showNotice;
  // Puts `text` on the system clipboard (the windows' writer queues it to the GUI thread).
  std::function<void(const std::string& text)> setClipboard;
  // Opens an already encoded URL (web address or mail link) in the system's handler.
  std::function<void(const std::string& url)> openUrl;
  // Ends the application with `exitCode` (queued to the GUI thread).
  std::function<void(int exitCode)> quit;
  // True when the caller runs on the GUI thread (the thread that may show boxes).
  // Empty: the thread of the application object, or any thread without one.
  std::function<bool()> onGuiThread;
  // Asks before a change of every listed finding: `message` and `explanation` in a caution box
  // whose cancel button (text 23) is the default and whose accept button (text 78) goes on.
  // True: go on.
  std::function<bool(const std::string& message, const std::string& explanation)> confirmAll;
  // The program's beep: a command that cannot be carried out says so (a repair the line refuses).
  std::function<void()> beep;
  LanguageHooks language;
  // Stops the work on the open document before the document is replaced (a language loaded over
  // it): the results window's run is told to stop and its end arrives by signal; the person-index
  // build (short) is stopped and joined. The workers read copy-on-write snapshots, so a change
  // cannot disturb them; they stop because what they would still find belongs to the lines as
  // they were. An edit that keeps every line in its place leaves a run going on.
  std::function<void()> stopDocumentWork;
  // A test's seam in place of the results window's start of a run (the main window's analysis
  // button). Empty: the results window opens afresh and starts the run.
  std::function<void(const AnalysisStart&)> startAnalysis;
  // A test's seam: changes the options of every run the results window makes (a task that holds
  // the run until the test lets it go). Empty: the run's own options.
  std::function<void(AnalysisOptions&)> analysisOptions;
  // A test's seam in place of the tick counter the run log and the error handler read
  // (sixtieths of a second). Empty: the platform's counter.
  std::function<std::int64_t()> ticks;
  // Told of every failure handed to the error handler, before the handler decides whether the
  // user sees it (it acts only while the main window is open and no stop is pending), so that
  // tests, fuzz targets and the benchmark see every failure. Called on the failing thread, from
  // any thread; it must not throw. Empty: nobody watches.
  std::function<void(std::string_view location, std::string_view message)> failureReported;
};

// The set in force (never null); it stays valid for the holder while another set is installed.
std::shared_ptr<const Services> services();

// The program's beep through the services: every refused command sounds it this one way, so that
// a test hears them all (nothing where no beep is installed).
void soundBeep();
// Makes `replacement` the set in force; returns the set it replaces.
Services installServices(Services replacement);

// Runs the installed stopDocumentWork, when there is one.
void stopDocumentWork();

}  // namespace vnt
