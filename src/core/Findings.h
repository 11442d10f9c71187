#pragma once
// Findings of an analysis run as typed records, and the thread-safe store a run collects them in.
// The "area|#|category|#|(line N) message" text form is made only where findings are shown or copied.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextTable.h"

namespace vnt {

enum class FindingCategory { Error, Note, None /* the closing finding of a run */ };

struct Finding {
  std::string area;
  FindingCategory category = FindingCategory::None;
  int line = 0;  // line number counted from 1; 0 or less: the finding concerns no line
  std::string message;

  bool operator==(const Finding&) const = default;
};

class FindingStore {
 public:
  void add(Finding finding);
  std::size_t size() const;
  // The findings from index `from` on, for a reader that takes what was added since its last pass.
  std::vector<Finding> takeFrom(std::size_t from) const;
  std::vector<Finding> all() const { return takeFrom(0); }
  std::size_t count(FindingCategory category) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Finding> findings_;
};

// The text form of a finding: area, "|#|", the category word (text 63 for an error, text 66 for a
// note, nothing for the closing finding), "|#|", for a line above 0 "(" text 67 " " line ") ", and
// the message. The words come from `texts` (a run's copy) or from the current language.
std::string FindingText(const Finding& finding);
std::string FindingText(const Finding& finding, const TextList& texts);

// The category a category word stands for: text 63 an error, text 66 a note, empty the closing
// finding. Any other word counts as a note (it was not given as an error).
FindingCategory CategoryFromText(std::string_view category);

// The finding recorder. Records only while the analysis results window is open
// (AnalysefensterOffen): from the moment it closes, findings are dropped. The finding goes to
// the store registered with SetCurrentFindingStore (the results window's), or nowhere.
void MeldungHinzu(std::string_view area, std::string_view category, int line, std::string_view text);
// The same into a given store (a run's own), whatever the window flag: a run is stopped by its token.
void MeldungHinzu(FindingStore& store, std::string_view area, std::string_view category, int line,
                  std::string_view text);

// The store that the four-argument MeldungHinzu writes into. The owner registers it while the
// results window is open and registers nullptr before the store goes away; that call waits until
// no recorder is writing into the old store.
void SetCurrentFindingStore(FindingStore* store);
FindingStore* CurrentFindingStore();

}  // namespace vnt
