#include "ui/platform/PasteGuard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace vnt::ui {
namespace {

// The field that a paste into `object` would change: an editable line field, or an editable text
// area whose keys (the area itself) or whose mouse (its viewport) `object` takes.
bool changedByPaste(QObject* object) {
  if (auto* line = qobject_cast<QLineEdit*>(object)) return !line->isReadOnly();
  auto* area = qobject_cast<QAbstractScrollArea*>(object);
  if (!area) {
    auto* viewport = qobject_cast<QWidget*>(object);
    area = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!area || area->viewport() != viewport) return false;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(area)) return plain->textInteractionFlags() & Qt::TextEditable;
  if (auto* rich = qobject_cast<QTextEdit*>(area)) return rich->textInteractionFlags() & Qt::TextEditable;
  return false;
}

class PasteGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->matches(QKeySequence::Paste) || !changedByPaste(watched)) return false;
      // Ctrl+Shift+Insert pastes the selection where there is one, as the text areas do.
      const bool selection = key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                             QGuiApplication::clipboard()->supportsSelection();
      return pasteOffersNothing(selection ? QClipboard::Selection : QClipboard::Clipboard);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      // The middle button pastes the selection on its release.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
        return false;
      return changedByPaste(watched) && pasteOffersNothing(QClipboard::Selection);
    }
    return false;
  }
};

}  // namespace

bool pasteOffersNothing(QClipboard::Mode mode) {
  const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
  return !source || source->formats().isEmpty();
}

void installPasteGuard() {
  static QPointer<PasteGuard> guard;
  if (!qApp || guard) return;
  guard = new PasteGuard(qApp);
  qApp->installEventFilter(guard);
}

}  // namespace vnt::ui
