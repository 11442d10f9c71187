#include "ui/platform/PasteGuard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QItemEditorFactory>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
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

bool offersText(const QMimeData* source) {
  return source && !source->formats().isEmpty() && source->hasText();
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

void PasteField::pasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  pasteText(paste::textOf(QGuiApplication::clipboard()->mimeData(mode)));
}

void PasteField::pasteText(const QString& text) {
  if (isReadOnly() || text.isEmpty()) return;
  const QString before = this->text();
  const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
  const qsizetype end = hasSelectedText() ? selectionEnd() : start;
  bool cut = false;
  const QString kept = paste::keptPart(text, std::max<qsizetype>(0, maxLength() - (before.size() - (end - start))), &cut);
  if (!kept.isEmpty()) insert(kept);
  // A field's validator may refuse the text: then nothing was pasted, and nothing is said.
  if (cut && (kept.isEmpty() || this->text() == before.left(start) + kept + before.mid(end))) paste::sayCut(kept.size());
}

void PasteField::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly() || !event->matches(QKeySequence::Paste)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  guarded("TextField/KeyDown", [&] {
    // Ctrl+Shift+Insert pastes the selection where there is one, as the text areas do.
    const bool selection = event->key() == Qt::Key_Insert &&
                           event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                           QGuiApplication::clipboard()->supportsSelection();
    pasteFrom(selection ? QClipboard::Selection : QClipboard::Clipboard);
  });
}

void PasteField::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection where the press put the cursor.
  if (event->button() != Qt::MiddleButton || isReadOnly() || !QGuiApplication::clipboard()->supportsSelection()) {
    QLineEdit::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  guarded("TextField/MouseUp", [&] {
    deselect();
    pasteFrom(QClipboard::Selection);
  });
}

void PasteField::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  guarded("TextField/ConstructContextualMenu", [&] {
    QMenu* menu = createStandardContextMenu();
    // The toolkit's paste item pastes by the rule; its other items stay the toolkit's.
    QAction* pasteItem = nullptr;
    for (QAction* action : menu->actions())
      if (QObject::disconnect(action, SIGNAL(triggered()), this, SLOT(paste())) ||
          QObject::disconnect(action, &QAction::triggered, this, &QLineEdit::paste))
        pasteItem = action;
    popupMenu(menu, event->globalPos(), "TextField/ContextualMenuAction", [this, pasteItem](QAction* chosen) {
      if (chosen && chosen == pasteItem) pasteFrom(QClipboard::Clipboard);
    });
  });
}

void PasteField::dropEvent(QDropEvent* event) {
  // A drag inside the field moves or copies its own text: the toolkit's own.
  if (isReadOnly() || event->source() == this) {
    QLineEdit::dropEvent(event);
    return;
  }
  const QString text = paste::textOf(event->mimeData());
  if (text.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  guarded("TextField/DropObject", [&] {
    // In place of nothing, where it is dropped.
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    pasteText(text);
  });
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
}

}  // namespace vnt::ui
