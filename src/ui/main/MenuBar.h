#pragma once
// The program's one menu bar: File, Edit and Help with their items, each known by its item name.
// Built once on first use with the built-in German captions; the language loader re-captions
// it. Commands are bound to items by name. GUI thread only.
#include <QAction>
#include <QMenuBar>
#include <functional>
#include <string_view>

namespace vnt::ui {

// The menu bar, built on the first call. The main window shows it.
QMenuBar* programMenuBar();

// The item (or, for a menu title, the menu's action) of that name; throws std::out_of_range
// for a name the bar does not hold.
QAction* menuItem(std::string_view name);

// Binds `handler` to the item `itemName`: choosing the item or pressing its shortcut runs it.
// The connection is returned for a binder that goes before the menu bar does.
QMetaObject::Connection addMenuHandler(std::string_view itemName, std::function<bool()> handler);

// Sets the captions of every item but the separators and AblageAnonymisieren from the text
// table, and the Language item's icon to the current language's flag (after a language load).
void recaptionMenus();
// Sets the Language item's icon to the current language's flag (also after the language editor
// applied a translation).
void showLanguageFlag();
// The menu update: the anonymise item takes text 597 of the current language.
void enableMenuItems();

// The named items that are reached directly; menuItem() reaches every other.
QAction* fileMenu();
QAction* saveItem();
QAction* saveAsItem();
QAction* quitItem();
QAction* languageItem();

}  // namespace vnt::ui
