#include "ui/platform/CopyCommand.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

void copyFrom(QWidget* focus) {
  if (auto* source = dynamic_cast<CopySource*>(focus)) {
    source->copySelection();
  } else if (auto* field = qobject_cast<QLineEdit*>(focus)) {
    field->copy();  // nothing for a password field
  } else if (auto* area = qobject_cast<QTextEdit*>(focus)) {
    area->copy();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
    plain->copy();
  } else if (auto* view = qobject_cast<QAbstractItemView*>(focus)) {
    // As the list's own copy key does: its current cell, whole.
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) setClipboardText(current.data(Qt::DisplayRole).toString());
  }
}

}  // namespace vnt::ui
