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
const QImage& Picture(std::string_view resourceName);

const QImage& button_de();
const QImage& button_us();
const QImage& button_es();
const QImage& button_fr();
const QImage& button_it();
const QImage& button_nl();
const QImage& button_pl();
const QImage& button_pt();
const QImage& button_ru();
const QImage& button_tr();
const QImage& Head();
const QImage& Check();
const QImage& Convert();
const QImage& Personen();
const QImage& Lupe_Button();
const QImage& Varnolt();

// The splitter cursors: none is supplied, so a canvas given one keeps the ordinary pointer.
const std::optional<QCursor>& Schieber();
const std::optional<QCursor>& Schieber2();

}  // namespace vnt::ui
