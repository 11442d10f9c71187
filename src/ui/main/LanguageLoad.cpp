#include "ui/main/LanguageLoad.h"

#include <QTimer>

#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/language/LanguageChooser.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MenuBar.h"
#include "ui/platform/Guard.h"
#include "ui/platform/ToolWindow.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {
namespace {

void setWelcomeDocument(const WelcomeDocument& welcome) {
  Document& doc = CurrentDocument();
  if (!doc.setWelcomeText(welcome.text)) return;  // a build runs: the document stays
  if (welcome.lineEnd) doc.setLineEnd(*welcome.lineEnd);
  // No file is behind the welcome text any more: the title names none.
  if (MainWindow* window = openMainWindow()) window->setWindowTitle(QStringLiteral("Varnolt"));
}

// The language changes: every open tool window does what a change of language does to it (the
// results, header information, search and person list windows close).
void closeLanguageWindows() {
  ToolWindow::changeLanguage();
}

}  // namespace

LanguageHooks languageLoadHooks() {
  LanguageHooks hooks;
  hooks.showLanguageChooser = [] { showLanguageChooser(openMainWindow()); };
  hooks.askUpdateLanguageFile = [] {
    return askCaution(openMainWindow(), uiText(564), uiText(565), uiText(563), uiText(24));
  };
  hooks.languageApplied = [] { applyToolkitLanguage(AktuelleSprache()); };
  hooks.recaptionMenus = [] { recaptionMenus(); };
  hooks.setWelcomeDocument = setWelcomeDocument;
  hooks.recaptionMainWindow = [] {
    if (MainWindow* window = openMainWindow()) window->recaption();
  };
  hooks.rebuildRecordTable = [] {
    if (MainWindow* window = openMainWindow()) window->controller().rebuildTable();
  };
  // A language load ends its handler first; then an open editor follows the new language.
  hooks.languageLoaded = [] {
    QTimer::singleShot(0, [] {
      if (LanguageEditor* editor = SingleWindow<LanguageEditor>::ifOpen())
        guarded("LanguageEditor/Open", [editor] { editor->followLanguage(); });
    });
  };
  hooks.mayReplaceDocument = [] {
    MainWindow* window = openMainWindow();
    return !window || window->controller().mayDiscardChanges();
  };
  hooks.closeLanguageWindows = closeLanguageWindows;
  return hooks;
}

}  // namespace vnt::ui
