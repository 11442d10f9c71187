#pragma once
// The program's named pictures (language flags, tool-button icons, the logo) and its two
// splitter cursors. Each picture is opened once by its resource name and kept; a picture that
// cannot be opened comes back null and is tried again on the next call. GUI thread only.
#include <QCursor>
#include <QImage>
#include <optional>
#include <string_view>

namespace vnt::ui {

// The picture of a resource name ("button_de", "Head", "Varnolt", ...); null when it is missing.
const QImage& picture(std::string_view resourceName);

const QImage& button_de();
const QImage& logoPicture();

// The splitter cursor: none is supplied, so a canvas given one keeps the ordinary pointer.
const std::optional<QCursor>& splitterCursor();

}  // namespace vnt::ui
