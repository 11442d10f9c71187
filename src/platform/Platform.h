#pragma once
// The headless part of the layer that stands in for the desktop platform: the tick counter,
// letting pending events run, key state, special folders. Safe to call from any thread
// except where noted.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vnt::platform {

// Ticks since program start, in sixtieths of a second.
std::int64_t Ticks();

// The processor time the calling thread has used: work done, whatever else the machine runs.
// Where the system cannot tell, the time since program start.
std::chrono::nanoseconds ThreadCpuTime();

// True on the GUI thread: the thread of the application object, or without one the program's
// main thread (the one that ran static initialisation). The one test of this in the program
// (made in platform/Threads.cpp, which alone names threads).
bool OnGuiThread();

// Key state outside events. Control stands for the platform's Control/Command, Option for Alt.
bool ControlHeld();
bool OptionHeld();

// Special folders, each ending without a separator.
std::string SettingsFolder();   // "VNT" under the user's config location (not created here)
std::string DesktopFolder();
std::string TemporaryFolder();
std::string ProgramFolder();

// The whole content of the regular file at `path` (a resource path ":/..." too), read with one
// allocation of the file's size; none when it cannot be opened or read or is no regular file, with
// the reason in `reason` and the system's error number in `error` when given (0 for a file that is
// neither a regular file nor a folder, which is no error of the system's).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* reason = nullptr,
                                         int* error = nullptr);

// The path whose file a write to `path` replaces: a link's target, so that the link stays a link;
// `path` itself for anything else (a dangling link is replaced by the file).
std::string WrittenPath(const std::string& path);

// The temporaries that writers killed before their rename left in folders, each folder read once:
// a run that writes many files into the same folders hands one listing to each of its writers,
// which then read no folder themselves. One thread at a time.
class LeftoverListing {
 public:
  // The names in `folder` of the temporaries made for a file named `name` there, read at the
  // folder's first call; each name is given once.
  std::vector<std::string> take(const std::string& folder, const std::string& name);

 private:
  // By folder, then by the name of the file each temporary was made for.
  std::unordered_map<std::string, std::unordered_map<std::string, std::vector<std::string>>> folders_;
};

// A file written as a whole: the bytes go into a temporary file in the target's folder, every write
// is checked, and commit() flushes it to the disk and only then lets it replace the target (a link
// is followed: its target is replaced). Where the file system allows, the temporary has no name
// until the data is on the disk, so a crash leaves nothing behind; otherwise, and for the moment
// between naming and replacing, its name starts with kWriterTemporaryPrefix. What a writer killed
// then leaves, a later writer of the same file removes (only that file's temporaries, from the
// folder's listing or from `leftovers` when given): one that no writer holds locked and that has
// not changed for kLeftoverAge, so that a live writer's temporary is never taken for one left
// behind, also where its lock does not reach (a folder seen by two paths, a network share). A
// target the user may not write is refused, as the system decides it for the user the program runs
// as. A writer that fails or is never committed removes its temporary and leaves the old file as
// it was. Reasons are the system's ("No space left on device").
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(std::string path, LeftoverListing* leftovers = nullptr);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Whether the temporary could be made.
  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  // Appends `bytes`; false once any write has failed (later writes do nothing).
  bool write(std::string_view bytes);
  // Empty on success, else the reason of the first failure; the writer is finished either way.
  [[nodiscard]] std::string commit();
  // The system's error number of the first failure, 0 while there is none.
  int errorNumber() const { return errorNumber_; }

 private:
  bool openUnnamed(const std::string& folder);
  bool openNamed();
  bool nameUnnamed();
  void removeLeftovers(LeftoverListing* leftovers) const;
  void discard();

  std::string target_;
  std::string temporary_;  // empty while the temporary has no name
  int fd_ = -1;
  int lock_ = -1;  // the temporary's lock, held through the close of fd_ until the rename
  std::string error_;
  int errorNumber_ = 0;
  void fail(int error);
};

// How long a temporary must have stayed unchanged before a writer takes it for one a killed writer
// left: a live writer's temporary changes with each of its writes. A killed save's leftover waits
// that long for a later save of its file.
inline constexpr std::chrono::minutes kLeftoverAge{10};

// The start of the name of every temporary the writer leaves named, ".varnolt-tmp.doc.ged.<12 hex
// digits>": left behind only by a crash, never a file of the user's. A name too long for the
// folder is cut, and its temporary ends in "~<12 hex digits>" instead, so that it never reads as
// the temporary of another, shorter name; such a temporary is never removed by a later writer.
inline constexpr std::string_view kWriterTemporaryPrefix = ".varnolt-tmp.";
inline bool IsWriterTemporary(std::string_view fileName) { return fileName.starts_with(kWriterTemporaryPrefix); }

// A test's seam: writers make named temporaries, as on a file system without unnamed ones.
void UseNamedTemporariesOnly(bool only);

// Writes `text` to `path` with an AtomicFileWriter. Empty on success, else the reason, with the
// system's error number in `error` when given.
[[nodiscard]] std::string WriteFileAtomically(const std::string& path, std::string_view text, int* error = nullptr);

// Writing past the file-size limit must fail with "File too large" rather than end the program.
void IgnoreFileSizeSignal();

// Gives the memory the program has freed back to the system, which the allocator would otherwise
// keep for later (after a load or a run has dropped its working data).
void ReleaseFreeMemory();

// Large blocks (from 128 KiB) get their own pages, which go back to the system when freed, instead
// of a threshold that grows with each large block freed and leaves later ones in the heap, kept
// there after a load, a person index or a run has dropped them. Called once at the start.
void KeepLargeBlocksApart();

// "Linux", "Windows" or "Mac OS".
std::string PlatformWord();
// The platform's line end for texts shown in windows and written by the program.
inline const char* LineEnd() { return "\n"; }

}  // namespace vnt::platform
