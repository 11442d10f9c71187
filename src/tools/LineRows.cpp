#include "tools/LineRows.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/Codepages.h"

namespace vnt::tools {

LineRows LineRows::AllLines(LineTable lines) {
  LineRows rows;
  rows.lines_ = std::move(lines);
  rows.all_ = true;
  return rows;
}

LineRows LineRows::Hits(LineTable lines, std::vector<LineIndex> hits, std::string noHit) {
  LineRows rows;
  rows.lines_ = std::move(lines);
  rows.hits_ = std::move(hits);
  rows.noHit_ = std::move(noHit);
  return rows;
}

std::size_t LineRows::rowCount() const {
  if (all_) return lines_.size();
  return noHitRow() ? 1 : hits_.size();
}

LineIndex LineRows::lineOf(std::size_t row) const {
  if (all_) return static_cast<LineIndex>(row);
  return row < hits_.size() ? hits_[row] : 0;
}

std::string_view LineRows::text(std::size_t row) const {
  if (noHitRow()) return noHit_;
  const auto line = static_cast<std::size_t>(lineOf(row));
  return line < lines_.size() ? lines_[line] : std::string_view();
}

namespace {

// Asks for the memory at `address` to be read ahead, where the compiler can say so.
void Prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

}  // namespace

bool LineRows::measureWidest(const CharAdvances& advances, std::stop_token stop) {
  constexpr std::size_t kRowsBetweenStops = 1 << 14;
  constexpr std::size_t kHitsAhead = 16;
  // No byte of a row adds more than the widest byte, nor a tab more than a tab stop, so the rows
  // too short to pass the widest so far are passed over by their length: once a long row is
  // found, most rows cost nothing. A row that passes only with tabs is looked into for one (a
  // quick search, as rows seldom hold one); the others are counted by their bytes before any is
  // summed (WidestRow::offer).
  // A hit's row as text() gives it, without asking for the kind of list at each row.
  const auto hitText = [this](LineIndex hit) {
    const auto line = static_cast<std::size_t>(hit);
    return line < lines_.size() ? lines_[line] : std::string_view();
  };
  WidestRow widest(advances);
  const std::int64_t unit = std::max<std::int64_t>(1, widest.byteAdvances().other);
  const std::int64_t tabbedUnit = std::max(unit, widest.byteAdvances().tab);
  std::int64_t passed = -1;
  std::size_t plainBytes = 0;   // a row of no more bytes and no tab cannot count
  std::size_t tabbedBytes = 0;  // a row of no more bytes cannot count
  const std::size_t count = rowCount();
  for (std::size_t row = 0; row < count; ++row) {
    if (row % kRowsBetweenStops == 0 && stop.stop_requested()) return false;
    std::string_view shown;
    if (all_) {
      shown = lines_[row];
    } else if (hits_.empty()) {
      shown = text(row);
    } else {
      // Hits lie far apart: the row a few hits on is asked for now, so that it is there when
      // its turn comes, and the rows cost no wait each for the memory.
      if (row + kHitsAhead < count) Prefetch(hitText(hits_[row + kHitsAhead]).data());
      shown = hitText(hits_[row]);
    }
    // Past 4 bytes a unit, no byte is shown.
    const std::size_t bytes = std::min(shown.size(), 4 * kShownRowUnits);
    if (bytes <= tabbedBytes || (bytes <= plainBytes && !std::memchr(shown.data(), '\t', bytes))) continue;
    widest.offer(shown);
    if (widest.passed() != passed) {
      passed = widest.passed();
      plainBytes = static_cast<std::size_t>(passed / unit);
      tabbedBytes = static_cast<std::size_t>(passed / tabbedUnit);
    }
  }
  if (stop.stop_requested()) return false;
  widest_ = widest.widest();
  return true;
}

namespace {

// `text` as a list shows it: decoded from UTF-8 and encoded again, which changes only faulty
// bytes and a leading byte-order mark.
void AppendShown(std::string& out, std::string_view text) {
  if (!HasUtf8Bom(text) && IsWellFormedUtf8(text)) {
    out += text;
    return;
  }
  const QByteArray shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8();
  out.append(shown.constData(), static_cast<std::size_t>(shown.size()));
}

}  // namespace

std::vector<std::string> CopyRowsPieces(const LineRows& rows, std::vector<RowSpan> spans, std::string_view lineEnd,
                                        std::stop_token stop) {
  constexpr std::size_t kPieceBytes = 1 << 20;
  constexpr std::size_t kRowsBetweenStops = 1 << 14;
  std::vector<std::string> pieces(1);
  std::ranges::sort(spans);
  const std::size_t count = rows.rowCount();
  std::size_t next = 0;  // the first row not taken yet: overlapping spans give each row once
  std::size_t taken = 0;
  for (const RowSpan& span : spans) {
    for (std::size_t row = std::max(span.first, next); row <= span.last && row < count; ++row) {
      if (taken % kRowsBetweenStops == 0 && stop.stop_requested()) return {};
      if (pieces.back().size() >= kPieceBytes) {
        pieces.emplace_back();
        pieces.back().reserve(kPieceBytes + 4096);
      }
      std::string& out = pieces.back();
      if (taken++ > 0) out += lineEnd;
      AppendShown(out, rows.text(row));
    }
    next = std::max(next, span.last + 1);
  }
  return pieces;
}

std::string CopyRowsText(const LineRows& rows, std::vector<RowSpan> spans, std::string_view lineEnd) {
  std::string text;
  for (const std::string& piece : CopyRowsPieces(rows, std::move(spans), lineEnd)) text += piece;
  return text;
}

}  // namespace vnt::tools
