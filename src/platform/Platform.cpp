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

// A fresh name for the temporary of `name` in `folder`, with the writer's reserved prefix. It keeps
// as much of `name` as the folder's longest name leaves room for (cut between characters), so that
// a file named as long as the system allows is written too.
std::string temporaryName(const FolderAndName& target) {
  static thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(Ticks()));
  char suffix[24];
  const int suffixLength =
      std::snprintf(suffix, sizeof suffix, ".%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
  const std::size_t room = longestName(target);
  const std::size_t fixed = kWriterTemporaryPrefix.size() + static_cast<std::size_t>(suffixLength);
  std::size_t kept = target.name.size();
  if (fixed + kept > room) {
    kept = room > fixed ? room - fixed : 0;
    while (kept > 0 && (static_cast<unsigned char>(target.name[kept]) & 0xC0) == 0x80) --kept;
  }
  return target.folder + std::string(kWriterTemporaryPrefix) + target.name.substr(0, kept) + suffix;
}

// Removes the temporary `name` of the folder `dir` if a writer ended before its rename left it:
// a regular file of this user with no other name, that no writer holds locked. Never a link
// (nor what it leads to), a folder or anything else.
void removeIfLeftBehind(int dir, const char* name) {
  struct stat named {};
  if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != ::geteuid() || named.st_nlink != 1)
    return;
  const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  // A live writer holds its temporary locked until the rename; a killed one holds nothing.
  if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    (void)::unlinkat(dir, name, 0);
  ::close(fd);
}

// Removes what writers of `target` killed between naming their temporary and the rename left
// beside it: only names the writer gives a temporary of this very target. A name cut to fit the
// folder could be another target's, so the temporaries of a name that long are left alone.
void removeTemporariesLeftBehind(const FolderAndName& target) {
  const std::string_view prefix = kWriterTemporaryPrefix;
  const std::size_t length = prefix.size() + target.name.size() + 1 + kTemporaryDigits;
  // A cut name is at most three bytes (one character) shorter than the longest.
  if (length + 3 >= longestName(target)) return;
  const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return;
  }
  const auto isDigits = [](std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.size() == length && name.starts_with(prefix) && name.substr(prefix.size(), target.name.size()) == target.name &&
        name[length - kTemporaryDigits - 1] == '.' && isDigits(name.substr(length - kTemporaryDigits)))
      found.emplace_back(name);
  }
  for (const std::string& name : found) removeIfLeftBehind(::dirfd(listing), name.c_str());
  ::closedir(listing);
}

}  // namespace

std::string WrittenPath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;  // a dangling link is replaced by the file
  std::string resolved(real);
  std::free(real);
  return resolved;
}

AtomicFileWriter::AtomicFileWriter(std::string path) : target_(WrittenPath(path)) {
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
  removeTemporariesLeftBehind(target);
  if (!openUnnamed(target.folder) && !openNamed()) {
    fail(errno);
    return;
  }
  // Held until the temporary is renamed or removed, so that another writer of the same file never
  // takes it for one left behind. Locking a fresh file fails only where the system has no locks,
  // and there no writer removes anything.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) lock_ = ::dup(fd_);
  // The mode a new file gets (the umask applies); an existing file's mode is copied.
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd_, old.st_mode & 07777);
}

bool AtomicFileWriter::openUnnamed(const std::string& folder) {
#if defined(O_TMPFILE)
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

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vnt::platform
