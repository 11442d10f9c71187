#include "Output.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace vnt::bench {

namespace {

bool failed = false;
int failure = 0;  // the errno of the first failed write; 0 when it is not known

void noteFailure() {
  if (failed) return;
  failed = true;
  failure = errno;
}

}  // namespace

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

bool WriteOut(std::string_view text) {
  if (failed) return false;
  if (text.empty()) return true;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) noteFailure();
  return !failed;
}

bool FlushOut() {
  if (failed) return false;
  errno = 0;
  if (std::fflush(stdout) != 0) noteFailure();
  return !failed;
}

bool OutputWritten() {
  FlushOut();
  // A write made with stdio directly leaves only the stream's error mark.
  if (!failed && std::ferror(stdout)) {
    errno = 0;
    noteFailure();
  }
  if (!failed) return true;
  std::fprintf(stderr, "varnolt-bench: standard output not written: %s\n",
               failure != 0 ? std::strerror(failure) : "write error");
  return false;
}

}  // namespace vnt::bench
