#include "analysis/AgeRepair.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "analysis/DateRepair.h"
#include "checks/CheckContext.h"
#include "checks/ValueChecks.h"
#include "core/TextOps.h"

namespace vnt {
namespace {

// The written units and marks, each replaced once (its first occurrence, ignoring case), in this
// order: the long words before their shorter forms, then the letters, then one blank after each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 35> kAgeWords = {{
    {"About", ""},   {"ABT", ""},     {"~", ""},       {"years", "y"},  {"year", "y"},
    {"months", "m"}, {"month", "m"},  {"days", "d"},   {"day", "d"},    {"Jahre", "y"},
    {"Jahr", "y"},   {"Monate", "m"}, {"Monat", "m"},  {"Tage", "d"},   {"Tag", "d"},
    {"yr", "y"},     {"mo", "m"},     {"da", "d"},     {"Y", "y"},      {"J", "y"},
    {"M", "m"},      {"D", "d"},      {"T", "d"},      {" y", "y"},     {" d", "d"},
    {" m", "m"},     {"Weeks", "w"},  {"Week", "w"},   {"Wochen", "w"}, {"Woche", "w"},
    {" w", "w"},     {"y", "y "},     {"m", "m "},     {"w", "w "},     {"d", "d "},
}};

// The shortest decimal text of a number: "3", "3.5", "-2".
std::string StandardNumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// The last blank-separated field of the text before the first `letter` (ignoring case).
std::string_view NumberBefore(std::string_view text, char letter) {
  std::size_t at = std::string_view::npos;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (AsciiUpper(text[i]) == AsciiUpper(letter)) {
      at = i;
      break;
    }
  if (at == std::string_view::npos) return {};
  const std::string_view before = text.substr(0, at);
  const std::size_t blank = before.rfind(' ');
  return blank == std::string_view::npos ? before : before.substr(blank + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A fraction written anywhere: "3.5", "2,5", ".5" or "1/2". An age value holds whole numbers only,
// so any form of it would drop a part of the age.
bool HasFraction(std::string_view text) {
  if (text.find('/') != std::string_view::npos) return true;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if ((text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1])) return true;
  return false;
}

// Every number is followed by its unit letter, and every minus sign stands right before its
// number: otherwise the repair would drop a part of the age or its sign ("4y 6", "2y - 1m").
bool EveryNumberHasItsUnit(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '-' && (i + 1 == text.size() || !IsDigit(text[i + 1]))) return false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
    if (i == text.size() || std::string_view("ymdw").find(text[i]) == std::string_view::npos) return false;
  }
  return true;
}

bool HasUnitLetter(std::string_view text) {
  for (char c : text)
    if (AsciiUpper(c) == 'Y' || AsciiUpper(c) == 'M' || AsciiUpper(c) == 'D') return true;
  return false;
}

// Three fields cut at `separator` as years, months and days.
bool ThreeParts(std::string& text, std::string_view separator) {
  if (CountFields(text, separator) != 3) return false;
  text = std::string(NthField(text, separator, 1)) + "y " + std::string(NthField(text, separator, 2)) + "m " +
         std::string(NthField(text, separator, 3)) + "d";
  return true;
}

}  // namespace

std::string NormaliseAgeValue(std::string_view ageText) {
  if (HasFraction(ageText)) return {};
  std::string text(ageText);
  for (const auto& [sought, by] : kAgeWords) ReplaceFirstIgnoringCase(text, sought, by);
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t at = text.find("  "); at != std::string::npos; at = text.find("  ", at + 1)) text.erase(at, 1);
  text = std::string(TrimText(text));

  // A bare number counts as years; three bare numbers as years, months and days.
  if (!text.empty() && text == StandardNumberText(Val(text))) text += "y";
  if (!HasUnitLetter(text)) {
    ThreeParts(text, " ");
    ThreeParts(text, "-");
  }
  if (!EveryNumberHasItsUnit(text)) return {};

  const std::string spaced = " " + text;
  double days = Val(NumberBefore(spaced, 'd'));
  const std::string_view weeks = NumberBefore(spaced, 'w');
  if (!weeks.empty()) days += Val(weeks) * 7;
  const double limit = 1e15;  // beyond this an age is no age
  double years = Val(NumberBefore(spaced, 'y'));
  double months = Val(NumberBefore(spaced, 'm'));
  if (std::fabs(years) > limit || std::fabs(months) > limit || std::fabs(days) > limit || std::isnan(days))
    return {};
  auto y = static_cast<long long>(years);
  auto m = static_cast<long long>(months);
  auto d = static_cast<long long>(days);
  if (d < 0) {
    const long long k = (-d + 29) / 30;
    d += 30 * k;
    m -= k;
  }
  if (m < 0) {
    const long long k = (-m + 11) / 12;
    m += 12 * k;
    y -= k;
  }
  // A negative part that the larger units do not cover ("-5d", "-1m") is no age to write.
  if (y < 0) return {};

  std::string value;
  if (y > 0) value += std::to_string(y) + "y ";
  if (m > 0) value += std::to_string(m) + "m ";
  if (d > 0) value += std::to_string(d) + "d";
  return std::string(TrimText(value));
}

std::optional<std::string> RepairAgeLine(std::string_view line, int checkAddendum) {
  if (!IEquals(TagOf(line), "AGE")) return std::nullopt;
  const std::string_view value = ValueOf(line);
  std::string_view rest = TrimText(value);
  std::string sign;
  if (!rest.empty() && (rest.front() == '<' || rest.front() == '>')) {
    sign = std::string(1, rest.front()) + " ";
    rest = TrimText(rest.substr(1));
  }
  std::string repaired;
  // A keyword keeps its sign: "< CHILD" is no valid age and then stays as written, never "CHILD".
  for (std::string_view keyword : {"CHILD", "INFANT", "STILLBORN"})
    if (IEquals(rest, keyword)) repaired = sign + std::string(keyword);
  if (repaired.empty()) {
    const std::string age = NormaliseAgeValue(rest);
    if (age.empty()) return std::nullopt;
    repaired = sign + age;
  }
  if (!CheckAgeAtEvent(repaired, checkAddendum)) return std::nullopt;
  std::string result(line.substr(0, line.size() - value.size()));
  result += repaired;
  return result;
}

}  // namespace vnt
