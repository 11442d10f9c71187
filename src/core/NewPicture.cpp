/*
 * Makes a white picture within the allowed side lengths and turns each failure into a report plus
 * a null image, so a caller tests isNull() instead of catching.
 */
#include "core/NewPicture.h"

#include <algorithm>
#include <stdexcept>

#include "core/ErrorHandler.h"
#include "core/RunLog.h"

namespace vnt {

QImage MyNewPicture(int x, int y, int /*depth*/) {
  try {
    RunLog& log = FehlerprotokollAktuelleMethode();
    if (x == 0) log.appendTimed(" +++ MyNewPicture: X=0 +++", false);
    if (y == 0) log.appendTimed(" +++ MyNewPicture: Y=0 +++", false);
    if (x > 32000) log.appendTimed(" +++ MyNewPicture: X>32000 +++", false);
    if (y > 32000) log.appendTimed(" +++ MyNewPicture: Y>32000 +++", false);
    // A negative side is raised to 1 without a note: x = -5 gives width 1.
    const int width = std::clamp(x, 1, 32000);
    const int height = std::clamp(y, 1, 32000);
    QImage picture(width, height, QImage::Format_ARGB32);
    // QImage signals failed allocation by being null, not by throwing; the throw leads it into the
    // handler below.
    if (picture.isNull())
      throw std::runtime_error("picture of " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels could not be made");
    picture.fill(Qt::white);
    return picture;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/MyNewPicture", &e, false);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/MyNewPicture");
  }
  return {};
}

}  // namespace vnt
