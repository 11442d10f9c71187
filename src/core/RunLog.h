#pragma once
// The run log: timed text lines kept in memory (a ring of the newest 1001), and the writer that
// puts it, after a header, into "Ablaufprotokoll.TXT" on the desktop. Thread-safe.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vnt {

// The tick counter the run log and the exception handler read (sixtieths of a second): the
// services' `ticks` when set, else the platform's.
std::int64_t CurrentTicks();

class RunLog {
 public:
  static constexpr std::size_t kMaxLines = 1001;

  // Appends the ticks since the time mark in decimal, directly followed by `text` (which brings
  // its own leading blank or marker). With `moveMark` the time mark becomes the current tick count.
  void appendTimed(std::string_view text, bool moveMark = true);
  // Appends an entry without a tick count.
  void append(std::string text);
  // Moves the time mark (`LastProgTicks`) to the current tick count.
  void setMark();
  std::int64_t mark() const;

  std::vector<std::string> lines() const;
  std::size_t size() const;
  void clear();  // empties the log and resets the time mark to 0

 private:
  void push(std::string line);  // mutex_ held
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  std::int64_t mark_ = 0;
};

RunLog& FehlerprotokollAktuelleMethode();

// Writes the header and the whole run log to "Ablaufprotokoll.TXT" in the run-log folder,
// replacing the file atomically. Returns true when the file was written. No existing folder:
// false, nothing reported. A write that fails is reported to the exception handler.
bool Fehlerprotokoll();

// The folder the run-log file goes to: the desktop unless set (tests set a folder of their own;
// an empty text restores the desktop).
void SetRunLogFolder(std::string folder);
std::string RunLogFolder();
inline constexpr const char* kRunLogFileName = "Ablaufprotokoll.TXT";

// The operating-system text of the file header, from the system's facts.
struct OsInfo {
  std::string platformWord;  // "Mac OS", "Windows" or "Linux"
  std::string name;          // the system's name
  std::string version;       // the system's version string ("13.4.1", "10", ...)
  bool isMacOSX = true;
  bool is64Bit = true;
};
OsInfo CurrentOsInfo();
std::string OperatingSystemText(const OsInfo& os);

// The five header lines of the file (texts 42 to 47 of the current language) and the empty line.
std::vector<std::string> RunLogHeaderLines();

}  // namespace vnt
