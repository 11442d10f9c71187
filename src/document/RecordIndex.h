#pragma once
// The record index of the document, made by every record table build: the start line of each
// record row, and for each of the nine record types its dictionary that finds a record by its
// key "@ID@ TAG". Immutable once built; shared with analysis runs and windows through
// std::shared_ptr<const RecordIndex>, so it may be read from any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/LineTable.h"

namespace vnt {

// The record types in the order of the record-type buttons.
enum class RecordType { FAM = 0, INDI, OBJE, NOTE, REPO, SOUR, SUBM, SUBN, LOC };
inline constexpr std::size_t kRecordTypeCount = 9;
inline constexpr std::array<RecordType, kRecordTypeCount> kAllRecordTypes = {
    RecordType::FAM,  RecordType::INDI, RecordType::OBJE, RecordType::NOTE, RecordType::REPO,
    RecordType::SOUR, RecordType::SUBM, RecordType::SUBN, RecordType::LOC};

// "FAM", "INDI", ..., "_LOC".
std::string_view RecordTypeName(RecordType type);
// The type for a tag name ("fam", "_LOC", ... ignoring case), or nothing.
std::optional<RecordType> RecordTypeFromName(std::string_view tag);

// The key of a record or pointer: "@", the text between the first and the second "@" of
// `line` (to its end when it holds one "@"), "@ " and the tag in capitals. Empty when `line`
// holds no "@".
std::string RecordKey(std::string_view line, RecordType type);
// The same into `key`, whose room is kept for the next key.
void RecordKeyInto(std::string& key, std::string_view line, RecordType type);
// The length of that key, without making it.
std::size_t RecordKeyLength(std::string_view line, RecordType type);

// One record of a type, as a dictionary hands it out. `key` points into the dictionary and stays
// valid while the dictionary lives unchanged. `ordinal` is the record's place among the records
// of its type (the number of distinct keys before it); `line` the index of its level-0 line;
// `person` the person number in the person table for an INDI record (0 for the other types).
struct RecordEntry {
  std::string_view key;
  std::int64_t ordinal = 0;
  LineIndex line = 0;
  std::int64_t person = 0;
};

// The pair of dictionaries of one record type (`DictionaryFAM` and `DictionaryFAMZeile`, ...)
// as one table: keys compare ignoring ASCII letter case; positions follow the order in which
// keys were first added. A repeated key keeps its position and takes the later record's
// ordinal, line and person.
//
// Shape: the keys lie one after the other in one text, in position order, so a key ends where
// the next begins; each position holds 16 bytes (where its key starts, line, ordinal, person);
// the hash holds 32-bit positions.
class RecordDictionary {
 public:
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  bool contains(std::string_view key) const { return positionOf(key) != kNone; }
  // The record of `key`, or nothing.
  std::optional<RecordEntry> find(std::string_view key) const;
  // Ordinal dictionary (`DictionaryFAM`): the record's ordinal; -1 when the key is missing.
  std::int64_t ordinal(std::string_view key) const;
  // Line dictionary (`DictionaryFAMZeile`): the index of the record's level-0 line; -1 when missing.
  LineIndex line(std::string_view key) const;
  // For INDI: the person number; 0 when missing.
  std::int64_t person(std::string_view key) const;

  // Position access, 0 .. size() - 1, in file order of first appearance.
  RecordEntry at(std::size_t position) const;
  std::string_view keyAt(std::size_t position) const;
  LineIndex lineAt(std::size_t position) const { return entries_[position].line; }
  std::vector<std::string> keys() const;

  // Adds `key`, or updates it when present: ordinal = size before the call, line and person
  // as given. Returns the entry.
  RecordEntry set(std::string_view key, LineIndex line, std::int64_t person = 0);
  // Replaces the contents by `records` (key, line and person set; in file order) entered one
  // after the other as set() would: the same ordinals, positions and repeats, built at once.
  void adopt(const std::vector<RecordEntry>& records);
  // Makes room for `records` more keys of about `keyBytes` bytes in all.
  void reserve(std::size_t records, std::size_t keyBytes);
  // Gives back the room that reserve() or growing left unused.
  void shrinkToFit();
  void clear();

  // Bytes held by the dictionary, for the benchmark.
  std::size_t memoryBytes() const;

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Stored {
    std::uint32_t keyStart;
    LineIndex line;
    std::int32_t ordinal;
    std::int32_t person;
  };

  std::uint32_t positionOf(std::string_view key) const;
  std::size_t slotFor(std::string_view key, std::uint64_t hash) const;
  void rehash(std::size_t capacity);

  std::string keys_;              // every key, in position order
  std::vector<Stored> entries_;
  std::vector<std::uint32_t> slots_;  // open addressing; 0 = empty, else position + 1
};

// One row of the record table: a level-0 line (or a line without a leading number) that the
// build visited, with its line index. The trailer row, when the build reached "0 TRLR", is the
// last row and has `trailer` set (a plain row, not expandable).
struct RecordRow {
  LineIndex line = 0;
  bool trailer = false;
};

struct RecordIndex {
  std::vector<RecordRow> rows;
  std::array<RecordDictionary, kRecordTypeCount> dictionaries;
  // The build was stopped by the user: rows and dictionaries are empty, the table shows the
  // stop row (text 604).
  bool stopped = false;
  // The advance of the widest row's shown text (WidestRow) for the advances the build was
  // given; 0 without.
  std::int64_t widestRowAdvance = 0;

  RecordDictionary& dictionary(RecordType type) { return dictionaries[static_cast<std::size_t>(type)]; }
  const RecordDictionary& dictionary(RecordType type) const {
    return dictionaries[static_cast<std::size_t>(type)];
  }
  // The count on a record-type button: the number of distinct keys of the type.
  std::size_t count(RecordType type) const { return dictionary(type).size(); }
  // Caption of a record-type button: "FAM (12)".
  std::string buttonCaption(RecordType type) const;

  // The names the rest of the program knows them by.
  const RecordDictionary& DictionaryFAM() const { return dictionary(RecordType::FAM); }
  const RecordDictionary& DictionaryINDI() const { return dictionary(RecordType::INDI); }
  const RecordDictionary& DictionaryNOTE() const { return dictionary(RecordType::NOTE); }
};

}  // namespace vnt
