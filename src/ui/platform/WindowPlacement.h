#pragma once
// Placing a window from its window slot when it opens, keeping it on a screen, and storing its
// rectangle back when it closes. GUI thread only; failures go to the exception handler.
class QWidget;

namespace vnt::ui {

// Sizes and places `window` from `slot` (0..63; -1 centres it on the main screen): width and
// height held within 220..10000 and 50..10000 and the window's own limits, a stored left or top
// below 0 taken as 50; with Alt held and Ctrl not, at left 50, top 50 instead. Then keeps the
// window on a screen.
void restoreWindowPosition(QWidget* window, int slot);

// Moves a top-level window, where needed, so that it lies within the available area of the
// screen it mostly covers (the nearest screen when it covers none).
void keepOnScreen(QWidget* window);

// Stores the window's height, width, top and left into `slot`; a slot outside 0..63 is ignored.
void storeWindowPosition(const QWidget* window, int slot);

}  // namespace vnt::ui
