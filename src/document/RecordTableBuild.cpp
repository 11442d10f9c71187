#include "document/RecordTableBuild.h"

#include "core/TextOps.h"
#include "document/GedcomLine.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "platform/HugePages.h"
#include "document/Parallel.h"

namespace vnt {

namespace {

using Clock = std::chrono::steady_clock;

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

// The mark of a row whose line is no record of any type.
constexpr std::uint8_t kNoRecord = 0xFF;

}  // namespace

RecordTableBuild BuildRecordTable(LineTable& lines, const BuildHooks& hooks, BuildTimings* timings) {
  RecordTableBuild result;
  result.index = std::make_shared<RecordIndex>();
  result.persons = std::make_shared<PersonSource>();
  RecordIndex& index = *result.index;

  const long long n = lines.lastIndex();
  // Rows are far fewer than lines; reserving generously costs only address space.
  const std::size_t rowRoom = static_cast<std::size_t>(n + 1) / 8 + 16;
  index.rows.reserve(rowRoom);

  // The pass: rows and the record type of each row (kNoRecord for none), in file order, and per
  // type the count of its records and the bytes of their keys. Everything a record adds to its
  // dictionary or person is made from these afterwards, by type and by person, side by side: no
  // step of a record depends on another record. No list of the pass grows by copies, and each
  // dictionary takes the room it needs at once: a block given up on the way would stay with the
  // allocator after the load.
  std::vector<std::uint8_t> rowTypes;
  rowTypes.reserve(rowRoom);
  std::array<std::size_t, kRecordTypeCount> recordCounts{};
  std::array<std::size_t, kRecordTypeCount> keyBytes{};
  const auto interval = std::chrono::milliseconds(hooks.intervalMs);
  auto nextCheck = Clock::now() + interval;
  bool stopped = false;
  std::optional<WidestRow> widest;
  if (hooks.advances.valid() && hooks.advances.get()) widest.emplace(*hooks.advances.get());

  for (LineIndex i = 0; i <= n; ++i) {
    if ((i & 1023) == 0) {
      // The stop is one atomic read: seen at once, not only with the progress.
      if (hooks.stop.stop_requested()) { stopped = true; break; }
      if (Clock::now() >= nextCheck) {
        if (hooks.progress) hooks.progress(static_cast<std::size_t>(i), static_cast<std::size_t>(n));
        nextCheck = Clock::now() + interval;
      }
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
      rowTypes.push_back(kNoRecord);
      if (widest) widest->offer(stored);
      break;
    }
    if (levelOf(working) != 0) continue;
    index.rows.push_back({i, false});
    if (widest) widest->offer(stored);
    RecordType type;
    if (!recordTypeOf(working, type)) {
      rowTypes.push_back(kNoRecord);
      continue;
    }
    rowTypes.push_back(static_cast<std::uint8_t>(type));
    ++recordCounts[static_cast<std::size_t>(type)];
    keyBytes[static_cast<std::size_t>(type)] += RecordKeyLength(stored, type);
  }
  if (stopped) {
    result.index = std::make_shared<RecordIndex>();
    result.index->stopped = true;
    result.stopped = true;
    return result;
  }

  if (widest) index.widestRowAdvance = widest->widest();

  const bool parallel = n > 100000;
  const LineTable& read = lines;

  // Dictionaries: one table per type.
  auto start = Clock::now();
  {
    std::vector<std::function<void()>> tasks;
    for (RecordType type : kAllRecordTypes) {
      const auto t = static_cast<std::size_t>(type);
      if (recordCounts[t] == 0) continue;
      tasks.emplace_back([&index, &rowTypes, &read, type, records = recordCounts[t], keys = keyBytes[t]] {
        RecordDictionary& dictionary = index.dictionary(type);
        dictionary.reserve(records, keys);
        const auto code = static_cast<std::uint8_t>(type);
        std::int64_t persons = 0;  // an individual's record is person k, counted from 1 in file order
        std::string key;
        for (std::size_t row = 0; row < rowTypes.size(); ++row) {
          if (rowTypes[row] != code) continue;
          const LineIndex line = index.rows[row].line;
          RecordKeyInto(key, read[static_cast<std::size_t>(line)], type);
          dictionary.set(key, line, type == RecordType::INDI ? ++persons : 0);
        }
        dictionary.shrinkToFit();
      });
    }
    if (parallel) {
      RunTogether(tasks);
    } else {
      for (auto& task : tasks) task();
    }
  }
  if (timings) timings->dictionariesSeconds += std::chrono::duration<double>(Clock::now() - start).count();

  // Persons: only where their records lie; the table is made when a person window needs it.
  start = Clock::now();
  std::vector<PersonRecordSpan> personRecords;
  personRecords.reserve(recordCounts[static_cast<std::size_t>(RecordType::INDI)]);
  for (std::size_t row = 0; row < rowTypes.size(); ++row) {
    if (rowTypes[row] != static_cast<std::uint8_t>(RecordType::INDI)) continue;
    const LineIndex end = row + 1 < index.rows.size() ? index.rows[row + 1].line : static_cast<LineIndex>(n + 1);
    personRecords.push_back({index.rows[row].line, end});
  }
  result.persons = std::make_shared<PersonSource>(lines, std::move(personRecords));
  if (timings) timings->personsSeconds += std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

}  // namespace vnt
