#pragma once
// What is typed into an editor that writes into the document (the record table's line editor)
// reaches the document before anything takes or changes it: a job's begin (a load, a save, a
// search, a replace-all, the anonymiser, a walk of the results window), a change made at once (a
// repair, even one chosen in a window that never took the focus from the editor) and a quit's
// question first write what every open editor holds. GUI thread only.
#include <functional>

class QObject;

namespace vnt::ui {

// `commit` writes what the open editor of `owner` holds and closes it; it returns false when the
// editor keeps text it could not write (a job holds the document). Dropped when `owner` goes.
void addOpenEdits(QObject* owner, std::function<bool()> commit);

// Writes what every open editor holds; false when one keeps text it could not write.
bool commitOpenEdits();

}  // namespace vnt::ui
