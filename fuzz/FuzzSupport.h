#pragma once
// What every fuzz target sets up once: the German texts (findings and notices are made from them),
// no desktop behind the error handler, and a trap on every failure reported to it: a check that
// fails is a finding of the fuzzer, even where the handler would show the user nothing.
#include <cstdio>
#include <string>
#include <string_view>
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

}  // namespace vnt::fuzz
