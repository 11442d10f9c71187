#pragma once
// The person table: one person record per INDI record of the document, in file order. Element 0
// never holds a person; person n is element n. The record table build only notes where each
// person's record lies (a PersonSource); the table is made from those lines when a person window
// first asks for it, so a load or an analysis never pays for it. Shared with the person windows
// and the index thread as std::shared_ptr<const PersonTable>: nobody writes a table once it is
// made, so readers on any thread need no lock. What the details window reads on demand stays
// with that window.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "document/LineTable.h"

namespace vnt {

// One person, as read from its table: the texts are views into the table and live as long as it.
// The name parts are the given-name and surname parts of the last "1 NAME " line of the record
// (element 1 of the name lists in the old layout); nothing is trimmed.
struct Datensatz {
  std::string_view Indexnummer;   // the record's identifier with its "@" signs
  std::string_view Vornamen;      // the part of the name before the first "/"
  std::string_view Nachname;      // the part between the first and the second "/"
  std::int64_t GEDCOMzeile = 0;   // index of the record's name line; 0 without one
  std::string_view Geburtsdatum;
  std::string_view Taufdatum;
  std::string_view Sterbedatum;
  std::string_view Bestattungsdatum;  // burial or cremation, the later of the two
  std::string_view Geschlecht;        // the sex value trimmed at both ends
};

// Element 0 is the empty element; the number of persons is size() - 1. Compact: per person one
// small entry and its texts packed one after another in a single buffer.
class PersonTable {
 public:
  PersonTable();

  std::size_t size() const { return entries_.size(); }
  std::size_t personCount() const { return entries_.size() - 1; }
  std::int64_t lastIndex() const { return static_cast<std::int64_t>(entries_.size()) - 1; }
  Datensatz operator[](std::size_t n) const;
  // Bounds-checked read; throws std::out_of_range.
  Datensatz at(std::size_t n) const;

  // Appends a person (its texts are copied) and returns its number.
  std::size_t add(const Datensatz& person);
  // Appends every person of `other` after this table's.
  void append(const PersonTable& other);
  void reserve(std::size_t persons, std::size_t textBytes);
  std::size_t textBytes() const { return texts_.size(); }

 private:
  struct Entry {
    std::uint64_t offset;  // where the person's packed texts begin in texts_
    std::int64_t nameLine;
  };
  std::vector<Entry> entries_;
  std::string texts_;  // per person: each text as its length (7 bits a byte) and its bytes
};

// The lines of one individual record: its level-0 line and the first line after it that belongs
// to the next record (or the end of the table).
struct PersonRecordSpan {
  LineIndex recordLine;
  LineIndex end;
};

// The persons of one record table build, made into a PersonTable on first need. It keeps an O(1)
// snapshot of the lines as the build left them, so the persons are those of the build even when
// lines are edited in place before anybody asks; the snapshot is let go once the table is made.
class PersonSource {
 public:
  PersonSource() = default;  // no persons
  PersonSource(LineTable lines, std::vector<PersonRecordSpan> records);
  // A source whose table is already made.
  explicit PersonSource(std::shared_ptr<const PersonTable> table);

  std::size_t personCount() const { return count_; }
  // The table, made on the first call from any thread; a call meanwhile waits for it.
  std::shared_ptr<const PersonTable> table() const;
  bool made() const;

 private:
  mutable std::mutex mutex_;
  mutable std::shared_ptr<const PersonTable> table_;
  mutable LineTable lines_;
  mutable std::vector<PersonRecordSpan> records_;
  std::size_t count_ = 0;
};

// The persons of the given records of `lines`, in their order; on several threads for many.
PersonTable MakePersonTable(const LineTable& lines, const std::vector<PersonRecordSpan>& records);

}  // namespace vnt
