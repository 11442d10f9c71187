// The time and age grammar of the checks.
#include <cmath>
#include <cstdio>
#include <string>

#include "checks/CheckContext.h"
#include "checks/ValueChecks.h"

namespace vnt {
namespace {

bool IsZeroForm(std::string_view part, std::size_t maxZeros) {
  if (part.empty() || part.size() > maxZeros) return false;
  for (char c : part)
    if (c != '0') return false;
  return true;
}

// A time part: one of the zero forms, or a numeric value from 1 to `limit`.
bool TimePartOk(std::string_view part, double limit, std::size_t zeroForms) {
  if (IsZeroForm(part, zeroForms)) return true;
  const double v = Val(part);
  return v > 0 && v <= limit;
}

// A number written out without format: whole numbers as digits, others in their shortest form.
std::string NumberText(double v) {
  char buffer[64];
  if (std::fabs(v) < 1e15 && v == std::floor(v))
    std::snprintf(buffer, sizeof buffer, "%.0f", v);
  else
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
  return buffer;
}

// The count in front of an age unit: at most k characters, digits only when there is one (a lone unit
// letter passes, a word such as "old" does not), and its value written with k - 1 zeros in front, cut
// to its last `cut` characters, gives the value again.
bool CountOk(std::string_view n, std::size_t k, std::size_t cut) {
  if (n.size() > k) return false;
  for (char c : n)
    if (c < '0' || c > '9') return false;
  const double v = Val(n);
  if (v < 0) return false;
  const std::string padded = std::string(k - 1, '0') + NumberText(v);
  const std::string_view tail = cut >= padded.size() ? std::string_view(padded)
                                                     : std::string_view(padded).substr(padded.size() - cut);
  return Val(tail) == v;
}
bool CountOk(std::string_view n, std::size_t k) { return CountOk(n, k, k); }

// The part in front of its unit letter when `part` ends with `unit` (ignoring case).
bool Unit(std::string_view part, char unit, std::string_view& count) {
  if (part.empty() || AsciiUpper(part.back()) != AsciiUpper(unit)) return false;
  count = part.substr(0, part.size() - 1);
  return true;
}

int LetterCount(std::string_view text, char letter) {
  int n = 0;
  for (char c : text)
    if (AsciiUpper(c) == AsciiUpper(letter)) ++n;
  return n;
}

std::string RemoveFirst(std::string text, std::string_view part) {
  if (const std::size_t at = text.find(part); at != std::string::npos) text.erase(at, part.size());
  return text;
}

// The days of the "years or months, then days" form: digits only, at most `maxDigits`, and something
// that reads back once up to two leading zeros are gone (so 0 and 00 fail, 000 and 005 pass).
bool TwoPartDaysOk(std::string_view n, std::size_t maxDigits) {
  if (n.size() > maxDigits) return false;
  for (char c : n)
    if (c < '0' || c > '9') return false;
  for (int i = 0; i < 2 && !n.empty() && n.front() == '0'; ++i) n.remove_prefix(1);
  return IsPlainWholeNumber(n);
}

}  // namespace

bool CheckTimeValue(std::string_view value) {
  return Guarded("CheckTimeValue", false, [&]() -> bool {
    const int fields = CountFields(value, ":");
    if (fields < 2 || fields > 3) return false;
    if (!TimePartOk(NthField(value, ":", 1), 23, 2)) return false;
    if (!TimePartOk(NthField(value, ":", 2), 59, 2)) return false;
    const std::string_view seconds = NthField(value, ":", 3);
    if (seconds.empty()) return true;
    if (!TimePartOk(NthField(seconds, ".", 1), 59, 2)) return false;
    const std::string_view fraction = NthField(seconds, ".", 2);
    if (fraction.empty()) return true;
    return TimePartOk(fraction, 999, 3);
  });
}

bool CheckAgeAtEvent(std::string_view value, int checkAddendum) {
  return Guarded("CheckAgeAtEvent", false, [&]() -> bool {
    if (LetterCount(value, 'y') > 1 || LetterCount(value, 'd') > 1 || LetterCount(value, 'm') > 1) return false;
    if (value.empty()) return true;
    if (InList(value, "<#>#CHILD#INFANT#STILLBORN", "#")) return true;
    if (checkAddendum > 0) {
      if (value.find('<') != std::string_view::npos && value.find("< ") == std::string_view::npos) return false;
      if (value.find('>') != std::string_view::npos && value.find("> ") == std::string_view::npos) return false;
    }
    std::string a(value);
    a = RemoveFirst(std::move(a), "< ");
    a = RemoveFirst(std::move(a), "<");
    a = RemoveFirst(std::move(a), "> ");
    a = RemoveFirst(std::move(a), ">");

    std::string_view count;
    switch (CountFields(a, " ")) {
      case 1: {
        if (a.empty()) return false;
        const char unit = a.back();  // by character code: upper-case units fail
        const std::string_view n = std::string_view(a).substr(0, a.size() - 1);
        if (unit == 'y') return CountOk(n, 3);
        if (unit == 'm') return CountOk(n, 2);
        if (unit == 'd') return CountOk(n, 3);
        return false;
      }
      case 2: {
        const std::string_view p1 = NthField(a, " ", 1);
        const std::string_view p2 = NthField(a, " ", 2);
        if (Unit(p2, 'd', count)) {
          if (!TwoPartDaysOk(count, checkAddendum > 0 ? 4 : 3)) return false;
          return (Unit(p1, 'm', count) || Unit(p1, 'y', count)) && CountOk(count, 2);
        }
        if (Unit(p2, 'm', count)) {
          if (!CountOk(count, 2)) return false;
          return Unit(p1, 'y', count) && CountOk(count, 3);
        }
        return false;
      }
      case 3: {
        const std::string_view p1 = NthField(a, " ", 1);
        const std::string_view p2 = NthField(a, " ", 2);
        const std::string_view p3 = NthField(a, " ", 3);
        if (!Unit(p1, 'y', count) || !CountOk(count, 3, count.size())) return false;
        if (!Unit(p2, 'm', count) || !CountOk(count, 2)) return false;
        return Unit(p3, 'd', count) && CountOk(count, 3);
      }
      default:
        return false;
    }
  });
}

}  // namespace vnt
