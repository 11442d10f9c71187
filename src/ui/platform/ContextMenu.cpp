#include "ui/platform/ContextMenu.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <memory>
#include <utility>

#include "ui/platform/Guard.h"

namespace vnt::ui {
namespace {

// The window a popup belongs to: the window of the control it opened on, past the menus it may
// have opened from (a submenu's parent is its menu).
QWidget* ownerWindow(const QWidget* popup) {
  QWidget* owner = popup->parentWidget();
  while (owner && owner->windowType() == Qt::Popup) owner = owner->parentWidget();
  return owner ? owner->window() : nullptr;
}

// The open popups lie on top of each other, a submenu over its menu: those of `window` are closed
// from the top down, and one of another window ends the walk.
void closePopupsOf(const QWidget* window) {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    if (ownerWindow(popup) != window) return;
    popup->close();
    if (QApplication::activePopupWidget() == popup) return;  // it stayed open
  }
}

class MenuGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Close && type != QEvent::Hide) || !watched->isWidgetType()) return false;
    const auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow() && window->windowType() != Qt::Popup && QApplication::activePopupWidget())
      guarded("MenuGuard/Close", [&] { closePopupsOf(window); });
    return false;
  }
};

}  // namespace

void popupMenu(QMenu* menu, const QPoint& globalPos, std::string location, std::function<void(QAction*)> chosen) {
  if (!menu) return;
  const QPointer<QWidget> window = ownerWindow(menu);
  // The menu hides before it tells which item was chosen; the command runs after both.
  auto picked = std::make_shared<QPointer<QAction>>();
  QObject::connect(menu, &QMenu::triggered, menu, [picked](QAction* action) { *picked = action; });
  QObject::connect(menu, &QMenu::aboutToHide, menu,
                   [menu, window, picked, location = std::move(location), chosen = std::move(chosen)] {
                     const QPointer<QMenu> gone(menu);
                     QMetaObject::invokeMethod(
                         qApp,
                         [gone, window, picked, location, chosen] {
                           QAction* action = picked->data();
                           *picked = nullptr;
                           if (gone && action && chosen && window && window->isVisible())
                             guarded(location, [&] { chosen(action); });
                           // Not from inside the menu's own events: this call is the application's.
                           delete gone.data();
                         },
                         Qt::QueuedConnection);
                   });
  menu->popup(globalPos);
}

void installMenuGuard() {
  static QPointer<MenuGuard> guard;
  if (!qApp || guard) return;
  guard = new MenuGuard(qApp);
  qApp->installEventFilter(guard);
}

MenuButton::MenuButton(QWidget* parent, std::string location, std::function<QMenu*(QWidget*)> make,
                       std::function<void(QAction*)> chosen)
    : QToolButton(parent), location_(std::move(location)), make_(std::move(make)), chosen_(std::move(chosen)) {}

void MenuButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !make_) {
    QToolButton::mousePressEvent(event);
    return;
  }
  event->accept();
  guarded(location_, [&] {
    QMenu* menu = make_(this);
    if (!menu) return;
    setDown(true);
    connect(menu, &QMenu::aboutToHide, this, [this] { setDown(false); });
    popupMenu(menu, mapToGlobal(rect().bottomLeft()), location_, chosen_);
  });
}

void MenuButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.features |= QStyleOptionToolButton::HasMenu;
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

}  // namespace vnt::ui
