#pragma once
// Making writes fail the way a full disk or a locked folder makes them fail, inside one test.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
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

// While it lives, nothing can be created in `folder` (its files stay readable). Root may write
// anywhere, so a test run as root works as the user "nobody" meanwhile; `outer` is the test's own
// temporary folder, opened to that user.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder(std::string outer, std::string folder) : folder_(std::move(folder)) {
    ::chmod(outer.c_str(), 0755);
    ::chmod(folder_.c_str(), 0555);
    if (::geteuid() == 0) switchedUser_ = ::seteuid(kNobody) == 0;
  }
  ~ReadOnlyFolder() {
    if (switchedUser_) (void)::seteuid(0);
    ::chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  std::string folder_;
  bool switchedUser_ = false;
};

}  // namespace vnt::test
