#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/HugePages.h"

#if defined(VNT_MIMALLOC_LINKED)
#include <mimalloc.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vnt::platform {
namespace {
QElapsedTimer& startClock() {
  static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
  return timer;
}
const bool clockStarted = (startClock(), true);

std::string folder(QStandardPaths::StandardLocation where) {
  QString path = QStandardPaths::writableLocation(where);
  if (path.isEmpty()) path = QDir::tempPath();
  return QDir::cleanPath(path).toStdString();
}
}  // namespace

std::int64_t Ticks() { return startClock().elapsed() * 60 / 1000; }

std::chrono::nanoseconds ThreadCpuTime() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
  return std::chrono::nanoseconds(startClock().nsecsElapsed());
}

static Qt::KeyboardModifiers modifiers() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Qt::NoModifier;
  return QGuiApplication::queryKeyboardModifiers();
}
bool ControlHeld() { return modifiers().testFlag(Qt::ControlModifier); }
bool OptionHeld() { return modifiers().testFlag(Qt::AltModifier); }

std::string SettingsFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  // Only named here: reading settings creates nothing, writers make the folder they write into.
  return QDir::cleanPath(QDir(base).filePath("VNT")).toStdString();
}
std::string DesktopFolder() { return folder(QStandardPaths::DesktopLocation); }
std::string TemporaryFolder() { return folder(QStandardPaths::TempLocation); }
std::string ProgramFolder() {
  if (!QCoreApplication::instance()) return QDir::currentPath().toStdString();
  return QCoreApplication::applicationDirPath().toStdString();
}

void ReleaseFreeMemory() {
#if defined(VNT_MIMALLOC_LINKED)
  // The calling thread's free pages, and those of threads that have ended, go back to the system.
  mi_collect(true);
#elif defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void KeepLargeBlocksApart() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

std::string PlatformWord() {
#if defined(Q_OS_MACOS)
  return "Mac OS";
#elif defined(Q_OS_WIN)
  return "Windows";
#else
  return "Linux";
#endif
}

namespace {

std::string systemReason(int error) { return std::generic_category().message(error); }

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* reason, int* error) {
  const auto failWith = [reason, error](std::string why, int number) -> std::optional<std::string> {
    if (reason) *reason = std::move(why);
    if (error) *error = number;
    return std::nullopt;
  };
  const auto fail = [&failWith](int number) { return failWith(systemReason(number), number); };
  if (path.starts_with(':')) {  // compiled-in resources
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return failWith(file.errorString().toStdString(), ENOENT);
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  }
  // Non-blocking, so that a FIFO cannot hang the open; the check below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(errno);
  if (S_ISDIR(info.st_mode)) return fail(EISDIR);
  if (!S_ISREG(info.st_mode)) return failWith("not a regular file", 0);

  // The buffer is reserved, never resized: a resize would write zeros over every page before the
  // read writes the bytes, which costs about as much as the read. The reads go through a small
  // block that stays in the cache; a file that grows or shrinks meanwhile is read as it is.
  std::string bytes;
  const auto size = static_cast<std::size_t>(info.st_size);
  bytes.reserve(size);
  AdviseHugePages(bytes.data(), size);
  constexpr std::size_t kBlock = 64 * 1024;
  const std::unique_ptr<char[]> block(new char[kBlock]);
  for (;;) {
    const ssize_t n = ::read(fd, block.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) break;
    bytes.append(block.get(), static_cast<std::size_t>(n));
  }
  return bytes;
}

namespace {

struct FolderAndName {
  std::string folder;  // with its trailing "/", or empty for the current folder
  std::string name;
};

FolderAndName splitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {std::string(), path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// A temporary's name ends in a dot and this many lowercase hex digits, drawn at random.
constexpr std::size_t kTemporaryDigits = 12;

std::string folderOf(const FolderAndName& target) { return target.folder.empty() ? "." : target.folder; }

// The longest name the folder of `target` allows.
std::size_t longestName(const FolderAndName& target) {
  const long longest = ::pathconf(folderOf(target).c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

std::atomic<bool> namedTemporariesOnly{false};

bool isHexDigits(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// At most `most` bytes of `name`, not cutting a UTF-8 character in two where the name is UTF-8
// there; other bytes are cut where they fall.
std::string_view cutName(std::string_view name, std::size_t most) {
  if (most >= name.size()) return name;
  const auto continuation = [&name](std::size_t at) { return (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80; };
  std::size_t lead = most;
  while (lead > 0 && most - lead < 3 && continuation(lead)) --lead;
  const auto first = static_cast<unsigned char>(name[lead]);
  const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  const bool splitsACharacter = lead < most && first >= 0xC0 && first < 0xF8 && lead + length > most;
  return name.substr(0, splitsACharacter ? lead : most);
}

// A fresh name for the temporary of `name` in `folder`, with the writer's reserved prefix:
// ".varnolt-tmp.<name>.<hex>". A name the folder's longest name leaves no room for is cut, and
// its temporary ends in "~<hex>", so that it never reads as another file's; a file named as long
// as the system allows is written too.
std::string temporaryName(const FolderAndName& target) {
  static thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(Ticks()));
  char digits[24];
  std::snprintf(digits, sizeof digits, "%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  const std::size_t room = longestName(target);
  const std::size_t fixed = kWriterTemporaryPrefix.size() + 1 + kTemporaryDigits;
  std::string_view kept = target.name;
  char separator = '.';
  if (fixed + kept.size() > room) {
    kept = cutName(kept, room > fixed ? room - fixed : 0);
    separator = '~';
  }
  std::string name = target.folder;
  name.append(kWriterTemporaryPrefix).append(kept).append(1, separator).append(digits);
  return name;
}

// The name of the file that the temporary `entry` was made for, or none for any other name (a
// temporary of a cut name among them: it could be another file's).
std::optional<std::string_view> leftoverTarget(std::string_view entry) {
  const std::size_t fixed = kWriterTemporaryPrefix.size() + 1 + kTemporaryDigits;
  if (entry.size() <= fixed || !entry.starts_with(kWriterTemporaryPrefix)) return std::nullopt;
  const std::size_t dot = entry.size() - kTemporaryDigits - 1;
  if (entry[dot] != '.' || !isHexDigits(entry.substr(dot + 1))) return std::nullopt;
  return entry.substr(kWriterTemporaryPrefix.size(), dot - kWriterTemporaryPrefix.size());
}

// Every entry of `folder` for which `keep(entry)` says so; nothing when it cannot be read.
template <class Keep>
std::vector<std::string> listFolder(const std::string& folder, Keep keep) {
  std::vector<std::string> found;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return found;
  while (const dirent* entry = ::readdir(listing))
    if (keep(std::string_view(entry->d_name))) found.emplace_back(entry->d_name);
  ::closedir(listing);
  return found;
}

bool earlier(const timespec& a, const timespec& b) { return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec; }

// Whether a file last changed at `changed` has stayed as it is for kLeftoverAge by `now`, both read
// off the same file system's clock.
bool oldEnough(const timespec& changed, const timespec& now) {
  timespec due = changed;
  due.tv_sec += std::chrono::duration_cast<std::chrono::seconds>(kLeftoverAge).count();
  return !earlier(now, due);
}

// Removes the temporary `name` of the folder `dir` if a writer ended before its rename left it:
// a regular file of this user with no other name, that no writer holds locked and that has not
// changed for kLeftoverAge by `now`. Never a link (nor what it leads to), a folder or anything else.
void removeIfLeftBehind(int dir, const char* name, const timespec& now) {
  struct stat named {};
  // A fresh file is not even opened: a live writer that has not yet locked it must get its lock.
  if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != ::geteuid() || named.st_nlink != 1 || !oldEnough(named.st_mtim, now))
    return;
  // The lock needs an open file, not one open for reading: a file only its owner may write is
  // opened for writing, which changes nothing in it.
  int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  // A live writer holds its temporary locked until the rename; a killed one holds nothing. Read
  // again once locked: a writer whose lock does not reach here still changes its file.
  struct stat opened {};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino && opened.st_nlink == 1 && oldEnough(opened.st_mtim, now))
    (void)::unlinkat(dir, name, 0);
  ::close(fd);
}

}  // namespace

std::vector<std::string> LeftoverListing::take(const std::string& folder, const std::string& name) {
  auto found = folders_.find(folder);
  if (found == folders_.end()) {
    std::unordered_map<std::string, std::vector<std::string>> byTarget;
    for (std::string& entry : listFolder(folder, [](std::string_view entry) { return leftoverTarget(entry).has_value(); }))
      byTarget[std::string(*leftoverTarget(entry))].push_back(std::move(entry));
    found = folders_.emplace(folder, std::move(byTarget)).first;
  }
  const auto names = found->second.find(name);
  if (names == found->second.end()) return {};
  std::vector<std::string> taken = std::move(names->second);
  found->second.erase(names);
  return taken;
}

std::string WrittenPath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;  // a dangling link is replaced by the file
  std::string resolved(real);
  std::free(real);
  return resolved;
}

AtomicFileWriter::AtomicFileWriter(std::string path, LeftoverListing* leftovers) : target_(WrittenPath(path)) {
  const FolderAndName target = splitPath(target_);
  if (target.name.empty()) {
    fail(EISDIR);
    return;
  }
  // Whether the user may write the file is the system's answer for the user the program runs as,
  // not a reading of the mode bits: the rename below would replace a write-protected file.
  if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    fail(errno);
    return;
  }
  if (!openUnnamed(target.folder) && !openNamed()) {
    fail(errno);
    return;
  }
  // Held until the temporary is renamed or removed, so that another writer of the same file never
  // takes it for one left behind. Locking a fresh file fails only where the system has no locks,
  // or where another writer's clean-up holds it for the moment it looks at it.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) lock_ = ::dup(fd_);
  // The mode a new file gets (the umask applies); an existing file's mode is copied.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd_, old.st_mode & 07777);
  removeLeftovers(leftovers);
}

void AtomicFileWriter::removeLeftovers(LeftoverListing* leftovers) const {
  const FolderAndName target = splitPath(target_);
  const std::string folder = folderOf(target);
  const std::vector<std::string> names =
      leftovers ? leftovers->take(folder, target.name) : listFolder(folder, [&target](std::string_view entry) {
        return leftoverTarget(entry) == std::string_view(target.name);
      });
  if (names.empty()) return;
  // The age of a leftover is read off the clock of its own file system: the time this writer's
  // fresh temporary got there, not this machine's clock, which a network share's need not follow.
  struct stat own {};
  if (::fstat(fd_, &own) != 0) return;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const std::string ownName = splitPath(temporary_).name;
  for (const std::string& name : names)
    if (name != ownName) removeIfLeftBehind(dir, name.c_str(), own.st_mtim);
  ::close(dir);
}

bool AtomicFileWriter::openUnnamed(const std::string& folder) {
#if defined(O_TMPFILE)
  if (!namedTemporariesOnly.load(std::memory_order_relaxed))
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#endif
  return fd_ >= 0;
}

bool AtomicFileWriter::openNamed() {
  const FolderAndName target = splitPath(target_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporaryName(target);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary_.clear();
  errno = error;
  return false;
}

bool AtomicFileWriter::nameUnnamed() {
  const FolderAndName target = splitPath(target_);
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = temporaryName(target);
    // Linking by descriptor needs a privilege most users lack; the descriptor's entry in /proc
    // does the same for everyone where /proc is mounted.
    if (::linkat(fd_, "", AT_FDCWD, candidate.c_str(), AT_EMPTY_PATH) == 0 ||
        (errno != EEXIST && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)) {
      temporary_ = candidate;
      return true;
    }
    if (errno != EEXIST) break;
  }
  fail(errno);
  return false;
}

AtomicFileWriter::~AtomicFileWriter() { discard(); }

void AtomicFileWriter::fail(int error) {
  errorNumber_ = error;
  error_ = systemReason(error);
}

void AtomicFileWriter::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

bool AtomicFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || !error_.empty()) {
    if (error_.empty()) fail(EBADF);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string AtomicFileWriter::commit() {
  if (error_.empty() && fd_ < 0) fail(EBADF);
  // Data a file system keeps back until the flush (a full disk on NFS, quotas) fails here.
  if (error_.empty() && ::fsync(fd_) != 0) fail(errno);
  // An unnamed temporary gets its name only now, with its data on the disk: the rename needs one.
  if (error_.empty() && temporary_.empty()) (void)nameUnnamed();
  if (error_.empty()) {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
  }
  if (error_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  if (!error_.empty()) {
    discard();
    return error_;
  }
  temporary_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  // The new name itself is made durable with its folder; a failure here loses nothing written.
  const std::size_t slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target_.substr(0, std::max<std::size_t>(slash, 1));
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::string WriteFileAtomically(const std::string& path, std::string_view text, int* error) {
  AtomicFileWriter writer(path);
  writer.write(text);
  std::string reason = writer.commit();
  if (error) *error = writer.errorNumber();
  return reason;
}

void UseNamedTemporariesOnly(bool only) { namedTemporariesOnly.store(only, std::memory_order_relaxed); }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vnt::platform
