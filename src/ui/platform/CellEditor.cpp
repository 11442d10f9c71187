#include "ui/platform/CellEditor.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>

#include "core/Notices.h"
#include "core/TextTable.h"
#include "platform/PostCall.h"
#include "ui/platform/Guard.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

bool fitsLineEditor(const QString& value) {
  static const int editorLength = QLineEdit().maxLength();
  return value.size() <= editorLength;
}

QLineEdit* newCellEditor(QWidget* parent, const QModelIndex& index, int refusal, const char* location) {
  if (!fitsLineEditor(index.data(Qt::EditRole).toString())) {
    // After the edit request has ended, so that no box opens inside it.
    platform::postCall(parent, [refusal, location] { guarded(location, [refusal] { hinweis(Text(refusal)); }); });
    return nullptr;
  }
  // The field of the one paste rule: a paste of any kind takes at most what it holds.
  auto* editor = new PasteField(parent);
  editor->setFrame(false);
  return editor;
}

void commitCellEditor(const QLineEdit* editor, QAbstractItemModel* model, const QModelIndex& index) {
  const QString text = editor->text();
  if (text == index.data(Qt::EditRole).toString()) return;
  model->setData(index, text, Qt::EditRole);
}

bool editGoesOnThrough(const QObject* editor, const QEvent* event) {
  const auto* field = qobject_cast<const QWidget*>(editor);
  if (!field || event->type() != QEvent::FocusOut) return false;
  // The box is the modal window while it shows, and the active one once it has the keys.
  for (const QWidget* box : {QApplication::activeModalWidget(), QApplication::activeWindow()})
    if (box && box != field->window() && isNoticeBox(box)) return true;
  return false;
}

}  // namespace vnt::ui
