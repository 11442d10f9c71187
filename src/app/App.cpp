/*
 * Ties the program's parts together and turns menu commands into calls on windows. A run installs
 * the services first, then builds the menu bar, binds the commands, loads texts and preferences,
 * shows the main window and opens the handed-over documents before the event loop starts. Commands
 * that act on the document go through the main window's controller; the others bring up a window
 * of their own.
 */
#include "app/App.h"

#include <QFileOpenEvent>
#include <QTimer>

#include "core/BuildDate.h"
#include "core/ErrorHandler.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/Preferences.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "document/FileTypes.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/AboutWindow.h"
#include "ui/language/LanguageChooser.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/LanguageLoad.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/Guard.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/ToolWindow.h"
#include "ui/platform/UiPlatform.h"
#include "ui/tools/AnonymiserWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/PreferencesWindow.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"

namespace vnt::app {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Varnolt"));
  setApplicationVersion(QStringLiteral("19.10.29"));
  ui::installProgramStyle();
  ui::installPasteGuard();
  ui::installMenuGuard();
  // Qt emits aboutToQuit when the event loop is about to end, so the preferences are written on a
  // normal quit but not when the process is killed.
  connect(this, &QCoreApplication::aboutToQuit, this, &App::eventClose);
}

// Null when no application object exists or when it is not an App.
App* appObject() { return qobject_cast<App*>(QCoreApplication::instance()); }

QDateTime App::buildDate() { return ProgramBuildDate(); }

// Defaults are set before the preferences are read; the other way round, they could overwrite the
// user's stored choices.
void App::eventOpen() {
  SetLanguages();
  Base64();
  CopyToGermanOriginalTexts();
  VorgabenSetzen();
  PreferencesLaden();
}

void App::eventOpenDocument(const QString& path) {
  ui::MainWindow* window = ui::mainWindow();
  window->show();
  window->raise();
  window->controller().open(path);
}

// Other events must still reach the base class, or QApplication would no longer act on them.
bool App::event(QEvent* event) {
  if (event->type() == QEvent::FileOpen) {
    eventOpenDocument(static_cast<QFileOpenEvent*>(event)->file());
    return true;
  }
  return QApplication::event(event);
}

void App::eventClose() { Preferencessichern(); }

bool App::openFile() {
  ui::mainWindow()->controller().open();
  return true;
}

// True says only that the command was handled, not that a file was written.
bool App::save() {
  // The document's changed mark is cleared only by a real write.
  ui::mainWindow()->controller().save();
  return true;
}

bool App::saveAs() {
  ui::mainWindow()->controller().saveAs();
  return true;
}

bool App::reload() {
  return ui::guarded("App/MenuHandlers/AblageNeuladen", [] {
    ui::mainWindow()->controller().reload();
  });
}

bool App::anonymise() {
  ui::SingleWindow<ui::AnonymiserWindow>::show();
  return true;
}

bool App::showSearch() {
  ui::SingleWindow<ui::SearchWindow>::show();
  return true;
}

bool App::findNext() {
  ui::mainWindow()->controller().findNext();
  return true;
}

bool App::showPreferences() {
  ui::SingleWindow<ui::PreferencesWindow>::show();
  return true;
}

// Refused with a beep while a job runs, which still counts as handled. Without an open main window
// there is no job to ask about, and the chooser is given a null parent.
bool App::chooseLanguage() {
  // A language load replaces the document: not while a job holds it.
  if (ui::MainWindow* window = ui::openMainWindow(); window && window->controller().jobRunning()) {
    beep();
    return true;
  }
  ui::showLanguageChooser(ui::openMainWindow());
  return true;
}

bool App::showLanguageEditor() {
  ui::SingleWindow<ui::LanguageEditor>::show();
  return true;
}

bool App::showAbout() {
  ui::SingleWindow<ui::AboutWindow>::show();
  return true;
}

// The handlers keep a reference to the app, so it must outlive every call from the menu; main
// holds it on its stack until run returns.
void registerMenuHandlers(App& app) {
  ui::addMenuHandler("Ablageoeffnen", [&app] { return app.openFile(); });
  ui::addMenuHandler("AblageSichern", [&app] { return app.save(); });
  ui::addMenuHandler("AblageSichernals", [&app] { return app.saveAs(); });
  ui::addMenuHandler("about", [&app] { return app.showAbout(); });
  ui::addMenuHandler("BearbeitenEinstellungen", [&app] { return app.showPreferences(); });
  ui::addMenuHandler("BearbeitenSuchen", [&app] { return app.showSearch(); });
  ui::addMenuHandler("BearbeitenWeitersuchen", [&app] { return app.findNext(); });
  ui::addMenuHandler("Language", [&app] { return app.chooseLanguage(); });
  ui::addMenuHandler("AblageNeuladen", [&app] { return app.reload(); });
  ui::addMenuHandler("AblageAnonymisieren", [&app] { return app.anonymise(); });
  ui::addMenuHandler("HelpLanguageEditor", [&app] { return app.showLanguageEditor(); });
}

Services windowServices() {
  Services windows;
  windows.language = ui::languageLoadHooks();
  windows.stopDocumentWork = [] {
    ui::stopResultsRun();
    ui::stopPersonIndex();
  };
  return windows;
}

// Starts from the desktop's services and copies over the two hooks that the windows supply. A hook
// added to windowServices must be copied here as well, or the program runs without it.
Services programServices() {
  Services program = ui::desktopServices();
  const Services windows = windowServices();
  program.language = windows.language;
  program.stopDocumentWork = windows.stopDocumentWork;
  return program;
}

int run(App& app, const QStringList& documents) {
  installServices(programServices());
  InitFileTypes();
  ui::programMenuBar();
  registerMenuHandlers(app);
  app.eventOpen();
  ui::enableMenuItems();
  ui::mainWindow()->show();
  // Documents handed over at launch are read after the start-up, with the chosen language.
  for (const QString& path : documents) app.eventOpenDocument(path);
  return app.exec();
}

}  // namespace vnt::app
