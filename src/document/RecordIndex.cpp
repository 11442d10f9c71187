#include "document/RecordIndex.h"

#include "core/TextOps.h"

namespace vnt {

namespace {
constexpr std::array<std::string_view, kRecordTypeCount> kNames = {"FAM",  "INDI", "OBJE", "NOTE", "REPO",
                                                                   "SOUR", "SUBM", "SUBN", "_LOC"};

std::uint64_t hashIgnoringCase(std::string_view key) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (char c : key) {
    h ^= static_cast<unsigned char>(AsciiUpper(c));
    h *= 1099511628211ULL;
  }
  return h ^ (h >> 29);
}
}  // namespace

std::string_view RecordTypeName(RecordType type) { return kNames[static_cast<std::size_t>(type)]; }

std::optional<RecordType> RecordTypeFromName(std::string_view tag) {
  for (RecordType type : kAllRecordTypes)
    if (IEquals(tag, RecordTypeName(type))) return type;
  return std::nullopt;
}

std::string RecordKey(std::string_view line, RecordType type) {
  std::size_t first = line.find('@');
  if (first == std::string_view::npos) return {};
  std::size_t second = line.find('@', first + 1);
  std::string_view id = second == std::string_view::npos ? line.substr(first + 1)
                                                         : line.substr(first + 1, second - first - 1);
  std::string key;
  key.reserve(id.size() + 8);
  key += '@';
  key += id;
  key += "@ ";
  key += RecordTypeName(type);
  return key;
}

std::size_t RecordDictionary::slotFor(std::string_view key, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  while (true) {
    std::uint32_t value = slots_[slot];
    if (value == 0 || IEquals(entries_[value - 1].key, key)) return slot;
    slot = (slot + 1) & mask;
  }
}

const RecordEntry* RecordDictionary::find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  std::uint32_t value = slots_[slotFor(key, hashIgnoringCase(key))];
  return value == 0 ? nullptr : &entries_[value - 1];
}

std::int64_t RecordDictionary::ordinal(std::string_view key) const {
  const RecordEntry* entry = find(key);
  return entry ? entry->ordinal : -1;
}

LineIndex RecordDictionary::line(std::string_view key) const {
  const RecordEntry* entry = find(key);
  return entry ? entry->line : -1;
}

std::int64_t RecordDictionary::person(std::string_view key) const {
  const RecordEntry* entry = find(key);
  return entry ? entry->person : 0;
}

std::vector<std::string> RecordDictionary::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const RecordEntry& entry : entries_) out.push_back(entry.key);
  return out;
}

void RecordDictionary::grow() {
  std::size_t capacity = slots_.empty() ? 16 : slots_.size() * 2;
  slots_.assign(capacity, 0);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = static_cast<std::size_t>(hashIgnoringCase(entries_[i].key)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

const RecordEntry& RecordDictionary::set(std::string key, LineIndex line, std::int64_t person) {
  // Keep the table at most half full.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::int64_t ordinal = static_cast<std::int64_t>(entries_.size());
  std::size_t slot = slotFor(key, hashIgnoringCase(key));
  if (slots_[slot] != 0) {
    RecordEntry& entry = entries_[slots_[slot] - 1];
    entry.ordinal = ordinal;
    entry.line = line;
    entry.person = person;
    return entry;
  }
  entries_.push_back(RecordEntry{std::move(key), ordinal, line, person});
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  return entries_.back();
}

void RecordDictionary::adopt(std::vector<RecordEntry> records) {
  entries_ = std::move(records);
  std::size_t capacity = 16;
  while (capacity < entries_.size() * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    RecordEntry& record = entries_[i];
    const auto ordinal = static_cast<std::int64_t>(kept);
    // slotFor compares with the kept entries only (positions below `kept`).
    std::size_t slot = slotFor(record.key, hashIgnoringCase(record.key));
    if (slots_[slot] != 0) {
      RecordEntry& first = entries_[slots_[slot] - 1];
      first.ordinal = ordinal;
      first.line = record.line;
      first.person = record.person;
      continue;
    }
    record.ordinal = ordinal;
    if (kept != i) entries_[kept] = std::move(record);
    slots_[slot] = static_cast<std::uint32_t>(++kept);
  }
  entries_.resize(kept);
}

void RecordDictionary::clear() {
  entries_.clear();
  slots_.clear();
}

std::string RecordIndex::buttonCaption(RecordType type) const {
  return std::string(RecordTypeName(type)) + " (" + std::to_string(count(type)) + ")";
}

}  // namespace vnt
