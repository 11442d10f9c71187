#include "analysis/TrailingBlankRepair.h"

#include "checks/CheckContext.h"
#include "core/TextOps.h"

namespace vnt {
namespace {

bool Blank(char c) { return IsWhite(c); }
bool ContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::optional<TrailingBlankRepair> RepairTrailingBlanks(std::string_view line, std::string_view next) {
  if (line.empty() || !Blank(line.back())) return std::nullopt;
  const int level = LevelOf(line);
  const bool continued = IEquals(TagOf(next), "CONC") &&
                         (LevelOf(next) == level + 1 ||
                          ((IEquals(TagOf(line), "CONC") || IEquals(TagOf(line), "CONT")) && LevelOf(next) == level));
  // A line whose blank only separates the tag from an empty value adds nothing to the joined value.
  if (!continued || ValueOf(line).empty()) return TrailingBlankRepair{std::string(TrimRight(line)), std::nullopt};

  // The value the two lines make together is kept: the split moves back to a place between two
  // non-blank characters (or forward, when the line's value has no such place).
  const std::string_view value = ValueOf(line);
  const std::string_view nextValue = ValueOf(next);
  const std::string joined = std::string(value) + std::string(nextValue);
  auto fits = [&](std::size_t p) {
    return p > 0 && p < joined.size() && !Blank(joined[p - 1]) && !Blank(joined[p]) && !ContinuationByte(joined[p]);
  };
  std::size_t split = std::string::npos;
  for (std::size_t p = value.size(); p > 0; --p)
    if (fits(p)) {
      split = p;
      break;
    }
  if (split == std::string::npos)
    for (std::size_t p = value.size() + 1; p < joined.size(); ++p)
      if (fits(p)) {
        split = p;
        break;
      }
  if (split == std::string::npos) return std::nullopt;
  TrailingBlankRepair repair;
  repair.line = std::string(line.substr(0, line.size() - value.size())) + joined.substr(0, split);
  repair.next = std::string(next.substr(0, next.size() - nextValue.size())) + joined.substr(split);
  return repair;
}

}  // namespace vnt
