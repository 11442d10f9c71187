#pragma once
// Findings of an analysis run as typed records, and the thread-safe store a run collects them in.
// The "area|#|category|#|(line N) message" text form is made only where findings are shown or copied.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vnt {

enum class FindingCategory { Error, Note, None /* the closing finding of a run */ };

struct Finding {
  std::string area;
  FindingCategory category = FindingCategory::None;
  int line = 0;  // line number counted from 1; 0 or less: the finding concerns no line
  std::string message;
};

class FindingStore {
 public:
  void add(Finding finding);
  std::size_t size() const;
  // The findings from index `from` on, for a reader that takes what was added since its last pass.
  std::vector<Finding> takeFrom(std::size_t from) const;
  std::vector<Finding> all() const { return takeFrom(0); }
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Finding> findings_;
};

}  // namespace vnt
