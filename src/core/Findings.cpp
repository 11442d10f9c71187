/*
 * Stores findings compactly and builds their texts only when asked. Each distinct text is kept
 * once in a pool, and a record holds small ids, a line, a text number and packed flags. Writers
 * work under the store's mutex; most readers take no lock and rely on the order in which entries
 * are published. A store can act as a buffer that hands its records to a target store in batches,
 * where the ids are translated into the target's pool. Clearing frees the pooled characters, so
 * views taken earlier must no longer be used.
 */
#include "core/Findings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vnt {
namespace {

constexpr const char* kSeparator = "|#|";
// Chunks grow from the first size to the full one, so that a store of a few texts (the buffer of
// one part of a run) takes little.
constexpr std::size_t kFirstChunkBytes = 4096;
constexpr std::size_t kChunkBytes = 1 << 20;
// The text pool's first hash slots, taken with its first text.
constexpr std::size_t kFirstSlots = 64;
// Texts at least this long get a chunk of their own, so one long text wastes no chunk space.
constexpr std::size_t kOwnChunkBytes = kChunkBytes / 8;

// A number outside the table gives an empty text instead of failing, which the callers count on
// for clamped text numbers.
std::string_view TextFrom(const TextList& texts, int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= texts.size()) return {};
  return texts[static_cast<std::size_t>(n)];
}

std::size_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::size_t CategorySlot(FindingCategory category) { return static_cast<std::size_t>(category); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// StringPool

StringPool::StringPool() { clear(); }

// A chunk size of 0 makes the next text start again with a small first chunk.
void StringPool::clear() {
  chunks_.clear();
  chunkUsed_ = chunkSize_ = bytes_ = 0;
  spans_.clear(true);
  slots_.clear();
}

// Copies the characters and returns an address that holds until clear, because the chunks
// themselves do not move when the list of chunks grows. Short texts share a chunk; texts of 131072
// bytes or more get their own.
const char* StringPool::store(std::string_view text) {
  if (text.size() >= kOwnChunkBytes) {
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
    std::memcpy(chunks_.back().get(), text.data(), text.size());
    bytes_ += text.size();
    const char* data = chunks_.back().get();
    // Keep filling the previous chunk: move the new one below it.
    if (chunks_.size() > 1) std::swap(chunks_[chunks_.size() - 1], chunks_[chunks_.size() - 2]);
    return data;
  }
  // If the only chunk so far belongs to a long text, both counters are still 0, so any short text
  // opens a fresh chunk instead of writing behind the long one.
  if (chunks_.empty() || chunkUsed_ + text.size() > chunkSize_) {
    // Each chunk doubles the last: with 4000 of 4096 bytes used, a text of 200 bytes opens one of
    // 8192. A first text of 100000 bytes takes the size from 4096 up to 131072.
    std::size_t size = chunkSize_ == 0 ? kFirstChunkBytes : std::min(kChunkBytes, 2 * chunkSize_);
    while (size < text.size()) size *= 2;  // below kOwnChunkBytes, so at most kChunkBytes
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    chunkSize_ = size;
    chunkUsed_ = 0;
    bytes_ += size;
  }
  char* data = chunks_.back().get() + chunkUsed_;
  std::memcpy(data, text.data(), text.size());
  chunkUsed_ += text.size();
  return data;
}

// Doubles the table and places every entry anew, since its position depends on the mask. The size
// starts at 64 and only doubles, so it stays a power of two, which the masking needs. Ids do not
// change.
void StringPool::grow() {
  std::vector<std::uint32_t> slots(slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::uint32_t slot : slots_) {
    if (slot == 0) continue;
    std::size_t at = HashOf(view(slot - 1)) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  slots_.swap(slots);
}

// Returns the id of the text, storing it if it is new. The table uses open addressing with linear
// probing; a slot holds id + 1, so 0 can mean free. The empty text is id 0 and never enters the
// table.
std::uint32_t StringPool::intern(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > UINT32_MAX) throw std::length_error("text too long for the finding store");
  if (slots_.empty()) slots_.assign(kFirstSlots, 0);  // a cleared buffer keeps its room
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = HashOf(text) & mask;
  // Ends because growing at half full leaves free slots; a full table would loop forever on a new
  // text.
  while (slots_[at] != 0) {
    if (view(slots_[at] - 1) == text) return slots_[at] - 1;
    at = (at + 1) & mask;
  }
  const std::size_t count = this->count();
  // Keeps id + 1 within 32 bits, and leaves UINT32_MAX free for appendLocked to use as a mark.
  if (count > UINT32_MAX - 1) throw std::length_error("too many texts for the finding store");
  const auto id = static_cast<std::uint32_t>(count);
  // The slot is filled only after the text is stored, so a failed allocation leaves no slot
  // pointing at a missing text.
  spans_.push_back(Span{store(text), static_cast<std::uint32_t>(text.size())});
  slots_[at] = id + 1;
  if (this->count() * 2 > slots_.size()) grow();
  return id;
}

std::size_t StringPool::memoryBytes() const {
  return bytes_ + spans_.memoryBytes() + slots_.capacity() * sizeof(std::uint32_t);
}

// ---------------------------------------------------------------------------------------------
// FindingRecords

FindingRecord FindingRecords::unpack(std::size_t index, std::size_t* hint) const {
  // The category byte also carries the flag for a second variable. The last byte holds the form in
  // its low two bits and the origin above: form 1 with origin 5 is stored as 21, and 21 & 3 gives
  // 1, 21 >> 2 gives 5.
  const Packed& packed = records_[index];
  FindingRecord record;
  record.area = packed.area;
  record.var1 = packed.var1;
  record.line = packed.line;
  record.textNo = packed.textNo;
  record.category = static_cast<FindingCategory>(packed.category & ~kSecondVar);
  record.form = static_cast<MessageForm>(packed.formAndOrigin & 3u);
  record.origin = static_cast<std::uint8_t>(packed.formAndOrigin >> 2);
  if (packed.category & kSecondVar) {
    // Loaded after the record: its entry is there.
    const std::size_t seconds = secondVars_.size();
    // A few steps on from the hint, else a search of the whole list.
    std::size_t at = hint ? *hint : seconds;
    for (int steps = 0; at < seconds && secondVars_[at].index < index && steps < 8; ++steps) ++at;
    // Reached without a hint, with one too far ahead, or after eight steps. The list is sorted by
    // index because push_back appends in order, so a binary search works: for entries 3, 10 and
    // 40, looking for 10 ends at position 1.
    if (at >= seconds || secondVars_[at].index != index) {
      std::size_t low = 0, high = seconds;
      while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (secondVars_[middle].index < index) low = middle + 1;
        else high = middle;
      }
      at = low;
    }
    if (at < seconds && secondVars_[at].index == index) {
      record.var2 = secondVars_[at].var2;
      // Moved only on a hit, so records without a second variable leave the hint where it was.
      if (hint) *hint = at;
    }
  }
  return record;
}

// Does not check the index; both forms of at do and throw std::out_of_range.
FindingRecord FindingRecords::operator[](std::size_t index) const { return unpack(index, nullptr); }

FindingRecord FindingRecords::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("no finding with this number");
  return unpack(index, nullptr);
}

// For walks in ascending order: the caller starts the hint at 0 and passes the same variable each
// time, which spares most searches. A poor hint costs time but does not change the result.
FindingRecord FindingRecords::at(std::size_t index, std::size_t& hint) const {
  if (index >= size()) throw std::out_of_range("no finding with this number");
  return unpack(index, &hint);
}

void FindingRecords::push_back(const FindingRecord& record) {
  const std::size_t index = records_.size();
  if (index >= records_.kCapacity) throw std::length_error("too many findings for one store");
  std::uint8_t category = static_cast<std::uint8_t>(record.category);
  // The second variable goes in before its record. A reader without the lock that already sees the
  // record must also find this entry.
  if (record.var2 != 0) {
    secondVars_.push_back(SecondVar{static_cast<std::uint32_t>(index), record.var2});
    category |= kSecondVar;
  }
  // Six bits are left for the origin; higher bits would be lost in the cast.
  const auto formAndOrigin = static_cast<std::uint8_t>(static_cast<unsigned>(record.form) | record.origin << 2);
  records_.push_back(Packed{record.area, record.var1, record.line, record.textNo, category, formAndOrigin});
}

void FindingRecords::clear(bool keepFirstBlock) {
  records_.clear(keepFirstBlock);
  secondVars_.clear(keepFirstBlock);
}

std::size_t FindingRecords::memoryBytes() const { return records_.memoryBytes() + secondVars_.memoryBytes(); }

// ---------------------------------------------------------------------------------------------
// FindingStore

std::uint32_t FindingStore::internLocked(std::string_view text) {
  if (text.empty()) return 0;
  // Findings in a row often name the same text (every illegal character of one tag names the
  // tag): compare with the last one before hashing.
  if (pool_.view(lastId_) == text) return lastId_;
  lastId_ = pool_.intern(text);
  return lastId_;
}

// A separate load and store is enough because writers hold the mutex; the counter is atomic for
// the sake of count, which reads it without locking.
void FindingStore::countLocked(FindingCategory category) {
  std::atomic<std::size_t>& count = counts_[CategorySlot(category)];
  count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void FindingStore::pushLocked(const FindingRecord& record) {
  records_.push_back(record);
  countLocked(record.category);
  // The own mutex is held while the target's is taken, so a chain of forwarding stores must not
  // lead back to this one.
  if (forward_ && records_.size() >= batch_) {
    std::lock_guard target(forward_->mutex_);
    forward_->appendLocked(*this, forwardOrigin_);
    clearLocked();
  }
}

void FindingStore::add(const Finding& finding) {
  std::lock_guard lock(mutex_);
  FindingRecord record;
  record.area = internLocked(finding.area);
  // The finished message takes the place of the first variable, so it is pooled like any other
  // text.
  record.var1 = internLocked(finding.message);
  // Zero stands for no line; FindingText then leaves out the bracketed line number.
  record.line = finding.line > 0 ? finding.line : 0;
  record.category = finding.category;
  pushLocked(record);
}

void FindingStore::add(std::string_view area, FindingCategory category, int line, int textNo,
                       std::string_view var1, std::string_view var2, const TextList& texts, MessageForm form) {
  std::lock_guard lock(mutex_);
  // The first table given stays in use, and only its address is kept, so it must outlive the
  // store's use of it. It is set before the record is pushed, so that a reader who sees the record
  // can find its text.
  if (!texts_.load(std::memory_order_relaxed)) texts_.store(&texts, std::memory_order_release);
  FindingRecord record;
  record.area = internLocked(area);
  record.var1 = internLocked(var1);
  record.var2 = internLocked(var2);
  record.line = line > 0 ? line : 0;
  // Negative or too large numbers become 32767 rather than wrapping round to some other valid
  // text; a table without that entry yields an empty text.
  record.textNo = static_cast<std::int16_t>(textNo >= 0 && textNo <= INT16_MAX ? textNo : INT16_MAX);
  record.category = category;
  record.form = form == MessageForm::Appended ? MessageForm::Appended : MessageForm::Text;
  pushLocked(record);
}

void FindingStore::append(const FindingStore& other, std::optional<std::uint8_t> origin) {
  // Appending a store to itself would lock the same mutex twice and lengthen the list it is
  // reading.
  if (&other == this) return;
  // Takes both mutexes without risk of deadlock when two threads append in opposite directions.
  std::scoped_lock lock(mutex_, other.mutex_);
  appendLocked(other, origin);
}

// Needs both mutexes held. Text numbers are copied unchanged, so both stores must mean the same
// text table. Records go straight into the list without the batch check, so a target that forwards
// as well passes them on only at its own next add or flush.
void FindingStore::appendLocked(const FindingStore& other, std::optional<std::uint8_t> origin) {
  if (appendHook) appendHook(*this);
  if (!texts_.load(std::memory_order_relaxed)) texts_.store(other.texts(), std::memory_order_release);
  // The other pool's ids, each looked up here once however many records name it.
  std::vector<std::uint32_t> ids(other.pool_.count(), UINT32_MAX);
  ids[0] = 0;
  const auto idFor = [&](std::uint32_t id) {
    // UINT32_MAX marks an id not looked up yet; intern never hands it out.
    if (ids[id] == UINT32_MAX) ids[id] = internLocked(other.pool_.view(id));
    return ids[id];
  };
  for (std::size_t k = 0; k < other.records_.size(); ++k) {
    FindingRecord record = other.records_[k];
    record.area = idFor(record.area);
    record.var1 = idFor(record.var1);
    record.var2 = idFor(record.var2);
    // Without a given origin the records keep the one they had.
    if (origin) record.origin = static_cast<std::uint8_t>(*origin & FindingRecord::kMaxOrigin);
    records_.push_back(record);
    countLocked(record.category);
  }
}

// Findings already held stay until the next add or flush. A batch of 0 counts as 1, which forwards
// each finding as it arrives. The target must outlive the forwarding.
void FindingStore::forwardTo(FindingStore& target, std::uint8_t origin, std::size_t batch) {
  std::lock_guard lock(mutex_);
  forward_ = &target;
  forwardOrigin_ = origin;
  batch_ = std::max<std::size_t>(batch, 1);
}

// Hands over the rest that did not fill a batch; without this call at the end, those findings stay
// in the buffer.
void FindingStore::flush() {
  std::lock_guard lock(mutex_);
  if (!forward_ || records_.empty()) return;
  std::lock_guard target(forward_->mutex_);
  forward_->appendLocked(*this, forwardOrigin_);
  clearLocked();
}

void FindingStore::addClosing(int textNo, std::string_view var1, const TextList& texts) {
  std::lock_guard lock(mutex_);
  if (!texts_.load(std::memory_order_relaxed)) texts_.store(&texts, std::memory_order_release);
  FindingRecord record;
  record.var1 = internLocked(var1);
  record.textNo = static_cast<std::int16_t>(textNo >= 0 && textNo <= INT16_MAX ? textNo : INT16_MAX);
  record.form = MessageForm::Closing;
  record.origin = FindingRecord::kMaxOrigin;
  // Pushed directly, not through pushLocked, so a closing line does not set off forwarding by
  // itself.
  records_.push_back(record);
  countLocked(record.category);
}

std::size_t FindingStore::size() const { return records_.size(); }

std::size_t FindingStore::count(FindingCategory category) const {
  return counts_[CategorySlot(category)].load(std::memory_order_relaxed);
}

// The views point into the pool, so the parts are usable only until the store is cleared.
FindingStore::Parts FindingStore::partsOf(const FindingRecord& record) const {
  return Parts{record, pool_.view(record.area), pool_.view(record.var1), pool_.view(record.var2), texts()};
}

std::string FindingStore::Parts::message() const {
  std::string text;
  appendMessage(text);
  return text;
}

void FindingStore::Parts::appendMessage(std::string& out) const {
  if (record.form == MessageForm::Data) {
    out += var1;
    return;
  }
  // WithVars without a copy: the first "<VAR1>" and the first "<VAR2>" of the text (the Appended
  // and the closing form put nothing at "<VAR2>"), then for Appended var2 after the text.
  const std::string_view text = texts ? TextFrom(*texts, record.textNo) : std::string_view{};
  const std::string_view second = record.form == MessageForm::Text ? var2 : std::string_view{};
  // For "Tag <VAR1> in <VAR2>" with "NAME" and "INDI" the marks are at 4 and 14, giving "Tag NAME
  // in INDI". Inserted values are not searched, so a mark inside a variable stays as it is.
  std::size_t at1 = text.find("<VAR1>");
  std::size_t at2 = text.find("<VAR2>");
  std::string_view put1 = var1, put2 = second;
  // Sorts the marks by position for texts that name the second variable first. A missing mark is
  // npos, the largest value, so it lands last and ends the loop.
  if (at2 < at1) {
    std::swap(at1, at2);
    std::swap(put1, put2);
  }
  std::size_t from = 0;
  for (const auto& [at, put] : {std::pair{at1, put1}, std::pair{at2, put2}}) {
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    out.append(put);
    // Six is the length of either mark.
    from = at + 6;
  }
  out.append(text.substr(from));
  if (record.form == MessageForm::Appended) out.append(var2);
}

Finding FindingStore::expand(const Parts& taken) {
  return Finding{std::string(taken.area), taken.record.category, taken.record.line, taken.message()};
}

std::vector<Finding> FindingStore::takeFrom(std::size_t from) const {
  std::vector<Finding> out;
  // The end is read once, so findings added meanwhile wait for a later call. Nothing is removed
  // from the store.
  const std::size_t end = records_.size();
  if (from >= end) return out;
  out.reserve(end - from);
  std::size_t hint = 0;
  for (std::size_t at = from; at < end; ++at) out.push_back(expand(partsOf(records_.at(at, hint))));
  return out;
}

void FindingStore::clear() {
  std::lock_guard lock(mutex_);
  // The text table and the forwarding target are kept, so the store can be filled again at once.
  clearLocked();
  records_.clear();
}

void FindingStore::clearLocked() {
  records_.clear(true);
  pool_.clear();
  // The old id would otherwise refer to a text the emptied pool no longer has.
  lastId_ = 0;
  for (std::atomic<std::size_t>& count : counts_) count.store(0, std::memory_order_relaxed);
}

FindingRecord FindingStore::record(std::size_t index) const { return records_.at(index); }

std::vector<FindingRecord> FindingStore::records(std::size_t from, std::size_t limit) const {
  const std::size_t size = records_.size();
  if (from >= size) return {};
  // The check above keeps the subtraction from wrapping: with 10 records, from 7 and limit 100
  // give 3.
  const std::size_t n = std::min(limit, size - from);
  std::vector<FindingRecord> result;
  result.reserve(n);
  std::size_t hint = 0;
  for (std::size_t k = from; k < from + n; ++k) result.push_back(records_.at(k, hint));
  return result;
}

std::string_view FindingStore::text(std::uint32_t id) const {
  return id < pool_.count() ? pool_.view(id) : std::string_view{};
}

std::string FindingStore::message(const FindingRecord& record) const { return partsOf(record).message(); }

// Ascending indexes make the shared hint pay off; any other order gives the same parts through the
// search. An index past the end throws and leaves the earlier parts in the output.
void FindingStore::parts(const std::vector<std::uint32_t>& indexes, std::vector<Parts>& out) const {
  out.clear();
  out.reserve(indexes.size());
  std::size_t hint = 0;
  for (const std::uint32_t index : indexes) out.push_back(partsOf(records_.at(index, hint)));
}

Finding FindingStore::finding(std::size_t index) const { return expand(partsOf(records_.at(index))); }

// Pairs with the release store in the writers, so whoever sees the address also sees the table's
// contents.
const TextList* FindingStore::texts() const { return texts_.load(std::memory_order_acquire); }

std::size_t FindingStore::memoryBytes() const {
  // Locks, unlike the other readers, because the pool's byte count and slot table are plain
  // members that writers change.
  std::lock_guard lock(mutex_);
  return records_.memoryBytes() + pool_.memoryBytes();
}

// ---------------------------------------------------------------------------------------------

std::string FindingText(const Finding& finding, const TextList& texts) {
  std::string text = finding.area;
  text += kSeparator;
  if (finding.category == FindingCategory::Error) text += TextFrom(texts, 63);
  if (finding.category == FindingCategory::Note) text += TextFrom(texts, 66);
  if (finding.category == FindingCategory::Stopped) text += "--";
  text += kSeparator;
  if (finding.line > 0) {
    text += '(';
    text += TextFrom(texts, 67);
    text += ' ';
    text += std::to_string(finding.line);
    text += ") ";
  }
  text += finding.message;
  return text;
}

std::string FindingText(const Finding& finding) { return FindingText(finding, *CurrentTexts()); }

}  // namespace vnt
