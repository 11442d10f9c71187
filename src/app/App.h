#pragma once
// The application object: start-up in its fixed order, the documents named on the command line,
// the menu commands and writing the preferences at quit. One instance for the run.
#include <QApplication>
#include <QDateTime>
#include <QStringList>

namespace vnt::app {

class App : public QApplication {
  Q_OBJECT
 public:
  App(int& argc, char** argv);

  // Start-up: texts, flag tables, German reference texts, defaults, preferences and language.
  void Event_Open();
  // A document handed over (a path from the command line): shown in the main window.
  void Event_OpenDocument(const QString& path);
  // At quit: the preferences file is written.
  void Event_Close();
  // The menu update: the anonymise item takes its text.
  void Event_EnableMenuItems();

  // The menu commands, each bound to its item by name; true when handled.
  bool Ablageoeffnen();
  bool FileSichern();
  bool AblageSichernals();
  bool about();
  bool BearbeitenEinstellungen();
  bool BearbeitenSuchen();
  bool BearbeitenWeitersuchen();
  bool Language();
  bool AblageNeuladen();
  bool AblageAnonymisieren();
  bool HelpLanguageEditor();

  // 25 September 2023, 06:51:56; a new object on every call.
  static QDateTime BuildDate();

 protected:
  // A file the desktop hands over while the program runs goes the open-document way.
  bool event(QEvent* event) override;
};

// The application object (never makes one).
App* AppObject();

// Binds the eleven commands to their menu items, in their fixed order.
void RegisterMenuHandlers(App& app);
// Connects the language loader to the menus and the main window.
void InstallLanguageHooks();

// The whole run: start-up, the documents in `documents`, the event loop; the exit code.
int Run(App& app, const QStringList& documents);

}  // namespace vnt::app
