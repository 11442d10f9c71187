#pragma once
// The application object: start-up in its fixed order, the documents named on the command line,
// the menu commands and writing the preferences at quit. One instance for the run.
#include <QApplication>
#include <QDateTime>
#include <QStringList>

#include "core/Services.h"

namespace vnt::app {

class App : public QApplication {
  Q_OBJECT
 public:
  App(int& argc, char** argv);

  // Start-up: texts, flag tables, German reference texts, defaults, preferences and language.
  void eventOpen();
  // A document handed over (a path from the command line): shown in the main window.
  void eventOpenDocument(const QString& path);
  // At quit: the preferences file is written.
  void eventClose();

  // The menu commands, each bound to its item by name (in parentheses); true when handled.
  bool openFile();            // Ablageoeffnen
  bool save();                // AblageSichern
  bool saveAs();              // AblageSichernals
  bool showAbout();           // about
  bool showPreferences();     // BearbeitenEinstellungen
  bool showSearch();          // BearbeitenSuchen
  bool findNext();            // BearbeitenWeitersuchen
  bool chooseLanguage();      // Language
  bool reload();              // AblageNeuladen
  bool anonymise();           // AblageAnonymisieren
  bool showLanguageEditor();  // HelpLanguageEditor

  // 25 September 2023, 06:51:56; a new object on every call.
  static QDateTime buildDate();

 protected:
  // A file the desktop hands over while the program runs goes the open-document way.
  bool event(QEvent* event) override;
};

// The application object (never makes one).
App* appObject();

// Binds the eleven commands to their menu items, in their fixed order.
void registerMenuHandlers(App& app);

// What the windows give the core: the language load's steps and stopping the work on the
// document. The window tests run with these.
Services windowServices();
// The program's services: the windows' and the desktop's (boxes, clipboard, web handler,
// quitting). Installed at start.
Services programServices();

// The whole run: services, start-up, the documents in `documents`, the event loop; the exit code.
int run(App& app, const QStringList& documents);

}  // namespace vnt::app
