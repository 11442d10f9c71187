#pragma once
// Making writes fail the way a full disk or a locked folder makes them fail, inside one test.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>

namespace vnt::test {

// While it lives, no file of the process can grow past `bytes`: a write past the limit fails with
// "File too large" (the signal that would end the process is ignored, as the program ignores it).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
};

// While it lives, the process works as an ordinary user: root passes every check of the rights to
// a file, so a test run as root works as the user "nobody" meanwhile. `outer` is the test's own
// temporary folder, opened to that user.
class UnprivilegedUser {
 public:
  explicit UnprivilegedUser(const std::string& outer) {
    ::chmod(outer.c_str(), 0755);
    if (::geteuid() == 0) switched_ = ::seteuid(kNobody) == 0;
  }
  ~UnprivilegedUser() {
    if (switched_) (void)::seteuid(0);
  }
  UnprivilegedUser(const UnprivilegedUser&) = delete;
  UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool switched_ = false;
};

// While it lives, nothing can be created in `folder` (its files stay readable), for an ordinary
// user (see UnprivilegedUser).
class ReadOnlyFolder {
 public:
  ReadOnlyFolder(const std::string& outer, std::string folder) : folder_(std::move(folder)) {
    ::chmod(folder_.c_str(), 0555);
    user_.emplace(outer);
  }
  ~ReadOnlyFolder() {
    user_.reset();
    ::chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::string folder_;
  std::optional<UnprivilegedUser> user_;
};

// While it lives, `file` is write-protected (mode 0444) in `folder`, where anyone may create and
// replace files, for an ordinary user (see UnprivilegedUser).
class WriteProtectedFile {
 public:
  WriteProtectedFile(const std::string& outer, std::string folder, std::string file)
      : folder_(std::move(folder)), file_(std::move(file)) {
    ::chmod(folder_.c_str(), 0777);
    ::chmod(file_.c_str(), 0444);
    user_.emplace(outer);
  }
  ~WriteProtectedFile() {
    user_.reset();
    ::chmod(file_.c_str(), 0644);
    ::chmod(folder_.c_str(), 0755);
  }
  WriteProtectedFile(const WriteProtectedFile&) = delete;
  WriteProtectedFile& operator=(const WriteProtectedFile&) = delete;

 private:
  std::string folder_;
  std::string file_;
  std::optional<UnprivilegedUser> user_;
};

}  // namespace vnt::test
