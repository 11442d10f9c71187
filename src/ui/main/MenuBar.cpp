/*
 * Builds the menu bar from one static table and keeps each action in a map by name, through which
 * later access goes. menuItem() first makes sure the bar exists, so any lookup, caption change or
 * handler binding may be the call that builds it. build() wires quitting and the standard editing
 * commands itself; other items get their commands through addMenuHandler(). Captions start in
 * German and are rewritten by recaptionMenus(), while the anonymise item takes its text whenever a
 * menu opens.
 */
#include "ui/main/MenuBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <map>
#include <stdexcept>
#include <string>

#include "ui/platform/NamedPictures.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "ui/language/LanguageEditor.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Quit.h"
#include "ui/platform/CopyCommand.h"
#include "ui/platform/Guard.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {
namespace {

// Separator takes neither caption nor shortcut from its entry; Quit, Preferences and About each
// select a Qt menu role in build(), and Item gets none.
enum class Kind { Item, Separator, Quit, Preferences, About };

struct ItemSpec {
  const char* name;
  Kind kind;
  const char* caption;
  const char* shortcut;  // empty: none
};

struct MenuSpec {
  const char* name;
  const char* caption;
  std::vector<ItemSpec> items;
};

// The menus carry the German captions of their texts from the start, so the bar reads the same
// before and after the first language load (the File menu is "Ablage" on macOS only).
#ifdef Q_OS_MACOS
constexpr const char* kFileMenuCaption = "Ablage";
#else
constexpr const char* kFileMenuCaption = "Datei";
#endif

// The order here is the order on screen. Names are the keys of items(), shared by menu titles,
// items and separators alike, so each must be unique over all menus: a repeated one would replace
// the earlier action in the map.
const std::vector<MenuSpec>& menus() {
  static const std::vector<MenuSpec> menus = {
      {"FileMenu",
       kFileMenuCaption,
       {{"Ablageoeffnen", Kind::Item, "Öffnen", "Ctrl+O"},
        {"AblageNeuladen", Kind::Item, "Neu laden", "Ctrl+R"},
        {"AblageSichern", Kind::Item, "Sichern", "Ctrl+S"},
        {"AblageSichernals", Kind::Item, "Sichern als ...", "Ctrl+Shift+S"},
        {"AblageAnonymisieren", Kind::Item, "Anonymisieren", ""},
        {"UntitledSeparator", Kind::Separator, "-", ""},
        {"FileQuit", Kind::Quit, "Beenden", "Ctrl+Q"}}},
      {"EditMenu",
       "Bearbeiten",
       {{"BearbeitenSuchen", Kind::Item, "Suchen", "Ctrl+F"},
        {"BearbeitenWeitersuchen", Kind::Item, "Weitersuchen", "Ctrl+G"},
        {"UntitledMenu1", Kind::Separator, "-", ""},
        {"EditCut", Kind::Item, "&Ausschneiden", "Ctrl+X"},
        {"EditCopy", Kind::Item, "&Kopieren", "Ctrl+C"},
        {"EditPaste", Kind::Item, "&Einfügen", "Ctrl+V"},
        {"EditClear", Kind::Item, "&Löschen", ""},
        {"UntitledMenu0", Kind::Separator, "-", ""},
        {"EditSelectAll", Kind::Item, "&Alles auswählen", "Ctrl+A"},
        {"BearbeitenEinstellungen", Kind::Preferences, "Einstellungen ...", "Ctrl+,"}}},
      {"HilfeMenu",
       "Hilfe",
       {{"Language", Kind::Item, "Sprache", ""},
        {"HelpLanguageEditor", Kind::Item, "Language Editor", ""},
        {"about", Kind::About, "Über ...", "Ctrl+I"}}},
  };
  return menus;
}

// The QPointer turns null when the bar is deleted, which is how programMenuBar() notices that a
// new one is due.
QPointer<QMenuBar>& bar() {
  static QPointer<QMenuBar> bar;
  return bar;
}

// The actions belong to their menus; the map only watches them. std::less<> lets find() take a
// string_view without building a std::string.
std::map<std::string, QPointer<QAction>, std::less<>>& items() {
  static std::map<std::string, QPointer<QAction>, std::less<>> items;
  return items;
}

// The standard editing of the focused text field: the five Edit items have no command of their own.
template <class Edit>
void editFocused(Edit edit) {
  // The three Qt edit classes share no base class that has cut() or selectAll(), so `edit` is a
  // generic lambda compiled once for each. With another widget focused, or none, nothing happens.
  QWidget* focus = QApplication::focusWidget();
  if (auto* l = qobject_cast<QLineEdit*>(focus)) edit(l);
  else if (auto* t = qobject_cast<QTextEdit*>(focus)) edit(t);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(focus)) edit(p);
}

void clearFocused() {
  QWidget* focus = QApplication::focusWidget();
  // QLineEdit::del() removes the selection or, without one, the character right of the cursor; the
  // two text edits remove a selection only. textCursor() returns a copy, yet editing through it
  // changes the widget's document.
  if (auto* l = qobject_cast<QLineEdit*>(focus)) l->del();
  else if (auto* t = qobject_cast<QTextEdit*>(focus)) t->textCursor().removeSelectedText();
  else if (auto* p = qobject_cast<QPlainTextEdit*>(focus)) p->textCursor().removeSelectedText();
}

// A name looked up with items()[...] below must stand in menus(): operator[] would add a null
// entry for an unknown one.
void build(QMenuBar* bar) {
  for (const MenuSpec& menuEntry : menus()) {
    auto* menu = bar->addMenu(QString::fromUtf8(menuEntry.caption));
    menu->setObjectName(menuEntry.name);
    menu->menuAction()->setObjectName(menuEntry.name);
    items()[menuEntry.name] = menu->menuAction();
    for (const ItemSpec& item : menuEntry.items) {
      if (item.kind == Kind::Separator) {
        QAction* separator = menu->addSeparator();
        separator->setObjectName(item.name);
        items()[item.name] = separator;
        continue;
      }
      auto* action = menu->addAction(QString::fromUtf8(item.caption));
      action->setObjectName(item.name);
      // Qt maps Ctrl to the Command key on macOS, so one spelling such as "Ctrl+S" serves every
      // platform.
      if (*item.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
      // On macOS Qt moves actions with the quit, preferences or about role into the application
      // menu. The others need NoRole because Qt's default role guesses from the caption and could
      // move an ordinary item there too.
      switch (item.kind) {
        case Kind::Quit: action->setMenuRole(QAction::QuitRole); break;
        case Kind::Preferences: action->setMenuRole(QAction::PreferencesRole); break;
        case Kind::About: action->setMenuRole(QAction::AboutRole); break;
        default: action->setMenuRole(QAction::NoRole); break;
      }
      items()[item.name] = action;
    }
  }
  // The captioned items start with their German texts, exactly as a German language load words
  // them, so the bar reads the same before and after the first load.
  for (const CaptionText& caption : MenuCaptionTexts()) {
    const auto item = items().find(caption.name);
    // A helpTag entry holds tooltip text (see recaptionMenus()), so it must not become a caption.
    // Names the bar lacks are passed over.
    if (caption.helpTag || item == items().end() || !item->second) continue;
    const std::string_view german = GermanText(caption.textNumber);
    item->second->setText(toQString(german));
  }
  const QImage& flag = button_de();
  if (!flag.isNull()) items()["Language"]->setIcon(QIcon(QPixmap::fromImage(flag)));

  connectGuarded(items()["FileQuit"].data(), &QAction::triggered, bar, "App/MenuHandlers/FileQuit",
                 [] { quitProgram(); });
  connectGuarded(items()["EditCut"].data(), &QAction::triggered, bar, "App/MenuHandlers/EditCut",
                 [] { editFocused([](auto* w) { w->cut(); }); });
  // The item takes Ctrl+C before the focused control: it copies as that control's copy key does.
  connectGuarded(items()["EditCopy"].data(), &QAction::triggered, bar, "App/MenuHandlers/EditCopy",
                 [] { copyFrom(QApplication::focusWidget()); });
  connectGuarded(items()["EditPaste"].data(), &QAction::triggered, bar, "App/MenuHandlers/EditPaste",
                 [] { pasteInto(QApplication::focusWidget()); });
  connectGuarded(items()["EditClear"].data(), &QAction::triggered, bar, "App/MenuHandlers/EditClear", [] { clearFocused(); });
  connectGuarded(items()["EditSelectAll"].data(), &QAction::triggered, bar, "App/MenuHandlers/EditSelectAll",
                 [] { editFocused([](auto* w) { w->selectAll(); }); });
  // The menu update keeps the anonymise item in the current language.
  for (QMenu* menu : bar->findChildren<QMenu*>())
    connectGuarded(menu, &QMenu::aboutToShow, menu, "App/EnableMenuItems", [] { enableMenuItems(); });
}

}  // namespace

QMenuBar* programMenuBar() {
  if (!bar()) {
    // After a bar was deleted only null entries are left, and they go before the rebuild. Handlers
    // bound to the old actions went with them and must be bound again.
    items().clear();
    // Set before build() runs, so that a menuItem() call made on the way finds this bar instead of
    // starting a second one.
    bar() = new QMenuBar();
    bar()->setObjectName("MenuBar1");
    build(bar());
    setShowFlagInMenu([] { showLanguageFlag(); });
  }
  return bar();
}

QAction* menuItem(std::string_view name) {
  programMenuBar();
  auto it = items().find(name);
  // An entry whose action was deleted on its own counts as missing.
  if (it == items().end() || !it->second) throw std::out_of_range("no menu item " + std::string(name));
  return it->second;
}

// Handlers add up: binding a second one to an item keeps the first, and both run. The handler's
// bool result is dropped here.
QMetaObject::Connection addMenuHandler(std::string_view itemName, std::function<bool()> handler) {
  QAction* action = menuItem(itemName);
  return connectGuarded(action, &QAction::triggered, action, "App/MenuHandlers/" + std::string(itemName),
                 [handler = std::move(handler)] { handler(); });
}

// Unlike build(), this throws for a caption name the bar lacks and leaves the later captions
// unset, so MenuCaptionTexts() and menus() must agree on their names.
void recaptionMenus() {
  for (const CaptionText& caption : MenuCaptionTexts()) {
    QAction* item = menuItem(caption.name);
    if (caption.helpTag) item->setToolTip(uiText(caption.textNumber));
    else item->setText(uiText(caption.textNumber));
  }
  showLanguageFlag();
}

void showLanguageFlag() {
  // The current language's flag, or no icon when it has none.
  const QImage& flag = LanguageFlag();
  menuItem("Language")->setIcon(flag.isNull() ? QIcon() : QIcon(QPixmap::fromImage(flag)));
}

// Sets the caption only; the item's enabled state stays as it is.
void enableMenuItems() { menuItem("AblageAnonymisieren")->setText(uiText(597)); }

QAction* fileMenu() { return menuItem("FileMenu"); }
QAction* saveItem() { return menuItem("AblageSichern"); }
QAction* saveAsItem() { return menuItem("AblageSichernals"); }
QAction* quitItem() { return menuItem("FileQuit"); }
QAction* languageItem() { return menuItem("Language"); }

}  // namespace vnt::ui
