#include "ui/main/LineText.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace vnt::mainwin {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::int64_t LeadingNumber(std::string_view text, bool* hasNumber) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t digitsStart = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  std::size_t intDigits = i - digitsStart;
  std::size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && isDigit(text[j])) ++j;
    fracDigits = j - i - 1;
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) {
    if (hasNumber) *hasNumber = false;
    return 0;
  }
  // The plain case of a GEDCOM level: a few digits and nothing else numeric.
  const bool plain = fracDigits == 0 && (i >= text.size() || (text[i] != 'e' && text[i] != 'E'));
  if (hasNumber) *hasNumber = true;
  if (plain && intDigits <= 18) {
    std::int64_t v = 0;
    for (std::size_t k = digitsStart; k < i; ++k) v = v * 10 + (text[k] - '0');
    return text[start] == '-' ? -v : v;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t expStart = j;
    while (j < text.size() && isDigit(text[j])) ++j;
    if (j > expStart) i = j;
  }
  const std::string number(text.substr(start, i - start));
  const double value = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return value < 0 ? INT64_MIN : INT64_MAX;
  return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace vnt::mainwin

namespace vnt::mainwin {

std::optional<std::string> ReferencedId(std::string_view line) {
  std::string s(line);
  for (std::size_t at = s.find("@@"); at != std::string::npos; at = s.find("@@", at)) s.erase(at, 2);
  if (LeadingNumber(s) <= 0) return std::nullopt;
  const std::size_t first = s.find('@');
  if (first == std::string::npos) return std::string();
  const std::size_t second = s.find('@', first + 1);
  return s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

}  // namespace vnt::mainwin
