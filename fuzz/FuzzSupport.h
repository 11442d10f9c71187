#pragma once
// What every fuzz target sets up once: the German texts (findings and notices are made from them)
// and no desktop behind the error handler.
#include <vector>

#include "core/Codepages.h"
#include "core/TextTable.h"

namespace vnt::fuzz {

inline void SetUpOnce() {
  static const bool done = [] {
    SetLanguages();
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
