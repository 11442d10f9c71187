#pragma once
// Test seams: a test changes members of the installed services and puts the former set back.
#include <functional>
#include <utility>

#include "core/Services.h"
#include "FailureWatch.h"

namespace vnt::test {

// Changes members of the set in force; returns the set it replaced, for installServices after.
inline Services ChangeServices(const std::function<void(Services&)>& change) {
  Services changed = *services();
  change(changed);
  return installServices(std::move(changed));
}

// Installs `set` in place of the set in force, keeping the test program's watch on reported
// failures, and its stand-ins for the boxes and the clipboard where `set` has none
// (FailureWatch.h); returns the set it replaced.
inline Services InstallServices(Services set) {
  set.failureReported = services()->failureReported;
  if (!set.showNotice) set.showNotice = KeepNotice;
  if (!set.setClipboard) set.setClipboard = KeepClipboardText;
  return installServices(std::move(set));
}

}  // namespace vnt::test
