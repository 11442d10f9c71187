#include "ui/jobs/OpenEdits.h"

#include <QObject>
#include <QPointer>

#include <utility>
#include <vector>

namespace vnt::ui {

namespace {
struct Entry {
  QPointer<QObject> owner;
  std::function<bool()> commit;
};
std::vector<Entry>& entries() {
  static std::vector<Entry> all;
  return all;
}
}  // namespace

void addOpenEdits(QObject* owner, std::function<bool()> commit) {
  entries().push_back(Entry{owner, std::move(commit)});
}

bool commitOpenEdits() {
  std::erase_if(entries(), [](const Entry& entry) { return !entry.owner; });
  // A commit may register or drop editors (a window's end): it runs on a copy.
  const std::vector<Entry> now = entries();
  bool allWritten = true;
  for (const Entry& entry : now)
    if (entry.owner && !entry.commit()) allWritten = false;
  return allWritten;
}

}  // namespace vnt::ui
