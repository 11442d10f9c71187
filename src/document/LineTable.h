#pragma once
// The line table of the open document: one GEDCOM line per entry, UTF-8, without its line end.
// Index 0 is the first line; the number shown to the user is index + 1.
//
// Shape: one shared buffer of decoded text plus one 5-byte span per line; longer lines and lines
// that were set or inserted go through a side table. Every line that was not set or inserted,
// however long, is a view of the buffer at its place there; a table written by writtenCopy also
// reads the lines it changed from a few shared buffers of their own. Copying a table is O(1): copies share
// their data and the first write to a shared copy detaches it (copy-on-write), so a copy is a
// cheap immutable snapshot for an analysis run. One table object must not be written by two threads; distinct copies may
// be read and written on different threads.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TextOps.h"  // trimming of document lines

namespace vnt {

// The largest document the program works with: 4 GiB - 1 bytes of text, counting one byte for
// each line end, and so no line longer. The line table's compact entries address a buffer of that
// size, and the finding store holds no longer text of one line. An edit that would make a larger
// document (a replace-all) is refused.
inline constexpr std::uint64_t kMaxDocumentBytes = 0xFFFFFFFFu;

// The index of a line in the table (0 the first line), as the record index, the record table, the
// checks and the analyses hold it; -1 for none. Line tables hold far fewer than 2^31 lines.
using LineIndex = int;

class LineTable {
 public:
  LineTable();

  std::size_t size() const { return d_->entries.size(); }
  bool empty() const { return d_->entries.empty(); }
  std::string_view operator[](std::size_t index) const { return view(d_->entries[index]); }
  std::string_view line(std::size_t index) const { return view(d_->entries[index]); }
  // Bounds-checked read; throws std::out_of_range.
  std::string_view at(std::size_t index) const;
  // Last index as the document's routines count it: size() - 1, or -1 for an empty table.
  std::int64_t lastIndex() const { return static_cast<std::int64_t>(size()) - 1; }

  // set, insert and append take the text through LineEndsAsBlanks: no writer can put a line end
  // into a line.
  void set(std::size_t index, std::string text);
  // Room for `count` more set() calls, so a large batch of edits grows the table once.
  void reserveEdits(std::size_t count);
  void insert(std::size_t index, std::string text);
  void append(std::string text);
  void remove(std::size_t index);
  void clear();

  // Removes every line for which `drop(index, text)` holds, in one pass; returns how many.
  std::size_t removeIf(const std::function<bool(std::size_t, std::string_view)>& drop);
  // Removes the lines at the given indexes (any order, duplicates allowed) in one pass.
  void removeLines(std::vector<std::size_t> indexes);

  // A table whose lines are `text` split at every line end (the split rule below); `text` becomes
  // the shared buffer. No trimming, no blank-line removal.
  static LineTable FromText(std::shared_ptr<const std::string> text);
  static LineTable FromText(std::string text);
  // The loader's table: `text` split at every line end, each line left-trimmed, blank lines
  // dropped, in one pass. `blankLines` gets the number of dropped blank lines that stood before
  // a non-blank line (those at the end are not counted).
  static LineTable FromTextTrimmed(std::shared_ptr<const std::string> text, std::size_t* blankLines);
  // A table over `buffer` with the given spans (offset, length) into it.
  struct Span {
    std::size_t offset;
    std::size_t length;
  };
  static LineTable FromSpans(std::shared_ptr<const std::string> buffer, const std::vector<Span>& spans);

  // The shared text buffer the unedited lines point into (may be null for a table built by
  // append/insert only).
  const std::shared_ptr<const std::string>& buffer() const { return d_->buffer; }
  // Where line `index` starts in buffer(); std::string::npos for a line that was set or
  // inserted since. Throws std::out_of_range for an index outside the table.
  std::size_t lineOffset(std::size_t index) const;

  // Cuts leading white space (blank, tab, vertical tab, form feed) from every line, then removes
  // blank lines, in one pass. Blank lines at the end are not counted, all others are. Returns
  // the count. Untouched lines keep pointing into the buffer.
  std::size_t trimLeftAndDropBlankLines();

  // Rebuilds the table as one fresh buffer without overlay (after many edits); same lines.
  void compact();

  // New texts by line index, in line order, each index once; no text holds a line end.
  using LineChanges = std::deque<std::pair<std::size_t, std::string>>;
  // A copy of this table with `changes` written, this table left as it is. The copy shares the
  // buffers its kept lines are read from and puts the new texts, and the lines this table holds
  // apart, into one new buffer, so its cost grows with those lines (beside a copy of the 5-byte
  // spans). Where the buffers it would share hold more text no line reads than half the text lines read,
  // or would be too many, every line goes into one new buffer instead. `goOn` is asked before
  // every `lookEvery` lines written; false ends the write with nullopt. `changes` is emptied
  // once written.
  std::optional<LineTable> writtenCopy(LineChanges& changes, std::size_t lookEvery,
                                       const std::function<bool()>& goOn) const;

  // The same changes held in one buffer: the new texts one after another in line order, and for
  // each its line index and where its text ends. A maker appends a text to text() and then calls
  // add(); or takes back what it appended (cut) when the text is not to be a change after all.
  // A written copy takes the buffer itself as the buffer of its changed lines where it can: the
  // texts are made once and never copied, and no text takes an allocation of its own.
  class TextChanges {
   public:
    std::string& text() { return text_; }
    // The line whose new text is what text() holds past the previous one's end.
    void add(std::size_t index);
    // Takes back what text() holds past the last change's end.
    void cut() { text_.resize(lastEnd()); }
    std::size_t lastEnd() const { return entries_.empty() ? 0 : entries_.back().end; }
    void reserve(std::size_t changes, std::size_t bytes);
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::size_t index(std::size_t k) const { return entries_[k].index; }
    std::string_view at(std::size_t k) const {
      const std::size_t begin = k == 0 ? 0 : entries_[k - 1].end;
      return std::string_view(text_).substr(begin, entries_[k].end - begin);
    }
    // Bytes held (the buffer and the entries).
    std::size_t memoryBytes() const { return text_.capacity() + entries_.capacity() * sizeof(Entry); }
    void clear() {
      std::string().swap(text_);
      std::vector<Entry>().swap(entries_);
    }

   private:
    friend class LineTable;
    struct Entry {
      std::uint32_t index;
      std::uint32_t end;
    };
    std::string text_;
    std::vector<Entry> entries_;
  };
  std::optional<LineTable> writtenCopy(TextChanges& changes, std::size_t lookEvery,
                                       const std::function<bool()>& goOn) const;

  // The whole table joined, each line followed by `lineEnd`.
  std::string joined(std::string_view lineEnd) const;

  // Bytes held by this table's data (buffers, spans, overlay), for the benchmark.
  std::size_t memoryBytes() const;
  // How many lines the side table holds apart from the buffer, each its own allocation: those
  // set or inserted since the table was made (a removed one until the table is made anew).
  std::size_t linesHeldApart() const { return d_->overlay.size(); }

  // True when both tables share the same data (no write has detached one of them).
  bool sharesDataWith(const LineTable& other) const { return d_ == other.d_; }
  // The bytes of text this table holds in buffers `other` does not hold (its own buffers and its
  // lines held apart): what a written copy of `other` cost in text.
  std::size_t textBytesApartFrom(const LineTable& other) const;

 private:
  // An entry is a line of up to kMaxInline bytes at a 32-bit offset of the buffer (offset in
  // the first four bytes, length in the fifth), or, with the length byte kWideMark, the index
  // of a wide entry. A wide entry is a span (offset << 24 | length, top two bits clear), an
  // overlay index with the top bit set, or, with the next bit set too, an index into `longSpans`
  // for a span longer than kMaxSpan (kept in the buffer, so its offset stays known); with only
  // the next bit set, a span of one of `pieces` (piece << 56 | offset << 24 | length).
  struct Entry {
    unsigned char bytes[5];
  };
  static_assert(sizeof(Entry) == 5);
  static constexpr unsigned char kWideMark = 0xFF;
  static constexpr std::size_t kMaxInline = kWideMark - 1;
  static constexpr std::uint64_t kOverlayBit = 1ULL << 63;
  static constexpr std::uint64_t kLongSpanBits = kOverlayBit | (1ULL << 62);
  static constexpr std::uint64_t kLengthBits = 24;
  static constexpr std::uint64_t kMaxSpan = (1ULL << kLengthBits) - 1;
  static constexpr std::uint64_t kMaxOffset = (1ULL << (62 - kLengthBits)) - 1;
  static constexpr std::uint64_t kPieceBit = 1ULL << 62;
  static constexpr unsigned kPieceShift = 56;
  static constexpr std::size_t kMaxPieces = 64;
  static constexpr std::uint64_t kMaxPieceOffset = 0xFFFFFFFFu;

  struct Data {
    std::shared_ptr<const std::string> buffer;
    std::vector<Entry> entries;
    std::vector<std::uint64_t> wide;
    std::vector<std::string> overlay;
    std::vector<Span> longSpans;
    // Buffers of lines a written copy changed; a slot no line names any more is null.
    std::vector<std::shared_ptr<const std::string>> pieces;
  };

  static std::uint32_t word(Entry entry) {
    std::uint32_t value;
    std::memcpy(&value, entry.bytes, sizeof value);
    return value;
  }
  static bool isWide(Entry entry) { return entry.bytes[4] == kWideMark; }
  static Entry makeEntry(std::uint32_t value, unsigned char length) {
    Entry entry;
    std::memcpy(entry.bytes, &value, sizeof value);
    entry.bytes[4] = length;
    return entry;
  }
  static bool fitsInline(std::size_t offset, std::size_t length) {
    return length <= kMaxInline && offset <= 0xFFFFFFFFu;
  }
  static std::uint64_t wideSpan(std::size_t offset, std::size_t length) {
    return (static_cast<std::uint64_t>(offset) << kLengthBits) | length;
  }
  static bool isLongSpan(std::uint64_t wide) { return (wide & kLongSpanBits) == kLongSpanBits; }
  static bool isOverlay(std::uint64_t wide) { return (wide & kLongSpanBits) == kOverlayBit; }
  static bool isPiece(std::uint64_t wide) { return (wide & kLongSpanBits) == kPieceBit; }
  static std::size_t pieceOf(std::uint64_t wide) { return static_cast<std::size_t>((wide & ~kPieceBit) >> kPieceShift); }
  static std::uint64_t pieceSpan(std::size_t piece, std::size_t offset, std::size_t length) {
    return kPieceBit | (static_cast<std::uint64_t>(piece) << kPieceShift) | wideSpan(offset, length);
  }
  std::string_view viewWide(std::uint64_t wide) const {
    if (isLongSpan(wide)) {
      const Span& span = d_->longSpans[static_cast<std::size_t>(wide & ~kLongSpanBits)];
      return std::string_view(d_->buffer->data() + span.offset, span.length);
    }
    if (wide & kOverlayBit) return d_->overlay[static_cast<std::size_t>(wide & ~kOverlayBit)];
    const auto length = static_cast<std::size_t>(wide & kMaxSpan);
    if (wide & kPieceBit) {
      const std::size_t offset = (wide >> kLengthBits) & kMaxPieceOffset;
      return std::string_view(d_->pieces[pieceOf(wide)]->data() + offset, length);
    }
    return std::string_view(d_->buffer->data() + (wide >> kLengthBits), length);
  }
  std::string_view view(Entry entry) const {
    if (isWide(entry)) return viewWide(d_->wide[word(entry)]);
    return std::string_view(d_->buffer->data() + word(entry), entry.bytes[4]);
  }
  // The entry of a buffer span: inline, wide, or (too long for a span) a long span.
  Entry spanEntry(std::size_t offset, std::size_t length);
  Entry wideEntry(std::uint64_t wide);
  std::uint64_t overlayEntry(std::string text);
  // Forgets what an entry that leaves the table holds in the overlay.
  void dropOverlayOf(Entry entry);
  static bool spanFits(std::size_t offset, std::size_t length) {
    return length <= kMaxSpan && offset <= kMaxOffset;
  }
  // writtenCopy's way for a table whose kept lines' buffers would hold mostly dead text: every
  // line into one new buffer.
  template <class Changes>
  std::optional<LineTable> writtenCopyOf(Changes& changes, std::size_t lookEvery,
                                         const std::function<bool()>& goOn) const;
  template <class Changes>
  std::optional<LineTable> writtenWhole(Changes& changes, std::size_t lookEvery,
                                        const std::function<bool()>& goOn) const;
  void detach();
  // True when no other table shares the data, so it may be changed in place.
  bool ownsDataAlone() const;

  std::shared_ptr<Data> d_;
};

// How a text splits into lines. Line ends are unified first (as the loader always has): in each
// run of CR and LF bytes, every CR ends one line and the LFs next to a CR end nothing; a run of
// LFs alone ends one line per LF. So CR LF, LF CR, CR and LF files give the same lines, and CR CR
// or LF LF leave an empty line between. Nothing after the last line end makes no extra line; a
// text without any line end is one line; an empty text has no lines.

// The first line end of `text`: CR LF, LF CR, CR or LF, tested in this order; empty when none.
std::string FirstLineEnd(std::string_view text);

// A line never holds a line end: written, it would become two lines, and every later line would
// stand one below where the windows say. Each CR LF pair, and every other CR or LF, becomes one
// blank, as the cell editor has always done. A text without one comes back untouched.
bool HoldsLineEnd(std::string_view text);
std::string LineEndsAsBlanks(std::string text);

// What a text typed or pasted into a line becomes: its line ends blanks (LineEndsAsBlanks) and its
// NUL characters dropped. A zero byte is no text: written, it cuts the line short for many programs,
// and a file that holds zero bytes is read as UTF-16. Every other character stays.
std::string TypedLineText(std::string text);


}  // namespace vnt
