#include "ui/platform/NamedPictures.h"

#include <map>
#include <string>

#include "core/FlagPicture.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

const QImage& picture(std::string_view resourceName) {
  static std::map<std::string, QImage, std::less<>> kept;
  auto it = kept.find(resourceName);
  if (it == kept.end()) it = kept.emplace(std::string(resourceName), QImage()).first;
  if (it->second.isNull()) {
    // Flags are drawn by the language code; the icons and the logo are resources of the program.
    if (resourceName.substr(0, 7) == "button_") it->second = ButtonFlag(resourceName);
    else it->second = QImage(QStringLiteral(":/pictures/") + toQString(resourceName));
  }
  return it->second;
}

const QImage& button_de() { return picture("button_de"); }
const QImage& logoPicture() { return picture("Varnolt"); }

const std::optional<QCursor>& splitterCursor() {
  static const std::optional<QCursor> cursor;
  return cursor;
}

}  // namespace vnt::ui
