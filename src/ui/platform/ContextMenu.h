#pragma once
// Every menu a window opens on one of its controls (a right-click, the menu key, a tool button)
// shows one way: as a popup that the control owns and that runs no event loop of its own, as the
// toolkit's own menus of text fields and areas do. A window deletes itself when it closes, also
// while such a menu is open (its close box, the window manager, a quit, the program closing it):
// a menu with a loop of its own, inside the window's event handler, would return into the deleted
// window. Here the window closes, its menu goes with it, and the chosen item's command never runs.
//
//   auto* menu = new QMenu(view);
//   QAction* copy = menu->addAction(caption);
//   popupMenu(menu, event->globalPos(), "Window/List/ContextualMenuAction", [this, copy](QAction* chosen) {
//     if (chosen == copy) copyRows();
//   });
//
// GUI thread only.
#include <QPoint>
#include <QToolButton>

#include <functional>
#include <string>

class QAction;
class QMenu;

namespace vnt::ui {

// Shows `menu` at `globalPos` and returns at once. `menu` is made on the heap with the control it
// opens on as its parent; it is deleted after it has closed, or with its parent. An item chosen
// from it runs `chosen` with its action inside the guard under `location`, after the menu has
// gone, from the event loop, and only while the menu's window is still shown: never after that
// window has closed, hidden or gone.
void popupMenu(QMenu* menu, const QPoint& globalPos, std::string location, std::function<void(QAction*)> chosen);

// Closes the popups (menus, lists of a choice box) of a window that closes or hides, whoever closes
// it, before the window's own close steps; a window minimised hides too, and leaves no menu on the
// screen. Installed on the application once, before the first window.
void installMenuGuard();

// A tool button whose press opens a menu under it through popupMenu (the toolkit's button menu runs
// a loop of its own inside the window's mouse press). `make` builds the menu each time, with the
// button as its parent; it looks like a tool button with a menu.
class MenuButton : public QToolButton {
 public:
  MenuButton(QWidget* parent, std::string location, std::function<QMenu*(QWidget* parent)> make,
             std::function<void(QAction*)> chosen);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string location_;
  std::function<QMenu*(QWidget*)> make_;
  std::function<void(QAction*)> chosen_;
};

}  // namespace vnt::ui
