#pragma once
// Date and age texts made up as users write them, each recording what its numbers stand for, and
// the rule every date and age repair keeps: a repaired value passes the check, and its numbers are
// the written numbers in their written roles; a text whose meaning no value can carry becomes a
// date phrase or stays as written. The repair table test and the repair fuzz target share it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/AgeRepair.h"
#include "analysis/DateRepair.h"
#include "checks/ValueChecks.h"
#include "core/TextOps.h"

namespace vnt::test {

// Where the choices of the texts come from: a seeded generator or the fuzzer's bytes.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number from 0 to n - 1 (n at least 1).
  virtual unsigned pick(unsigned n) = 0;
  bool oneIn(unsigned n) { return pick(n) == 0; }
  template <class T, std::size_t N>
  const T& oneOf(const T (&items)[N]) {
    return items[pick(static_cast<unsigned>(N))];
  }
};

class SeededChoices : public Choices {
 public:
  explicit SeededChoices(std::uint32_t seed) : engine_(seed) {}
  unsigned pick(unsigned n) override { return static_cast<unsigned>(engine_() % n); }

 private:
  std::mt19937 engine_;
};

// Each choice takes one byte (two when there are more than 256 ways); past the end every choice is 0.
class ByteChoices : public Choices {
 public:
  ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned pick(unsigned n) override {
    unsigned value = next();
    if (n > 256) value = value << 8 | next();
    return value % n;
  }

 private:
  unsigned next() { return at_ < size_ ? data_[at_++] : 0; }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Dates

// One date of a text as the user meant it; 0 where a part is not written or written as 0 (a day
// or month the user does not know).
struct MeantDate {
  long long day = 0, month = 0, year = 0;
  // The year is written with at least three digits, or stands alone before Christ: only then may
  // it be the year of a value ("85" may be 1885 or 1985).
  bool yearMayStand = false;
  bool signedNumber = false;  // a "+" or "-" in front of a number: no value carries it
};

struct DateText {
  std::string text;                 // what follows DATE
  std::string keyword;              // the qualifier the text names ("ABT", "BET", ...), "" for none
  bool unknownWord = false;         // a qualifier word the repair does not know: only a phrase keeps it
  std::vector<MeantDate> dates;     // one, or two for a range
  bool beforeChrist = false;
  std::string remark;               // "(...)" after the date, or ""
};

namespace detail {

struct Word {
  const char* text;
  int number;  // a month's number
};
constexpr Word kMonthWords[] = {
    {"Januar", 1},   {"January", 1}, {"Jan.", 1},  {"Jan", 1},      {"Februar", 2},  {"February", 2},
    {"Febr.", 2},    {"Feb", 2},     {"März", 3},  {"March", 3},    {"Mär", 3},      {"Mar.", 3},
    {"April", 4},    {"Apr.", 4},    {"Mai", 5},   {"May", 5},      {"Juni", 6},     {"June", 6},
    {"Jun", 6},      {"Juli", 7},    {"July", 7},  {"Jul.", 7},     {"August", 8},   {"Aug.", 8},
    {"September", 9}, {"Sept.", 9},  {"Sep", 9},   {"Oktober", 10}, {"October", 10}, {"Okt.", 10},
    {"Oct", 10},     {"November", 11}, {"Nov.", 11}, {"Dezember", 12}, {"December", 12}, {"Dez.", 12},
    {"Dec", 12},     {"JAN", 1},     {"MAR", 3},   {"DEC", 12},
};

struct Qualifier {
  const char* word;
  const char* keyword;  // "" for a word the repair does not know
};
constexpr Qualifier kQualifiers[] = {
    {"ca.", "ABT"},       {"ca", "ABT"},        {"ungefähr", "ABT"}, {"ABT", "ABT"},  {"vor", "BEF"},
    {"BEF", "BEF"},       {"nach", "AFT"},      {"AFT", "AFT"},      {"errechnet", "CAL"},
    {"berechnet", "CAL"}, {"geschätzt", "EST"}, {"EST", "EST"},      {"bis", "TO"},   {"von", "FROM"},
    {"um", ""},           {"etwa", ""},         {"circa", ""},
};
struct RangeWords {
  const char* start;
  const char* middle;
  const char* keyword;
};
constexpr RangeWords kRanges[] = {
    {"zwischen", "und", "BET"}, {"zw.", "und", "BET"}, {"BET", "AND", "BET"},
    {"von", "bis", "FROM"},     {"FROM", "TO", "FROM"},
};
constexpr const char* kBeforeChristMarks[] = {" v. Chr.", " BC", " B.C.", "v.Chr.", " vChr", " v Chr"};
constexpr const char* kRemarks[] = {"(?)", "(laut Taufbuch)", "(KB)"};

enum class Role { Day, Month, Year };

struct Number {
  Role role;
  long long value;
  std::string written;
};

inline Number MakeNumber(Choices& c, Role role) {
  long long value = 0;
  std::size_t digits = 0;
  if (role == Role::Year) {
    static constexpr std::size_t kDigits[] = {4, 4, 4, 4, 4, 3, 3, 2, 2, 1};  // mostly full years
    digits = c.oneOf(kDigits);
    long long low = 1;
    for (std::size_t i = 1; i < digits; ++i) low *= 10;
    value = low + c.pick(static_cast<unsigned>(low * 9));
    if (c.oneIn(30)) value = 0;
  } else {
    const long long limit = role == Role::Day ? 31 : 12;
    value = c.oneIn(6) ? c.pick(100) : 1 + c.pick(static_cast<unsigned>(limit));
  }
  std::string written = std::to_string(value);
  // Days and months are often written with two digits, a year now and then with leading zeros.
  if (role != Role::Year && written.size() == 1 && c.oneIn(3)) written = "0" + written;
  if (role == Role::Year && c.oneIn(20)) written = std::string(4 - std::min<std::size_t>(written.size(), 4), '0') + written;
  return {role, value, written};
}

inline void Shuffle(Choices& c, std::vector<Number>& numbers) {
  for (std::size_t i = numbers.size(); i > 1; --i) std::swap(numbers[i - 1], numbers[c.pick(static_cast<unsigned>(i))]);
}

// The roles of numbers written with separators only, by the reading of such dates: day, month,
// year (month, year for two). A text written in another order whose numbers fit that reading
// ("5/12/1900" for May 12) cannot be told from one written in it, and takes its roles.
inline void RolesByPosition(std::vector<Number>& numbers) {
  static constexpr Role kThree[] = {Role::Day, Role::Month, Role::Year};
  static constexpr Role kTwo[] = {Role::Month, Role::Year};
  const Role* roles = numbers.size() == 3 ? kThree : numbers.size() == 2 ? kTwo : nullptr;
  if (!roles) return;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    const long long limit = roles[i] == Role::Day ? 31 : 12;
    if (numbers[i].written.size() > 2 || numbers[i].value > limit) return;  // 0: not given
  }
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i].role = roles[i];
}

inline MeantDate Meaning(const std::vector<Number>& numbers, int monthWord, bool beforeChrist) {
  MeantDate d;
  d.month = monthWord;
  for (const Number& n : numbers) {
    if (n.role == Role::Day) d.day = n.value;
    if (n.role == Role::Month) d.month = n.value;
    if (n.role == Role::Year) {
      d.year = n.value;
      d.yearMayStand = n.written.size() >= 3;
    }
  }
  if (beforeChrist && numbers.size() == 1 && monthWord == 0) d.yearMayStand = true;
  return d;
}

// One date: numbers with separators, numbers around a month word, or a year alone.
inline std::pair<std::string, MeantDate> MakeDate(Choices& c, bool beforeChrist) {
  std::vector<Number> numbers;
  std::string text;
  int monthWord = 0;
  switch (c.pick(3)) {
    case 0: {  // numbers with separators
      static constexpr Role kSets[][3] = {{Role::Day, Role::Month, Role::Year},
                                          {Role::Month, Role::Year, Role::Year},
                                          {Role::Day, Role::Month, Role::Month}};
      const unsigned set = c.pick(3);
      const std::size_t count = set == 0 ? 3 : 2;
      for (std::size_t i = 0; i < count; ++i) numbers.push_back(MakeNumber(c, kSets[set][i]));
      if (!c.oneIn(3)) Shuffle(c, numbers);
      static constexpr const char* kSeparators[] = {".", "/", "-", ",", " ", ". "};
      const char* separator = c.oneOf(kSeparators);
      for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? separator : "") + numbers[i].written;
      if (std::string_view(separator).find_first_of("./-") != std::string_view::npos) RolesByPosition(numbers);
      break;
    }
    case 1: {  // a month word with a day, a year or both
      const Word& word = c.oneOf(kMonthWords);
      monthWord = word.number;
      const unsigned set = c.pick(4);
      if (set != 1) numbers.push_back(MakeNumber(c, Role::Day));
      if (set != 2) numbers.push_back(MakeNumber(c, Role::Year));
      if (set == 3) numbers.clear();
      std::vector<std::string> pieces;
      for (const Number& n : numbers) pieces.push_back(n.written);
      // The usual orders most of the time, any order now and then.
      std::size_t at = numbers.empty() ? 0 : numbers.front().role == Role::Day ? 1 : 0;
      if (c.oneIn(3)) at = c.pick(static_cast<unsigned>(pieces.size() + 1));
      if (c.oneIn(4) && pieces.size() == 2) std::swap(pieces[0], pieces[1]), std::swap(numbers[0], numbers[1]);
      pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), word.text);
      // Each gap its own separator: "3. März 1901", "Dec. 5, 1900".
      static constexpr const char* kSeparators[] = {" ", " ", ". ", ".", ", ", "-", "/"};
      for (std::size_t i = 0; i < pieces.size(); ++i) text += (i ? c.oneOf(kSeparators) : "") + pieces[i];
      break;
    }
    default:
      numbers.push_back(MakeNumber(c, Role::Year));
      text = numbers.back().written;
      break;
  }
  MeantDate meant = Meaning(numbers, monthWord, beforeChrist);
  if (c.oneIn(12)) {
    text.insert(0, c.oneIn(2) ? "-" : "+");
    meant.signedNumber = true;
  }
  return {text, meant};
}

}  // namespace detail

inline DateText MakeDateText(Choices& c) {
  DateText g;
  g.beforeChrist = c.oneIn(8);
  const unsigned form = c.pick(6);
  if (form == 0) {  // a range
    const detail::RangeWords& words = c.oneOf(detail::kRanges);
    // A mark of a year before Christ at the end holds for the whole range.
    auto [first, firstMeant] = detail::MakeDate(c, g.beforeChrist);
    auto [second, secondMeant] = detail::MakeDate(c, g.beforeChrist);
    g.text = std::string(words.start) + " " + first + " " + words.middle + " " + second;
    g.keyword = words.keyword;
    g.dates = {firstMeant, secondMeant};
  } else {
    auto [date, meant] = detail::MakeDate(c, g.beforeChrist);
    g.text = date;
    g.dates = {meant};
    if (form == 1) {
      const detail::Qualifier& q = c.oneOf(detail::kQualifiers);
      g.text = std::string(q.word) + " " + g.text;
      g.keyword = q.keyword;
      g.unknownWord = g.keyword.empty();
    }
  }
  if (g.beforeChrist) g.text += c.oneOf(detail::kBeforeChristMarks);
  if (c.oneIn(10)) {
    g.remark = c.oneOf(detail::kRemarks);
    g.text += " " + g.remark;
  }
  return g;
}

namespace detail {

inline int MonthNumber(std::string_view code) {
  static constexpr std::string_view kCodes[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (int m = 0; m < 12; ++m)
    if (code == kCodes[m]) return m + 1;
  return 0;
}

inline bool ReadNumber(std::string_view text, long long& value) {
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return true;
}

// What is wrong with one date of a repaired value against what the user meant ("" for nothing).
inline std::string DateFault(std::string_view written, const MeantDate& meant) {
  std::vector<std::string_view> parts;
  for (int i = 1, n = CountFields(written, " "); i <= n; ++i) parts.push_back(NthField(written, " ", i));
  long long day = 0, year = 0;
  int month = 0;
  if (parts.size() == 3 && !ReadNumber(parts[0], day)) return "day";
  if (parts.size() >= 2 && (month = MonthNumber(parts[parts.size() - 2])) == 0) return "month";
  if (parts.empty() || parts.size() > 3 || !ReadNumber(parts.back(), year)) return "form";
  if (meant.signedNumber) return "a signed number became a date";
  if (!meant.yearMayStand) return "a number that is no year became the year";
  if (day != meant.day || month != meant.month || year != meant.year) return "numbers in other roles";
  return {};
}

}  // namespace detail

// What is wrong with the repair of the DATE line of `g` ("" when it keeps the meaning).
inline std::string DateRepairFault(const DateText& g) {
  const auto line = RepairDateLine("2 DATE " + g.text);
  const std::string_view trimmed = TrimText(g.text);
  if (!line) return trimmed.empty() ? "" : "no value";
  std::string_view value = std::string_view(*line).substr(7);
  if (!CheckDateValue(value)) return "fails the check";
  if (!value.empty() && value.front() == '(')
    return value == "(" + std::string(trimmed) + ")" ? "" : "the phrase is not the text";
  if (g.unknownWord) return "an unknown word was dropped";
  if (IStartsWith(value, "INT ")) {
    if (g.remark.empty() || !g.keyword.empty()) return "an interpretation of nothing";
    if (!IEndsWith(value, " " + g.remark)) return "another remark";
    value = value.substr(4, value.size() - 4 - g.remark.size() - 1);
  } else if (!g.remark.empty()) {
    return "the remark was dropped";
  }
  if (g.beforeChrist != IEndsWith(value, "B.C.")) return "the era changed";
  if (g.beforeChrist) value.remove_suffix(4);
  std::string keyword;
  for (std::string_view k : {"ABT ", "CAL ", "EST ", "BEF ", "AFT ", "TO ", "FROM ", "BET "})
    if (value.substr(0, k.size()) == k) {
      keyword = k.substr(0, k.size() - 1);
      value.remove_prefix(k.size());
    }
  if (keyword != g.keyword) return "another qualifier";
  std::vector<std::string_view> dates{value};
  for (std::string_view middle : {" AND ", " TO "})
    if (const std::size_t at = value.find(middle); at != std::string_view::npos)
      dates = {value.substr(0, at), value.substr(at + middle.size())};
  if (dates.size() != g.dates.size()) return "another number of dates";
  for (std::size_t i = 0; i < dates.size(); ++i)
    if (std::string fault = detail::DateFault(dates[i], g.dates[i]); !fault.empty()) return fault;
  return {};
}

// ---------------------------------------------------------------------------------------------
// Ages

struct AgeText {
  std::string text;  // what follows AGE
  long long years = 0, months = 0, weeks = 0, days = 0;
  char sign = 0;          // '<' or '>' in front, or 0
  bool fraction = false;  // a number written with a fraction
};

inline AgeText MakeAgeText(Choices& c) {
  AgeText g;
  auto number = [&c](bool mayBeNegative, bool mayBeFraction, bool& fraction) {
    const unsigned digits = 1 + c.pick(4);
    long long value = 0;
    for (unsigned i = 0; i < digits; ++i) value = value * 10 + c.pick(10);
    if (c.oneIn(2)) value %= 100;  // most ages are small
    if (mayBeNegative && c.oneIn(8)) value = -value;
    std::string written = std::to_string(value);
    if (mayBeFraction && c.oneIn(10)) {
      static constexpr const char* kFractions[] = {".5", ",5", " 1/2", ".25"};
      written += c.oneOf(kFractions);
      fraction = true;
    }
    return std::pair{value, written};
  };
  if (c.oneIn(8)) {
    static constexpr const char* kQualifiers[] = {"About ", "ABT ", "~", "ca. ", "abt. "};
    g.text += c.oneOf(kQualifiers);
  }
  if (c.oneIn(6)) {
    g.sign = c.oneIn(2) ? '<' : '>';
    g.text.insert(0, std::string(1, g.sign) + (c.oneIn(2) ? " " : ""));
  }
  switch (c.pick(6)) {
    case 0: {  // a bare number: years
      auto [value, written] = number(false, true, g.fraction);
      g.years = value;
      g.text += written;
      break;
    }
    case 1: {  // three bare numbers: years, months, days
      const char* separator = c.oneIn(2) ? " " : "-";
      long long* parts[] = {&g.years, &g.months, &g.days};
      for (int i = 0; i < 3; ++i) {
        auto [value, written] = number(false, false, g.fraction);
        *parts[i] = value;
        g.text += (i ? separator : "") + written;
      }
      break;
    }
    default: {  // numbers with units, in any order
      static constexpr const char* kYears[] = {"y", "Y", "years", "year", "Jahre", "Jahr", "J", "J.", "yr"};
      static constexpr const char* kMonths[] = {"m", "M", "months", "month", "Monate", "Monat", "mos"};
      static constexpr const char* kWeeks[] = {"w", "weeks", "week", "Wochen", "Woche"};
      static constexpr const char* kDays[] = {"d", "D", "days", "day", "Tage", "Tag", "T"};
      struct Unit {
        long long* value;
        const char* word;
      };
      std::vector<Unit> units;
      if (!c.oneIn(3)) units.push_back({&g.years, c.oneOf(kYears)});
      if (c.oneIn(2)) units.push_back({&g.months, c.oneOf(kMonths)});
      if (c.oneIn(5)) units.push_back({&g.weeks, c.oneOf(kWeeks)});
      if (c.oneIn(2) || units.empty()) units.push_back({&g.days, c.oneOf(kDays)});
      for (std::size_t i = units.size(); i > 1; --i) std::swap(units[i - 1], units[c.pick(static_cast<unsigned>(i))]);
      for (std::size_t i = 0; i < units.size(); ++i) {
        auto [value, written] = number(true, true, g.fraction);
        *units[i].value = value;
        g.text += (i ? " " : "") + written + (c.oneIn(2) ? " " : "") + units[i].word;
      }
      break;
    }
  }
  return g;
}

// What is wrong with the repair of the AGE line of `g` ("" when it keeps the meaning).
inline std::string AgeRepairFault(const AgeText& g, int checkAddendum) {
  const auto line = RepairAgeLine("2 AGE " + g.text, checkAddendum);
  // Weeks are days; a negative part is covered when the larger units hold at least as much.
  const long long days = g.days + 7 * g.weeks;
  const bool uncovered = g.years < 0 || 360 * g.years + 30 * g.months + std::min(days, 0LL) < 0;
  if (g.fraction || uncovered) return line ? "repaired although it cannot be carried" : "";
  if (!line) return {};  // refusing keeps the meaning
  std::string_view value = std::string_view(*line).substr(6);
  if (!CheckAgeAtEvent(value, checkAddendum)) return "fails the check";
  char sign = 0;
  if (!value.empty() && (value.front() == '<' || value.front() == '>')) {
    sign = value.front();
    value.remove_prefix(value.size() > 1 && value[1] == ' ' ? 2 : 1);
  }
  if (sign != g.sign) return "the sign changed";
  long long y = 0, m = 0, d = 0;
  for (int i = 1, n = CountFields(value, " "); i <= n; ++i) {
    const std::string_view part = NthField(value, " ", i);
    long long number = 0;
    if (part.empty() || !detail::ReadNumber(part.substr(0, part.size() - 1), number)) return "form";
    (part.back() == 'y' ? y : part.back() == 'm' ? m : d) = number;
  }
  if (g.years >= 0 && g.months >= 0 && days >= 0) {
    if (y != g.years || m != g.months || d != days) return "numbers in other roles";
  } else if (360 * y + 30 * m + d != 360 * g.years + 30 * g.months + days) {
    return "another age";
  }
  return {};
}

}  // namespace vnt::test
