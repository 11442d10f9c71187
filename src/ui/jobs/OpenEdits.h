#pragma once
// What is typed into an editor that writes into the document (the record table's line editor)
// reaches the document before anything takes or changes it: a job's begin (a load, a save, a
// search, a replace-all, the anonymiser, a walk of the results window) and a quit's question first
// write what every open editor holds. A change made at once (a repair) needs no such step: it is
// chosen in another window, and the editor is written and closed when its own window loses the
// focus. GUI thread only.
#include <functional>

class QObject;

namespace vnt::ui {

// `commit` writes what the open editor of `owner` holds and closes it; it returns false when the
// editor keeps text it could not write (a job holds the document). Dropped when `owner` goes.
void addOpenEdits(QObject* owner, std::function<bool()> commit);

// Writes what every open editor holds; false when one keeps text it could not write.
bool commitOpenEdits();

}  // namespace vnt::ui
