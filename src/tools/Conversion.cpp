#include "tools/Conversion.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/Ansel.h"
#include "core/Codepages.h"
#include "core/ErrorHandler.h"
#include "core/TextOps.h"
#include "document/BadByteMarks.h"
#include "document/EncodingDetection.h"
#include "document/HeaderModel.h"
#include "document/LineTable.h"
#include "platform/Platform.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace vnt::tools {

namespace {

constexpr std::string_view kSeparatorLine = "------";
constexpr std::string_view kCharUtf8Line = "1 CHAR UTF-8";
constexpr std::string_view kNoteLine =
    "1 NOTE Die Zeichenkodierung dieser GEDCOM-Datei wurde mit dem Programm 'Varnolt' in UTF-8 ge\xC3\xA4ndert.";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The size of the pieces a copy is written in.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;
// Why a copy is not written: it would replace an original whose content is in no other file.
constexpr std::size_t kCopyWouldLoseOriginal = 682;

// The number the load gives the first line that holds a byte marked in `bad` or a zero byte.
std::size_t firstInvalidLine(const std::shared_ptr<const std::string>& text, const BadByteOffsets& bad) {
  std::size_t blankLines = 0;
  const LineTable lines = LineTable::FromTextTrimmed(text, &blankLines);
  const MarkedLines marked = FindMarkedLines(lines, BadByteMarks{text, bad}, 1);
  std::size_t first = marked.first.empty() ? lines.size() : marked.first.front();
  for (std::size_t i = 0; i < first; ++i) {
    if (lines[i].find('\0') != std::string_view::npos) {
      first = i;
      break;
    }
  }
  return first + 1;
}

// The load's lines of `text` as far as they hold the header, which is scanned into `header` with
// the first line as its record line: the lines of a first part of the text that holds the whole
// header (a large file's records are not split for it), else those of the whole text. The lines
// of a part that ends at a line end are the first lines of the whole, at the same offsets.
LineTable headerLines(const std::shared_ptr<const std::string>& text, HeaderModel* header) {
  for (std::size_t size = std::size_t{64} << 10; size < text->size(); size *= 8) {
    const std::size_t end = text->rfind('\r', size);
    if (end == std::string::npos) continue;
    LineTable lines = LineTable::FromTextTrimmed(std::make_shared<const std::string>(*text, 0, end + 1), nullptr);
    HeaderModel scanned = ScanHeader(lines, HeadLine::First);
    if (scanned.closed()) {
      *header = std::move(scanned);
      return lines;
    }
  }
  LineTable lines = LineTable::FromTextTrimmed(text, nullptr);
  *header = ScanHeader(lines, HeadLine::First);
  return lines;
}

// Where the line of `text` that holds `at` starts, with the white space in front of it.
std::size_t rawLineStart(std::string_view text, std::size_t at) {
  const std::size_t end = at == 0 ? std::string_view::npos : text.rfind('\r', at - 1);
  return end == std::string_view::npos ? 0 : end + 1;
}

// The path a link resolves to; empty when it cannot be resolved.
std::string realPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string resolved(real);
  std::free(real);
  return resolved;
}

// Whether `path` itself is a link (whatever the folders on its way are).
bool isLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Whether the path `resolved` (no links on it) is the folder `tree` or lies below it, by the
// identity of each folder on its way up.
bool insideTree(std::string resolved, FileId tree) {
  for (;;) {
    if (IdentityOf(resolved) == tree) return true;
    const std::size_t slash = resolved.rfind('/');
    if (slash == std::string::npos || resolved == "/") return false;
    resolved.erase(slash == 0 ? 1 : slash);
  }
}

// Why writing `name` in the folder `relativeFolder` below `target` (whose identity is `tree`, empty
// when it does not exist yet) would leave the target tree: a link on the way, or at the copy's own
// path, that leads out of it. Empty when the copy stays inside. Only links can lead out: a folder
// on the way that is none lies inside, and folders that do not exist yet are made inside, below
// the last one checked.
FailureReason wayOutOfTarget(const std::string& target, std::optional<FileId> tree, const std::string& relativeFolder,
                             const std::string& name) {
  if (!tree) return {};  // made afresh by the write
  const auto leaves = [&tree](const std::string& path) -> FailureReason {
    std::string resolved = realPath(path);
    if (resolved.empty() || insideTree(resolved, *tree)) return {};
    return {FailureReason::Kind::LeadsOutOfTarget, 0, std::move(resolved)};
  };
  std::string path = target;
  for (std::size_t start = 0; start <= relativeFolder.size();) {
    std::size_t end = relativeFolder.find('/', start);
    if (end == std::string::npos) end = relativeFolder.size();
    if (end > start) {
      path += '/';
      path.append(relativeFolder, start, end - start);
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0) return {};
      if (S_ISLNK(info.st_mode))
        if (FailureReason why = leaves(path); !why.empty()) return why;
    }
    start = end + 1;
  }
  // A dangling link is replaced by the copy itself, inside the tree.
  const std::string copy = path + "/" + name;
  return isLink(copy) ? leaves(copy) : FailureReason();
}

std::string withoutTrailingSlashes(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Where the copy of `file` goes: its folder relative to the source folder (empty or "/a/b"), the
// copy's folder and name, and its path. Paths are bytes: a name need not be UTF-8.
struct CopyPlace {
  std::string relative;  // the file's path below the source folder ("/a/b/x.ged")
  std::string relativeFolder;
  std::string folder;
  std::string name;
  std::string path;
};

// `source` and `target` without trailing slashes.
CopyPlace copyPlace(const std::string& source, const std::string& target, const CollectedFile& file, bool suffix) {
  CopyPlace place;
  // The copy's folder mirrors the file's folder below the source folder, as collected.
  std::string& relative = place.relative;
  relative = file.path;
  if (relative.starts_with(source)) relative.erase(0, source.size());
  const std::size_t lastSlash = relative.rfind('/');
  if (lastSlash != std::string::npos) place.relativeFolder = relative.substr(0, lastSlash);
  place.folder = target + place.relativeFolder;
  place.name = CopyName(file.name, suffix);
  place.path = (place.folder.empty() ? std::string() : place.folder + "/") + place.name;
  return place;
}

// A folder on the way to a copy that could not be made, and why (the system's error number).
struct FolderNotMade {
  std::string folder;
  int error = 0;
};

// Makes `folder` and the folders on its way; the first of them that is no folder now, if any.
std::optional<FolderNotMade> makeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return std::nullopt;
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string step = folder.substr(0, slash);
    if (!step.empty() && step.back() != '/' && !(::stat(step.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
      if (::mkdir(step.c_str(), 0777) != 0) {
        const int error = errno;
        // It may have been made meanwhile; else the system's reason, and for a file standing
        // where the folder goes, that it is no folder.
        if (::stat(step.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
          return FolderNotMade{step, error == EEXIST ? ENOTDIR : error};
      }
    }
    if (slash == std::string::npos) return std::nullopt;
  }
}

}  // namespace

std::optional<FileId> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{info.st_dev, info.st_ino};
}

void ContentLedger::clear() {
  originals_.clear();
  copyOf_.clear();
  copiesOf_.clear();
}

void ContentLedger::addOriginal(FileId original) { originals_.emplace(original, true); }

std::optional<FileId> ContentLedger::ownerOf(FileId at) const {
  // A copy first: the identity of an original that is gone may have been handed to it.
  if (const auto copy = copyOf_.find(at); copy != copyOf_.end()) return copy->second;
  if (const auto original = originals_.find(at); original != originals_.end() && original->second) return at;
  return std::nullopt;
}

void ContentLedger::copied(FileId owner, std::optional<FileId> before, FileId now) {
  if (before) {
    if (const auto copy = copyOf_.find(*before); copy != copyOf_.end()) copyOf_.erase(copy);
    else if (const auto original = originals_.find(*before); original != originals_.end()) original->second = false;
  }
  copyOf_[now] = owner;
  copiesOf_[owner].push_back(now);
}

bool ContentLedger::keptElsewhere(FileId owner, FileId except) const {
  if (owner != except && ownerOf(owner) == owner) return true;
  if (const auto copies = copiesOf_.find(owner); copies != copiesOf_.end())
    for (const FileId copy : copies->second)
      if (copy != except && ownerOf(copy) == owner) return true;
  return false;
}

FailureReason FailureReason::ofRead(int error) {
  switch (error) {
    case 0: return {Kind::NotRegularFile};
    case ELOOP: return {Kind::LinkLoop, error};
    case EISDIR: return {Kind::Folder, error};
    case ENOENT:
    case ENOTDIR: return {Kind::Gone, error};
    case ENOMEM: return {Kind::NoMemory, error};
    default: return {Kind::CannotRead, error};
  }
}

FailureReason FailureReason::ofFolder(int error) {
  if (error == ELOOP || error == ENOENT || error == ENOMEM) return ofRead(error);
  return {Kind::FolderUnreadable, error};
}

FailureReason FailureReason::ofWrite(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT: return {Kind::DiskFull, error};
    case EFBIG: return {Kind::TooLarge, error};
    case EISDIR: return {Kind::Folder, error};
    case ELOOP: return {Kind::LinkLoop, error};
    case ENOMEM: return {Kind::NoMemory, error};
    default: return {Kind::CannotWrite, error};
  }
}

FailureReason FailureReason::ofException(std::exception_ptr exception) {
  try {
    if (exception) std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    return {Kind::NoMemory};
  } catch (const std::exception& e) {
    return {Kind::Unexpected, 0, e.what()};
  } catch (...) {
  }
  return {Kind::Unexpected};
}

std::string ReasonText(const FailureReason& reason, const TextList& texts) {
  using Kind = FailureReason::Kind;
  // The text of each kind, and whether the system's words add to it.
  struct Wording {
    int text;
    bool systemWords;
  };
  const auto wording = [](Kind kind) -> Wording {
    switch (kind) {
      case Kind::None: break;
      case Kind::NotRegularFile: return {686, false};
      case Kind::LinkToNothing: return {687, false};
      case Kind::LinkLoop: return {688, false};
      case Kind::Folder: return {689, false};
      case Kind::Gone: return {690, false};
      case Kind::CannotRead: return {691, true};
      case Kind::FolderUnreadable: return {692, true};
      case Kind::WriterRemains: return {693, false};
      case Kind::CannotWrite: return {694, true};
      case Kind::DiskFull: return {695, false};
      case Kind::TooLarge: return {696, false};
      case Kind::NoMemory: return {697, false};
      case Kind::LeadsOutOfTarget: return {698, false};
      case Kind::Unexpected: return {699, true};
    }
    return {0, false};
  };
  const Wording words = wording(reason.kind);
  if (words.text == 0) return {};
  std::string text = words.text < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(words.text)] : std::string();
  if (reason.kind == Kind::LeadsOutOfTarget) return WithVars(std::move(text), ShownName(reason.detail));
  if (!words.systemWords) return text;
  const std::string beside = reason.error != 0 ? std::generic_category().message(reason.error) : reason.detail;
  return beside.empty() ? text : text + " (" + beside + ")";
}

std::size_t CountReplacedSources(const std::string& sourceFolder, const std::string& targetFolder,
                                 const std::vector<CollectedFile>& files, const ConversionOptions& options,
                                 std::stop_token stop) {
  if (targetFolder.empty()) return 0;
  const std::string source = withoutTrailingSlashes(sourceFolder);
  const std::string target = withoutTrailingSlashes(targetFolder);
  std::set<FileId> sources;
  for (const CollectedFile& file : files)
    if (file.leftOut.empty())
      if (const std::optional<FileId> id = IdentityOf(file.path)) sources.insert(*id);
  const std::optional<FileId> tree = IdentityOf(target);
  // The names replaced, each as the folder that holds it and its name there: a hard link is a name
  // of its own, replaced by its own copy; a link is followed to the name it leads to, which its
  // copy replaces (the link stays), so that name counts once however many paths reach it.
  std::set<std::pair<FileId, std::string>> replaced;
  for (const CollectedFile& file : files) {
    if (stop.stop_requested()) break;
    if (!file.leftOut.empty()) continue;
    // A copy that does not exist yet lands on no source; a source that is gone loses nothing.
    const CopyPlace place = copyPlace(source, target, file, options.suffix);
    const std::optional<FileId> copy = IdentityOf(place.path);
    if (!copy || !sources.contains(*copy)) continue;
    // A copy the run refuses to write replaces nothing.
    if (!wayOutOfTarget(target, tree, place.relativeFolder, place.name).empty()) continue;
    const std::string written = platform::WrittenPath(place.path);
    const std::size_t slash = written.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : written.substr(0, slash);
    if (const std::optional<FileId> folderId = IdentityOf(folder))
      replaced.emplace(*folderId, written.substr(slash + 1));
    else
      replaced.emplace(FileId{}, written);
  }
  return replaced.size();
}

bool HasGedExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return IEquals(dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1), "ged");
}

std::vector<CollectedFile> CollectFiles(const std::string& folder, const ConversionOptions& options,
                                        std::stop_token stop) {
  std::vector<CollectedFile> files;
  const std::string start = withoutTrailingSlashes(folder);
  // A folder of the tree is converted at its own path: links into the tree are passed over.
  const std::optional<FileId> tree = IdentityOf(start);
  std::set<FileId> entered;  // the folders entered so far
  const std::function<void(const std::string&)> collect = [&](const std::string& path) {
    try {
      if (stop.stop_requested()) return;
      const std::optional<FileId> folderId = IdentityOf(path);
      if (!folderId || !entered.insert(*folderId).second) return;
      DIR* dir = ::opendir(path.c_str());
      if (!dir) {
        // Its files are taken in but cannot be listed.
        const std::size_t slash = path.rfind('/');
        files.push_back({path, slash == std::string::npos ? path : path.substr(slash + 1), FailureReason::ofFolder(errno)});
        return;
      }
      std::vector<std::string> names;
      while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
      }
      ::closedir(dir);
      // Byte order of the names, so that a run is the same on every machine.
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        if (stop.stop_requested()) return;
        const std::string entryPath = path + '/' + name;
        struct stat link {};
        struct stat info {};
        const bool found = ::lstat(entryPath.c_str(), &link) == 0;
        const bool reached = found && ::stat(entryPath.c_str(), &info) == 0;
        const int error = errno;
        if (reached && S_ISDIR(info.st_mode)) {
          if (options.subfolders && !(S_ISLNK(link.st_mode) && tree && insideTree(realPath(entryPath), *tree)))
            collect(entryPath);
          continue;
        }
        if (options.gedOnly && !HasGedExtension(name)) continue;
        FailureReason leftOut;
        if (!reached) {
          // A link that leads nowhere, or in a loop.
          leftOut = found && S_ISLNK(link.st_mode) && error == ENOENT ? FailureReason{FailureReason::Kind::LinkToNothing}
                                                                      : FailureReason::ofRead(error);
        } else if (!S_ISREG(info.st_mode)) {
          leftOut = FailureReason::ofRead(0);  // a FIFO, device or socket: nothing to read
        } else if (platform::IsWriterTemporary(name)) {
          leftOut = {FailureReason::Kind::WriterRemains};  // never a GEDCOM file
        }
        files.push_back({entryPath, name, std::move(leftOut)});
      }
    } catch (...) {
      ReportCurrentException("ConvertDialog/DateienZusammensuchen");
    }
  };
  collect(start);
  return files;
}

std::string CopyName(const std::string& name, bool suffix) {
  if (!suffix) return name;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "_UTF-8";
  return name.substr(0, dot) + "_UTF-8" + name.substr(dot);
}

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  const auto mark = [&shown](unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  };
  for (std::size_t i = 0; i < name.size();) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) {
      mark(byte);
      ++i;
      continue;
    }
    if (byte == '\\') {
      shown += "\\\\";
      ++i;
      continue;
    }
    if (byte < 0x80) {
      shown += static_cast<char>(byte);
      ++i;
      continue;
    }
    // The length of a well-formed UTF-8 sequence starting here, or 0.
    std::size_t length = 0;
    const auto next = [&](std::size_t k) { return i + k < name.size() ? static_cast<unsigned char>(name[i + k]) : 0u; };
    const auto tail = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
    if (byte >= 0xC2 && byte <= 0xDF && tail(next(1))) {
      length = 2;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      const unsigned low = byte == 0xE0 ? 0xA0 : 0x80, high = byte == 0xED ? 0x9F : 0xBF;
      if (next(1) >= low && next(1) <= high && tail(next(2))) length = 3;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      const unsigned low = byte == 0xF0 ? 0x90 : 0x80, high = byte == 0xF4 ? 0x8F : 0xBF;
      if (next(1) >= low && next(1) <= high && tail(next(2)) && tail(next(3))) length = 4;
    }
    if (length == 0) {
      mark(byte);
      ++i;
    } else {
      shown.append(name, i, length);
      i += length;
    }
  }
  return shown;
}

std::string SavedCountLine(int saved, const TextList& texts) {
  const auto text = [&texts](int n) { return n < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(n)] : std::string(); };
  if (saved >= 0 && saved <= 10) return text(101 + saved);
  return std::to_string(saved) + " " + text(112);
}

ConversionRun::ConversionRun(std::string sourceFolder, std::string targetFolder, ConversionOptions options,
                             TextList texts, std::function<void(const std::string&)> log)
    : source_(std::move(sourceFolder)),
      target_(std::move(targetFolder)),
      options_(options),
      texts_(std::move(texts)),
      log_(std::move(log)) {
  source_ = withoutTrailingSlashes(std::move(source_));
  target_ = withoutTrailingSlashes(std::move(target_));
}

void ConversionRun::logText(int textNo, const std::string& var1, const std::string& var2) {
  std::string text = textNo < static_cast<int>(texts_.size()) ? texts_[static_cast<std::size_t>(textNo)] : std::string();
  if (log_) log_(WithVars(std::move(text), var1, var2));
}

int ConversionRun::run(const std::vector<CollectedFile>& files, const std::function<void(std::size_t)>& progress,
                       const std::function<std::stop_token()>& fileStop, std::stop_token runStop) {
  saved_ = 0;
  writeFailures_ = 0;
  leftOut_ = 0;
  done_ = 0;
  leftovers_ = {};
  // Which file each source is and which its copy would land on, fixed before the first copy is
  // written.
  entries_.assign(files.size(), Entry{});
  entriesOf_.clear();
  ledger_.clear();
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].leftOut.empty()) continue;
    entries_[i].original = IdentityOf(files[i].path);
    if (entries_[i].original) {
      entriesOf_[*entries_[i].original].push_back(i);
      ledger_.addOriginal(*entries_[i].original);
    }
  }
  if (!target_.empty()) {
    const std::optional<FileId> tree = IdentityOf(target_);
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!entries_[i].original) continue;
      const CopyPlace place = copyPlace(source_, target_, files[i], options_.suffix);
      const std::optional<FileId> landing = IdentityOf(place.path);
      if (!landing || !entriesOf_.contains(*landing)) continue;
      if (wayOutOfTarget(target_, tree, place.relativeFolder, place.name).empty()) entries_[i].landsOn = landing;
    }
    // A link whose copy replaces the file it leads to, in place, and that file's entry under its own
    // name (not a hard link of it: that is a name of its own with a copy of its own).
    for (std::size_t i = 0; i < files.size(); ++i) {
      Entry& entry = entries_[i];
      if (!entry.landsOn || entry.landsOn != entry.original || !isLink(files[i].path)) continue;
      const std::string leadsTo = realPath(files[i].path);
      for (const std::size_t other : entriesOf_.at(*entry.original)) {
        if (other != i && entries_[other].landsOn == entry.original && !isLink(files[other].path) &&
            realPath(files[other].path) == leadsTo) {
          entry.ownName = other;
          break;
        }
      }
    }
  }
  files_ = &files;
  struct Forget {
    ConversionRun* run;
    ~Forget() {
      run->files_ = nullptr;
      run->entries_.clear();
      run->entriesOf_.clear();
      run->ledger_.clear();
    }
  } forget{this};
  for (std::size_t i = 0; i < files.size() && !runStop.stop_requested(); ++i) process(i, progress, fileStop, runStop);
  if (progress) progress(files.size());
  if (log_) log_(std::string(kSeparatorLine));
  logText(100);
  if (log_) log_(SavedCountLine(saved_, texts_));
  if (leftOut_ > 0) logText(677, std::to_string(leftOut_));
  return saved_;
}

void ConversionRun::process(std::size_t index, const std::function<void(std::size_t)>& progress,
                            const std::function<std::stop_token()>& fileStop, const std::stop_token& runStop) {
  if (entries_[index].turn != Turn::Waiting || runStop.stop_requested()) return;
  entries_[index].turn = Turn::Going;
  const CollectedFile& file = (*files_)[index];
  // A link waits for the file it leads to, which is then converted under its own name.
  if (const std::optional<std::size_t> own = entries_[index].ownName) {
    process(*own, progress, fileStop, runStop);
    if (runStop.stop_requested()) return;
  }
  // The original this copy lands on is read by each of its entries first, which may need others
  // first in turn. A copy over its own source waits only for the entries that copy it elsewhere.
  if (const std::optional<FileId>& landsOn = entries_[index].landsOn) {
    const bool own = landsOn == entries_[index].original;
    for (const std::size_t other : entriesOf_.at(*landsOn))
      if (!own || entries_[other].landsOn != landsOn) process(other, progress, fileStop, runStop);
    if (runStop.stop_requested()) return;
  }
  if (progress) progress(done_);
  ++done_;
  entries_[index].turn = Turn::Done;
  if (!file.leftOut.empty()) {
    if (log_) log_(std::string(kSeparatorLine));
    logText(678, ShownName(file.path), ReasonText(file.leftOut, texts_));
    ++leftOut_;
    // A folder or file of the tree that cannot be read is a failure, as a file whose reading
    // fails is: reported the same way, not only named.
    const FailureReason::Kind kind = file.leftOut.kind;
    if (kind == FailureReason::Kind::FolderUnreadable || kind == FailureReason::Kind::CannotRead) {
      const std::runtime_error failure("cannot read " + ShownName(file.path) + ": " +
                                       std::generic_category().message(file.leftOut.error));
      Fehlerbehandlung(failure.what(),
                       kind == FailureReason::Kind::FolderUnreadable ? "ConvertDialog/DateienZusammensuchen"
                                                                     : "ConvertDialog/GEDCOMdateiLaden",
                       &failure, false);
    }
    return;
  }
  // A link to an original that a copy of it has replaced in place leads to that copy now: the
  // same file, already read, converted and named under its first name. Read again it would be
  // taken for a file of its own that needs no conversion.
  if (const std::optional<FileId>& original = entries_[index].original) {
    const std::optional<FileId> now = IdentityOf(file.path);
    if (now && now != original && ledger_.ownerOf(*now) == original) return;
  }
  // The file the copy would replace, as it is now.
  std::optional<FileId> landing;
  std::string copyPath;
  if (!target_.empty() && !(options_.gedOnly && !HasGedExtension(file.name))) {
    const CopyPlace place = copyPlace(source_, target_, file, options_.suffix);
    copyPath = place.path;
    if (wayOutOfTarget(target_, IdentityOf(target_), place.relativeFolder, place.name).empty())
      landing = IdentityOf(place.path);
    if (landing && replacesContent(index, *landing)) {
      if (log_) log_(std::string(kSeparatorLine));
      const std::string reason = WithVars(texts_.size() > kCopyWouldLoseOriginal
                                              ? texts_[kCopyWouldLoseOriginal]
                                              : std::string(),
                                          ShownName(place.path));
      logText(678, ShownName(file.path), reason);
      ++leftOut_;
      ++writeFailures_;
      return;
    }
  }
  const int savedBefore = saved_;
  if (convert(file, fileStop ? fileStop() : std::stop_token()) && saved_ == savedBefore) ++leftOut_;
  if (saved_ > savedBefore && entries_[index].original)
    if (const std::optional<FileId> landed = IdentityOf(copyPath))
      ledger_.copied(*entries_[index].original, landing, *landed);
}

bool ConversionRun::replacesContent(std::size_t index, FileId landing) const {
  // Whose content the file there holds: a copy of this run, or an original of it.
  const std::optional<FileId> owner = ledger_.ownerOf(landing);
  if (!owner || owner == entries_[index].original) return false;
  // An original is replaced only once every entry of it has been read (none is still waiting for
  // this copy, as in a loop through links)...
  if (*owner == landing)
    for (const std::size_t other : entriesOf_.at(*owner))
      if (entries_[other].turn != Turn::Done) return true;
  // ... and while its content stands in another file.
  return !ledger_.keptElsewhere(*owner, landing);
}

void ConversionRun::convertFile(const CollectedFile& file, std::stop_token stop) { convert(file, std::move(stop)); }

bool ConversionRun::convert(const CollectedFile& file, std::stop_token stop) {
  bool begun = false;  // the file's lines have begun in the log
  bool named = false;  // the log names the file as not converted
  try {
    if (options_.gedOnly && !HasGedExtension(file.name)) return false;
    std::string bytes;
    {
      std::string reason;
      int error = 0;
      std::optional<std::string> read = platform::ReadWholeFile(file.path, &reason, &error);
      if (!read) {
        if (log_) log_(std::string(kSeparatorLine));
        logText(678, ShownName(file.path), ReasonText(FailureReason::ofRead(error), texts_));
        named = true;
        throw std::runtime_error("cannot read " + ShownName(file.path) + ": " + reason);
      }
      bytes = std::move(*read);
    }
    if (log_) log_(std::string(kSeparatorLine));
    begun = true;
    logText(113, ShownName(file.name));

    // The same reading as a load: byte-order mark, UTF-16, line ends, the header's CHAR value.
    DetectedText detected = DetectText(std::move(bytes));
    if (!detected.lineEnd) {
      logText(128);
      return true;
    }
    const std::string_view read = detected.text;
    const std::size_t firstEnd = std::min(read.find('\r'), read.size());
    if (!IContains(TrimText(read.substr(0, firstEnd)), "0 HEAD")) {
      logText(128);
      return true;
    }
    logText(114);

    const bool byteOrderMark = detected.byteOrderMark;
    const std::string lineEnd = *detected.lineEnd;
    const HeaderEncoding header = detected.header;
    const bool utf8ByContent = detected.utf8ByContent;
    const CharValueClass charValue = ClassifyCharValue(header.declared);
    const std::optional<TextEncoding> named = header.kind == HeaderEncoding::Kind::Declared
                                                  ? std::optional<TextEncoding>(header.encoding)
                                                  : charValue.encoding;
    if (!utf8ByContent && header.declared.empty()) {
      if (!header.headerEnded) {  // the text ends inside the header: nothing to decide on
        logText(679);
        return true;
      }
      if (options_.skipUnknown) {
        logText(116);
        return true;
      }
    }
    const bool ansel = !utf8ByContent && named == TextEncoding::Ansel;
    if (ansel && options_.skipAnsel) {
      logText(119);
      return true;
    }

    // The copy is what the load reads. Only under the "ISO Latin 1" choice does a byte the load
    // cannot read in the file's encoding take its ISO 8859-1 reading instead of U+FFFD; every
    // character the load reads right stays as it reads it. A UTF-16 unit is no byte: a UTF-16
    // text with such units is never converted.
    const bool badBytesAsLatin1 = !options_.skipUnknown && !detected.utf16;

    // The one decoding, as the load decodes the file.
    ConversionProgress progress;
    if (ansel) {
      logText(117);
      progress.stop = std::move(stop);
    }
    DecodedText decoded = DecodeText(std::move(detected), std::nullopt, progress,
                                     badBytesAsLatin1 ? Undecodable::ReadAsLatin1 : Undecodable::Replace);
    // A stopped decoding holds only the first part of the file: it never replaces anything.
    if (ansel && decoded.stopped) {
      logText(118);
      logText(680);
      return true;
    }
    const auto text = std::make_shared<const std::string>(std::move(decoded.text));
    const auto firstMarkedLine = [&] { return std::to_string(firstInvalidLine(text, decoded.badBytes)); };

    // Bytes the load shows as U+FFFD are never written so: such a file is not converted. Nor is a
    // text with zero bytes, which no encoding of GEDCOM holds as text: its copy could be taken
    // for UTF-16.
    const bool zeroBytes = text->find('\0') != std::string::npos;
    if (zeroBytes || (!decoded.badBytes.empty() && !badBytesAsLatin1)) {
      logText(671, std::string(EncodingName(decoded.encoding)), firstMarkedLine());
      return true;
    }

    bool declaredUtf8 = false;
    if (ansel) {
      logText(118);
    } else if (utf8ByContent) {
      logText(672, std::string(EncodingName(decoded.encoding)));
    } else if (header.declared.empty()) {
      logText(115);
    } else if (!named || !decoded.recognised) {
      // A value the load does not know (or UTF-16 named over bytes that are not UTF-8) follows the
      // unknown-value choice; the load has read it as ISO 8859-1, or as its byte-order mark says.
      if (options_.skipUnknown) {
        logText(127);
        return true;
      }
      logText(126, header.charLine);
    } else {
      switch (*named) {
        case TextEncoding::Utf16:
          logText(120);
          break;
        case TextEncoding::Utf8:
          logText(121);
          declaredUtf8 = true;
          break;
        case TextEncoding::Ascii:
          logText(122);
          break;
        case TextEncoding::Windows1252:
          logText(charValue.encodingKey == "ANSI" ? 123 : 124);
          break;
        case TextEncoding::Dos850:
          logText(125);
          break;
        case TextEncoding::Iso8859_1:
          logText(123);
          break;
        default:
          // Known to the load, but without a log line of its own: the encoding it was read in.
          logText(672, std::string(EncodingName(decoded.encoding)));
          break;
      }
    }
    // Read as ISO 8859-1: the bytes the load could not read (under that choice), or those ANSEL
    // does not define, which the load reads so as well.
    const BadByteOffsets& latin1 = decoded.badBytes.empty() ? decoded.anselLatin1 : decoded.badBytes;
    if (!latin1.empty())
      logText(674, std::string(EncodingName(decoded.encoding)), std::to_string(firstInvalidLine(text, latin1)));
    writeCopy(file, text, byteOrderMark, lineEnd, declaredUtf8);
  } catch (...) {
    // Any other failure (memory for a large file) is named too, not only reported.
    if (!named) {
      if (!begun && log_) log_(std::string(kSeparatorLine));
      logText(678, ShownName(file.path), ReasonText(FailureReason::ofException(std::current_exception()), texts_));
    }
    ReportCurrentException("ConvertDialog/GEDCOMdateiLaden");
  }
  return true;
}

void ConversionRun::writeCopy(const CollectedFile& file, const std::shared_ptr<const std::string>& text,
                              bool byteOrderMark, const std::string& lineEnd, bool declaredUtf8) {
  std::string path;  // the copy's, once known: a copy not written is logged under it
  try {
    if (target_.empty()) return;
    const CopyPlace place = copyPlace(source_, target_, file, options_.suffix);
    const std::string& relativeFolder = place.relativeFolder;
    const std::string& folder = place.folder;
    const std::string& name = place.name;
    path = place.path;
    // Nothing is written outside the target tree, whatever links stand in it.
    if (const FailureReason why = wayOutOfTarget(target_, IdentityOf(target_), relativeFolder, name); !why.empty()) {
      logText(673, ShownName(path), ReasonText(why, texts_));
      ++writeFailures_;
      return;
    }
    if (const std::optional<FolderNotMade> notMade = makeFolders(folder)) {
      // A failure like a failed write: the folder named, the copy with the system's reason.
      logText(129, ShownName(notMade->folder));
      logText(673, ShownName(path), ReasonText(FailureReason::ofWrite(notMade->error), texts_));
      ++writeFailures_;
      const std::runtime_error failure("cannot make the folder " + ShownName(notMade->folder) + ": " +
                                       std::generic_category().message(notMade->error) + " (" + ShownName(path) + ")");
      Fehlerbehandlung(failure.what(), "ConvertDialog/GEDCOMdateiSichern", &failure, false);
      return;
    }

    // The header's CHAR line says UTF-8 now; the note, on request, ends the header. Both are
    // placed by the load's own reading of the text: its lines, scanned from the first line (it
    // held "0 HEAD" before decoding). They are spliced in at those lines' places, so every other
    // byte of the text, blank lines and white space in front of a line too, stays as it was.
    HeaderModel header;
    const LineTable lines = headerLines(text, &header);
    const bool hasRecords = header.closed();
    struct Splice {
      std::size_t at, length;  // the bytes of the text replaced
      std::string by;          // CR line ends, as in the text
    };
    std::vector<Splice> splices;
    if (const HeaderFact* charLine = header.charLine()) {
      const auto index = static_cast<std::size_t>(charLine->line);
      const std::size_t trimmed = lines.lineOffset(index);
      const std::size_t start = rawLineStart(*text, trimmed);  // the whole line is replaced
      const std::size_t end = trimmed + lines[index].size();
      splices.push_back({start, end - start, std::string(kCharUtf8Line)});
    } else if (hasRecords) {
      // Directly after the header's line (the first line: it ends where the text's first line ends).
      splices.push_back({lines.lineOffset(0) + lines[0].size() + 1, 0, std::string(kCharUtf8Line) + '\r'});
    }
    if (options_.headerNote && !declaredUtf8 && hasRecords) {
      const std::size_t endLine = lines.lineOffset(static_cast<std::size_t>(header.endLine));
      splices.push_back({rawLineStart(*text, endLine), 0, std::string(kNoteLine) + '\r'});
    }

    // Written whole or not at all: a failed write leaves the file there as it was, even when
    // the copy replaces its own source. The bytes go out in pieces through one buffer the run
    // keeps, so a large file costs no second copy of itself in fresh memory.
    platform::AtomicFileWriter writer(path, &leftovers_);
    bool writing = true;
    std::string& piece = piece_;
    piece.clear();
    piece.reserve(kPieceSize);
    const auto flush = [&] {
      if (writing && !piece.empty()) writing = writer.write(piece);
      piece.clear();
    };
    const auto put = [&](std::string_view part) {
      if (piece.size() + part.size() > kPieceSize) flush();
      if (part.size() >= kPieceSize) {
        if (writing) writing = writer.write(part);
      } else {
        piece.append(part);
      }
    };
    if (byteOrderMark) put(kUtf8Bom);
    // The text's line ends are CR: each becomes the file's own.
    const auto append = [&](std::string_view part) {
      if (lineEnd == "\r") {
        put(part);
        return;
      }
      for (std::size_t start = 0; writing;) {
        const std::size_t end = part.find('\r', start);
        if (end == std::string_view::npos) {
          put(part.substr(start));
          return;
        }
        put(part.substr(start, end - start));
        put(lineEnd);
        start = end + 1;
      }
    };
    std::size_t done = 0;
    for (const Splice& splice : splices) {
      append(std::string_view(*text).substr(done, splice.at - done));
      append(splice.by);
      done = splice.at + splice.length;
    }
    append(std::string_view(*text).substr(done));
    flush();
    if (const std::string reason = writer.commit(); !reason.empty()) {
      logText(673, ShownName(path), ReasonText(FailureReason::ofWrite(writer.errorNumber()), texts_));
      ++writeFailures_;
      const std::runtime_error failure(reason + " (" + ShownName(path) + ")");
      Fehlerbehandlung(failure.what(), "ConvertDialog/GEDCOMdateiSichern", &failure, false);
      return;
    }
    logText(130, ShownName(name));
    ++saved_;
  } catch (const std::exception&) {
    ++writeFailures_;
    if (!path.empty()) logText(673, ShownName(path), ReasonText(FailureReason::ofException(std::current_exception()), texts_));
    ReportCurrentException("ConvertDialog/GEDCOMdateiSichern");
  } catch (...) {
    ++writeFailures_;
    ReportCurrentException("ConvertDialog/GEDCOMdateiSichern");
  }
}

}  // namespace vnt::tools
