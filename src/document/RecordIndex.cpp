/*
 * Builds keys such as "@I1@ INDI" from record lines and finds records by them through an
 * open-addressing hash table. The key functions cut the identifier out of a line and add the
 * type's tag. A dictionary keeps three stores in step: the joined key text, the entries that say
 * where each key starts, and the slots that lead from a hash to an entry. Lookups go through
 * positionOf() and slotFor(), and set() uses the same probe to choose between updating and
 * appending. Keys are not removed one by one, so probe chains need no deletion marks.
 */
#include "document/RecordIndex.h"

#include <optional>
#include <stdexcept>

#include "core/TextOps.h"

namespace vnt {

namespace {
// Indexed by the enum's value, so the order must match RecordType.
constexpr std::array<std::string_view, kRecordTypeCount> kNames = {"FAM",  "INDI", "OBJE", "NOTE", "REPO",
                                                                   "SOUR", "SUBM", "SUBN", "_LOC"};

// Hashes the upper-case form because slotFor() compares with IEquals: keys differing only in ASCII
// case must start probing at the same slot, or a lookup would miss them.
std::uint64_t hashIgnoringCase(std::string_view key) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (char c : key) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ULL;
  }
  // The slot comes from the low bits alone, so higher bits are mixed into them.
  return h ^ (h >> 29);
}
}  // namespace

std::string_view RecordTypeName(RecordType type) { return kNames[static_cast<std::size_t>(type)]; }

std::optional<RecordType> RecordTypeFromName(std::string_view tag) {
  for (RecordType type : kAllRecordTypes)
    if (IEquals(tag, RecordTypeName(type))) return type;
  return std::nullopt;
}

namespace {
// The identifier a record line's key names: what stands between the line's first two "@" signs,
// or all that follows a lone one; no identifier for a line without any.
std::optional<std::string_view> KeyIdentifier(std::string_view line) {
  const std::size_t first = line.find('@');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = line.find('@', first + 1);
  // For "0 @I1@ INDI" the signs are at 2 and 5, so two characters from 3 give "I1". "@@" gives an
  // empty identifier, which still makes a key, unlike a line without "@".
  return second == std::string_view::npos ? line.substr(first + 1) : line.substr(first + 1, second - first - 1);
}
}  // namespace

// `line` must not view `key`, which is emptied before the line is read.
void RecordKeyInto(std::string& key, std::string_view line, RecordType type) {
  key.clear();
  const std::optional<std::string_view> id = KeyIdentifier(line);
  if (!id) return;
  key += '@';
  key += *id;
  key += "@ ";
  key += RecordTypeName(type);
}

std::size_t RecordKeyLength(std::string_view line, RecordType type) {
  const std::optional<std::string_view> id = KeyIdentifier(line);
  // The 3 covers "@" and "@ ": "I1" with INDI gives 2 + 3 + 4 = 9, the length of "@I1@ INDI".
  return id ? id->size() + 3 + RecordTypeName(type).size() : 0;
}

std::string RecordKey(std::string_view line, RecordType type) {
  std::string key;
  RecordKeyInto(key, line, type);
  return key;
}

std::string_view RecordDictionary::keyAt(std::size_t position) const {
  const std::size_t from = entries_[position].keyStart;
  const std::size_t to = position + 1 < entries_.size() ? entries_[position + 1].keyStart : keys_.size();
  return std::string_view(keys_).substr(from, to - from);
}

RecordEntry RecordDictionary::at(std::size_t position) const {
  const Stored& stored = entries_[position];
  return RecordEntry{keyAt(position), stored.ordinal, stored.line, stored.person};
}

// Returns the slot holding the key or the empty one where it belongs. Needs a power-of-two slot
// count for the mask and at least one empty slot, or the search for a missing key would not end.
std::size_t RecordDictionary::slotFor(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (true) {
    std::uint32_t value = slots_[slot];
    if (value == 0 || IEquals(keyAt(value - 1), key)) return slot;
    slot = (slot + 1) & mask;
  }
}

std::uint32_t RecordDictionary::positionOf(std::string_view key) const {
  // Without slots the mask in slotFor() would be meaningless.
  if (slots_.empty()) return kNone;
  const std::uint32_t value = slots_[slotFor(key, hashIgnoringCase(key))];
  return value == 0 ? kNone : value - 1;
}

std::optional<RecordEntry> RecordDictionary::find(std::string_view key) const {
  const std::uint32_t position = positionOf(key);
  if (position == kNone) return std::nullopt;
  return at(position);
}

std::int64_t RecordDictionary::ordinal(std::string_view key) const {
  const std::uint32_t position = positionOf(key);
  return position == kNone ? -1 : entries_[position].ordinal;
}

LineIndex RecordDictionary::line(std::string_view key) const {
  const std::uint32_t position = positionOf(key);
  return position == kNone ? -1 : entries_[position].line;
}

std::int64_t RecordDictionary::person(std::string_view key) const {
  const std::uint32_t position = positionOf(key);
  return position == kNone ? 0 : entries_[position].person;
}

std::vector<std::string> RecordDictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (std::size_t k = 0; k < entries_.size(); ++k) out.emplace_back(keyAt(k));
  return out;
}

void RecordDictionary::rehash(std::size_t capacity) {
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Stored keys are already distinct, so the first free slot will do without comparing.
    std::size_t slot = static_cast<std::size_t>(hashIgnoringCase(keyAt(i))) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

void RecordDictionary::reserve(std::size_t records, std::size_t keyBytes) {
  const std::size_t wanted = entries_.size() + records;
  entries_.reserve(wanted);
  keys_.reserve(keys_.size() + keyBytes);
  // Keep the table at most half full.
  std::size_t capacity = slots_.empty() ? 16 : slots_.size();
  while (capacity < wanted * 2) capacity *= 2;
  if (capacity != slots_.size()) rehash(capacity);
}

RecordEntry RecordDictionary::set(std::string_view key, LineIndex line, std::int64_t person) {
  // Growing must come before slotFor(), since a rehash moves the slots. With 16 slots the ninth
  // key gives 18 > 16 and doubles them.
  if ((entries_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
  const std::size_t ordinal = entries_.size();
  const std::size_t slot = slotFor(key, hashIgnoringCase(key));
  if (slots_[slot] != 0) {
    const std::uint32_t position = slots_[slot] - 1;
    Stored& entry = entries_[position];
    // After A, B, A the first entry has ordinal 2, and a new C gets 2 as well, because a repeat
    // doesn't raise the size.
    entry.ordinal = static_cast<std::int32_t>(ordinal);
    entry.line = line;
    entry.person = static_cast<std::int32_t>(person);
    return at(position);
  }
  // Positions and key starts are 32 bits: far beyond any record count or key text a file has.
  if (ordinal >= kNone - 1 || keys_.size() + key.size() > kNone)
    throw std::length_error("record dictionary too large");
  // The key starts at the old end of the text, so this is read before the append below.
  entries_.push_back(Stored{static_cast<std::uint32_t>(keys_.size()), line, static_cast<std::int32_t>(ordinal),
                            static_cast<std::int32_t>(person)});
  keys_.append(key);
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  return at(entries_.size() - 1);
}

// The keys in `records` must not point into this dictionary, as clear() frees their text first.
void RecordDictionary::adopt(const std::vector<RecordEntry>& records) {
  clear();
  std::size_t keyBytes = 0;
  for (const RecordEntry& record : records) keyBytes += record.key.size();
  reserve(records.size(), keyBytes);
  for (const RecordEntry& record : records) set(record.key, record.line, record.person);
  shrinkToFit();
}

void RecordDictionary::shrinkToFit() {
  entries_.shrink_to_fit();
  keys_.shrink_to_fit();
  std::size_t capacity = 16;
  while (capacity < entries_.size() * 2) capacity *= 2;
  if (capacity < slots_.size()) rehash(capacity);
}

void RecordDictionary::clear() {
  // Swapping with an empty object releases the buffer, which a plain clear() need not do.
  std::string().swap(keys_);
  std::vector<Stored>().swap(entries_);
  std::vector<std::uint32_t>().swap(slots_);
}

std::size_t RecordDictionary::memoryBytes() const {
  return keys_.capacity() + entries_.capacity() * sizeof(Stored) + slots_.capacity() * sizeof(std::uint32_t);
}

std::string RecordIndex::buttonCaption(RecordType type) const {
  return std::string(RecordTypeName(type)) + " (" + std::to_string(count(type)) + ")";
}

}  // namespace vnt
