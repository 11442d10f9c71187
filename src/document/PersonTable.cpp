#include "document/PersonTable.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "core/TextOps.h"
#include "document/GedcomLine.h"
#include "document/Parallel.h"

namespace vnt {

namespace {

// The text after the first occurrence of `tag` up to its next occurrence, if any.
std::string_view fieldAfter(std::string_view line, std::string_view tag) {
  std::size_t at = IFind(line, tag);
  if (at == std::string_view::npos) return {};
  std::size_t start = at + tag.size();
  std::size_t next = IFind(line, tag, start);
  return next == std::string_view::npos ? line.substr(start) : line.substr(start, next - start);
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

// The level of a line compared with its fraction ("1.5" is no level-1 line).
double levelOf(std::string_view line) { return ReadLevel(line).number; }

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

}  // namespace

PersonTable MakePersonTable(const LineTable& lines, const std::vector<PersonRecordSpan>& records) {
  PersonTable persons;
  persons.reserve(records.size());
  for (const PersonRecordSpan& record : records) {
    const std::size_t number = persons.add();
    persons[number].Indexnummer = identifierOf(lines[static_cast<std::size_t>(record.recordLine)]);
  }
  auto fillRange = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k)
      fillPerson(lines, persons[k + 1], records[k].recordLine + 1, records[k].end);
  };
  // Every person is filled from its own lines only, so large tables are cut into pieces.
  if (lines.size() > 100001 && records.size() > 64) {
    const std::size_t workers = ParallelPieces();
    const std::size_t chunk = (records.size() + workers - 1) / workers;
    std::vector<std::function<void()>> tasks;
    for (std::size_t from = 0; from < records.size(); from += chunk) {
      const std::size_t to = std::min(records.size(), from + chunk);
      tasks.emplace_back([&fillRange, from, to] { fillRange(from, to); });
    }
    RunTogether(tasks);
  } else {
    fillRange(0, records.size());
  }
  return persons;
}

PersonSource::PersonSource(LineTable lines, std::vector<PersonRecordSpan> records)
    : lines_(std::move(lines)), records_(std::move(records)), count_(records_.size()) {}

PersonSource::PersonSource(std::shared_ptr<const PersonTable> table)
    : table_(std::move(table)), count_(table_ ? table_->personCount() : 0) {}

std::shared_ptr<const PersonTable> PersonSource::table() const {
  std::lock_guard lock(mutex_);
  if (!table_) {
    table_ = std::make_shared<const PersonTable>(MakePersonTable(lines_, records_));
    // The snapshot has served: edits of the document's lines need not copy them any more.
    lines_ = LineTable();
    std::vector<PersonRecordSpan>().swap(records_);
  }
  return table_;
}

bool PersonSource::made() const {
  std::lock_guard lock(mutex_);
  return table_ != nullptr;
}

}  // namespace vnt
