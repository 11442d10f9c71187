/*
 * Two stateless readers of line text: one turns a leading number into a clamped integer, the other
 * extracts the identifier between "@" signs.
 */
#include "ui/main/LineText.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/TextOps.h"
#include "document/GedcomLine.h"

namespace vnt::ui {

std::int64_t leadingNumber(std::string_view text, bool* hasNumber) {
  const std::string_view number = TrimLeft(text);
  // A number needs a digit, before or right after an optional point: "-.5" is one, "-." is not.
  std::size_t i = (!number.empty() && (number[0] == '+' || number[0] == '-')) ? 1 : 0;
  if (i < number.size() && number[i] == '.') ++i;
  const bool found = i < number.size() && number[i] >= '0' && number[i] <= '9';
  if (hasNumber) *hasNumber = found;
  if (!found) return 0;
  const double value = Val(number);
  // Clamped before the cast, because converting a double beyond the int64 range (about 9.22e18) is
  // undefined: "1e30" gives INT64_MAX.
  if (value >= 9.0e18) return INT64_MAX;
  if (value <= -9.0e18) return INT64_MIN;
  return static_cast<std::int64_t>(std::trunc(value));
}

std::optional<std::string> referencedId(std::string_view line) {
  std::string s(line);
  // The search resumes where the pair was cut, so "@@@" leaves one "@".
  for (std::size_t at = s.find("@@"); at != std::string::npos; at = s.find("@@", at)) s.erase(at, 2);
  if (LevelOf(s) <= 0) return std::nullopt;
  const std::size_t first = s.find('@');
  if (first == std::string::npos) return std::string();
  const std::size_t second = s.find('@', first + 1);
  // Without a closing "@" the rest of the line is taken: "1 HUSB @I1" gives "I1".
  return s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

}  // namespace vnt::ui
