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

#include <algorithm>
#include <optional>
#include <string>

#include "core/Notices.h"
#include "core/TextTable.h"
#include "platform/PostCall.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {
namespace {

// The editable line field or text area that a paste into `object` would change: the field or area
// itself (its keys) or the viewport of an area (its mouse); null for anything else.
QWidget* changedByPaste(QObject* object) {
  if (auto* line = qobject_cast<QLineEdit*>(object)) return line->isReadOnly() ? nullptr : line;
  auto* area = qobject_cast<QAbstractScrollArea*>(object);
  if (!area) {
    auto* viewport = qobject_cast<QWidget*>(object);
    area = viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
    if (!area || area->viewport() != viewport) return nullptr;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
    return plain->textInteractionFlags() & Qt::TextEditable ? plain : nullptr;
  if (auto* rich = qobject_cast<QTextEdit*>(area)) return rich->textInteractionFlags() & Qt::TextEditable ? rich : nullptr;
  return nullptr;
}

// The text cursor of a text area, and the area's document.
QTextCursor cursorOf(QWidget* area) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(area)) return plain->textCursor();
  return static_cast<QTextEdit*>(area)->textCursor();
}

// How many characters a paste may put into `field` in place of its selection.
qsizetype roomIn(QWidget* field) {
  if (auto* line = qobject_cast<QLineEdit*>(field))
    return std::max<qsizetype>(0, line->maxLength() - (line->text().size() - line->selectedText().size()));
  const QTextCursor cursor = cursorOf(field);
  // Positions, as the document counts them: a line end is one, and one more ends the document.
  const qsizetype held = cursor.document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
  return std::max<qsizetype>(0, kTextAreaLength - held);
}

// A middle click pastes where it lands, in place of nothing: the field moves its cursor there first,
// as it would itself.
void placeCursor(QWidget* field, QPoint viewportPoint) {
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->deselect();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
    plain->setTextCursor(plain->cursorForPosition(viewportPoint));
  } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
    rich->setTextCursor(rich->cursorForPosition(viewportPoint));
  }
}

// When the text of `mode` is longer than `field` holds, inserts what it holds and says so, and
// returns true; a text that fits is left to the field's own paste (false).
bool pasteCut(QWidget* field, QClipboard::Mode mode) {
  const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
  if (!source || !source->hasText()) return false;
  const qsizetype room = roomIn(field);
  QString text = source->text();
  if (text.size() <= room) return false;
  text.truncate(room);
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);  // never half a character
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    line->insert(text);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
    plain->insertPlainText(text);
    plain->ensureCursorVisible();
  } else if (auto* rich = qobject_cast<QTextEdit*>(field)) {
    rich->insertPlainText(text);
    rich->ensureCursorVisible();
  }
  // After the paste's event, so that no box opens inside it.
  platform::postCall(qApp, [kept = text.size()] {
    guarded("PasteGuard/Cut", [&] { hinweis(WithVars(Text(681), std::to_string(kept))); });
  });
  return true;
}

// Whether the guard takes the paste of `mode` into `field` (an editable field or area): refused
// when the source offers nothing, done here when it must be cut.
bool takePaste(QWidget* field, QClipboard::Mode mode) {
  if (pasteOffersNothing(mode)) return true;
  return pasteCut(field, mode);
}

class PasteGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (!key->matches(QKeySequence::Paste)) return false;
      QWidget* field = changedByPaste(watched);
      if (!field) return false;
      // Ctrl+Shift+Insert pastes the selection where there is one, as the text areas do.
      const bool selection = key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                             QGuiApplication::clipboard()->supportsSelection();
      return guardedOr("PasteGuard/Key", true, [&] { return takePaste(field, selection ? QClipboard::Selection : QClipboard::Clipboard); });
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      // The middle button pastes the selection on its release.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
      QWidget* field = changedByPaste(watched);
      if (!field || !static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint())) return false;
      return guardedOr("PasteGuard/Mouse", true, [&] {
        if (pasteOffersNothing(QClipboard::Selection)) return true;
        placeCursor(field, mouse->position().toPoint());
        return pasteCut(field, QClipboard::Selection);
      });
    }
    return false;
  }
};

}  // namespace

bool pasteOffersNothing(QClipboard::Mode mode) {
  const QMimeData* source = QGuiApplication::clipboard()->mimeData(mode);
  return !source || source->formats().isEmpty();
}

void pasteInto(QWidget* field) {
  QWidget* editable = changedByPaste(field);
  if (!editable || takePaste(editable, QClipboard::Clipboard)) return;
  if (auto* line = qobject_cast<QLineEdit*>(field)) line->paste();
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) plain->paste();
  else if (auto* rich = qobject_cast<QTextEdit*>(field)) rich->paste();
}

void installPasteGuard() {
  static QPointer<PasteGuard> guard;
  if (!qApp || guard) return;
  guard = new PasteGuard(qApp);
  qApp->installEventFilter(guard);
}

}  // namespace vnt::ui
