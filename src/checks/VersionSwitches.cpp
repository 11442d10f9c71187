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

DeclaredVersions ReadDeclaredVersions(const LineTable& lines) {
  DeclaredVersions result;
  bool inGedc = false;
  bool versSeen = false;
  bool inAddendum = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    int level = LevelOf(line);
    if (level <= 0) break;
    std::string_view tag = TagOf(line);
    if (level == 1) {
      inGedc = IEquals(tag, "GEDC");
      inAddendum = false;
      continue;
    }
    if (!inGedc) continue;
    if (level == 2) {
      inAddendum = false;
      if (!versSeen && IEquals(tag, "VERS")) {
        versSeen = true;
        result.gedcomVersion = std::string(TrimText(NthField(line, "VERS ", 2)));
        // The addendum is declared on the line right below the version.
        if (i + 1 < lines.size() && LevelOf(lines[i + 1]) == 3 &&
            IEquals(TagOf(lines[i + 1]), "_ADDENDUM") &&
            result.gedcomVersion == "5.5.1") {
          result.addendum = true;
          result.addendumRelease = 1;
          inAddendum = true;
          ++i;
        }
      }
      continue;
    }
    if (inAddendum && level == 4 && IEquals(tag, "VERS")) {
      std::string_view release = TrimText(NthField(line, "VERS ", 2));
      result.addendumRelease = (release.size() >= 2 && IEquals(release.substr(0, 2), "R2")) ? 2 : 1;
      inAddendum = false;
    }
  }
  return result;
}

}  // namespace vnt
