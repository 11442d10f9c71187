#include "core/Findings.h"

namespace vnt {

void FindingStore::add(Finding finding) {
  std::lock_guard lock(mutex_);
  findings_.push_back(std::move(finding));
}

std::size_t FindingStore::size() const {
  std::lock_guard lock(mutex_);
  return findings_.size();
}

std::vector<Finding> FindingStore::takeFrom(std::size_t from) const {
  std::lock_guard lock(mutex_);
  if (from >= findings_.size()) return {};
  return {findings_.begin() + static_cast<std::ptrdiff_t>(from), findings_.end()};
}

void FindingStore::clear() {
  std::lock_guard lock(mutex_);
  findings_.clear();
}

}  // namespace vnt
