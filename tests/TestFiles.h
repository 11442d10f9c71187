#pragma once
// Reading test inputs: the shared GEDCOM samples and files the tests wrote.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vnt::test {

inline std::string SamplePath(std::string_view name) { return std::string(VNT_SAMPLES_DIR) + "/" + std::string(name); }

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string ReadSample(std::string_view name) { return ReadFileBytes(SamplePath(name)); }

}  // namespace vnt::test
