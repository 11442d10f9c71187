#pragma once
// The search tools (search window, hit-list window) and the header windows (header information,
// corporation address). InstallToolWindows() puts their accessors into the window links.
// GUI thread only.
class QKeyEvent;

namespace vnt::ui {

void InstallToolWindows();

// Closing keys of these windows: Escape, or Command (Ctrl) with W in either case.
bool IsClosingKey(const QKeyEvent* event);

}  // namespace vnt::ui
