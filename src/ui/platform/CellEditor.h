#pragma once
// The one-line editor of a view's cell holds the cell's value whole or does not open, and writes
// back only what was changed in it. A line editor cuts a longer text (and would freeze on a far
// longer one), so an edit ended with Return would write the cut text in place of the whole: such a
// value is refused with a notice and stays as it is. GUI thread only.
#include <QString>

class QAbstractItemModel;
class QEvent;
class QLineEdit;
class QObject;
class QModelIndex;
class QWidget;

namespace vnt::ui {

// The notice for a text too long to be edited in its cell (a line of the main table has its own).
inline constexpr int kTextTooLongToEdit = 685;

// Whether a cell's line editor holds `value` whole.
bool fitsLineEditor(const QString& value);

// A line editor without frame for the cell `index` (its edit role's value), or null when that value
// is longer than the editor holds: notice `refusal` (a text number) then follows once the edit
// request has ended, a failure of it reported at `location`.
QLineEdit* newCellEditor(QWidget* parent, const QModelIndex& index, int refusal, const char* location);

// Writes the text of `editor` into the cell `index` of `model`, unless the cell holds that text
// already: an edit that changed nothing writes nothing and marks nothing changed.
void commitCellEditor(const QLineEdit* editor, QAbstractItemModel* model, const QModelIndex& index);

// Whether `event`, sent to the cell editor `editor`, is its losing the keys to a notice box (a cut
// paste's, a worker's): a notice never ends an edit, so the delegate neither writes nor closes the
// editor then; after the box the editor has the keys again, Escape drops the whole edit and Return
// keeps it. Every delegate that makes a cell editor asks this first in its event filter. A
// question or a file dialog still ends the edit as the toolkit does, writing what was typed.
bool editGoesOnThrough(const QObject* editor, const QEvent* event);

}  // namespace vnt::ui
