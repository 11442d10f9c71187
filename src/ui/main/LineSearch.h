#pragma once
// Find-next over the line table: plain text ignoring case, or a regular expression (PCRE2,
// UTF mode). The pattern is compiled once per search; lines are matched in place, never copied.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/LineTable.h"

namespace vnt::mainwin {

// A pattern the regular-expression engine rejects.
class BadPattern : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LineMatcher {
 public:
  enum class Mode { Plain, Regex };
  // Plain: `term` is literal text and case is always ignored (Unicode case folding).
  // Regex: case is ignored only when `ignoreCase`. Throws BadPattern.
  LineMatcher(std::string_view term, Mode mode, bool ignoreCase);
  ~LineMatcher();
  LineMatcher(const LineMatcher&) = delete;
  LineMatcher& operator=(const LineMatcher&) = delete;

  // First match in `line`: byte offset and byte length. Invalid UTF-8 is matched, not rejected.
  bool Match(std::string_view line, std::size_t* offset = nullptr, std::size_t* length = nullptr) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// First line at or after `from` that matches, or -1. `keepGoing` is asked now and then
// (every few thousand lines) and may stop the scan by returning false; the result is then -1.
std::int64_t FindLine(const LineTable& lines, const LineMatcher& matcher, std::int64_t from,
                      const std::function<bool()>& keepGoing = {});

// A byte range of a UTF-8 line as a range of UTF-16 units, for selecting it in a text field.
void ByteRangeToUtf16(std::string_view line, std::size_t offset, std::size_t length,
                      int* start, int* count);

}  // namespace vnt::mainwin
