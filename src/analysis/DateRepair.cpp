#include "analysis/DateRepair.h"

#include <array>
#include <cstdint>

#include "checks/CheckContext.h"
#include "checks/ValueChecks.h"
#include "core/RunLog.h"
#include "core/TextOps.h"

namespace vnt {
namespace {

constexpr std::array<std::string_view, 13> kMonthCodes = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

struct SynonymList {
  std::string_view keyword;
  std::string_view words;
  bool keywordEntry;  // the qualifiers have an entry of their own keyword; the months do not
};

// The known written forms of each keyword, in the order the table is built.
constexpr std::array<SynonymList, 22> kSynonyms = {{
    {"FROM", "von", true},
    {"BET", "zwischen,zw.,zw", true},
    {"B.C.", "v. Chr.,b.c.,b. c.,v.Chr.", true},
    {"AND", "und", true},
    {"BEF", "vor", true},
    {"AFT", "nach", true},
    {"ABT", "ungefähr,ungf.,ca.,ca", true},
    {"CAL", "errechnet,berechnet", true},
    {"EST", "geschätzt,erraten,geraten", true},
    {"TO", "bis", true},
    {"JAN", "Jan.,Jan,Januar,January", false},
    {"FEB", "Febr.,Feb,Febr.,Febr,Februar,February", false},
    {"MAR", "Mar.,Mar,März,Mär,March", false},
    {"APR", "Apr.,Apr,April", false},
    {"MAY", "May,Mai", false},
    {"JUN", "Jun.,Jun,Juni,June", false},
    {"JUL", "Jul.,Jul,Juli,July", false},
    {"AUG", "Aug.,Aug,August", false},
    {"SEP", "Sep.,Sep,Sept.,Sept,September", false},
    {"OCT", "Oktober,October,Okt.,Okt,Oct.,Oct", false},
    {"NOV", "November,Nov.,Nov", false},
    {"DEC", "Dezember,December,Dez.,Dez,Dec.,Dec", false},
}};

// The marks of a year before Christ, each brought to "BC" (a blank before it goes with it).
constexpr std::array<std::string_view, 20> kBeforeChrist = {
    "  BC",    " BC",     " B.C.",   "B.C.",   " B C",   " B. C.", "B C",     "B. C.",  " vChr.", "vChr.",
    " vChr",   "vChr",    " v. Chr.", " v Chr.", " v. Chr", " v Chr", "v. Chr.", "v Chr.", "v. Chr", "v Chr"};

std::string MarkerOf(std::string_view keyword) {
  std::string marker = "°";
  for (char c : keyword) {
    marker += c;
    marker += "°";
  }
  return marker;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

const std::string& Marker(std::string_view keyword) {
  static const std::array<std::string, 22> markers = [] {
    std::array<std::string, 22> m;
    for (std::size_t i = 0; i < kSynonyms.size(); ++i) m[i] = MarkerOf(kSynonyms[i].keyword);
    return m;
  }();
  for (std::size_t i = 0; i < kSynonyms.size(); ++i)
    if (kSynonyms[i].keyword == keyword) return markers[i];
  static const std::string none;
  return none;
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The number of a date field: blanks around it are skipped; an empty field is 0; anything but
// digits, or more than nine of them, cannot be read.
std::optional<long long> FieldNumber(std::string_view field) {
  field = TrimText(field);
  if (field.empty()) return 0;
  if (!AllDigits(field) || field.size() > 9) return std::nullopt;
  long long n = 0;
  for (char c : field) n = n * 10 + (c - '0');
  return n;
}

std::string TwoDigits(long long n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A sign or separator in front, or two separators with nothing but blanks between: a field the
// user left empty or marked, which the reading would drop ("-1900" is no 1900).
bool HasEmptyOrSignedField(std::string_view text) {
  constexpr std::string_view kMarks = "+-./";
  text = TrimText(text);
  if (!text.empty() && kMarks.find(text.front()) != std::string_view::npos) return true;
  bool afterSeparator = false;
  for (char c : text) {
    if (c == ' ') continue;
    const bool separator = kMarks.find(c) != std::string_view::npos;
    if (separator && afterSeparator) return true;
    afterSeparator = separator;
  }
  return false;
}

// One date of the working text in GEDCOM form, or nothing. A number becomes the year only when it
// is written with at least three digits: "1.1.85", "12.5" or "Mai 5" hold a short year, a day or a
// month there, and no reading of them keeps what the user wrote. A year before Christ standing
// alone is never short ("50 v. Chr.").
std::optional<std::string> ReadDate(std::string text, bool firstDate, bool beforeChrist) {
  if (HasEmptyOrSignedField(text)) return std::nullopt;
  // A month code becomes the month's numeric field.
  for (std::size_t m = 1; m <= 12; ++m) {
    const std::string_view code = kMonthCodes[m];
    if (IFind(text, code) == std::string_view::npos) continue;
    const std::string numeric = "." + TwoDigits(static_cast<long long>(m)) + ".";
    const std::string blank(" ");
    ReplaceFirstIgnoringCase(text, blank + std::string(code) + blank, numeric);
    ReplaceFirstIgnoringCase(text, blank + std::string(code), numeric);
    ReplaceFirstIgnoringCase(text, std::string(code) + blank, numeric);
    ReplaceFirstIgnoringCase(text, code, numeric);
    break;
  }
  if (firstDate && text.find("..") != std::string::npos) return std::nullopt;
  for (char c : text)
    if (std::string_view("0123456789.-/ ").find(c) == std::string_view::npos) return std::nullopt;

  long long day = 0, mon = 0, year = 0;
  std::size_t yearDigits = 0;
  char separator = 0;
  for (char s : {'.', '/', '-'})
    if (text.find(s) != std::string::npos) {
      separator = s;
      break;
    }
  if (separator) {
    const std::string_view sep(&separator, 1);
    const int fields = CountFields(text, sep);
    if (fields != 2 && fields != 3) return std::nullopt;
    const auto f1 = FieldNumber(NthField(text, sep, 1));
    const auto f2 = FieldNumber(NthField(text, sep, 2));
    const auto f3 = fields == 3 ? FieldNumber(NthField(text, sep, 3)) : std::optional<long long>(0);
    if (!f1 || !f2 || !f3) return std::nullopt;
    yearDigits = TrimText(NthField(text, sep, fields)).size();
    if (fields == 3) {
      day = *f1;
      mon = *f2;
      year = *f3;
    } else {
      mon = *f1;
      year = *f2;
    }
  } else {
    // Numbers separated by blanks only say nothing certain about their order.
    if (TrimText(text).find(' ') != std::string_view::npos) return std::nullopt;
    const auto y = FieldNumber(text);
    if (!y) return std::nullopt;
    year = *y;
    yearDigits = TrimText(text).size();
  }

  if (year < 1) return std::nullopt;
  if (yearDigits < 3 && !(beforeChrist && !separator)) return std::nullopt;
  if (day == 0 && mon == 0) return std::to_string(year);
  if (mon < 1 || mon > 12) return std::nullopt;
  if (day == 0) return std::string(kMonthCodes[static_cast<std::size_t>(mon)]) + " " + std::to_string(year);
  if (day > 31 || !CheckDatum(day, mon, year)) return std::nullopt;
  return TwoDigits(day) + " " + std::string(kMonthCodes[static_cast<std::size_t>(mon)]) + " " + std::to_string(year);
}

bool StartsWithMarker(std::string_view text, std::string_view keyword) {
  return text.substr(0, Marker(keyword).size()) == Marker(keyword);
}

}  // namespace

std::size_t FindIgnoringCase(std::string_view text, std::string_view part, std::size_t from) {
  if (part.empty()) return from <= text.size() ? from : std::string_view::npos;
  const std::string t = LowerLatinLetters(text);
  const std::string p = LowerLatinLetters(part);
  const std::size_t at = t.find(p, from);
  return at;
}

bool ReplaceFirstIgnoringCase(std::string& text, std::string_view part, std::string_view by) {
  const std::size_t at = FindIgnoringCase(text, part);
  if (at == std::string::npos || part.empty()) return false;
  text.replace(at, part.size(), by);
  return true;
}

const std::vector<DateReplace>& GEDCOMDateReplaces() {
  static const std::vector<DateReplace> table = [] {
    std::vector<DateReplace> t;
    for (const SynonymList& list : kSynonyms) {
      const std::string marker = MarkerOf(list.keyword);
      if (list.keywordEntry) t.push_back({marker, std::string(list.keyword)});
      const int n = CountFields(list.words, ",");
      for (int i = 1; i <= n; ++i) t.push_back({marker, std::string(NthField(list.words, ",", i))});
    }
    // Longest text first, so a word is replaced whole before a shorter word inside it can hit.
    // The exchange sort fixes the order of texts of equal length once for all.
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
      for (std::size_t j = i; j < t.size(); ++j)
        if (CharacterCount(t[i].text) < CharacterCount(t[j].text)) std::swap(t[i], t[j]);
    return t;
  }();
  return table;
}

bool CheckDatum(long long day, long long month, long long year) {
  long long length = 30;
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      length = 31;
      break;
    case 2:
      length = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
      break;
    default:
      break;
  }
  return day >= 1 && day <= length;
}

namespace {

// The conversion; `beforeChrist`: the caller took a mark of a year before Christ off the end.
std::optional<std::string> ConvertDateText(std::string_view input, bool beforeChrist) {
  std::string work(TrimText(input));
  if (work.empty()) return std::nullopt;

  // A remark in parentheses at the end, kept whole.
  std::string remark;
  if (work.back() == ')') {
    if (const std::size_t at = work.find(" ("); at != std::string::npos) {
      remark = work.substr(at);
      work.erase(at);
    }
  }

  for (const DateReplace& entry : GEDCOMDateReplaces()) {
    if (ReplaceFirstIgnoringCase(work, entry.text, entry.marker))
      ReplaceFirstIgnoringCase(work, ". " + entry.marker, entry.marker);
  }
  for (std::size_t m = 1; m <= 12; ++m) {
    const std::string marker = MarkerOf(kMonthCodes[m]);
    for (std::size_t at = work.find(marker); at != std::string::npos; at = work.find(marker, at))
      work.replace(at, marker.size(), kMonthCodes[m]);
  }

  std::string suffix;
  const std::string& bc = Marker("B.C.");
  if (work.size() >= bc.size() && work.compare(work.size() - bc.size(), bc.size(), bc) == 0) {
    suffix = "B.C.";
    work = std::string(TrimText(std::string_view(work).substr(0, work.size() - bc.size())));
  }

  std::string prefix, first = work, infix, second;
  auto rest = [&](std::string_view keyword) {
    return std::string(TrimText(std::string_view(work).substr(Marker(keyword).size())));
  };
  // A range: the first date before the middle marker, the second after it.
  auto split = [&](std::string_view keyword, std::string_view middle, std::string_view word) {
    const std::string r = rest(keyword);
    const std::size_t at = r.find(Marker(middle));
    if (at == std::string::npos) return false;
    first = std::string(TrimText(std::string_view(r).substr(0, at)));
    second = std::string(TrimText(std::string_view(r).substr(at + Marker(middle).size())));
    infix = word;
    return true;
  };
  if (StartsWithMarker(work, "BET")) {
    prefix = "BET ";
    if (!split("BET", "AND", " AND ")) return std::nullopt;  // a range needs its end
  } else if (StartsWithMarker(work, "FROM")) {
    prefix = "FROM ";
    if (!split("FROM", "TO", " TO ")) first = rest("FROM");
  } else {
    for (std::string_view keyword : {"BEF", "AFT", "ABT", "CAL", "EST", "TO"}) {
      if (!StartsWithMarker(work, keyword)) continue;
      prefix = std::string(keyword) + " ";
      first = rest(keyword);
      break;
    }
  }

  // The interpreted form carries one plain date and its remark, nothing more.
  if (!remark.empty() && (!prefix.empty() || !infix.empty())) return std::nullopt;

  beforeChrist = beforeChrist || !suffix.empty();
  const auto firstDate = ReadDate(first, true, beforeChrist);
  if (!firstDate) return std::nullopt;
  if (!remark.empty()) return "INT " + *firstDate + suffix + remark;
  if (infix.empty()) return prefix + *firstDate + suffix;
  const auto secondDate = ReadDate(second, false, beforeChrist);
  if (!secondDate) return std::nullopt;
  return prefix + *firstDate + infix + *secondDate + suffix;
}

// Every conversion the program makes goes through here, so each writes its start to the run log.
std::optional<std::string> LoggedConversion(std::string_view text, bool beforeChrist) {
  RunLog& log = FehlerprotokollAktuelleMethode();
  log.appendTimed(" CreateGEDCOMDate (Start)");
  if (text.empty()) return std::nullopt;
  auto value = ConvertDateText(text, beforeChrist);
  log.setMark();
  return value;
}

}  // namespace

std::optional<std::string> ConvertDate(std::string_view input) { return ConvertDateText(input, false); }

std::string CreateGEDCOMDate(std::string_view text) {
  const auto value = LoggedConversion(text, false);
  if (text.empty()) return {};
  return value ? *value : "(" + std::string(text) + ")";
}

std::optional<std::string> RepairDateValue(std::string_view dateText) {
  const std::string_view original = TrimText(dateText);
  if (original.empty()) return std::nullopt;

  std::string normalised(original);
  for (std::string_view mark : kBeforeChrist) ReplaceFirstIgnoringCase(normalised, mark, "BC");
  std::string_view work = TrimText(normalised);
  bool beforeChrist = false;
  // "BC" is a mark only at the end, right after a number or alone; inside a word it stays.
  if (work.size() >= 2 && IEndsWith(work, "BC") &&
      (work.size() == 2 || (work[work.size() - 3] >= '0' && work[work.size() - 3] <= '9'))) {
    beforeChrist = true;
    work.remove_suffix(2);
  }

  std::optional<std::string> value;
  if (beforeChrist) {
    // The conversion reads the rest; the mark goes directly after the last year.
    const auto converted = LoggedConversion(work, true);
    if (converted && converted->find('(') == std::string::npos) value = *converted + "B.C.";
  } else {
    value = LoggedConversion(work, false);
  }
  if (value && !value->empty() && CheckDateValue(*value)) return value;
  // What cannot be converted stays the user's text, as a date phrase.
  std::string phrase = "(" + std::string(original) + ")";
  if (CheckDateValue(phrase)) return phrase;
  return std::nullopt;
}

std::optional<std::string> RepairDateLine(std::string_view line) {
  if (!IEquals(TagOf(line), "DATE")) return std::nullopt;
  const std::string_view value = ValueOf(line);
  const auto repaired = RepairDateValue(value);
  if (!repaired) return std::nullopt;
  std::string result(line.substr(0, line.size() - value.size()));
  result += *repaired;
  return result;
}

}  // namespace vnt
