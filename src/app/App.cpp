#include "app/App.h"

#include <QFileOpenEvent>
#include <QTimer>

#include "app/MenuBar.h"
#include "core/ErrorHandler.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/Preferences.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "document/FileTypes.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowLinks.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/language/LanguageChooser.h"
#include "ui/tools/AnonymiserWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/PreferencesWindow.h"
#include "ui/language/LanguageEditor.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/Guard.h"
#include "ui/tools/ToolWindows.h"

namespace vnt::app {

App::App(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Varnolt"));
  setApplicationVersion(QStringLiteral("19.10.29"));
  connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App* AppObject() { return qobject_cast<App*>(QCoreApplication::instance()); }

QDateTime App::BuildDate() {
  return QDateTime(QDate(2023, 9, 25), QTime(6, 51, 56));
}

void App::Event_Open() {
  SetLanguages();
  Base64();
  CopyToGermanOriginalTexts();
  VorgabenSetzen();
  PreferencesLaden();
}

void App::Event_OpenDocument(const QString& path) {
  ui::MainWindow* window = ui::Window1();
  window->show();
  window->raise();
  window->controller().open(path);
}

bool App::event(QEvent* event) {
  if (event->type() == QEvent::FileOpen) {
    Event_OpenDocument(static_cast<QFileOpenEvent*>(event)->file());
    return true;
  }
  return QApplication::event(event);
}

void App::Event_Close() { Preferencessichern(); }

void App::Event_EnableMenuItems() { EnableMenuItems(); }

bool App::Ablageoeffnen() {
  ui::Window1()->controller().open();
  return true;
}

bool App::FileSichern() {
  // The document's changed mark is cleared only by a real write.
  ui::Window1()->controller().save();
  return true;
}

bool App::AblageSichernals() {
  ui::Window1()->controller().saveAs();
  return true;
}

bool App::AblageNeuladen() {
  return ui::guarded("App/MenuHandlers/AblageNeuladen", [] {
    ui::Window1()->controller().reload();
  });
}

bool App::AblageAnonymisieren() {
  if (ui::Links().showAnonymiser) ui::Links().showAnonymiser();
  return true;
}

bool App::BearbeitenSuchen() {
  if (ui::Links().showSearchWindow) ui::Links().showSearchWindow();
  return true;
}

bool App::BearbeitenWeitersuchen() {
  ui::Window1()->controller().findNext();
  return true;
}

bool App::BearbeitenEinstellungen() {
  if (ui::Links().showPreferences) ui::Links().showPreferences();
  return true;
}

bool App::Language() {
  // A language load replaces the document: not while a load or build runs.
  if (ui::MainWindow* window = ui::OpenWindow1(); window && window->controller().busy()) {
    beep();
    return true;
  }
  if (LanguageHooksRegistry().showLanguageChooser) LanguageHooksRegistry().showLanguageChooser();
  return true;
}

bool App::HelpLanguageEditor() {
  if (ui::Links().showLanguageEditor) ui::Links().showLanguageEditor();
  return true;
}

bool App::about() {
  if (ui::Links().showAbout) ui::Links().showAbout();
  return true;
}

void RegisterMenuHandlers(App& app) {
  AddMenuHandler("Ablageoeffnen", [&app] { return app.Ablageoeffnen(); });
  AddMenuHandler("AblageSichern", [&app] { return app.FileSichern(); });
  AddMenuHandler("AblageSichernals", [&app] { return app.AblageSichernals(); });
  AddMenuHandler("about", [&app] { return app.about(); });
  AddMenuHandler("BearbeitenEinstellungen", [&app] { return app.BearbeitenEinstellungen(); });
  AddMenuHandler("BearbeitenSuchen", [&app] { return app.BearbeitenSuchen(); });
  AddMenuHandler("BearbeitenWeitersuchen", [&app] { return app.BearbeitenWeitersuchen(); });
  AddMenuHandler("Language", [&app] { return app.Language(); });
  AddMenuHandler("AblageNeuladen", [&app] { return app.AblageNeuladen(); });
  AddMenuHandler("AblageAnonymisieren", [&app] { return app.AblageAnonymisieren(); });
  AddMenuHandler("HelpLanguageEditor", [&app] { return app.HelpLanguageEditor(); });
}

void InstallLanguageHooks() {
  LanguageHooks& hooks = LanguageHooksRegistry();
  hooks.recaptionMenus = [] { RecaptionMenus(); };
  hooks.askUpdateLanguageFile = [] {
    return ui::AskCaution(ui::OpenWindow1(), QString::fromStdString(Text(564)), QString::fromStdString(Text(565)),
                          QString::fromStdString(Text(563)), QString::fromStdString(Text(24)));
  };
  hooks.setWelcomeDocument = [](const WelcomeDocument& welcome) {
    Document& doc = CurrentDocument();
    if (!doc.setWelcomeText(welcome.text)) return;  // a build runs: the document stays
    if (welcome.lineEnd) doc.setLineEnd(*welcome.lineEnd);
    // No file is behind the welcome text any more: the title names none.
    if (ui::MainWindow* window = ui::OpenWindow1()) window->setWindowTitle(QStringLiteral("Varnolt"));
  };
  hooks.recaptionMainWindow = [] {
    if (ui::MainWindow* window = ui::OpenWindow1()) window->recaption();
  };
  hooks.rebuildRecordTable = [] {
    if (ui::MainWindow* window = ui::OpenWindow1()) window->controller().rebuildTable();
  };
}

int Run(App& app, const QStringList& documents) {
  InitFileTypes();
  MenuBar1();
  RegisterMenuHandlers(app);
  InstallLanguageHooks();
  ui::InstallToolWindows();
  ui::InstallPersonWindows();
  ui::InstallAnalysisWindows();
  ui::InstallConvertDialog();
  ui::InstallPreferencesWindow();
  ui::InstallLanguageEditor();
  ui::InstallLanguageWindows();
  ui::InstallAnonymiserWindow();
  app.Event_Open();
  EnableMenuItems();
  ui::Window1()->show();
  // Documents handed over at launch are read after the start-up, with the chosen language.
  for (const QString& path : documents) app.Event_OpenDocument(path);
  return app.exec();
}

}  // namespace vnt::app
