#include "checks/VersionSwitches.h"

#include "checks/CheckContext.h"

namespace vnt {

RunConfig CurrentRunConfig() {
  RunConfig config;
  config.CheckBy_5_5_1 = CheckBy_5_5_1.load();
  int addendum = CheckAddendum.load();
  config.CheckAddendum = (addendum >= 0 && addendum <= 2) ? addendum : 0;
  return config;
}

int AddendumFromOptions(bool ticked, std::string_view release) {
  if (!ticked) return 0;
  return IEquals(TrimText(release), "R2") ? 2 : 1;
}

}  // namespace vnt
