#pragma once
// Small readers of a GEDCOM line as the header check, the version scan and the analysis driver see it:
// fields split at single blanks, the level as the leading number of field 1. All views, no allocation.
#include <cstddef>
#include <string_view>

namespace vnt::hdr {

// Field n (1-based) of the line split at single blanks; empty when the line has fewer fields.
inline std::string_view Field(std::string_view line, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    std::size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) return {};
    start = blank + 1;
  }
  std::size_t end = line.find(' ', start);
  return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The level: field 1 read as a number, any fraction cut off; a field that does not start with a
// number gives 0.
inline int Level(std::string_view line) {
  std::string_view f = Field(line, 1);
  std::size_t i = 0;
  bool negative = false;
  if (i < f.size() && (f[i] == '-' || f[i] == '+')) negative = f[i++] == '-';
  long value = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    value = value * 10 + (f[i] - '0');
    if (value > 1000000) break;  // no real level is that deep; keep the number small
  }
  return static_cast<int>(negative ? -value : value);
}

inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII comparison ignoring letter case.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Position of `needle` in `hay` ignoring ASCII letter case, npos when absent.
inline std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (hay.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Upper(hay[i + k]) == Upper(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

inline bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  return FindNoCase(hay, needle) != std::string_view::npos;
}

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Leading and trailing blanks, tabs and line-end characters removed (never the bytes of a
// byte-order mark).
inline std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The text after the first occurrence of `separator` up to its next occurrence or the end of the
// line; empty when the separator does not occur. Letter case of the separator is ignored.
inline std::string_view AfterSeparator(std::string_view line, std::string_view separator) {
  std::size_t at = FindNoCase(line, separator);
  if (at == std::string_view::npos) return {};
  std::size_t start = at + separator.size();
  std::size_t next = FindNoCase(line, separator, start);
  return line.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
}

// The value of a line: the text after "level tag " (after the identifier for a record line it is
// the tag). Empty when the line has no text after its tag.
inline std::string_view ValueAfterTag(std::string_view line) {
  std::size_t b1 = line.find(' ');
  if (b1 == std::string_view::npos) return {};
  std::size_t b2 = line.find(' ', b1 + 1);
  if (b2 == std::string_view::npos) return {};
  return line.substr(b2 + 1);
}

}  // namespace vnt::hdr
