#pragma once
// The search window and the hit-list window (SearchWindows.cpp) and the regular-expression help
// window (RegexHelpWindow.cpp). GUI thread only.
namespace vnt::ui {

void InstallSearchWindows();
// RegExHinweise: shows the help window on regular expressions, made on first use.
void ShowRegexHelp();

}  // namespace vnt::ui
