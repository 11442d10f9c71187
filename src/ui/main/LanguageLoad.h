#pragma once
// What loading or choosing a language asks of the windows: the chooser, the update question,
// Qt's own texts, the menus' and the main window's captions, the welcome document, the language
// editor, the question before the document is replaced and the windows a change of language
// closes. The program's services carry them (app/App.h). GUI thread only.
#include "core/Services.h"

namespace vnt::ui {

LanguageHooks languageLoadHooks();

}  // namespace vnt::ui
