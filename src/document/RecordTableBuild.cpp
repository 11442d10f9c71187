#include "document/RecordTableBuild.h"

#include "core/TextOps.h"
#include "document/GedcomLine.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>
#include <thread>

#include "core/HugePages.h"
#include "document/Parallel.h"

namespace vnt {

namespace {

using Clock = std::chrono::steady_clock;

// The text after the first occurrence of `tag` up to its next occurrence, if any.
std::string_view fieldAfter(std::string_view line, std::string_view tag) {
  std::size_t at = IFind(line, tag);
  if (at == std::string_view::npos) return {};
  std::size_t start = at + tag.size();
  std::size_t next = IFind(line, tag, start);
  return next == std::string_view::npos ? line.substr(start) : line.substr(start, next - start);
}

// The record type a level-0 working line names, tested in the order FAM, INDI, OBJE, NOTE
// (anywhere in the line), REPO, SOUR, SUBM, SUBN, _LOC.
bool recordTypeOf(std::string_view working, RecordType& type) {
  if (working.size() < 5) return false;
  if (IEndsWith(working, "@ FAM")) { type = RecordType::FAM; return true; }
  if (IEndsWith(working, "@ INDI")) { type = RecordType::INDI; return true; }
  if (IEndsWith(working, "@ OBJE")) { type = RecordType::OBJE; return true; }
  if (IFind(working, "@ NOTE") != std::string_view::npos) { type = RecordType::NOTE; return true; }
  if (IEndsWith(working, "@ REPO")) { type = RecordType::REPO; return true; }
  if (IEndsWith(working, "@ SOUR")) { type = RecordType::SOUR; return true; }
  if (IEndsWith(working, "@ SUBM")) { type = RecordType::SUBM; return true; }
  if (IEndsWith(working, "@ SUBN")) { type = RecordType::SUBN; return true; }
  if (IEndsWith(working, "@ _LOC")) { type = RecordType::LOC; return true; }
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

// The level of a line compared with its fraction, as the table build compares it ("1.5" is no
// level-1 line).
double levelOf(std::string_view line) { return ReadLevel(line).number; }

}  // namespace

ProgressScale ProgressScaleFor(long long lastIndex) {
  ProgressScale scale;
  while (static_cast<double>(lastIndex) / static_cast<double>(scale.faktor) >= 30000.0) scale.faktor *= 10;
  scale.maximum = lastIndex > 0 ? lastIndex / scale.faktor : 0;
  return scale;
}

namespace {

// The person-line steps for the lines of one individual record: from the line after its
// level-0 line up to (not including) `end`, the next record row or the end of the table.
void fillPerson(const LineTable& lines, Datensatz& p, long long first, long long end) {
  const long long last = end - 1;
  for (long long i = first; i <= last; ++i) {
    const std::string_view stored = lines[static_cast<std::size_t>(i)];
    const std::string_view working = TrimRight(stored);
    if (levelOf(working) != 1) continue;
    std::string* eventField = nullptr;
    bool birth = false;
    if (IStartsWith(working, "1 NAME ")) {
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
    } else if (IStartsWith(working, "1 BIRT")) {
      eventField = &p.Geburtsdatum;
      birth = true;
    } else if (IStartsWith(working, "1 CHR")) {
      eventField = &p.Taufdatum;
    } else if (IStartsWith(working, "1 DEAT")) {
      eventField = &p.Sterbedatum;
    } else if (IStartsWith(working, "1 BURI") || IStartsWith(working, "1 CREM")) {
      eventField = &p.Bestattungsdatum;
    } else if (IStartsWith(working, "1 SEX ")) {
      p.Geschlecht.assign(TrimText(fieldAfter(stored, "1 SEX ")));
    }
    if (!eventField) continue;

    // The event's own lines: up to the next line of level 1 or lower (a record row always is
    // one, so the scan never leaves the record). They are consumed here.
    while (true) {
      ++i;
      if (i > last) { --i; break; }
      std::string_view sub = lines[static_cast<std::size_t>(i)];
      double subLevel = birth ? levelOf(sub) : levelOf(TrimText(sub));
      if (subLevel <= 1) { --i; break; }
      std::string_view trimmed = TrimText(sub);
      if (IStartsWith(trimmed, "2 DATE ")) eventField->assign(fieldAfter(sub, "2 DATE "));
    }
  }
}

struct PendingRecord {
  LineIndex line;
  std::int64_t person;
};

}  // namespace

RecordTableBuild BuildRecordTable(LineTable& lines, const BuildHooks& hooks, BuildTimings* timings) {
  RecordTableBuild result;
  result.index = std::make_shared<RecordIndex>();
  result.persons = std::make_shared<PersonTable>();
  RecordIndex& index = *result.index;
  PersonTable& persons = *result.persons;

  const long long n = lines.lastIndex();
  // Rows are far fewer than lines; reserving generously costs only address space.
  index.rows.reserve(static_cast<std::size_t>(n + 1) / 8 + 16);

  // The pass: rows, the records of each type and the persons' record lines, in file order.
  // Everything a record adds to its dictionary or person is made from these afterwards, by type
  // and by person, side by side: no step of a record depends on another record.
  std::array<std::vector<PendingRecord>, kRecordTypeCount> pending;
  std::vector<std::size_t> personRows;  // the row of each person's record line (person k at k - 1)
  const auto interval = std::chrono::milliseconds(hooks.intervalMs);
  auto nextCheck = Clock::now() + interval;
  bool stopped = false;

  for (LineIndex i = 0; i <= n; ++i) {
    if ((i & 1023) == 0 && Clock::now() >= nextCheck) {
      if (hooks.progress) hooks.progress(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
      nextCheck = Clock::now() + interval;
      if (hooks.stop.stop_requested()) { stopped = true; break; }
    }
    std::string_view stored = lines[static_cast<std::size_t>(i)];
    if (!stored.empty() && IsWhite(stored[0])) {
      lines.set(static_cast<std::size_t>(i), std::string(TrimLeft(stored)));
      stored = lines[static_cast<std::size_t>(i)];
    }
    const std::string_view working = TrimRight(stored);
    // The usual line below level 0 ("1 NAME ..."); anything else takes the full test.
    if (working.size() >= 2 && working[0] >= '1' && working[0] <= '9' && working[1] == ' ') continue;
    if (working.size() == 6 && IStartsWith(working, "0 TRLR")) {
      index.rows.push_back({i, true});
      break;
    }
    if (levelOf(working) != 0) continue;
    index.rows.push_back({i, false});
    RecordType type;
    if (!recordTypeOf(working, type)) continue;
    std::int64_t person = 0;
    if (type == RecordType::INDI) {
      personRows.push_back(index.rows.size() - 1);
      person = static_cast<std::int64_t>(personRows.size());
    }
    pending[static_cast<std::size_t>(type)].push_back({i, person});
  }
  if (stopped) {
    result.index = std::make_shared<RecordIndex>();
    result.index->stopped = true;
    result.stopped = true;
    return result;
  }

  const bool parallel = n > 100000;
  const LineTable& read = lines;

  // Dictionaries: one table per type.
  auto start = Clock::now();
  {
    std::vector<std::function<void()>> tasks;
    for (RecordType type : kAllRecordTypes) {
      auto& records = pending[static_cast<std::size_t>(type)];
      if (records.empty()) continue;
      tasks.emplace_back([&index, &records, &read, type] {
        std::vector<RecordEntry> entries;
        entries.reserve(records.size());
        AdviseHugePages(entries.data(), records.size() * sizeof(RecordEntry));
        for (const PendingRecord& record : records)
          entries.push_back(RecordEntry{RecordKey(read[static_cast<std::size_t>(record.line)], type), 0,
                                        record.line, record.person});
        std::vector<PendingRecord>().swap(records);
        index.dictionary(type).adopt(std::move(entries));
      });
    }
    if (parallel) {
      RunTogether(tasks);
    } else {
      for (auto& task : tasks) task();
    }
  }
  if (timings) timings->dictionariesSeconds += std::chrono::duration<double>(Clock::now() - start).count();

  // Persons: one per individual record, filled from the lines of its record.
  start = Clock::now();
  persons.reserve(personRows.size());
  for (std::size_t k = 0; k < personRows.size(); ++k) {
    const std::size_t number = persons.add();
    persons[number].Indexnummer = identifierOf(read[static_cast<std::size_t>(index.rows[personRows[k]].line)]);
  }
  auto fillRange = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const std::size_t row = personRows[k];
      const long long first = index.rows[row].line + 1;
      const long long end = row + 1 < index.rows.size() ? index.rows[row + 1].line : n + 1;
      fillPerson(read, persons[k + 1], first, end);
    }
  };
  if (parallel && personRows.size() > 64) {
    const std::size_t workers = ParallelPieces();
    const std::size_t chunk = (personRows.size() + workers - 1) / workers;
    std::vector<std::function<void()>> tasks;
    for (std::size_t from = 0; from < personRows.size(); from += chunk) {
      const std::size_t to = std::min(personRows.size(), from + chunk);
      tasks.emplace_back([&fillRange, from, to] { fillRange(from, to); });
    }
    RunTogether(tasks);
  } else {
    fillRange(0, personRows.size());
  }
  if (timings) timings->personsSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

}  // namespace vnt
