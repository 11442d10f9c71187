#pragma once
// Small text helpers for GEDCOM lines and keywords. GEDCOM tags and keywords are ASCII, so letter case is
// folded for A-Z only; nothing here allocates except ReplaceAll, ReplaceLineEnds and LowerLatinLetters,
// which build their results, ContainsIgnoringCase on text beyond ASCII, and IFind's table for a long part.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace vnt {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Equality ignoring ASCII letter case.
constexpr bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

constexpr bool IStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && IEquals(text.substr(0, prefix.size()), prefix);
}

constexpr bool IEndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && IEquals(text.substr(text.size() - suffix.size()), suffix);
}

// Position of the first occurrence of `part` at or after `from`, ignoring ASCII case; npos when absent.
// An empty part is found at `from`.
// A part this long or longer is searched in time linear in text and part, not their product.
inline constexpr std::size_t kLongFindPart = 16;
std::size_t IFindLong(std::string_view text, std::string_view part, std::size_t from);

constexpr std::size_t IFind(std::string_view text, std::string_view part, std::size_t from = 0) {
  if (part.size() > text.size()) return std::string_view::npos;
  if (!std::is_constant_evaluated() && part.size() >= kLongFindPart) return IFindLong(text, part, from);
  for (std::size_t i = from; i + part.size() <= text.size(); ++i)
    if (IEquals(text.substr(i, part.size()), part)) return i;
  return std::string_view::npos;
}

constexpr bool IContains(std::string_view text, std::string_view part) {
  return IFind(text, part) != std::string_view::npos;
}

constexpr bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

constexpr std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  return text;
}
constexpr std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}
constexpr std::string_view TrimText(std::string_view text) { return TrimRight(TrimLeft(text)); }

// Field n (from 1) of `text` cut at every occurrence of `separator` (found ignoring case); two separators
// in a row enclose an empty field; a field beyond the last is empty.
constexpr std::string_view NthField(std::string_view text, std::string_view separator, int n) {
  if (n < 1 || separator.empty()) return n == 1 ? text : std::string_view{};
  std::size_t start = 0;
  for (int field = 1;; ++field) {
    std::size_t at = IFind(text, separator, start);
    if (field == n) return text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (at == std::string_view::npos) return {};
    start = at + separator.size();
  }
}

// Number of fields of `text` cut at `separator` (a text without it is one field; the empty text too).
constexpr int CountFields(std::string_view text, std::string_view separator) {
  if (separator.empty()) return 1;
  int count = 1;
  for (std::size_t at = IFind(text, separator); at != std::string_view::npos;
       at = IFind(text, separator, at + separator.size()))
    ++count;
  return count;
}

// Whether `value` is one whole entry of a list joined by any of `separators`, ignoring ASCII case and
// the blanks around each entry. A fragment of an entry or a separator is not an entry.
constexpr bool InList(std::string_view value, std::string_view list, std::string_view separators) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(separators, start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = TrimText(list.substr(start, end - start));
    if (!entry.empty() && IEquals(entry, value)) return true;
    start = end + 1;
  }
  return false;
}

// `text` with every occurrence of `from` replaced by `to`, found left to right without overlap (ignoring
// ASCII case when asked), in one pass: time and memory stay linear however many occurrences there are.
// An empty `from` replaces nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase = false);

// `text` with every line end (CR LF, CR or LF) replaced by `to`, in one pass.
std::string ReplaceLineEnds(std::string_view text, std::string_view to);

// Whether `part` occurs in `text` ignoring letter case, letters beyond ASCII included (Unicode case
// folding of UTF-8 text); the empty part occurs in every text. Allocates only for non-ASCII text.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);

// `text` with the ASCII capitals and the Latin-1 capitals of UTF-8 ("Ä" as in "MÄRZ", not "×") turned
// into their small forms. Every byte stays where it was, so a position found in the result holds in
// `text`; other letters keep their case.
std::string LowerLatinLetters(std::string_view text);

// The decimal number at the start of `text` (optional sign, digits, optional point and fraction,
// optional exponent); 0 when the text does not start with a number.
double Val(std::string_view text);

// Whether `text` is one or more decimal digits without a leading zero ("0" itself included):
// the text reads back unchanged when its numeric value is written out as a number.
constexpr bool IsPlainWholeNumber(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return !(text.size() > 1 && text.front() == '0');
}

}  // namespace vnt
