#include "ui/platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "ui/platform/Guard.h"
#include "core/Settings.h"

namespace vnt::ui {
namespace {

constexpr long long kMinWidth = 220;
constexpr long long kMinHeight = 50;
constexpr long long kMaxSize = 10000;
constexpr long long kFallbackPosition = 50;
// Positions beyond this lie on no screen; holding them keeps the int conversion sound.
constexpr long long kFarAway = 1000000;

// Slots stored from a maximised window (their rectangle is the normal one); kept for the run.
std::array<bool, kWindowSlots>& maximisedSlots() {
  static std::array<bool, kWindowSlots> maximised{};
  return maximised;
}

int toInt(long long value) { return static_cast<int>(std::clamp(value, -kFarAway, kFarAway)); }

long long overlapArea(const QRect& a, const QRect& b) {
  const QRect both = a.intersected(b);
  return both.isEmpty() ? 0 : static_cast<long long>(both.width()) * both.height();
}

long long distanceSquared(const QPoint& a, const QPoint& b) {
  const long long dx = a.x() - b.x();
  const long long dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

QScreen* screenFor(const QRect& frame) {
  QScreen* best = nullptr;
  long long bestArea = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const long long area = overlapArea(frame, screen->availableGeometry());
    if (area > bestArea) best = screen, bestArea = area;
  }
  if (best) return best;
  long long bestDistance = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const long long distance = distanceSquared(frame.center(), screen->availableGeometry().center());
    if (!best || distance < bestDistance) best = screen, bestDistance = distance;
  }
  return best;
}

// Start of a span of `length` inside [start, start + room): at the start when it does not fit.
int within(int position, int length, int start, int room) {
  if (length >= room) return start;
  return std::clamp(position, start, start + room - length);
}

}  // namespace

void keepOnScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  const QRect frame = window->frameGeometry();
  QScreen* screen = screenFor(frame);
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const int x = within(frame.x(), frame.width(), area.x(), area.width());
  const int y = within(frame.y(), frame.height(), area.y(), area.height());
  // move() places the frame of a top-level window
  if (x != frame.x() || y != frame.y()) window->move(x, y);
}

void restoreWindowPosition(QWidget* window, int slot) {
  guarded("FensterpositionSetzen", [&] {
    if (!window) throw std::invalid_argument("no window to place");
    long long left = 0, top = 0, width = 0, height = 0;
    if (slot == -1) {
      QScreen* screen = QGuiApplication::primaryScreen();
      if (!screen) throw std::runtime_error("no screen");
      const QRect area = screen->geometry();
      left = static_cast<long long>(std::trunc(std::max(0.0, area.width() / 2.0 - window->width() / 2.0)));
      top = static_cast<long long>(std::trunc(std::max(0.0, area.height() / 2.0 - window->height() / 2.0)));
      left += area.x();
      top += area.y();
      width = std::max<long long>(kMinWidth, window->width());
      height = std::max<long long>(kMinHeight, window->height());
    } else {
      if (slot < 0 || slot >= kWindowSlots)
        throw std::out_of_range("window slot " + std::to_string(slot) + " outside 0.." +
                                std::to_string(kWindowSlots - 1));
      left = Fensterleft[slot] < 0 ? kFallbackPosition : Fensterleft[slot];
      top = Fenstertop[slot] < 0 ? kFallbackPosition : Fenstertop[slot];
      width = std::clamp<long long>(Fensterwidth[slot], kMinWidth, kMaxSize);
      height = std::clamp<long long>(Fensterheight[slot], kMinHeight, kMaxSize);
    }

    // The layout sets the window's minimum size when it first runs, at the latest when the window
    // shows: it runs now, so that the limits below are final and the window stays where it is put.
    window->ensurePolished();
    if (QLayout* layout = window->layout()) layout->activate();
    // Height first, then width, each within the window's own limits.
    const int h = std::min(std::max(static_cast<int>(height), window->minimumHeight()), window->maximumHeight());
    window->resize(window->width(), h);
    const int w = std::min(std::max(static_cast<int>(width), window->minimumWidth()), window->maximumWidth());
    window->resize(w, window->height());

    if (OptionKeyDown() && !ControlKeyDown())
      window->move(static_cast<int>(kFallbackPosition), static_cast<int>(kFallbackPosition));
    else
      window->move(toInt(left), toInt(top));

    keepOnScreen(window);
    // A window stored maximised comes back maximised over the normal rectangle just set.
    if (slot >= 0 && maximisedSlots()[static_cast<std::size_t>(slot)])
      window->setWindowState(window->windowState() | Qt::WindowMaximized);
  });
}

void storeWindowPosition(const QWidget* window, int slot) {
  if (!window || slot < 0 || slot >= kWindowSlots) return;
  // A maximised window keeps its last normal rectangle, so it can be un-maximised again.
  const bool maximised = window->isMaximized() && window->normalGeometry().isValid();
  const QRect normal = window->normalGeometry();
  Fensterheight[slot] = maximised ? normal.height() : window->height();
  Fensterwidth[slot] = maximised ? normal.width() : window->width();
  Fenstertop[slot] = maximised ? normal.y() : window->y();
  Fensterleft[slot] = maximised ? normal.x() : window->x();
  maximisedSlots()[static_cast<std::size_t>(slot)] = window->isMaximized();
}

}  // namespace vnt::ui
