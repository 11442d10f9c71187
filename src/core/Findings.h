#pragma once
// Findings of an analysis run, stored compactly, and the thread-safe store a run collects them in.
//
// A stored finding is a small fixed record: its area and its variable texts as ids into the
// store's string pool (each distinct text is kept once per run, however many findings name it),
// the line, the category and the number of its message text. The message itself is made from the
// run's text table only when a finding is shown, copied or printed, so a million findings take a
// few tens of megabytes. The "area|#|category|#|(line N) message" text form is made only there too.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/TextTable.h"

namespace vnt {

// None: the closing finding of a run; Stopped: the finding of a run stopped before its tasks,
// whose category shows as "--".
enum class FindingCategory : std::uint8_t { Error, Note, None, Stopped };

// A finding as its reader sees it, with the message made.
struct Finding {
  std::string area;
  FindingCategory category = FindingCategory::None;
  int line = 0;  // line number counted from 1; 0 or less: the finding concerns no line
  std::string message;

  bool operator==(const Finding&) const = default;
};

// An array that one writer at a time fills at its end while readers on other threads read it
// without a lock: its places sit in blocks that never move, found through pages of block pointers
// that never move either (the first held apart, so that a small array needs no directory of
// pages), and the size is published (release) once a place is written, so that a reader reads
// every place below the size it loaded (acquire). Clearing must not meet a reader.
template <class T, std::size_t kBlock = 4096, std::size_t kPageBlocks = 64, std::size_t kPages = 16384>
class PublishedArray {
 public:
  static constexpr std::size_t kCapacity = kBlock * kPageBlocks * kPages;
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  PublishedArray() = default;
  PublishedArray(const PublishedArray&) = delete;
  PublishedArray& operator=(const PublishedArray&) = delete;

  std::size_t size() const { return size_.load(std::memory_order_acquire); }
  // A place below a size loaded before.
  const T& operator[](std::size_t index) const {
    return pageOf(index / kBlock)[index / kBlock % kPageBlocks][index % kBlock].value;
  }
  void push_back(const T& value) {
    const std::size_t at = size_.load(std::memory_order_relaxed);
    if (at >= kCapacity) throw std::length_error("too many places for one array");
    std::construct_at(&blockFor(at)[at % kBlock].value, value);
    size_.store(at + 1, std::memory_order_release);
  }
  // Empties the array; `keepFirstBlock` keeps one block for the places to come.
  void clear(bool keepFirstBlock = false) {
    size_.store(0, std::memory_order_relaxed);
    const std::size_t keep = keepFirstBlock ? std::min<std::size_t>(blocks_, 1) : 0;
    for (std::size_t b = keep; b < blocks_; ++b) pageOf(b)[b % kPageBlocks].reset();
    pages_.reset();
    if (keep == 0) first_.reset();
    blocks_ = keep;
  }
  // The blocks held, each of kBlock places, and the pages' and the directory's bytes.
  std::size_t memoryBytes() const {
    std::size_t pages = first_ ? 1 : 0;
    for (std::size_t p = 1; pages_ && p < kPages && pages_[p]; ++p) ++pages;
    return blocks_ * kBlock * sizeof(T) + pages * sizeof(Page) + (pages_ ? kPages * sizeof(pages_[0]) : 0);
  }

 private:
  // A place left untouched until a value is put there: a block only takes the memory its values use.
  union Slot {
    Slot() {}
    T value;
  };
  using Page = std::array<std::unique_ptr<Slot[]>, kPageBlocks>;

  const Page& pageOf(std::size_t block) const {
    return block < kPageBlocks ? *first_ : *pages_[block / kPageBlocks];
  }
  Page& pageOf(std::size_t block) { return const_cast<Page&>(std::as_const(*this).pageOf(block)); }

  Slot* blockFor(std::size_t index) {
    const std::size_t block = index / kBlock;
    if (block == blocks_) {
      const std::size_t p = block / kPageBlocks;
      if (p > 0 && !pages_) pages_ = std::make_unique<std::unique_ptr<Page>[]>(kPages);
      std::unique_ptr<Page>& page = p == 0 ? first_ : pages_[p];
      if (!page) page = std::make_unique<Page>();
      (*page)[block % kPageBlocks] = std::make_unique<Slot[]>(kBlock);
      ++blocks_;
    }
    return pageOf(block)[block % kPageBlocks].get();
  }

  std::unique_ptr<Page> first_;                     // the blocks of the first page
  std::unique_ptr<std::unique_ptr<Page>[]> pages_;  // the later pages, by number (0 unused); made with the second
  std::size_t blocks_ = 0;  // the writer's own
  std::atomic<std::size_t> size_{0};
};

// Texts kept once each: equal texts get one id, ids never change and the text of an id stays at
// one place in memory until the pool is cleared. Id 0 is the empty text, which takes no place: a
// pool that never interns a text (the buffer of a part of a run that finds nothing) holds no
// memory. One thread at a time interns; others may meanwhile read the texts of ids below count()
// without a lock.
class StringPool {
 public:
  StringPool();
  std::uint32_t intern(std::string_view text);
  std::string_view view(std::uint32_t id) const {
    if (id == 0) return {};
    const Span& span = spans_[id - 1];
    return {span.data, span.size};
  }
  std::size_t count() const { return spans_.size() + 1; }
  std::size_t memoryBytes() const;
  void clear();

 private:
  struct Span {
    const char* data;
    std::uint32_t size;
  };
  const char* store(std::string_view text);
  void grow();

  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunkUsed_ = 0;
  std::size_t chunkSize_ = 0;
  std::size_t bytes_ = 0;
  PublishedArray<Span> spans_;        // the text of id n at n - 1
  std::vector<std::uint32_t> slots_;  // open addressing: id + 1, 0 = free; the interning thread's own; empty until the first text
};

// How a stored finding's message is made from its text number and variable parts.
enum class MessageForm : std::uint8_t {
  Text,      // text `textNo` with "<VAR1>" and "<VAR2>" replaced by var1 and var2
  Appended,  // text `textNo` with "<VAR1>" replaced by var1, then var2 as it stands
  Data,      // var1 as it stands: data the finding quotes (a line, a failure's own message), no text
  Closing,   // the closing finding of a run: text `textNo` with "<VAR1>" replaced (its count of errors)
};

// One stored finding.
struct FindingRecord {
  std::uint32_t area = 0;
  std::uint32_t var1 = 0;
  std::uint32_t var2 = 0;
  std::int32_t line = 0;
  static constexpr std::uint8_t kMaxOrigin = 63;
  std::int16_t textNo = 0;
  FindingCategory category = FindingCategory::None;
  MessageForm form : 2 = MessageForm::Data;
  // The part of the run that made the finding (0 the run itself, else its task's number + 1; the
  // closing finding kMaxOrigin). A one-thread run makes its findings in the order of this number;
  // a threaded one is put back in that order by sorting on it, each part's own order kept.
  std::uint8_t origin : 6 = 0;
  bool closing() const { return form == MessageForm::Closing; }
};

// The records of a store in fixed blocks: growing never copies the records nor leaves a large
// part of an array unused, as a vector's doubling does. A record takes 16 bytes: the second
// variable part, which few findings have, is kept apart by record number. One thread at a time
// writes; others may meanwhile read the records below size() without a lock.
class FindingRecords {
 public:
  static constexpr std::size_t kBlockRecords = 4096;

  std::size_t size() const { return records_.size(); }
  bool empty() const { return size() == 0; }
  FindingRecord operator[](std::size_t index) const;
  FindingRecord at(std::size_t index) const;
  // The same for a reader that mostly goes up the numbers: `hint` keeps where the last second
  // variable part was found, so that the next one is looked for from there.
  FindingRecord at(std::size_t index, std::size_t& hint) const;
  void push_back(const FindingRecord& record);
  // Empties the list; `keepFirstBlock` keeps one block for the records to come (a buffer that is
  // handed over and filled again).
  void clear(bool keepFirstBlock = false);
  std::size_t memoryBytes() const;

 private:
  struct Packed {
    std::uint32_t area;
    std::uint32_t var1;
    std::int32_t line;
    std::int16_t textNo;
    std::uint8_t category;       // with kSecondVar set when the record has a second variable part
    std::uint8_t formAndOrigin;  // the form in the low two bits, the origin above them
  };
  static_assert(sizeof(Packed) == 16);
  FindingRecord unpack(std::size_t index, std::size_t* hint) const;
  static constexpr std::uint8_t kSecondVar = 0x80;
  struct SecondVar {
    std::uint32_t index;  // below PublishedArray's capacity of 2^32
    std::uint32_t var2;
  };
  static_assert(PublishedArray<Packed, kBlockRecords>::kCapacity - 1 <= UINT32_MAX);
  PublishedArray<Packed, kBlockRecords> records_;
  // By record number; a record's entry is published before the record itself.
  PublishedArray<SecondVar> secondVars_;
};

// Writers take the store's lock one at a time; readers take none: they read the findings below
// size(), which the writers publish as they go, and wait for no writer however long its append.
class FindingStore {
 public:
  FindingStore() = default;
  // The texts that coded findings are made from (a run's own table, which must outlive the store).
  explicit FindingStore(const TextList* texts) : texts_(texts) {}
  FindingStore(const FindingStore&) = delete;
  FindingStore& operator=(const FindingStore&) = delete;

  // A finding whose message is given whole (MessageForm::Data).
  void add(const Finding& finding);
  // A finding whose message is text `textNo` of `texts` with its variable parts, made in `form`
  // (Text or Appended) when it is shown. The first coded finding binds the store to `texts` when
  // it was made without a table.
  void add(std::string_view area, FindingCategory category, int line, int textNo, std::string_view var1,
           std::string_view var2, const TextList& texts, MessageForm form = MessageForm::Text);
  // Every finding of `other`, in its order, as it is stored (no message is made on the way); with
  // `origin`, each of them gets that origin.
  void append(const FindingStore& other, std::optional<std::uint8_t> origin = std::nullopt);
  // Makes this store a buffer of one part of a run: once it holds `batch` findings, it hands them
  // over to `target` (marked with `origin`) and starts empty again, so the part fills the run's
  // store in a few large steps instead of one lock per finding. flush() hands over the rest.
  void forwardTo(FindingStore& target, std::uint8_t origin, std::size_t batch);
  void flush();
  // The closing finding of a run: no area, no category, no line; recognised by its form alone.
  // Its message is text `textNo` of `texts` with "<VAR1>" replaced by `var1`.
  void addClosing(int textNo, std::string_view var1, const TextList& texts);

  std::size_t size() const;
  std::size_t count(FindingCategory category) const;
  // The findings from index `from` on, made into readable form (a reader that takes what was
  // added since its last pass).
  std::vector<Finding> takeFrom(std::size_t from) const;
  std::vector<Finding> all() const { return takeFrom(0); }
  void clear();

  // Reading one finding without making its message: the record, and the text of a pool id. A
  // text stays valid while the store lives and is not cleared.
  FindingRecord record(std::size_t index) const;
  // The records from `from` on (up to `limit` of them), in one pass.
  std::vector<FindingRecord> records(std::size_t from, std::size_t limit = SIZE_MAX) const;
  std::string_view text(std::uint32_t id) const;
  // The message of a record, made from the store's texts.
  std::string message(const FindingRecord& record) const;

  // A stored finding with the texts it names (valid while the store lives and is not cleared), so
  // that many findings are read at once and their messages made after.
  struct Parts {
    FindingRecord record;
    std::string_view area, var1, var2;
    const TextList* texts = nullptr;
    std::string message() const;
    // Appends the message to `out` (no text of its own is made on the way).
    void appendMessage(std::string& out) const;
  };
  // The parts of the findings at `indexes`, in that order, into `out` (emptied first; a reader of
  // a long list reads it in blocks into the same vector, so that no block takes new memory).
  void parts(const std::vector<std::uint32_t>& indexes, std::vector<Parts>& out) const;
  Finding finding(std::size_t index) const;
  const TextList* texts() const;

  // Bytes held by the records and the pool, for the benchmark and the memory tests.
  std::size_t memoryBytes() const;

  // For the tests: called inside every hand-over of findings into `target`, its lock taken.
  inline static void (*appendHook)(const FindingStore& target) = nullptr;

 private:
  std::uint32_t internLocked(std::string_view text);
  void pushLocked(const FindingRecord& record);
  // Takes every record of `other` (whose lock the caller holds as well).
  void appendLocked(const FindingStore& other, std::optional<std::uint8_t> origin);
  void clearLocked();
  // A record with the texts it names, which stay where they are until the store is cleared.
  Parts partsOf(const FindingRecord& record) const;
  static Finding expand(const Parts& taken);

  void countLocked(FindingCategory category);

  mutable std::mutex mutex_;  // the writers'
  std::atomic<const TextList*> texts_{nullptr};
  FindingRecords records_;
  StringPool pool_;
  std::uint32_t lastId_ = 0;  // the text interned last: repeated texts skip the hash lookup
  std::atomic<std::size_t> counts_[4] = {0, 0, 0, 0};
  FindingStore* forward_ = nullptr;
  std::uint8_t forwardOrigin_ = 0;
  std::size_t batch_ = 0;
};

// The text form of a finding: area, "|#|", the category word (text 63 for an error, text 66 for a
// note, nothing for the closing finding), "|#|", for a line above 0 "(" text 67 " " line ") ", and
// the message. The words come from `texts` (a run's copy) or from the current language.
std::string FindingText(const Finding& finding);
std::string FindingText(const Finding& finding, const TextList& texts);

}  // namespace vnt
