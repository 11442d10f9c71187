#pragma once
// Findings of an analysis run, stored compactly, and the thread-safe store a run collects them in.
//
// A stored finding is a small fixed record: its area and its variable texts as ids into the
// store's string pool (each distinct text is kept once per run, however many findings name it),
// the line, the category and the number of its message text. The message itself is made from the
// run's text table only when a finding is shown, copied or printed, so a million findings take a
// few tens of megabytes. The "area|#|category|#|(line N) message" text form is made only there too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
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

// Texts kept once each: equal texts get one id, ids never change and the text of an id stays at
// one place in memory until the pool is cleared. Id 0 is the empty text. Not thread-safe.
class StringPool {
 public:
  StringPool();
  std::uint32_t intern(std::string_view text);
  std::string_view view(std::uint32_t id) const { return {spans_[id].data, spans_[id].size}; }
  std::size_t count() const { return spans_.size(); }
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
  std::vector<Span> spans_;
  std::vector<std::uint32_t> slots_;  // open addressing: id + 1, 0 = free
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
// variable part, which few findings have, is kept apart by record number. Not thread-safe.
class FindingRecords {
 public:
  static constexpr std::size_t kBlockRecords = 4096;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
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
  // A place for one record, left untouched until a record is put there: a block only takes the
  // memory its records use.
  union Slot {
    Slot() {}
    Packed packed;
  };
  struct SecondVar {
    std::size_t index;
    std::uint32_t var2;
  };
  std::vector<std::unique_ptr<Slot[]>> blocks_;
  std::vector<SecondVar> secondVars_;  // by record number
  std::size_t size_ = 0;
};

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
  // The records from `from` on (up to `limit` of them), in one pass under the lock.
  std::vector<FindingRecord> records(std::size_t from, std::size_t limit = SIZE_MAX) const;
  std::string_view text(std::uint32_t id) const;
  // The message of a record, made from the store's texts.
  std::string message(const FindingRecord& record) const;

  // A stored finding with the texts it names (valid while the store lives and is not cleared), so
  // that many findings are read under the lock once and their messages made after it.
  struct Parts {
    FindingRecord record;
    std::string_view area, var1, var2;
    const TextList* texts = nullptr;
    std::string message() const;
    // Appends the message to `out` (no text of its own is made on the way).
    void appendMessage(std::string& out) const;
  };
  // The parts of the findings at `indexes`, in that order, in one pass under the lock, into
  // `out` (emptied first; a reader of a long list reads it in blocks into the same vector, so
  // that the run's tasks never wait long and no block takes new memory).
  void parts(const std::vector<std::uint32_t>& indexes, std::vector<Parts>& out) const;
  Finding finding(std::size_t index) const;
  const TextList* texts() const;

  // Bytes held by the records and the pool, for the benchmark and the memory tests.
  std::size_t memoryBytes() const;

 private:
  std::uint32_t internLocked(std::string_view text);
  void pushLocked(const FindingRecord& record);
  // Takes every record of `other` (whose lock the caller holds as well).
  void appendLocked(const FindingStore& other, std::optional<std::uint8_t> origin);
  void clearLocked();
  // A record with the texts it names, taken under the lock: its message is made after the lock
  // is released, so that the tasks handing over findings never wait while a reader makes text.
  // The texts stay where they are until the store is cleared.
  Parts takeLocked(const FindingRecord& record) const;
  static Finding expand(const Parts& taken);

  mutable std::mutex mutex_;
  const TextList* texts_ = nullptr;
  FindingRecords records_;
  StringPool pool_;
  std::uint32_t lastId_ = 0;  // the text interned last: repeated texts skip the hash lookup
  std::size_t counts_[4] = {0, 0, 0, 0};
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
