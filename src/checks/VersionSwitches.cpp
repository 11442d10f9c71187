/*
 * Reduces two user choices to one number; unticked outranks any release.
 */
#include "checks/VersionSwitches.h"

#include "checks/CheckContext.h"

namespace vnt {

int AddendumFromOptions(bool ticked, std::string_view release) {
  if (!ticked) return 0;
  return IEquals(TrimText(release), "R2") ? 2 : 1;
}

}  // namespace vnt
