#pragma once
// What every fuzz target sets up once: the German texts (findings and notices are made from them),
// no desktop behind the error handler, and a trap on every failure reported to it: a check that
// fails is a finding of the fuzzer, even where the handler would show the user nothing.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/Codepages.h"
#include "core/Services.h"
#include "core/TextTable.h"

namespace vnt::fuzz {

inline void SetUpOnce() {
  static const bool done = [] {
    SetLanguages();
    Services watched;
    watched.failureReported = [](std::string_view location, std::string_view message) {
      const std::string line = "failure: " + std::string(location) + ": " + std::string(message) + "\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      __builtin_trap();
    };
    installServices(std::move(watched));
    return true;
  }();
  (void)done;
}

inline std::vector<TextEncoding> AllEncodings() {
  std::vector<TextEncoding> all;
  for (int e = 0; e <= static_cast<int>(TextEncoding::Windows1255); ++e) all.push_back(static_cast<TextEncoding>(e));
  return all;
}

// Whether process `pid` runs: one that has ended but is not yet reaped (a zombie) does not.
inline bool ProcessRuns(long pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(") ");
  if (close == std::string::npos) return true;  // no /proc to ask: keep the folder
  const char state = text.size() > close + 2 ? text[close + 2] : 'R';
  return state != 'Z' && state != 'X';
}

// Removes the scratch folders ("vnt-fuzz-<name>-<pid>") in `parent` whose process has ended: a run
// stopped by a signal or a timeout ends in _Exit (libFuzzer's own handlers) or a kill and cannot
// remove its own, so the next run does.
inline void RemoveScratchOfEndedRuns(const std::filesystem::path& parent) {
  std::error_code error;
  std::filesystem::directory_iterator it(parent, error);
  if (error) return;
  for (const auto& entry : it) {
    const std::string leaf = entry.path().filename().string();
    const auto dash = leaf.rfind('-');
    if (leaf.rfind("vnt-fuzz-", 0) != 0 || dash == std::string::npos || dash + 1 == leaf.size()) continue;
    if (leaf.find_first_not_of("0123456789", dash + 1) != std::string::npos || leaf.size() - dash > 10) continue;
    const long pid = std::stol(leaf.substr(dash + 1));
    if (pid <= 0 || pid == ::getpid() || ProcessRuns(pid)) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// The folder of this process for the files a target writes, "vnt-fuzz-<name>-<pid>": in memory
// (/dev/shm) where the system has such a file system, so the sync of every save waits for no disk,
// else in the temporary folder. The first call makes it, after removing the folders runs that were
// stopped left behind; it is removed with all it holds when the process exits (libFuzzer ends a
// finished run with exit()). A target removes what one input wrote itself.
inline const std::filesystem::path& ScratchFolder(const std::string& name) {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(const std::string& name) {
      std::error_code tempError;
      const std::filesystem::path temp = std::filesystem::temp_directory_path(tempError);
      RemoveScratchOfEndedRuns("/dev/shm");
      if (!tempError) RemoveScratchOfEndedRuns(temp);
      const std::string leaf = "vnt-fuzz-" + name + "-" + std::to_string(::getpid());
      std::error_code error;
      const std::filesystem::path memory = "/dev/shm";
      if (std::filesystem::is_directory(memory, error)) std::filesystem::create_directory(memory / leaf, error);
      if (!error && std::filesystem::is_directory(memory / leaf, error)) {
        path = memory / leaf;
        return;
      }
      path = std::filesystem::temp_directory_path() / leaf;
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder(name);
  return folder.path;
}

}  // namespace vnt::fuzz
