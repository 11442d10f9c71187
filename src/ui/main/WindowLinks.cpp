#include "ui/main/WindowLinks.h"

namespace vnt::ui {

WindowLinks& Links() {
  static WindowLinks links;
  return links;
}

}  // namespace vnt::ui
