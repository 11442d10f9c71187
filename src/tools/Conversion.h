#pragma once
// Batch conversion of GEDCOM files to UTF-8 copies: collecting the files of a folder tree, reading
// and decoding one file, writing its copy, and the log of a run. Headless: the conversion window
// runs it on a worker thread and shows the log lines it reports.
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "core/TextTable.h"
#include "platform/Platform.h"

namespace vnt::tools {

// What the file system says a file or folder is: its device and inode. Two paths name the same
// file when their identities are equal, whatever links, bind mounts or letter cases lie on the way.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// The identity of what `path` names once links are followed; empty when nothing is there.
std::optional<FileId> IdentityOf(const std::string& path);

// Whose content each file of a run holds, by identity: the run's originals, and the copies it has
// written. A copy's write gives the file there a new identity; the file it replaced is gone, and
// an identity the system hands out again names only the file that has it now.
class ContentLedger {
 public:
  void clear();
  void addOriginal(FileId original);
  bool isOriginal(FileId file) const { return originals_.contains(file); }
  // The original whose content the file `at` holds: itself, or the one it is a copy of; empty
  // for a file that is neither.
  std::optional<FileId> ownerOf(FileId at) const;
  // A copy of `owner` was written where `before` was (empty: nothing) and is the file `now`.
  void copied(FileId owner, std::optional<FileId> before, FileId now);
  // Whether `owner`'s content stands in a file other than `except`: the original itself, or a
  // copy of it.
  bool keptElsewhere(FileId owner, FileId except) const;

 private:
  std::map<FileId, bool> originals_;                // each original, and whether it is still there
  std::map<FileId, FileId> copyOf_;                 // each copy written, and its original
  std::map<FileId, std::vector<FileId>> copiesOf_;  // each original's copies (some may be gone)
};

// The window's options: the check boxes 396 to 400 and the radio choice 403/404.
struct ConversionOptions {
  bool gedOnly = true;        // 396: only files whose name ends in the field "ged"
  bool skipAnsel = true;      // 397: ANSEL files are logged and not converted
  bool headerNote = false;    // 398: a note on the conversion at the end of the header
  bool suffix = true;         // 399: "_UTF-8" before the extension of the copy's name
  bool subfolders = false;    // 400: subfolders are collected too
  bool skipUnknown = false;   // 404 (else 403): a file without a known CHAR value is skipped
};

// Why an entry is not converted or a copy not written, in the program's own words: the kind
// chooses the text, the system's error number or an exception's message stands beside it in
// brackets where the text alone says too little.
struct FailureReason {
  enum class Kind {
    None,
    NotRegularFile,    // a FIFO, device or socket
    LinkToNothing,
    LinkLoop,
    Folder,
    Gone,              // not there (any more)
    CannotRead,
    FolderUnreadable,  // a folder of the tree that cannot be listed
    WriterRemains,     // the temporary of an interrupted write
    CannotWrite,
    DiskFull,
    TooLarge,          // past the file-size limit
    NoMemory,
    LeadsOutOfTarget,  // `detail` is where the link leads
    Unexpected,        // `detail` is the exception's message
  };
  FailureReason() = default;
  FailureReason(Kind kind, int error = 0, std::string detail = {})
      : kind(kind), error(error), detail(std::move(detail)) {}

  Kind kind = Kind::None;
  int error = 0;  // the system's error number, 0 for none
  std::string detail;

  bool empty() const { return kind == Kind::None; }
  // A failure to read, open or list (`folder`), or to write, by the system's error number; a
  // failed allocation or another exception in flight.
  static FailureReason ofRead(int error);
  static FailureReason ofFolder(int error);
  static FailureReason ofWrite(int error);
  static FailureReason ofException(std::exception_ptr exception);
};

// The reason as a log line shows it, in the language of `texts`.
std::string ReasonText(const FailureReason& reason, const TextList& texts);

// One collected entry: its path as reached from the source folder (links are not resolved in it,
// so the copy's relative path is the one the user sees) and its name, both the bytes the system
// gives (a name need not be UTF-8). An entry the options take in that is no file the run can read
// (a FIFO, a link that leads nowhere, a folder that cannot be listed) is collected too, with
// `leftOut` set to the reason: the run names it in its log and counts it as not converted.
struct CollectedFile {
  std::string path;
  std::string name;
  FailureReason leftOut;
};

// Whether `name` passes the ".ged" test: its last field split at "." is "ged", ignoring case
// (a name without "." is one field).
bool HasGedExtension(const std::string& name);

// The regular files of `folder` (links to files resolved), depth first: the entries of each folder
// in byte order of their names, the files of a subfolder where it stands (only with
// `options.subfolders`). A link to a folder outside the tree is followed; a link into the tree is
// passed over, so that each folder of the tree is converted at its own path; no folder is entered
// twice (by its identity: a bind mount or another letter case is the same folder), so a link back
// to an enclosing folder cannot make the walk endless. Entries the options
// take in that are no readable files come in their place with the reason (`leftOut`). A stop ends
// the walk early with what it has (the list is then incomplete and is not to be run).
std::vector<CollectedFile> CollectFiles(const std::string& folder, const ConversionOptions& options,
                                        std::stop_token stop = {});

// The name of the copy: with `suffix`, "_UTF-8" before the last "." field ("a.b.ged" ->
// "a.b_UTF-8.ged"; a name without "." gets the suffix at its end).
std::string CopyName(const std::string& name, bool suffix);

// How many names of the originals in `files` a run would replace by a copy, its own or another
// file's: a copy's path names a file that is a source of the run (the same device and inode). Each
// name counts once: the hard links of an original are names of their own, each replaced by its own
// copy, while a link is followed to the name it leads to (it stays a link). Asked before a run
// starts, so that no original is lost unasked; copies written over files the run does not read do
// not count. A stop ends the count early (its number is then not to be used).
std::size_t CountReplacedSources(const std::string& sourceFolder, const std::string& targetFolder,
                                 const std::vector<CollectedFile>& files, const ConversionOptions& options,
                                 std::stop_token stop = {});

// `name` (a file name or path, any bytes) as a log line can show it: valid UTF-8 stays, every byte
// that is not, and every control character, is written as "\xNN", and a backslash as "\\", so
// that a name holding the four characters "\x0A" is not shown as one holding a line feed.
std::string ShownName(std::string_view name);

// The count line that ends a run's log: texts 101 to 111 for 0 to 10 copies, else the number,
// a blank and text 112.
std::string SavedCountLine(int saved, const TextList& texts);

// The conversion run of the start button over `files`. Log lines are reported through `log` as
// they are made; `progress(done)` before each file. Texts come from `texts` (the run's copy).
// The loaded document is never touched.
class ConversionRun {
 public:
  ConversionRun(std::string sourceFolder, std::string targetFolder, ConversionOptions options, TextList texts,
                std::function<void(const std::string&)> log);

  // Converts every file and logs the closing lines; returns the number of copies written.
  // `fileStop` (may be empty) gives the stop of each file; `runStop` ends the run after the file
  // it stopped (the program quits), still with the closing lines.
  // The files go in their order, except where a copy would land on an original of the run (the
  // same file, by whatever path) other than its own: every entry of that original is converted
  // first, just before it. A copy replaces another original only once each of that original's
  // entries has been read and its content stands in another file, its own finished copy; else the
  // copy is not written (nor its source read) and is logged as not converted. So at every moment
  // each original's content is on the disk, and memory holds one file at a time. A link whose copy
  // would replace the file it leads to waits for that file's own entry: the file is converted and
  // named under its own name, and the link then passed over.
  int run(const std::vector<CollectedFile>& files, const std::function<void(std::size_t done)>& progress = {},
          const std::function<std::stop_token()>& fileStop = {}, std::stop_token runStop = {});

  // Reads, decodes and (when it is to be converted) writes one file; logs what happened. A stop
  // ends the decoding of an ANSEL file, which is then not written.
  void convertFile(const CollectedFile& file, std::stop_token stop = {});

  int saved() const { return saved_; }
  // The entries of the last run that were taken in and not converted, each named in the log.
  int leftOut() const { return leftOut_; }
  // The copies of the last run that were to be written but could not be.
  int writeFailures() const { return writeFailures_; }

 private:
  enum class Turn { Waiting, Going, Done };
  // One entry of a run: the original it reads (empty for an entry left out), the original its
  // copy would land on, if any, and for a link whose copy would replace the file it leads to, the
  // entry of that file under its own name, if the run has one.
  struct Entry {
    std::optional<FileId> original;
    std::optional<FileId> landsOn;
    std::optional<std::size_t> ownName;
    Turn turn = Turn::Waiting;
  };
  void process(std::size_t index, const std::function<void(std::size_t)>& progress,
               const std::function<std::stop_token()>& fileStop, const std::stop_token& runStop);
  bool replacesContent(std::size_t index, FileId landing) const;
  bool convert(const CollectedFile& file, std::stop_token stop);
  void writeCopy(const CollectedFile& file, const std::shared_ptr<const std::string>& text, bool byteOrderMark,
                 const std::string& lineEnd, bool declaredUtf8);
  void logText(int textNo, const std::string& var1 = {}, const std::string& var2 = {});

  std::string source_;
  std::string target_;
  ConversionOptions options_;
  TextList texts_;
  std::function<void(const std::string&)> log_;
  int saved_ = 0;
  int writeFailures_ = 0;
  int leftOut_ = 0;
  // During run(): its entries, the entries of each original, and whose content each file holds.
  const std::vector<CollectedFile>* files_ = nullptr;
  std::vector<Entry> entries_;
  std::map<FileId, std::vector<std::size_t>> entriesOf_;
  ContentLedger ledger_;
  // The buffer each copy is written through, kept from one file to the next.
  std::string piece_;
  // What killed writes left in the target folders, each folder read once a run: a listing per copy
  // would cost the square of the files written into one folder.
  platform::LeftoverListing leftovers_;
  std::size_t done_ = 0;
};

}  // namespace vnt::tools
