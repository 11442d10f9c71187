#include "document/RecordTableBuild.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "core/WindowFlags.h"
#include "document/HugePages.h"

namespace vnt {

namespace {

using Clock = std::chrono::steady_clock;

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// `prefix` is upper case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (upper(text[i]) != prefix[i]) return false;
  return true;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && startsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  if (text.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (upper(text[i]) == needle[0] && startsWithIgnoringCase(text.substr(i), needle)) return i;
  }
  return std::string_view::npos;
}

// The text after the first occurrence of `tag` up to its next occurrence, if any.
std::string_view fieldAfter(std::string_view line, std::string_view tag) {
  std::size_t at = findIgnoringCase(line, tag);
  if (at == std::string_view::npos) return {};
  std::size_t start = at + tag.size();
  std::size_t next = findIgnoringCase(line, tag, start);
  return next == std::string_view::npos ? line.substr(start) : line.substr(start, next - start);
}

// The record type a level-0 working line names, tested in the order FAM, INDI, OBJE, NOTE
// (anywhere in the line), REPO, SOUR, SUBM, SUBN, _LOC.
bool recordTypeOf(std::string_view working, RecordType& type) {
  if (working.size() < 5) return false;
  if (endsWithIgnoringCase(working, "@ FAM")) { type = RecordType::FAM; return true; }
  if (endsWithIgnoringCase(working, "@ INDI")) { type = RecordType::INDI; return true; }
  if (endsWithIgnoringCase(working, "@ OBJE")) { type = RecordType::OBJE; return true; }
  if (findIgnoringCase(working, "@ NOTE") != std::string_view::npos) { type = RecordType::NOTE; return true; }
  if (endsWithIgnoringCase(working, "@ REPO")) { type = RecordType::REPO; return true; }
  if (endsWithIgnoringCase(working, "@ SOUR")) { type = RecordType::SOUR; return true; }
  if (endsWithIgnoringCase(working, "@ SUBM")) { type = RecordType::SUBM; return true; }
  if (endsWithIgnoringCase(working, "@ SUBN")) { type = RecordType::SUBN; return true; }
  if (endsWithIgnoringCase(working, "@ _LOC")) { type = RecordType::LOC; return true; }
  return false;
}

// "@", the text between the first two "@" of the line, "@".
std::string identifierOf(std::string_view line) {
  std::size_t first = line.find('@');
  std::string_view id;
  if (first != std::string_view::npos) {
    std::size_t second = line.find('@', first + 1);
    id = second == std::string_view::npos ? line.substr(first + 1) : line.substr(first + 1, second - first - 1);
  }
  std::string out;
  out.reserve(id.size() + 2);
  out += '@';
  out += id;
  out += '@';
  return out;
}

// Fast reading of the usual level: one or two digits followed by a blank or the line's end.
// Everything else goes through the general number reader.
inline double levelOf(std::string_view line) {
  if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
    if (line.size() == 1 || line[1] == ' ') return line[0] - '0';
  }
  return NumberAtLineStart(line);
}

// Time stamps for the benchmark's split of the pass: the cycle counter where there is one
// (a clock read per step would cost more than some steps).
inline std::uint64_t stamp() {
#if defined(__x86_64__)
  return __rdtsc();
#else
  return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
#endif
}

class ScopedStamps {
 public:
  explicit ScopedStamps(std::uint64_t* sink) : sink_(sink) {
    if (sink_) start_ = stamp();
  }
  ~ScopedStamps() {
    if (sink_) *sink_ += stamp() - start_;
  }

 private:
  std::uint64_t* sink_;
  std::uint64_t start_ = 0;
};

}  // namespace

double NumberAtLineStart(std::string_view line) {
  // By hand rather than strtod, which follows the C locale's decimal point.
  std::size_t i = 0;
  const std::size_t n = line.size();
  double sign = 1;
  if (i < n && (line[i] == '+' || line[i] == '-')) {
    if (line[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  std::size_t digits = 0;
  while (i < n && line[i] >= '0' && line[i] <= '9') {
    value = value * 10 + (line[i] - '0');
    ++i;
    ++digits;
  }
  if (i < n && line[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < n && line[i] >= '0' && line[i] <= '9') {
      value += (line[i] - '0') * scale;
      scale /= 10;
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return 0;
  if (i < n && (line[i] == 'e' || line[i] == 'E')) {
    std::size_t j = i + 1;
    int expSign = 1;
    if (j < n && (line[j] == '+' || line[j] == '-')) {
      if (line[j] == '-') expSign = -1;
      ++j;
    }
    int exponent = 0;
    std::size_t expDigits = 0;
    while (j < n && line[j] >= '0' && line[j] <= '9') {
      if (exponent < 10000) exponent = exponent * 10 + (line[j] - '0');
      ++j;
      ++expDigits;
    }
    if (expDigits > 0) value *= std::pow(10.0, expSign * exponent);
  }
  return sign * value;
}

ProgressScale ProgressScaleFor(long long lastIndex) {
  ProgressScale scale;
  while (static_cast<double>(lastIndex) / static_cast<double>(scale.faktor) >= 30000.0) scale.faktor *= 10;
  scale.maximum = lastIndex > 0 ? lastIndex / scale.faktor : 0;
  return scale;
}

RecordTableBuild BuildRecordTable(LineTable& lines, const BuildHooks& hooks, BuildTimings* timings) {
  WillQuit.store(false);
  RecordTableBuild result;
  result.index = std::make_shared<RecordIndex>();
  result.persons = std::make_shared<PersonTable>();
  RecordIndex& index = *result.index;
  PersonTable& persons = *result.persons;

  const long long n = lines.lastIndex();
  auto stopWanted = [&] { return WillQuit.load() || (hooks.stopRequested && hooks.stopRequested()); };

  std::uint64_t dictionaryStamps = 0, personStamps = 0;
  std::uint64_t* dictionarySeconds = timings ? &dictionaryStamps : nullptr;
  std::uint64_t* personSeconds = timings ? &personStamps : nullptr;
  const auto passStart = Clock::now();
  const std::uint64_t passStartStamp = stamp();
  // Persons and rows are far fewer than lines; reserving generously costs only address space.
  persons.reserve(static_cast<std::size_t>(n + 1) / 16 + 16);
  index.rows.reserve(static_cast<std::size_t>(n + 1) / 8 + 16);

  // The records of each type in file order; the dictionaries are made from them after the pass.
  std::array<std::vector<RecordEntry>, kRecordTypeCount> pending;
  bool inIndividual = false;
  std::size_t person = 0;
  const auto interval = std::chrono::milliseconds(hooks.intervalMs);
  auto nextCheck = Clock::now() + interval;
  bool stopped = false;

  for (long long i = 0; i <= n; ++i) {
    if ((i & 1023) == 0 && Clock::now() >= nextCheck) {
      if (hooks.progress) hooks.progress(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
      nextCheck = Clock::now() + interval;
      if (stopWanted()) { stopped = true; break; }
    }
    std::string_view stored = lines[static_cast<std::size_t>(i)];
    if (!stored.empty() && IsLineSpace(stored[0])) {
      lines.set(static_cast<std::size_t>(i), std::string(TrimLeft(stored)));
      stored = lines[static_cast<std::size_t>(i)];
    }
    const std::string_view working = TrimRight(stored);

    if (working.size() == 6 && startsWithIgnoringCase(working, "0 TRLR")) {
      index.rows.push_back({i, true});
      break;
    }
    const double level = levelOf(working);
    if (level == 0) {
      index.rows.push_back({i, false});
      inIndividual = false;
      RecordType type;
      if (recordTypeOf(working, type)) {
        const bool individual = type == RecordType::INDI;
        {
          ScopedStamps clock(dictionarySeconds);
          auto& records = pending[static_cast<std::size_t>(type)];
          if (records.size() == records.capacity()) {
            records.reserve(records.capacity() < 64 ? 64 : records.capacity() * 2);
            AdviseHugePages(records.data(), records.capacity() * sizeof(RecordEntry));
          }
          records.push_back(RecordEntry{RecordKey(stored, type), 0, i,
                                        individual ? static_cast<std::int64_t>(persons.size()) : 0});
        }
        if (individual) {
          ScopedStamps clock(personSeconds);
          person = persons.add();
          persons[person].Indexnummer = identifierOf(stored);
          inIndividual = true;
        }
      }
      continue;
    }
    if (!inIndividual || level != 1) continue;

    ScopedStamps personClock(personSeconds);
    Datensatz& p = persons[person];
    std::string* eventField = nullptr;
    bool birth = false;
    if (startsWithIgnoringCase(working, "1 NAME ")) {
      p.GEDCOMzeile = i;
      std::string_view name = fieldAfter(stored, "1 NAME ");
      std::size_t slash = name.find('/');
      if (slash == std::string_view::npos) {
        p.Vornamen.assign(name);
        p.Nachname.clear();
      } else {
        p.Vornamen.assign(name.substr(0, slash));
        std::size_t second = name.find('/', slash + 1);
        p.Nachname.assign(second == std::string_view::npos ? name.substr(slash + 1)
                                                           : name.substr(slash + 1, second - slash - 1));
      }
    } else if (startsWithIgnoringCase(working, "1 BIRT")) {
      eventField = &p.Geburtsdatum;
      birth = true;
    } else if (startsWithIgnoringCase(working, "1 CHR")) {
      eventField = &p.Taufdatum;
    } else if (startsWithIgnoringCase(working, "1 DEAT")) {
      eventField = &p.Sterbedatum;
    } else if (startsWithIgnoringCase(working, "1 BURI") || startsWithIgnoringCase(working, "1 CREM")) {
      eventField = &p.Bestattungsdatum;
    } else if (startsWithIgnoringCase(working, "1 SEX ")) {
      p.Geschlecht.assign(Trim(fieldAfter(stored, "1 SEX ")));
    }
    if (!eventField) continue;

    // The event's own lines: up to the next line of level 1 or lower. They are consumed here
    // and not visited by the pass again.
    while (true) {
      ++i;
      if (i > n) { --i; break; }
      std::string_view sub = lines[static_cast<std::size_t>(i)];
      double subLevel = birth ? levelOf(sub) : levelOf(Trim(sub));
      if (subLevel <= 1) { --i; break; }
      std::string_view trimmed = Trim(sub);
      if (startsWithIgnoringCase(trimmed, "2 DATE ")) eventField->assign(fieldAfter(sub, "2 DATE "));
    }
  }

  if (!stopped) {
    ScopedStamps clock(dictionarySeconds);
    std::size_t total = 0;
    for (const auto& records : pending) total += records.size();
    if (total < 50000) {
      for (RecordType type : kAllRecordTypes)
        index.dictionary(type).adopt(std::move(pending[static_cast<std::size_t>(type)]));
    } else {
      // Nine independent tables: made side by side.
      std::vector<std::thread> workers;
      for (RecordType type : kAllRecordTypes) {
        auto& records = pending[static_cast<std::size_t>(type)];
        if (records.empty()) continue;
        workers.emplace_back([&index, &records, type] { index.dictionary(type).adopt(std::move(records)); });
      }
      for (std::thread& worker : workers) worker.join();
    }
  }
  if (timings) {
    const double seconds = std::chrono::duration<double>(Clock::now() - passStart).count();
    const double stamps = static_cast<double>(stamp() - passStartStamp);
    if (stamps > 0) {
      timings->dictionariesSeconds += seconds * static_cast<double>(dictionaryStamps) / stamps;
      timings->personsSeconds += seconds * static_cast<double>(personStamps) / stamps;
    }
  }
  if (stopped) {
    result.index = std::make_shared<RecordIndex>();
    result.index->stopped = true;
    result.persons = std::make_shared<PersonTable>();
    result.stopped = true;
  }
  return result;
}

}  // namespace vnt
