#pragma once
// The search tools (search window, hit-list window) and the header windows (header information,
// corporation address). InstallToolWindows() puts their accessors into the window links.
// GUI thread only.
namespace vnt::ui {

void InstallToolWindows();

}  // namespace vnt::ui
