#include "ui/platform/ShownText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTextDocumentFragment>

#include "ui/platform/ContextMenu.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

void ShownTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  const QVariant shown = index.data(ShownTextRole);
  if (!shown.isValid()) {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(option->text);
    return;
  }
  // As the toolkit's delegate fills it (these views show no icons and no check boxes), but with
  // the cut text: the display role would turn the whole line into a QString at every paint.
  QVariant value = index.data(Qt::FontRole);
  if (value.isValid() && !value.isNull()) {
    option->font = qvariant_cast<QFont>(value).resolve(option->font);
    option->fontMetrics = QFontMetrics(option->font);
  }
  value = index.data(Qt::TextAlignmentRole);
  if (value.isValid() && !value.isNull()) option->displayAlignment = Qt::Alignment(value.toInt());
  value = index.data(Qt::ForegroundRole);
  if (value.canConvert<QBrush>()) option->palette.setBrush(QPalette::Text, qvariant_cast<QBrush>(value));
  option->index = index;
  option->features |= QStyleOptionViewItem::HasDisplay;
  option->text = displayText(shown, option->locale);
  option->backgroundBrush = qvariant_cast<QBrush>(index.data(Qt::BackgroundRole));
  option->styleObject = nullptr;
}

QString wholeSelection(const QTextDocument& document, int start, int end, const std::vector<CutMark>& marks) {
  QString text;
  const auto part = [&](int from, int to) {
    if (to <= from) return;
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    text += cursor.selection().toPlainText();
  };
  int from = start;
  for (const CutMark& mark : marks) {
    if (mark.position < start || mark.position >= end) continue;
    part(from, mark.position);
    text += toQString(mark.whole).mid(mark.shown);
    from = mark.position + 1;
  }
  part(from, end);
  return text;
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  guarded("Label/Paint", [&] {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
  });
}

void WholeCopyField::showText(std::string_view utf8) {
  bool cut = false;
  const QString shown = shownFieldText(utf8, &cut);
  whole_ = cut ? std::string(utf8) : std::string();
  shown_ = cut ? shown.size() - 1 : -1;
  setText(shown);
  // A value is read from its start: setText leaves the cursor, and the view, at its end.
  setCursorPosition(0);
}

QString WholeCopyField::selectedWholeText() const {
  if (!hasSelectedText()) return {};
  const int start = selectionStart();
  const int end = start + selectionLength();
  if (shown_ < 0 || end <= shown_) return selectedText();
  // The field shows the value's start unchanged: from the selection's start on, it is the value's.
  return toQString(whole_).mid(start);
}

void WholeCopyField::copyWhole() const {
  if (hasSelectedText() && echoMode() == Normal) setClipboardText(selectedWholeText());
}

void WholeCopyField::toSelectionClipboard() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (shown_ >= 0 && hasSelectedText() && clipboard && clipboard->supportsSelection())
    clipboard->setText(selectedWholeText(), QClipboard::Selection);
}

void WholeCopyField::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    guarded("TextField/KeyDown", [&] { copyWhole(); });
    event->accept();
    return;
  }
  const int start = selectionStart();
  const int length = selectionLength();
  QLineEdit::keyPressEvent(event);
  // A selection the keys changed goes to the selection clipboard as a mouse's does.
  if (selectionStart() != start || selectionLength() != length)
    guarded("TextField/KeyDown", [&] { toSelectionClipboard(); });
}

void WholeCopyField::contextMenuEvent(QContextMenuEvent* event) {
  guarded("TextField/ConstructContextualMenu", [&] {
    QMenu* menu = createStandardContextMenu();
    // The toolkit's copy item copies the selection as the menu opened on it, the value whole.
    QAction* copyItem = nullptr;
    if (hasSelectedText())
      for (QAction* action : menu->actions())
        if (QObject::disconnect(action, SIGNAL(triggered()), this, SLOT(copy())) ||
            QObject::disconnect(action, &QAction::triggered, this, &QLineEdit::copy))
          copyItem = action;
    popupMenu(menu, event->globalPos(), "TextField/ContextualMenuAction",
              [copyItem, text = selectedWholeText()](QAction* chosen) {
                if (chosen == copyItem) setClipboardText(text);
              });
  });
  event->accept();
}

void WholeCopyField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  guarded("TextField/MouseUp", [&] { toSelectionClipboard(); });
}

void WholeCopyField::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  guarded("TextField/MouseUp", [&] { toSelectionClipboard(); });
}

}  // namespace vnt::ui
