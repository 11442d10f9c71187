#include "persons/DateSortKey.h"

#include <array>
#include <exception>

#include "core/ErrorHandler.h"
#include "core/TextOps.h"

namespace vnt::persons {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void trimWhite(std::string& s) {
  auto white = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  std::size_t b = 0;
  while (b < s.size() && white(s[b])) ++b;
  std::size_t e = s.size();
  while (e > b && white(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

void replaceFirst(std::string& s, std::string_view what, std::string_view by) {
  const std::size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), by);
}

// A whole number as decimal digits with an optional leading "-", no leading zeros: the
// fraction is cut off towards zero, and any length of digits is kept exactly.
struct Whole {
  bool negative = false;
  std::string digits = "0";
  bool positive() const { return !negative && digits != "0"; }
  std::string text() const { return negative ? "-" + digits : digits; }
};

std::string stripZeros(std::string digits) {
  std::size_t z = 0;
  while (z + 1 < digits.size() && digits[z] == '0') ++z;
  digits.erase(0, z);
  return digits.empty() ? "0" : digits;
}

// The number at the start of a text (white space skipped, optional sign, digits, optional
// point and fraction); `fraction` receives the digits after the point.
Whole leadingNumber(std::string_view s, std::string* fraction = nullptr) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  Whole w;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::string digits;
  while (i < s.size() && isDigit(s[i])) digits.push_back(s[i++]);
  std::string frac;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) frac.push_back(s[i++]);
  }
  w.digits = stripZeros(digits);
  w.negative = negative && w.digits != "0";
  if (fraction) *fraction = frac;
  return w;
}

// The value of a text written in decimal, with a point and fraction only when it has one.
std::string valueText(std::string_view s) {
  std::string frac;
  Whole w = leadingNumber(s, &frac);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (frac.empty()) return w.text();
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const bool negative = i < s.size() && s[i] == '-';
  return (negative ? "-" : "") + w.digits + "." + frac;
}

std::string fourDigits(const Whole& w) {
  std::string d = w.digits;
  if (d.size() < 4) d.insert(0, 4 - d.size(), '0');
  return w.negative ? "-" + d : d;
}

// The last two characters of "0" followed by x.
std::string tail2(std::string_view x) {
  std::string s = "0";
  s.append(x);
  return s.size() <= 2 ? s : s.substr(s.size() - 2);
}

// The whole value of a text, written with at least eight digits.
std::string key(std::string_view x) {
  Whole w = leadingNumber(x);
  std::string d = w.digits;
  if (d.size() < 8) d.insert(0, 8 - d.size(), '0');
  return d;
}

std::size_t leadingDigits(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && isDigit(s[n])) ++n;
  return n;
}

// Field k (from 1) of s at ".".
std::string_view dotField(std::string_view s, int k) {
  std::size_t start = 0;
  for (int f = 1;; ++f) {
    const std::size_t at = s.find('.', start);
    if (f == k) return s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
}

int dotFieldCount(std::string_view s) {
  int n = 1;
  for (char c : s) n += c == '.';
  return n;
}

// "([0-9][0-9]|[0-9])\.([0-9][0-9]|[0-9])\." at `at`, the alternatives tried in order; returns
// the position after the second dot for each way it matches, in that order.
template <typename Next>
bool dayMonthAt(std::string_view s, std::size_t at, Next&& next) {
  for (int a : {2, 1}) {
    std::size_t i = at;
    if (i + a > s.size() || !isDigit(s[i]) || (a == 2 && !isDigit(s[i + 1]))) continue;
    i += a;
    if (i >= s.size() || s[i] != '.') continue;
    ++i;
    for (int b : {2, 1}) {
      std::size_t j = i;
      if (j + b > s.size() || !isDigit(s[j]) || (b == 2 && !isDigit(s[j + 1]))) continue;
      j += b;
      if (j >= s.size() || s[j] != '.') continue;
      if (next(j + 1)) return true;
    }
  }
  return false;
}

bool digitsAt(std::string_view s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return false;
  for (std::size_t k = 0; k < count; ++k)
    if (!isDigit(s[at + k])) return false;
  return true;
}

// First match of day.month. followed by `yearDigits` digits: its start and end (npos: none).
std::pair<std::size_t, std::size_t> findDate(std::string_view s, std::size_t yearDigits) {
  for (std::size_t at = 0; at < s.size(); ++at) {
    std::size_t end = std::string_view::npos;
    if (dayMonthAt(s, at, [&](std::size_t after) {
          if (!digitsAt(s, after, yearDigits)) return false;
          end = after + yearDigits;
          return true;
        }))
      return {at, end};
  }
  return {std::string_view::npos, std::string_view::npos};
}

// "([0-9][0-9][0-9])(/|-)([0-9]{4}|[0-9]{3}|[0-9]{2}|[0-9])" replaced, first match only, by its
// first group: a dual year such as 1850-1851 keeps 1850 (the leading digit stays in front).
std::string withoutDualYear(const std::string& s) {
  for (std::size_t at = 0; at + 5 <= s.size(); ++at) {
    if (!digitsAt(s, at, 3) || (s[at + 3] != '/' && s[at + 3] != '-')) continue;
    std::size_t n = 0;
    while (n < 4 && at + 4 + n < s.size() && isDigit(s[at + 4 + n])) ++n;
    if (n == 0) continue;
    return s.substr(0, at + 3) + s.substr(at + 4 + n);
  }
  return s;
}

// The key of a text day.month.year...: the year's four-digit form, then month and day.
std::string dayMonthYearKey(std::string_view m) {
  return key(fourDigits(leadingNumber(dotField(m, 3))) + tail2(dotField(m, 2)) + tail2(dotField(m, 1)));
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 52> kMonthNames = {{
    {"january", ".01."},  {"januar", ".01."},   {"jan.", ".01."},     {"jan", ".01."},
    {"february", ".02."}, {"februar", ".02."},  {"febr.", ".02."},    {"febr", ".02."},
    {"feb.", ".02."},     {"feb", ".02."},      {"march", ".03."},    {"mar.", ".03."},
    {"mar", ".03."},      {"m\xC3\xA4rz", ".03."}, {"m\xC3\xA4r", ".03."}, {"april", ".04."},
    {"apr.", ".04."},     {"apr", ".04."},      {"may", ".05."},      {"mai", ".05."},
    {"juni", ".06."},     {"june", ".06."},     {"jun.", ".06."},     {"jun", ".06."},
    {"juli", ".07."},     {"jul.", ".07."},     {"jul", ".07."},      {"july", ".07."},
    {"august", ".08."},   {"aug.", ".08."},     {"aug", ".08."},      {"september", ".09."},
    {"sept.", ".09."},    {"sep.", ".09."},     {"sep", ".09."},      {"oktober", ".10."},
    {"october", ".10."},  {"okt.", ".10."},     {"okt", ".10."},      {"oct.", ".10."},
    {"oct", ".10."},      {"november", ".11."}, {"nov.", ".11."},     {"nov", ".11."},
    {"dezember", ".12."}, {"december", ".12."}, {"dez.", ".12."},     {"dez", ".12."},
    {"dec.", ".12."},     {"dec", ".12."},      {"..", "."},          {". .", "."},
}};

std::string sortKey(std::string_view input) {
  if (input.empty()) return "00000000";
  // Every later step ignores letter case, so the text is folded once here.
  std::string s = LowerLatinLetters(input);

  // Range words: BET 1900 AND 1910 sorts by 1900.
  for (std::string_view word : {"und", "and"}) {
    const std::size_t at = s.find(word);
    if (at != std::string::npos) {
      s.erase(at);
      trimWhite(s);
    }
  }
  // DDMMYYYY.
  if (s.size() == 8 && digitsAt(s, 0, 8)) s = s.substr(0, 2) + "." + s.substr(2, 2) + "." + s.substr(4, 4);
  for (const auto& [name, by] : kMonthNames) replaceFirst(s, name, by);

  // To ASCII: a character that ASCII lacks becomes "?", an unknown digit below.
  {
    std::string ascii;
    ascii.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        ascii.push_back(static_cast<char>(c));
      } else if ((c & 0xC0) != 0x80) {
        ascii.push_back('?');  // the lead byte stands for the character
      }
    }
    s = std::move(ascii);
  }
  // " ?" at the very end.
  if (!s.empty() && s.back() == '?') {
    std::size_t q = s.size();
    while (q > 0 && s[q - 1] == '?') --q;
    if (q > 0 && s[q - 1] == ' ') s.erase(q - 1);
  }
  for (char& c : s)
    if (c == '_' || c == 'x' || c == '?') c = '0';

  const Whole first = leadingNumber(s);

  // Year first with dashes: 1900-03-12 becomes 12.03.1900.
  {
    const std::string_view r1 = std::string_view(s).substr(leadingDigits(s));
    if (!r1.empty() && r1.front() == '-') {
      const std::string_view r2 = r1.substr(1);
      const Whole second = leadingNumber(r2);
      const std::string_view r3 = r2.substr(leadingDigits(r2));
      if (!r3.empty() && r3.front() == '-') {
        const std::string r4(r3.substr(1));
        const std::string a = "00" + r4;
        const std::string b = "00" + second.text();
        s = a.substr(a.size() - 2) + "." + b.substr(b.size() - 2) + "." + first.text();
      }
    }
  }
  // FROM ... TO ... sorts by its end.
  if (const std::size_t to = s.find("to"); to != std::string::npos) {
    const std::size_t next = s.find("to", to + 2);
    s = s.substr(to + 2, next == std::string::npos ? std::string::npos : next - to - 2);
  }
  {
    std::string kept;
    for (char c : s)
      if (isDigit(c) || c == '.' || c == '/' || c == '-') kept.push_back(c);
    s = std::move(kept);
  }
  // Year end: a trailing unknown digit (19000) or a fourth digit too many.
  {
    std::size_t y = s.size();
    while (y > 0 && isDigit(s[y - 1])) --y;
    const std::size_t len = s.size() - y;
    if (len > 4 && s.back() == '0') s.erase(y + 4);
    else if (len == 4 && s[y] > '2') s.erase(y + 3);
  }
  for (char& c : s)
    if (c == '/') c = '.';
  const std::string& p = s;

  if (auto [at, end] = findDate(p, 4); at != std::string::npos) {
    std::string m = p.substr(at, end - at);
    const std::string_view lastField = std::string_view(p).substr(p.rfind('.') + 1);
    if (lastField.size() > 4)
      m = std::string(dotField(m, 1)) + "." + std::string(dotField(m, 2)) + ".9999";
    return dayMonthYearKey(m);
  }
  if (auto [at, end] = findDate(p, 3); at != std::string::npos) return dayMonthYearKey(std::string_view(p).substr(at));
  if (findDate(p, 0).first != std::string::npos) return "00000000";

  std::string t = p;
  {
    std::size_t b = 0;
    while (b < t.size() && !isDigit(t[b])) ++b;
    t.erase(0, b);
    std::size_t e = t.size();
    while (e > 0 && !isDigit(t[e - 1]) && t[e - 1] != '.' && t[e - 1] != '/') --e;
    t.erase(e);
  }
  const std::size_t n = t.size();
  Whole year = first;
  if (n > 3) {
    const std::string copy = withoutDualYear(t);
    std::size_t y = copy.size();
    while (y > 0 && isDigit(copy[y - 1])) --y;
    year = leadingNumber(std::string_view(copy).substr(y));
  }
  if (n == 10) return key(fourDigits(year) + tail2(valueText(t.substr(3, 2))) + tail2(valueText(t.substr(0, 2))));
  if (n == 4) return key(fourDigits(year) + "0000");
  if (n >= 5 && n <= 9) {
    std::string u = t;
    replaceFirst(u, "..", ".");
    if (dotFieldCount(u) == 3) return key(fourDigits(year) + tail2(dotField(u, 2)) + tail2(dotField(u, 1)));
    return key(fourDigits(year) + tail2(leadingNumber(u).text()) + "00");
  }
  if (n >= 11) year = leadingNumber(std::string_view(t).substr(n - 4));
  return year.positive() ? key(fourDigits(year) + "0000") : "00000000";
}

}  // namespace

std::string sortierwert(std::string_view dateText) {
  try {
    return sortKey(dateText);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/Sortierwert");
  }
  return {};
}

}  // namespace vnt::persons
