/*
 * Searches, replaces, folds and parses text without depending on the C locale. The searches fold
 * ASCII letters byte by byte and turn to ICU only when one of the two texts holds a byte beyond
 * ASCII. The replacing functions build their result in one pass from left to right, copying what
 * lies between the matches.
 */
#include "core/TextOps.h"

#include <cmath>
#include <vector>

#include <unicode/unistr.h>

namespace vnt {

// Knuth-Morris-Pratt over letters folded to capitals: every character of the text is looked at a
// bounded number of times, however often the part almost matches.
std::size_t IFindLong(std::string_view text, std::string_view part, std::size_t from) {
  const std::size_t m = part.size();
  // Testing `from` first keeps the unsigned subtraction from wrapping around.
  if (from > text.size() || text.size() - from < m) return std::string_view::npos;
  // For a part beginning "ABAB" the borders are 0, 0, 1, 2: when the character after "ABAB" fails
  // to match, the search goes on with "AB" already matched and never steps back in the text.
  std::vector<std::size_t> border(m, 0);  // border[k]: the longest proper border of part[0..k]
  for (std::size_t k = 1, b = 0; k < m; ++k) {
    while (b > 0 && AsciiUpper(part[k]) != AsciiUpper(part[b])) b = border[b - 1];
    if (AsciiUpper(part[k]) == AsciiUpper(part[b])) ++b;
    border[k] = b;
  }
  for (std::size_t i = from, matched = 0; i < text.size(); ++i) {
    while (matched > 0 && AsciiUpper(text[i]) != AsciiUpper(part[matched])) matched = border[matched - 1];
    if (AsciiUpper(text[i]) == AsciiUpper(part[matched])) ++matched;
    if (matched == m) return i + 1 - m;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase) {
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = ignoreCase ? IFind(text, from, start) : text.find(from, start);
    if (at == std::string_view::npos) break;
    result.append(text, start, at - start).append(to);
    // Goes on behind the match in the source, so the inserted text is not searched again:
    // replacing "a" by "aa" ends.
    start = at + from.size();
  }
  result.append(text, start, std::string_view::npos);
  return result;
}

std::string ReplaceLineEnds(std::string_view text, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // Takes CR LF as one line end; "\r\n\n" therefore yields two replacements, not three.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      result.append(to);
    } else {
      result.push_back(c);
    }
  }
  return result;
}

double Val(std::string_view text) {
  // By hand rather than strtod, which follows the C locale's decimal point.
  std::size_t i = 0;
  const std::size_t n = text.size();
  double sign = 1;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  std::size_t digits = 0;
  for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) value = value * 10 + (text[i] - '0');
  if (i < n && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  // A lone sign or point has no digits and counts as 0.
  if (digits == 0) return 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent is read with an index of its own and counts only if digits follow: "5e" stays
    // 5, "12.5e2" gives 1250.
    std::size_t j = i + 1;
    int exponentSign = 1;
    if (j < n && (text[j] == '+' || text[j] == '-')) exponentSign = text[j++] == '-' ? -1 : 1;
    int exponent = 0;
    std::size_t exponentDigits = 0;
    // The cap keeps the int from overflowing on a long run of digits, which are still consumed;
    // such an exponent is already far beyond the range of double.
    for (; j < n && text[j] >= '0' && text[j] <= '9'; ++j, ++exponentDigits)
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
    if (exponentDigits > 0) value *= std::pow(10.0, exponentSign * exponent);
  }
  value *= sign;
  // "1e999" becomes infinite and "0e999" becomes zero times infinity, not a number; both return 0.
  return std::isfinite(value) ? value : 0.0;
}

namespace {
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

std::string LowerLatinLetters(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE are the second bytes 0x80..0x9E; their small forms lie 0x20 higher.
      const auto next = static_cast<unsigned char>(out[i + 1]);
      // 0x97 is the multiplication sign, which has no small form. "Ä", C3 84, becomes C3 A4, so
      // the length stays the same.
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
      ++i;
    }
  }
  return out;
}

// One non-ASCII side is enough to have both folded. Full folding can change lengths: "Straße"
// contains "STRASSE" because "ß" folds to "ss".
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  if (IsAscii(text) && IsAscii(part)) return IContains(text, part);
  const auto folded = [](std::string_view s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    return u.foldCase();
  };
  return folded(text).indexOf(folded(part)) >= 0;
}

}  // namespace vnt
