/*
 * Hands out pictures by name from one cache that the named functions share through Picture().
 * Flags are drawn by ButtonFlag(), while the other pictures are loaded from the Qt resources. The
 * two cursor functions return an empty optional.
 */
#include "ui/main/NamedPictures.h"

#include <map>
#include <string>

#include "core/FlagPicture.h"

namespace vnt::ui {

const QImage& Picture(std::string_view resourceName) {
  // Entries of a std::map never move, so a reference returned earlier stays valid while other
  // names are added. A retry fills the same QImage, so even a reference to a null picture shows
  // the later result.
  static std::map<std::string, QImage, std::less<>> kept;
  auto it = kept.find(resourceName);
  if (it == kept.end()) it = kept.emplace(std::string(resourceName), QImage()).first;
  // "button_de" starts with the seven characters "button_" and goes to ButtonFlag(); "Head" is
  // read from ":/pictures/Head".
  if (it->second.isNull()) {
    // Flags are drawn by the language code; the icons and the logo are resources of the program.
    if (resourceName.substr(0, 7) == "button_") it->second = ButtonFlag(resourceName);
    else it->second = QImage(QStringLiteral(":/pictures/") + QString::fromUtf8(resourceName.data(), static_cast<qsizetype>(resourceName.size())));
  }
  return it->second;
}

const QImage& button_de() { return Picture("button_de"); }
const QImage& button_us() { return Picture("button_us"); }
const QImage& button_es() { return Picture("button_es"); }
const QImage& button_fr() { return Picture("button_fr"); }
const QImage& button_it() { return Picture("button_it"); }
const QImage& button_nl() { return Picture("button_nl"); }
const QImage& button_pl() { return Picture("button_pl"); }
const QImage& button_pt() { return Picture("button_pt"); }
const QImage& button_ru() { return Picture("button_ru"); }
const QImage& button_tr() { return Picture("button_tr"); }
const QImage& Head() { return Picture("Head"); }
const QImage& Check() { return Picture("Check"); }
const QImage& Convert() { return Picture("Convert"); }
const QImage& Personen() { return Picture("Personen"); }
const QImage& Lupe_Button() { return Picture("Lupe_Button"); }
const QImage& Varnolt() { return Picture("Varnolt"); }

const std::optional<QCursor>& Schieber() {
  static const std::optional<QCursor> cursor;
  return cursor;
}
const std::optional<QCursor>& Schieber2() {
  static const std::optional<QCursor> cursor;
  return cursor;
}

}  // namespace vnt::ui
