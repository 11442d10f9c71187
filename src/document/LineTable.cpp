#include "document/LineTable.h"

#include "platform/HugePages.h"
#include "document/Parallel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace vnt {

namespace {
const std::shared_ptr<const std::string>& emptyBuffer() {
  static const std::shared_ptr<const std::string> buffer = std::make_shared<const std::string>();
  return buffer;
}

// Calls emit(offset, length) for every line of `text` (the split rule in LineTable.h). The next CR and
// the next LF are each looked for with memchr and kept until passed, so the scan stays linear.
template <typename Emit>
void forEachLine(std::string_view text, Emit&& emit) {
  const char* data = text.data();
  const char* end = data + text.size();
  auto next = [end](const char* from, char c) {
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
  };
  const char* start = data;
  const char* nextCr = next(data, '\r');
  const char* nextLf = next(data, '\n');
  while (true) {
    const char* runStart = nextCr < nextLf ? nextCr : nextLf;
    if (runStart == end) break;
    const char* p = runStart;
    std::size_t crs = 0, lfs = 0;
    while (p < end && (*p == '\r' || *p == '\n')) {
      if (*p == '\r') ++crs; else ++lfs;
      ++p;
    }
    emit(static_cast<std::size_t>(start - data), static_cast<std::size_t>(runStart - start));
    const std::size_t ends = crs > 0 ? crs : lfs;
    for (std::size_t k = 1; k < ends; ++k) emit(static_cast<std::size_t>(p - data), 0);
    start = p;
    if (nextCr < p) nextCr = next(p, '\r');
    if (nextLf < p) nextLf = next(p, '\n');
  }
  if (start < end) emit(static_cast<std::size_t>(start - data), static_cast<std::size_t>(end - start));
}
}  // namespace

LineTable::LineTable() : d_(std::make_shared<Data>()) { d_->buffer = emptyBuffer(); }

std::string_view LineTable::at(std::size_t index) const {
  if (index >= size()) throw std::out_of_range("line index " + std::to_string(index) + " outside the line table");
  return view(d_->entries[index]);
}

bool LineTable::ownsDataAlone() const {
  // use_count can only fall behind our back (another thread dropping its copy), never rise,
  // since every other copy lives in an object this thread does not share.
  if (d_.use_count() > 1) return false;
  // The count is read without ordering. A thread that dropped its copy did so with a release on
  // the count; taking and dropping a copy here acquires on that same count, which orders
  // everything it did with the data before our changes to it (in a way the thread sanitizer
  // sees, as it does not a fence).
  [[maybe_unused]] const std::shared_ptr<Data> acquire = d_;
  return true;
}

void LineTable::detach() {
  if (!ownsDataAlone()) d_ = std::make_shared<Data>(*d_);
}

std::uint64_t LineTable::overlayEntry(std::string text) {
  d_->overlay.push_back(std::move(text));
  return kOverlayBit | static_cast<std::uint64_t>(d_->overlay.size() - 1);
}

LineTable::Entry LineTable::wideEntry(std::uint64_t wide) {
  if (d_->wide.size() >= 0xFFFFFFFFu) throw std::length_error("too many edited or long lines");
  d_->wide.push_back(wide);
  return makeEntry(static_cast<std::uint32_t>(d_->wide.size() - 1), kWideMark);
}

LineTable::Entry LineTable::spanEntry(std::size_t offset, std::size_t length) {
  if (fitsInline(offset, length)) return makeEntry(static_cast<std::uint32_t>(offset), static_cast<unsigned char>(length));
  if (spanFits(offset, length)) return wideEntry(wideSpan(offset, length));
  d_->longSpans.push_back({offset, length});
  return wideEntry(kLongSpanBits | static_cast<std::uint64_t>(d_->longSpans.size() - 1));
}

void LineTable::dropOverlayOf(Entry entry) {
  if (!isWide(entry)) return;
  const std::uint64_t wide = d_->wide[word(entry)];
  if (isOverlay(wide)) d_->overlay[static_cast<std::size_t>(wide & ~kOverlayBit)] = std::string();
}

void LineTable::set(std::size_t index, std::string text) {
  if (index >= size()) throw std::out_of_range("line index " + std::to_string(index) + " outside the line table");
  text = LineEndsAsBlanks(std::move(text));
  detach();
  Entry& entry = d_->entries[index];
  if (!isWide(entry)) {
    entry = wideEntry(overlayEntry(std::move(text)));
    return;
  }
  std::uint64_t& wide = d_->wide[word(entry)];
  if (isOverlay(wide)) {
    d_->overlay[static_cast<std::size_t>(wide & ~kOverlayBit)] = std::move(text);
  } else {
    wide = overlayEntry(std::move(text));
  }
}

void LineTable::reserveEdits(std::size_t count) {
  detach();
  d_->overlay.reserve(d_->overlay.size() + count);
  d_->wide.reserve(d_->wide.size() + count);
}

void LineTable::insert(std::size_t index, std::string text) {
  if (index > size()) throw std::out_of_range("line index " + std::to_string(index) + " outside the line table");
  text = LineEndsAsBlanks(std::move(text));
  detach();
  const Entry entry = wideEntry(overlayEntry(std::move(text)));
  d_->entries.insert(d_->entries.begin() + static_cast<std::ptrdiff_t>(index), entry);
}

void LineTable::append(std::string text) {
  text = LineEndsAsBlanks(std::move(text));
  detach();
  const Entry entry = wideEntry(overlayEntry(std::move(text)));
  d_->entries.push_back(entry);
}

void LineTable::remove(std::size_t index) {
  if (index >= size()) throw std::out_of_range("line index " + std::to_string(index) + " outside the line table");
  detach();
  dropOverlayOf(d_->entries[index]);
  d_->entries.erase(d_->entries.begin() + static_cast<std::ptrdiff_t>(index));
}

void LineTable::clear() {
  if (!ownsDataAlone()) {
    d_ = std::make_shared<Data>();
  } else {
    d_->entries.clear();
    d_->entries.shrink_to_fit();
    d_->wide.clear();
    d_->wide.shrink_to_fit();
    d_->overlay.clear();
    d_->overlay.shrink_to_fit();
    d_->longSpans.clear();
    d_->longSpans.shrink_to_fit();
    d_->pieces.clear();
    d_->pieces.shrink_to_fit();
  }
  d_->buffer = emptyBuffer();
}

std::size_t LineTable::removeIf(const std::function<bool(std::size_t, std::string_view)>& drop) {
  detach();
  auto& entries = d_->entries;
  std::size_t out = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry entry = entries[i];
    if (drop(i, view(entry))) {
      dropOverlayOf(entry);
      continue;
    }
    entries[out++] = entry;
  }
  std::size_t removed = entries.size() - out;
  entries.resize(out);
  return removed;
}

void LineTable::removeLines(std::vector<std::size_t> indexes) {
  if (indexes.empty()) return;
  std::sort(indexes.begin(), indexes.end());
  std::size_t next = 0;
  removeIf([&](std::size_t i, std::string_view) {
    while (next < indexes.size() && indexes[next] < i) ++next;
    return next < indexes.size() && indexes[next] == i;
  });
}

LineTable LineTable::FromText(std::string text) {
  return FromText(std::make_shared<const std::string>(std::move(text)));
}

LineTable LineTable::FromText(std::shared_ptr<const std::string> text) {
  LineTable table;
  Data& d = *table.d_;
  d.buffer = text ? std::move(text) : emptyBuffer();
  // Counting first keeps the span array at its final size: no growth copies on large files.
  std::size_t count = 0;
  forEachLine(*d.buffer, [&](std::size_t, std::size_t) { ++count; });
  d.entries.reserve(count);
  AdviseHugePages(d.entries.data(), count * sizeof(Entry));
  forEachLine(*d.buffer, [&](std::size_t offset, std::size_t length) { d.entries.push_back(table.spanEntry(offset, length)); });
  return table;
}

namespace {

// What one piece of a text gives the loader's split: its kept lines, and its blank lines before
// the first kept line, between kept lines and after the last one.
struct PieceCount {
  std::size_t kept = 0;
  std::size_t blankBefore = 0;
  std::size_t blankBetween = 0;
  std::size_t blankAfter = 0;
  std::size_t wide = 0;  // lines that take a wide entry
  bool tooLong = false;  // a line too long for a span: the piece cannot be filled in parallel
};

// Calls keep(offset, length) for every non-blank line of `piece` (offsets into `all`) after its
// leading white space, and counts the blank lines.
template <typename Keep>
PieceCount splitTrimmed(std::string_view all, std::size_t from, std::size_t to, Keep&& keep) {
  PieceCount count;
  bool any = false;
  std::size_t pending = 0;
  forEachLine(all.substr(from, to - from), [&](std::size_t offset, std::size_t length) {
    offset += from;
    std::size_t skip = 0;
    while (skip < length && IsWhite(all[offset + skip])) ++skip;
    if (skip == length) {
      ++pending;
      return;
    }
    if (any) count.blankBetween += pending; else count.blankBefore = pending;
    pending = 0;
    any = true;
    ++count.kept;
    keep(offset + skip, length - skip);
  });
  if (any) count.blankAfter = pending; else count.blankBefore = pending;
  return count;
}

}  // namespace

LineTable LineTable::FromTextTrimmed(std::shared_ptr<const std::string> text, std::size_t* blankLines) {
  LineTable table;
  Data& d = *table.d_;
  d.buffer = text ? std::move(text) : emptyBuffer();
  const std::string_view all = *d.buffer;

  // Pieces start where a line starts (after a whole run of line ends), so every line and every
  // run of line ends lies in one piece.
  const unsigned wanted = all.size() >= (4u << 20) ? ParallelPieces() : 1u;
  std::vector<std::size_t> bounds = {0};
  for (unsigned k = 1; k < wanted; ++k) {
    std::size_t b = std::max(bounds.back(), all.size() / wanted * k);
    auto isEnd = [&](std::size_t at) { return all[at] == '\r' || all[at] == '\n'; };
    while (b < all.size() && (b == 0 || !isEnd(b - 1) || isEnd(b))) ++b;
    bounds.push_back(b);
  }
  bounds.push_back(all.size());
  const std::size_t pieces = bounds.size() - 1;

  std::vector<PieceCount> counts(pieces);
  std::vector<std::function<void()>> tasks;
  for (std::size_t k = 0; k < pieces; ++k) {
    tasks.emplace_back([&, k] {
      bool tooLongHere = false;
      std::size_t wideHere = 0;
      counts[k] = splitTrimmed(all, bounds[k], bounds[k + 1], [&](std::size_t offset, std::size_t length) {
        if (fitsInline(offset, length)) return;
        ++wideHere;
        if (!spanFits(offset, length)) tooLongHere = true;
      });
      counts[k].wide = wideHere;
      counts[k].tooLong = tooLongHere;
    });
  }
  RunTogether(tasks);

  std::size_t kept = 0, wide = 0, counted = 0, carry = 0;
  bool tooLong = false;
  std::vector<std::size_t> firstEntry(pieces), firstWide(pieces);
  for (std::size_t k = 0; k < pieces; ++k) {
    const PieceCount& c = counts[k];
    firstEntry[k] = kept;
    firstWide[k] = wide;
    kept += c.kept;
    wide += c.wide;
    tooLong = tooLong || c.tooLong;
    if (c.kept > 0) {
      counted += carry + c.blankBefore + c.blankBetween;
      carry = c.blankAfter;
    } else {
      carry += c.blankBefore;
    }
  }
  if (blankLines) *blankLines = counted;

  if (wide >= 0xFFFFFFFFu) throw std::length_error("too many long lines");
  d.entries.reserve(kept);
  AdviseHugePages(d.entries.data(), kept * sizeof(Entry));
  if (tooLong || pieces == 1) {
    d.wide.reserve(wide);
    splitTrimmed(all, 0, all.size(), [&](std::size_t offset, std::size_t length) {
      d.entries.push_back(table.spanEntry(offset, length));
    });
    return table;
  }
  d.entries.resize(kept);
  d.wide.resize(wide);
  tasks.clear();
  for (std::size_t k = 0; k < pieces; ++k) {
    tasks.emplace_back([&, k] {
      Entry* out = d.entries.data() + firstEntry[k];
      std::size_t nextWide = firstWide[k];
      splitTrimmed(all, bounds[k], bounds[k + 1], [&](std::size_t offset, std::size_t length) {
        if (fitsInline(offset, length)) {
          *out++ = makeEntry(static_cast<std::uint32_t>(offset), static_cast<unsigned char>(length));
        } else {
          d.wide[nextWide] = wideSpan(offset, length);
          *out++ = makeEntry(static_cast<std::uint32_t>(nextWide++), kWideMark);
        }
      });
    });
  }
  RunTogether(tasks);
  return table;
}

std::size_t LineTable::lineOffset(std::size_t index) const {
  const Entry entry = d_->entries.at(index);
  if (!isWide(entry)) return word(entry);
  const std::uint64_t wide = d_->wide[word(entry)];
  if (isLongSpan(wide)) return d_->longSpans[static_cast<std::size_t>(wide & ~kLongSpanBits)].offset;
  if (wide & (kOverlayBit | kPieceBit)) return std::string::npos;
  return static_cast<std::size_t>(wide >> kLengthBits);
}

LineTable LineTable::FromSpans(std::shared_ptr<const std::string> buffer, const std::vector<Span>& spans) {
  LineTable table;
  Data& d = *table.d_;
  d.buffer = buffer ? std::move(buffer) : emptyBuffer();
  d.entries.reserve(spans.size());
  for (const Span& span : spans) d.entries.push_back(table.spanEntry(span.offset, span.length));
  return table;
}

std::size_t LineTable::trimLeftAndDropBlankLines() {
  detach();
  auto& entries = d_->entries;
  std::size_t out = 0;
  std::size_t pendingBlank = 0;  // blank lines seen since the last non-blank line
  std::size_t counted = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Entry entry = entries[i];
    std::string_view text = view(entry);
    std::size_t skip = 0;
    while (skip < text.size() && IsWhite(text[skip])) ++skip;
    if (skip == text.size()) {
      dropOverlayOf(entry);
      ++pendingBlank;
      continue;
    }
    counted += pendingBlank;
    pendingBlank = 0;
    if (skip > 0) {
      if (!isWide(entry)) {
        entry = makeEntry(word(entry) + static_cast<std::uint32_t>(skip), static_cast<unsigned char>(entry.bytes[4] - skip));
      } else if (std::uint64_t& wide = d_->wide[word(entry)]; isLongSpan(wide)) {
        Span& span = d_->longSpans[static_cast<std::size_t>(wide & ~kLongSpanBits)];
        span.offset += skip;
        span.length -= skip;
      } else if (wide & kOverlayBit) {
        d_->overlay[static_cast<std::size_t>(wide & ~kOverlayBit)].erase(0, skip);
      } else {  // a span of the buffer or of a piece
        wide += static_cast<std::uint64_t>(skip) << kLengthBits;  // offset forward
        wide -= skip;                                                // length shorter
      }
    }
    entries[out++] = entry;
  }
  entries.resize(out);
  return counted;
}

void LineTable::compact() {
  std::size_t total = 0;
  for (std::size_t i = 0; i < size(); ++i) total += line(i).size();
  auto buffer = std::make_shared<std::string>();
  buffer->reserve(total);
  std::vector<Span> spans;
  spans.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) {
    std::string_view text = line(i);
    spans.push_back({buffer->size(), text.size()});
    buffer->append(text);
  }
  *this = FromSpans(std::move(buffer), spans);
}

namespace {
// Changes read in line order: whether the next one is for line `i`, its text, on to the next.
class ListCursor {
 public:
  explicit ListCursor(const LineTable::LineChanges& changes) : changes_(&changes), next_(changes.cbegin()) {}
  bool at(std::size_t i) const { return next_ != changes_->cend() && next_->first == i; }
  std::string_view text() const { return next_->second; }
  void next() { ++next_; }

 private:
  const LineTable::LineChanges* changes_;
  LineTable::LineChanges::const_iterator next_;
};
class TextCursor {
 public:
  explicit TextCursor(const LineTable::TextChanges& changes) : changes_(&changes) {}
  bool at(std::size_t i) const { return k_ < changes_->size() && changes_->index(k_) == i; }
  std::string_view text() const { return changes_->at(k_); }
  void next() { ++k_; }

 private:
  const LineTable::TextChanges* changes_;
  std::size_t k_ = 0;
};
ListCursor CursorOf(const LineTable::LineChanges& changes) { return ListCursor(changes); }
TextCursor CursorOf(const LineTable::TextChanges& changes) { return TextCursor(changes); }
}  // namespace

void LineTable::TextChanges::add(std::size_t index) {
  if (index > UINT32_MAX || text_.size() > UINT32_MAX) throw std::length_error("too many changes for one buffer");
  entries_.push_back(Entry{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(text_.size())});
}

void LineTable::TextChanges::reserve(std::size_t changes, std::size_t bytes) {
  entries_.reserve(changes);
  text_.reserve(bytes);
}

std::optional<LineTable> LineTable::writtenCopy(LineChanges& changes, std::size_t lookEvery,
                                                const std::function<bool()>& goOn) const {
  return writtenCopyOf(changes, lookEvery, goOn);
}

std::optional<LineTable> LineTable::writtenCopy(TextChanges& changes, std::size_t lookEvery,
                                                const std::function<bool()>& goOn) const {
  return writtenCopyOf(changes, lookEvery, goOn);
}

template <class Changes>
std::optional<LineTable> LineTable::writtenCopyOf(Changes& changes, std::size_t lookEvery,
                                                  const std::function<bool()>& goOn) const {
  if (changes.empty()) return *this;
  const Data& from = *d_;
  // What the copy's lines would read from each buffer: the kept lines' text by the buffer it is
  // in, and the new piece's text (the changed lines and the lines held apart). A piece is kept
  // while any kept line names it, even an empty line that reads no byte of it.
  std::vector<std::uint64_t> pieceLive(from.pieces.size(), 0);
  std::vector<std::size_t> pieceLines(from.pieces.size(), 0);
  std::uint64_t bufferLive = 0, pieceBytes = 0;
  std::size_t newWide = 0;  // changed lines that take a wide entry for the first time
  std::size_t apart = 0;    // lines held apart, which go into the piece too
  bool spansFit = true;
  auto next = CursorOf(changes);
  for (std::size_t i = 0; i < from.entries.size(); ++i) {
    const Entry entry = from.entries[i];
    if (next.at(i)) {
      const std::size_t length = next.text().size();
      pieceBytes += length;
      spansFit = spansFit && length <= kMaxSpan;
      newWide += isWide(entry) ? 0 : 1;
      next.next();
    } else if (!isWide(entry)) {
      bufferLive += entry.bytes[4];
    } else if (const std::uint64_t wide = from.wide[word(entry)]; isOverlay(wide)) {
      const std::size_t length = viewWide(wide).size();
      pieceBytes += length;
      spansFit = spansFit && length <= kMaxSpan;
      ++apart;
    } else if (isPiece(wide)) {
      pieceLive[pieceOf(wide)] += wide & kMaxSpan;
      ++pieceLines[pieceOf(wide)];
    } else {
      bufferLive += viewWide(wide).size();
    }
  }
  std::uint64_t live = bufferLive + pieceBytes;
  std::uint64_t held = (from.buffer ? from.buffer->size() : 0) + pieceBytes;
  std::size_t slot = from.pieces.size();
  for (std::size_t k = 0; k < from.pieces.size(); ++k) {
    if (pieceLines[k] > 0) {
      live += pieceLive[k];
      held += from.pieces[k]->size();
    } else if (slot == from.pieces.size()) {
      slot = k;
    }
  }
  // Shared buffers that hold more dead text than half the live would keep earlier tables' text
  // alive across successive replace-alls (and a copy that changes nearly every line gains nothing
  // by sharing): then the copy is made whole, and holds only what it reads.
  if (!spansFit || slot >= kMaxPieces || pieceBytes > kMaxPieceOffset || held > live + live / 2)
    return writtenWhole(changes, lookEvery, goOn);

  // Changes held in one buffer, with no line held apart to put between them, are the piece as it
  // stands: it is taken, not copied.
  constexpr bool kOneBuffer = std::is_same_v<Changes, TextChanges>;
  const bool takeBuffer = kOneBuffer && apart == 0;

  LineTable copy;
  Data& d = *copy.d_;
  d.buffer = from.buffer;
  d.entries = from.entries;
  d.wide.reserve(from.wide.size() + newWide);
  d.wide = from.wide;
  d.longSpans = from.longSpans;
  d.pieces = from.pieces;
  d.pieces.resize(std::max(d.pieces.size(), slot + 1));
  for (std::size_t k = 0; k < from.pieces.size(); ++k)
    if (pieceLines[k] == 0) d.pieces[k].reset();
  auto piece = std::make_shared<std::string>();
  if (!takeBuffer) piece->reserve(static_cast<std::size_t>(pieceBytes));
  std::size_t offset = 0;  // where the next text stands in the piece
  std::size_t written = 0;
  next = CursorOf(changes);
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    Entry& entry = d.entries[i];
    const bool changed = next.at(i);
    if (!changed && !(isWide(entry) && isOverlay(d.wide[word(entry)]))) continue;
    if (written++ % lookEvery == 0 && !goOn()) return std::nullopt;
    const std::string_view text = changed ? next.text() : view(entry);
    if (changed) next.next();
    const std::uint64_t span = pieceSpan(slot, offset, text.size());
    offset += text.size();
    if (!takeBuffer) piece->append(text);
    if (isWide(entry)) d.wide[word(entry)] = span;
    else entry = copy.wideEntry(span);
  }
  if constexpr (kOneBuffer) {
    if (takeBuffer) {
      std::string& text = changes.text_;
      // Room the maker reserved for texts it took back stays with the buffer for the table's life.
      if (text.capacity() - text.size() > text.size() / 8) text.shrink_to_fit();
      *piece = std::move(text);
    }
  }
  changes.clear();
  d.pieces[slot] = std::move(piece);
  return copy;
}

template <class Changes>
std::optional<LineTable> LineTable::writtenWhole(Changes& changes, std::size_t lookEvery,
                                                 const std::function<bool()>& goOn) const {
  std::uint64_t total = 0;
  auto next = CursorOf(changes);
  for (std::size_t i = 0; i < size(); ++i) {
    if (next.at(i)) {
      total += next.text().size();
      next.next();
    } else {
      total += line(i).size();
    }
  }
  LineTable copy;
  Data& d = *copy.d_;
  auto buffer = std::make_shared<std::string>();
  buffer->reserve(static_cast<std::size_t>(total));
  d.entries.reserve(size());
  next = CursorOf(changes);
  for (std::size_t i = 0; i < size(); ++i) {
    if (i % lookEvery == 0 && !goOn()) return std::nullopt;
    const bool changed = next.at(i);
    const std::string_view text = changed ? next.text() : line(i);
    if (changed) next.next();
    d.entries.push_back(copy.spanEntry(buffer->size(), text.size()));
    buffer->append(text);
  }
  changes.clear();
  d.buffer = std::move(buffer);
  return copy;
}

std::size_t LineTable::textBytesApartFrom(const LineTable& other) const {
  const auto heldThere = [&other](const std::shared_ptr<const std::string>& buffer) {
    return buffer == other.d_->buffer ||
           std::find(other.d_->pieces.begin(), other.d_->pieces.end(), buffer) != other.d_->pieces.end();
  };
  std::size_t bytes = heldThere(d_->buffer) ? 0 : d_->buffer->capacity();
  for (const auto& piece : d_->pieces)
    if (piece && !heldThere(piece)) bytes += piece->capacity();
  for (const std::string& s : d_->overlay) bytes += s.capacity() > 15 ? s.capacity() : 0;
  return bytes;
}

std::string LineTable::joined(std::string_view lineEnd) const {
  std::size_t total = 0;
  for (std::size_t i = 0; i < size(); ++i) total += line(i).size() + lineEnd.size();
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i < size(); ++i) {
    out.append(line(i));
    out.append(lineEnd);
  }
  return out;
}

std::size_t LineTable::memoryBytes() const {
  std::size_t bytes = d_->buffer ? d_->buffer->capacity() : 0;
  bytes += d_->entries.size() * sizeof(Entry) + d_->wide.capacity() * sizeof(std::uint64_t);
  bytes += d_->overlay.capacity() * sizeof(std::string) + d_->longSpans.capacity() * sizeof(Span);
  for (const std::string& s : d_->overlay) bytes += s.capacity() > 15 ? s.capacity() : 0;
  for (const auto& piece : d_->pieces) bytes += piece ? piece->capacity() : 0;
  return bytes;
}


bool HoldsLineEnd(std::string_view text) {
  return !text.empty() &&
         (std::memchr(text.data(), '\r', text.size()) != nullptr || std::memchr(text.data(), '\n', text.size()) != nullptr);
}

std::string LineEndsAsBlanks(std::string text) {
  if (!HoldsLineEnd(text)) return text;
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      c = ' ';
    }
    text[out++] = c;
  }
  text.resize(out);
  return text;
}

std::string TypedLineText(std::string text) {
  text = LineEndsAsBlanks(std::move(text));
  text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  return text;
}

std::string FirstLineEnd(std::string_view text) {
  if (text.find("\r\n") != std::string_view::npos) return "\r\n";
  if (text.find("\n\r") != std::string_view::npos) return "\n\r";
  if (text.find('\r') != std::string_view::npos) return "\r";
  if (text.find('\n') != std::string_view::npos) return "\n";
  return {};
}

}  // namespace vnt
