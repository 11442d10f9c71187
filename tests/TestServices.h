#pragma once
// Test seams: a test changes members of the installed services and puts the former set back.
#include <functional>
#include <utility>

#include "core/Services.h"

namespace vnt::test {

// Changes members of the set in force; returns the set it replaced, for installServices after.
inline Services ChangeServices(const std::function<void(Services&)>& change) {
  Services changed = *services();
  change(changed);
  return installServices(std::move(changed));
}

// Installs `set` in place of the set in force, keeping the test program's watch on reported
// failures (FailureWatch.h); returns the set it replaced.
inline Services InstallServices(Services set) {
  set.failureReported = services()->failureReported;
  return installServices(std::move(set));
}

}  // namespace vnt::test
