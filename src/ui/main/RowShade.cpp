/*
 * Finds the colours by the third blank-separated field of the owner line, as in "0 @I1@ INDI".
 */
#include "ui/main/RowShade.h"

#include "core/Settings.h"
#include "core/TextOps.h"

namespace vnt::ui {

std::optional<QColor> rowShade(std::string_view ownerLine, std::int64_t level) {
  if (level < 0 || level >= kShades || (level > 0 && NurEbeneNull)) return std::nullopt;
  const std::string_view tag = NthField(ownerLine, " ", 3);
  // HEAD counts only as the second field, as in "0 HEAD", never as the third.
  ShadeArray* shades = IEquals(tag, "HEAD") ? nullptr : ColoursForTag(tag);
  if (!shades && IEquals(NthField(ownerLine, " ", 2), "HEAD")) shades = &FarbeHEAD;
  if (!shades) return std::nullopt;
  return (*shades)[static_cast<std::size_t>(level)];
}

}  // namespace vnt::ui
