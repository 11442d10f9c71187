#include "ui/platform/PasteGuard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <string>

#include "core/Notices.h"
#include "core/TextTable.h"
#include "platform/PostCall.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/Guard.h"

namespace vnt::ui {

namespace paste {

namespace {
// The name under which a program offers its text as UTF-8 bytes.
const QString& utf8Name() {
  static const QString name = QStringLiteral("text/plain;charset=utf-8");
  return name;
}
}  // namespace

bool offersText(const QMimeData* source) {
  // Under every name the toolkit's own line field takes text: text/plain (or URLs) and the UTF-8 name.
  return source && !source->formats().isEmpty() && (source->hasText() || source->hasFormat(utf8Name()));
}

QString textOf(const QMimeData* source) { return offersText(source) ? source->text() : QString(); }

QString keptPart(const QString& text, qsizetype room, bool* cut) {
  *cut = text.size() > room;
  if (!*cut) return text;
  // Whether a character ends at the cut depends on the characters before it and the next few
  // (a flag's pair counts back to the run's start): the text's start a little past the cut is
  // enough, however long the rest.
  QString head = text.left(room + 64);
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
  characters.setPosition(room);
  if (!characters.isAtBoundary()) characters.toPreviousBoundary();
  head.truncate(std::max<qsizetype>(0, characters.position()));
  return head;
}

QString keptText(const QMimeData* source, qsizetype room, bool* cut) {
  *cut = false;
  if (!offersText(source)) return {};
  // The text as UTF-8 bytes, where the source offers it under that name (as GTK programs do): the
  // toolkit hands those over as they are. Everything else (the program's own texts, a text whose
  // owner names no charset, as the toolkit's own programs offer theirs: text/plain, on X11 also
  // UTF8_STRING, STRING and TEXT) as the toolkit's text, which it turns into characters whole.
  QByteArray utf8;
  if (source->formats().contains(utf8Name())) utf8 = source->data(utf8Name());
  if (utf8.isEmpty()) return keptPart(source->text(), room, cut);
  // Each character the field may take, and the few after it that decide where a character ends,
  // comes from at most three bytes: the rest is never turned into characters.
  const qsizetype enough = 3 * (std::max<qsizetype>(0, room) + 72);
  if (utf8.size() <= enough) {
    if (utf8.endsWith('\0')) utf8.chop(1);
    return keptPart(QString::fromUtf8(utf8), room, cut);
  }
  return keptPart(QString::fromUtf8(QByteArrayView(utf8).first(enough)), room, cut);
}

void sayCut(qsizetype kept) {
  // After the paste's event, so that no box opens inside it.
  platform::postCall(qApp, [kept] {
    guarded("Paste/Cut", [&] { hinweis(WithVars(Text(681), std::to_string(kept))); });
  });
}

qsizetype roomInArea(const QTextCursor& cursor) {
  // Positions, as the document counts them: a line end is one, and one more ends the document.
  const qsizetype held = cursor.document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
  return std::max<qsizetype>(0, kTextAreaLength - held);
}

}  // namespace paste

namespace {

// The rule for a one-line field, a PasteField or one the toolkit made (the file dialogs' name).

// How many characters a paste may put into `field` in place of its selection.
qsizetype roomIn(const QLineEdit& field) {
  const qsizetype selected = field.hasSelectedText() ? field.selectionLength() : 0;
  return std::max<qsizetype>(0, field.maxLength() - (field.text().size() - selected));
}

// Puts `kept`, what a paste kept, in place of the selection; `cut` says whether the paste was cut.
void insertKept(QLineEdit& field, const QString& kept, bool cut) {
  const QString before = field.text();
  const qsizetype start = field.hasSelectedText() ? field.selectionStart() : field.cursorPosition();
  const qsizetype end = field.hasSelectedText() ? field.selectionEnd() : start;
  if (!kept.isEmpty()) field.insert(kept);
  // A field's validator may refuse the text: then nothing was pasted, and nothing is said.
  if (cut && (kept.isEmpty() || field.text() == before.left(start) + kept + before.mid(end))) paste::sayCut(kept.size());
}

void pasteTextInto(QLineEdit& field, const QString& text) {
  if (field.isReadOnly() || text.isEmpty()) return;
  bool cut = false;
  const QString kept = paste::keptPart(text, roomIn(field), &cut);
  insertKept(field, kept, cut);
}

// A source that brings no text, or an empty one, changes nothing.
void pasteSourceInto(QLineEdit& field, const QMimeData* source) {
  if (field.isReadOnly()) return;
  bool cut = false;
  const QString kept = paste::keptText(source, roomIn(field), &cut);
  if (kept.isEmpty() && !cut) return;
  insertKept(field, kept, cut);
}

void pasteClipboardInto(QLineEdit& field, QClipboard::Mode mode) {
  pasteSourceInto(field, QGuiApplication::clipboard()->mimeData(mode));
}

// Whether `event` was a paste key, which it then pasted.
bool pasteKey(QLineEdit& field, QKeyEvent* event) {
  if (field.isReadOnly() || !event->matches(QKeySequence::Paste)) return false;
  event->accept();
  guarded("TextField/KeyDown", [&] {
    // Ctrl+Shift+Insert pastes the selection where there is one, as the text areas do.
    const bool selection = event->key() == Qt::Key_Insert &&
                           event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           QGuiApplication::clipboard()->supportsSelection();
    pasteClipboardInto(field, selection ? QClipboard::Selection : QClipboard::Clipboard);
  });
  return true;
}

// Whether `event` was the middle button's release, which pastes the selection where the press put
// the cursor.
bool pasteMiddle(QLineEdit& field, QMouseEvent* event) {
  if (event->button() != Qt::MiddleButton || field.isReadOnly() || !QGuiApplication::clipboard()->supportsSelection())
    return false;
  event->accept();
  guarded("TextField/MouseUp", [&] {
    field.deselect();
    pasteClipboardInto(field, QClipboard::Selection);
  });
  return true;
}

// The toolkit's menu of a line field, item for item, in the toolkit's words. The toolkit's own
// reads the whole clipboard text to decide whether its paste item is on: a clipboard of many
// megabytes was read once to open the menu and again to paste. Here the item is on when the
// clipboard offers text, which its formats say without reading it.
QMenu* lineFieldMenu(QLineEdit& field, QAction** pasteItem) {
  auto* menu = new QMenu(&field);
  menu->setObjectName(QStringLiteral("qt_edit_menu"));
  const bool shortcuts = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
  const auto item = [&](const char* caption, QKeySequence::StandardKey key, const char* icon, bool enabled) {
    QString text = QLineEdit::tr(caption);
    if (shortcuts && key != QKeySequence::UnknownKey) text += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(text);
    action->setEnabled(enabled);
    action->setObjectName(QString::fromLatin1(icon));
    if (const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon)); !themed.isNull()) action->setIcon(themed);
    return action;
  };
  const bool editable = !field.isReadOnly();
  const bool selected = field.hasSelectedText() && field.echoMode() == QLineEdit::Normal;
  if (editable) {
    QObject::connect(item("&Undo", QKeySequence::Undo, "edit-undo", field.isUndoAvailable()), &QAction::triggered, &field, &QLineEdit::undo);
    QObject::connect(item("&Redo", QKeySequence::Redo, "edit-redo", field.isRedoAvailable()), &QAction::triggered, &field, &QLineEdit::redo);
    menu->addSeparator();
    QObject::connect(item("Cu&t", QKeySequence::Cut, "edit-cut", selected), &QAction::triggered, &field, &QLineEdit::cut);
  }
  QObject::connect(item("&Copy", QKeySequence::Copy, "edit-copy", selected), &QAction::triggered, &field, &QLineEdit::copy);
  if (editable) {
    *pasteItem = item("&Paste", QKeySequence::Paste, "edit-paste", paste::offersText(QGuiApplication::clipboard()->mimeData()));
    QObject::connect(item("Delete", QKeySequence::UnknownKey, "edit-delete", field.hasSelectedText()), &QAction::triggered, &field,
                     [&field] { field.del(); });
  }
  menu->addSeparator();
  QObject::connect(item("Select All", QKeySequence::SelectAll, "edit-select-all", !field.text().isEmpty() && field.selectionLength() != field.text().size()),
                   &QAction::triggered, &field, &QLineEdit::selectAll);
  return menu;
}

void fieldMenu(QLineEdit& field, QContextMenuEvent* event) {
  event->accept();
  guarded("TextField/ConstructContextualMenu", [&] {
    QAction* pasteItem = nullptr;
    QMenu* menu = lineFieldMenu(field, &pasteItem);
    popupMenu(menu, event->globalPos(), "TextField/ContextualMenuAction", [field = QPointer<QLineEdit>(&field), pasteItem](QAction* chosen) {
      if (field && chosen && chosen == pasteItem) pasteClipboardInto(*field, QClipboard::Clipboard);
    });
  });
}

// Whether `event` was a drop from elsewhere, which it then pasted; a drag inside the field moves
// or copies its own text: the toolkit's own.
bool pasteDrop(QLineEdit& field, QDropEvent* event) {
  if (field.isReadOnly() || event->source() == &field) return false;
  guarded("TextField/DropObject", [&] {
    // In place of nothing, where it is dropped.
    bool cut = false;
    const QString kept =
        paste::keptText(event->mimeData(), std::max<qsizetype>(0, field.maxLength() - field.text().size()), &cut);
    if (kept.isEmpty() && !cut) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
    field.setCursorPosition(field.cursorPositionAt(event->position().toPoint()));
    insertKept(field, kept, cut);
  });
  return true;
}

}  // namespace

void PasteField::pasteFrom(QClipboard::Mode mode) { pasteClipboardInto(*this, mode); }

void PasteField::pasteText(const QString& text) { pasteTextInto(*this, text); }

void PasteField::keyPressEvent(QKeyEvent* event) {
  if (!pasteKey(*this, event)) QLineEdit::keyPressEvent(event);
}

void PasteField::mouseReleaseEvent(QMouseEvent* event) {
  if (!pasteMiddle(*this, event)) QLineEdit::mouseReleaseEvent(event);
}

void PasteField::contextMenuEvent(QContextMenuEvent* event) { fieldMenu(*this, event); }

void PasteField::dropEvent(QDropEvent* event) {
  if (!pasteDrop(*this, event)) QLineEdit::dropEvent(event);
}

namespace {

// The item views' own line editors, as PasteFields; every other editor as the toolkit makes it.
class PasteEditorFactory : public QItemEditorFactory {
 public:
  explicit PasteEditorFactory(const QItemEditorFactory* standard) : standard_(standard) {}
  QWidget* createEditor(int userType, QWidget* parent) const override {
    // The toolkit edits in a line field every type whose value it puts in a field's text.
    if (standard_->valuePropertyName(userType) != "text") return standard_->createEditor(userType, parent);
    auto* field = new PasteField(parent);
    field->setFrame(field->style()->styleHint(QStyle::SH_ItemView_DrawDelegateFrame, nullptr, field));
    return field;
  }
  QByteArray valuePropertyName(int userType) const override { return standard_->valuePropertyName(userType); }

 private:
  const QItemEditorFactory* standard_;
};

// The rule on a line field the toolkit made, by its events.
class FieldRule : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
        return pasteKey(*field, static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonRelease:
        return pasteMiddle(*field, static_cast<QMouseEvent*>(event));
      case QEvent::ContextMenu:
        fieldMenu(*field, static_cast<QContextMenuEvent*>(event));
        return true;
      case QEvent::Drop:
        return pasteDrop(*field, static_cast<QDropEvent*>(event));
      default:
        return false;
    }
  }
};

// The toolkit's own file dialog (where the platform offers none of its own, or the program asks for
// the toolkit's) has a name field of the toolkit's making: as the dialog shows, its name field
// takes the rule. A platform's own dialog is out of the program's reach.
class FileDialogRule : public QObject {
 public:
  explicit FileDialogRule(QObject* parent) : QObject(parent), fieldRule_(new FieldRule(this)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    if (auto* dialog = qobject_cast<QFileDialog*>(watched))
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->installEventFilter(fieldRule_);  // once: a second install replaces the first
    return false;
  }

 private:
  FieldRule* fieldRule_;
};

}  // namespace

void pasteInto(QWidget* focus) {
  if (auto* field = qobject_cast<PasteField*>(focus)) {
    field->pasteFrom(QClipboard::Clipboard);
  } else if (auto* plain = dynamic_cast<PasteArea<QPlainTextEdit>*>(focus)) {
    plain->paste();
  } else if (auto* rich = dynamic_cast<PasteArea<QTextEdit>*>(focus)) {
    rich->paste();
  }
}

void installPasteGuard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The toolkit's own factory lives as long as the program; the new one is the toolkit's to delete.
  QItemEditorFactory::setDefaultFactory(new PasteEditorFactory(QItemEditorFactory::defaultFactory()));
  if (qApp) qApp->installEventFilter(new FileDialogRule(qApp));
}

}  // namespace vnt::ui
