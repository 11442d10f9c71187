#pragma once
// A small stand-in for the search window until the search and replace window exists: the search
// field, the regular-expression box, the "A=a" box and the search button, all that find-next
// reads. InstallStandIns() fills only the window links that nothing else has installed.
namespace vnt::ui {

void InstallStandIns();

}  // namespace vnt::ui
