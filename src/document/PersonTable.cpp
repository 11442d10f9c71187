#include "document/PersonTable.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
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
// level-0 line up to (not including) `end`, the next record row or the end of the table. The
// texts of `p` are views into `lines`.
void fillPerson(const LineTable& lines, Datensatz& p, long long first, long long end) {
  const long long last = end - 1;
  for (long long i = first; i <= last; ++i) {
    const std::string_view stored = lines[static_cast<std::size_t>(i)];
    const std::string_view working = TrimRight(stored);
    if (levelOf(working) != 1) continue;
    std::string_view* eventField = nullptr;
    bool birth = false;
    if (IStartsWith(working, "1 NAME ")) {
      p.GEDCOMzeile = i;
      std::string_view name = fieldAfter(stored, "1 NAME ");
      std::size_t slash = name.find('/');
      if (slash == std::string_view::npos) {
        p.Vornamen = name;
        p.Nachname = {};
      } else {
        p.Vornamen = name.substr(0, slash);
        std::size_t second = name.find('/', slash + 1);
        p.Nachname = second == std::string_view::npos ? name.substr(slash + 1)
                                                      : name.substr(slash + 1, second - slash - 1);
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
      p.Geschlecht = TrimText(fieldAfter(stored, "1 SEX "));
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
      if (IStartsWith(trimmed, "2 DATE ")) *eventField = fieldAfter(sub, "2 DATE ");
    }
  }
}


// The persons of records [from, to) added to `persons`.
void addPersons(const LineTable& lines, const std::vector<PersonRecordSpan>& records, std::size_t from,
                std::size_t to, PersonTable& persons) {
  std::string id;
  for (std::size_t k = from; k < to; ++k) {
    Datensatz p;
    id = identifierOf(lines[static_cast<std::size_t>(records[k].recordLine)]);
    p.Indexnummer = id;
    fillPerson(lines, p, records[k].recordLine + 1, records[k].end);
    persons.add(p);
  }
}

// The texts of a person in their packed order.
constexpr std::size_t kTextCount = 8;

}  // namespace

PersonTable::PersonTable() { add(Datensatz()); }

std::size_t PersonTable::add(const Datensatz& person) {
  const std::string_view texts[kTextCount] = {person.Indexnummer, person.Vornamen,    person.Nachname,
                                              person.Geburtsdatum, person.Taufdatum,  person.Sterbedatum,
                                              person.Bestattungsdatum, person.Geschlecht};
  entries_.push_back({texts_.size(), person.GEDCOMzeile});
  for (const std::string_view text : texts) {
    std::size_t length = text.size();
    while (length >= 0x80) {
      texts_.push_back(static_cast<char>(0x80 | (length & 0x7F)));
      length >>= 7;
    }
    texts_.push_back(static_cast<char>(length));
    texts_.append(text);
  }
  return entries_.size() - 1;
}

Datensatz PersonTable::operator[](std::size_t n) const {
  const Entry& entry = entries_[n];
  const char* at = texts_.data() + entry.offset;
  auto next = [&at] {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      length |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }
    const std::string_view text(at, length);
    at += length;
    return text;
  };
  Datensatz person;
  person.Indexnummer = next();
  person.Vornamen = next();
  person.Nachname = next();
  person.GEDCOMzeile = entry.nameLine;
  person.Geburtsdatum = next();
  person.Taufdatum = next();
  person.Sterbedatum = next();
  person.Bestattungsdatum = next();
  person.Geschlecht = next();
  return person;
}

Datensatz PersonTable::at(std::size_t n) const {
  if (n >= entries_.size()) throw std::out_of_range("PersonTable: no person " + std::to_string(n));
  return (*this)[n];
}

void PersonTable::append(const PersonTable& other) {
  const std::uint64_t base = texts_.size();
  const std::uint64_t skipped = other.entries_.size() > 1 ? other.entries_[1].offset : other.texts_.size();
  texts_.append(other.texts_, static_cast<std::size_t>(skipped));
  entries_.reserve(entries_.size() + other.entries_.size() - 1);
  for (std::size_t n = 1; n < other.entries_.size(); ++n)
    entries_.push_back({base + other.entries_[n].offset - skipped, other.entries_[n].nameLine});
}

void PersonTable::reserve(std::size_t persons, std::size_t textBytes) {
  entries_.reserve(persons + 1);
  texts_.reserve(textBytes);
}

PersonTable MakePersonTable(const LineTable& lines, const std::vector<PersonRecordSpan>& records) {
  PersonTable persons;
  // Every person is filled from its own lines only, so large tables are made in pieces side by
  // side and joined in file order.
  if (lines.size() > 100001 && records.size() > 64) {
    const std::size_t workers = ParallelPieces();
    const std::size_t chunk = (records.size() + workers - 1) / workers;
    std::vector<PersonTable> pieces((records.size() + chunk - 1) / chunk);
    std::vector<std::function<void()>> tasks;
    for (std::size_t from = 0, piece = 0; from < records.size(); from += chunk, ++piece) {
      const std::size_t to = std::min(records.size(), from + chunk);
      tasks.emplace_back([&lines, &records, &pieces, piece, from, to] {
        addPersons(lines, records, from, to, pieces[piece]);
      });
    }
    RunTogether(tasks);
    std::size_t textBytes = 0;
    for (const PersonTable& piece : pieces) textBytes += piece.textBytes();
    persons.reserve(records.size(), textBytes);
    // Each piece goes as soon as it is joined, so the table and all its pieces never coexist.
    for (PersonTable& piece : pieces) {
      persons.append(piece);
      piece = PersonTable();
    }
  } else {
    addPersons(lines, records, 0, records.size(), persons);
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
