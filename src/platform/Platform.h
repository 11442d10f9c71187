#pragma once
// The headless part of the layer that stands in for the desktop platform: the tick counter,
// letting pending events run, key state, special folders. Safe to call from any thread
// except where noted.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vnt::platform {

// Ticks since program start, in sixtieths of a second.
std::int64_t Ticks();

// The processor time the calling thread has used: work done, whatever else the machine runs.
// Where the system cannot tell, the time since program start.
std::chrono::nanoseconds ThreadCpuTime();

// Lets pending events of the GUI thread run for at most `ms` milliseconds.
// Does nothing when called off the GUI thread or without an application object.
void LetEventsRun(int ms = 0);

// Key state outside events. Control stands for the platform's Control/Command, Option for Alt.
bool ControlHeld();
bool OptionHeld();

// Special folders, each ending without a separator.
std::string SettingsFolder();   // "VNT" under the user's config location (not created here)
std::string DesktopFolder();
std::string TemporaryFolder();
std::string ProgramFolder();

// The whole content of the file at `path` (a resource path ":/..." too); none when it cannot be
// opened, with the reason in `reason` when given.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* reason = nullptr);
// Writes `text` to `path` as a whole: into a temporary file beside it that then replaces the old
// file, so a failed write leaves the old file as it was. Empty on success, else the reason.
std::string WriteFileAtomically(const std::string& path, std::string_view text);

// "Linux", "Windows" or "Mac OS".
std::string PlatformWord();
// The platform's line end for texts shown in windows and written by the program.
inline const char* LineEnd() { return "\n"; }

}  // namespace vnt::platform
