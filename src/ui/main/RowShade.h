#pragma once
// The background of a record-table row: the colour array of the owning record's type (the
// header's for the HEAD record), shade by the row's level; nothing (white) for other records,
// levels outside 0..5, and every level but 0 while "colour level 0 only" is set.
#include <QColor>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vnt::ui {

std::optional<QColor> rowShade(std::string_view ownerLine, std::int64_t level);

}  // namespace vnt::ui
