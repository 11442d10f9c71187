#pragma once
// The search tools (search window, hit-list window) and the header windows (header information,
// corporation address).
// GUI thread only.
namespace vnt::ui {

// info: shows the header information window, made when missing, and reads the header.
void showHeaderInfo();

}  // namespace vnt::ui
