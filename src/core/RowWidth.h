#pragma once
// How wide a list draws a row, counted where the rows are made (a search's worker, a table build)
// from a font's advances taken once for the font, the few rows that may be the widest laid out as
// the list lays them out, so that a list knows its widest row without asking its rows. Any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vnt {

// The most of a line that a row shows, in UTF-16 units: more than any row can show, and few enough
// that laying it out stays quick, however long a line of the file is.
inline constexpr std::size_t kShownRowUnits = 2048;

// How a character joins its neighbours in a script whose letters take another shape when joined
// (Arabic, Syriac, N'Ko): as the Unicode joining types.
enum class Joining : std::uint8_t { None, Transparent, Dual, Right, Left, Causing };

// A font's advances in 1/64 pixel, each rounded up: a row's sum is the fast estimate of what the
// font draws (kerning and shaping may draw a row a little wider). Made whole before any worker
// reads it, and never changed after.
struct CharAdvances {
  static constexpr std::size_t kUnits = 0x10000;
  // The letters whose joined shapes are measured one by one: Arabic, Syriac, N'Ko and Mandaic.
  static constexpr char32_t kFormsFirst = 0x600;
  static constexpr char32_t kFormsEnd = 0x900;
  // The shapes of a joining letter: alone, joined to the letter before, to the one after, to both.
  enum Form { Alone, JoinedBefore, JoinedAfter, JoinedBoth };

  // Every character of the Basic Multilingual Plane as it shows alone: a control character, one
  // that no font has, or one of a script not measured as a wide glyph; the surrogates' entries are
  // not read.
  std::vector<std::int32_t> units = std::vector<std::int32_t>(kUnits, 0);
  // How each character of the Basic Multilingual Plane joins (None where nothing is said).
  std::vector<Joining> joining = std::vector<Joining>(kUnits, Joining::None);
  // The joining letters from kFormsFirst to kFormsEnd in each shape; a letter whose shapes are
  // all 0 counts as units gives it.
  std::vector<std::array<std::int32_t, 4>> forms = std::vector<std::array<std::int32_t, 4>>(kFormsEnd - kFormsFirst);
  // A character past the Basic Multilingual Plane (both of its UTF-16 units).
  std::int32_t pair = 0;
  // The characters of the next plane (emoji, signs, historic scripts) by blocks of 256, each the
  // widest of its samples; 0 counts as pair.
  std::vector<std::int32_t> plane1 = std::vector<std::int32_t>(0x100, 0);
  // The distance between tab stops: a tab moves on to the next multiple of it from the row's
  // start. 0: a tab counts as units['\t'].
  std::int32_t tabStop = 0;
  // The advances of rows as the list lays them out (kerned, shaped, from fallback fonts), in 1/64
  // pixel, each rounded up: for the few rows whose sums come near the widest (WidestRow). Any
  // thread. Empty: the sums stand.
  std::function<std::vector<std::int64_t>(const std::vector<std::string>& rows)> laidAdvances;
};

// A font's advances as they are measured on another thread: whoever counts with them waits until
// they are whole (at once, once they are). Not valid: none.
using PendingAdvances = std::shared_future<std::shared_ptr<const CharAdvances>>;

// The advance of what a row shows of `utf8` (its first kShownRowUnits UTF-16 units, a surrogate
// pair never split), in 1/64 pixel: the sum of its characters' advances, a tab reaching the next
// stop, a joining letter in the shape its neighbours give it, a line or paragraph separator as a
// blank (as a row shows it). A byte that is not part of well-formed UTF-8 counts as one U+FFFD, as
// it shows as that.
std::int64_t ShownRowAdvance(std::string_view utf8, const CharAdvances& advances);

// The most that one byte of a row other than a tab adds to its advance: no row of `n` bytes
// without a tab is wider than `n` times it. A tab adds at most TabAdvance.
std::int64_t WidestByteAdvance(const CharAdvances& advances);
std::int64_t TabAdvance(const CharAdvances& advances);

// The most that one byte adds, by what the byte is: an ASCII byte other than a tab, a tab, any
// other byte (WidestByteAdvance).
struct ByteAdvances {
  std::int64_t ascii = 0;
  std::int64_t tab = 0;
  std::int64_t other = 0;
};
ByteAdvances WidestByteAdvances(const CharAdvances& advances);

// No row is wider than this bound, read in one quick pass over what it shows of its bytes (none
// decoded): each byte counted at the most its kind adds.
std::int64_t RowAdvanceBound(std::string_view utf8, const ByteAdvances& widest);

// The widest of many rows as a list shows them. Each row is summed (ShownRowAdvance); the few whose
// sums are the widest are laid out as the list lays them out (CharAdvances::laidAdvances), so that
// kerning, shaping and fallback fonts count where they matter; every other row counts by its sum.
class WidestRow {
 public:
  // The rows laid out: few enough that laying them out stays quick.
  static constexpr std::size_t kLaidRows = 12;

  explicit WidestRow(const CharAdvances& advances) : advances_(advances) {}
  // Counts a row; `tag` names it in laid(). Returns its sum.
  std::int64_t add(std::string_view row, std::size_t tag = 0);
  // Counts a row as add() does where it can change the widest: a row whose bound
  // (RowAdvanceBound) is at most passed() is not summed, as most rows of a long list are not.
  void offer(std::string_view row, std::size_t tag = 0);
  // The widest sum of a row that is no candidate: a row whose sum is at most it changes nothing,
  // so a caller may pass over the rows that cannot be wider.
  std::int64_t passed() const { return passed_; }
  // What each kind of byte adds at most (WidestByteAdvances), taken once.
  const ByteAdvances& byteAdvances() {
    if (!bytes_) bytes_ = WidestByteAdvances(advances_);
    return *bytes_;
  }
  // The advance of the widest row, laying the candidates out the first time.
  std::int64_t widest();
  // The rows that were laid out, by tag, with their laid advances (after widest()).
  const std::vector<std::pair<std::size_t, std::int64_t>>& laid() const { return laid_; }

 private:
  struct Candidate {
    std::int64_t sum;
    std::size_t tag;
    std::string row;
  };
  const CharAdvances& advances_;
  std::vector<Candidate> candidates_;  // a min-heap on sum
  std::int64_t passed_ = 0;            // the widest sum of a row that is no candidate
  std::vector<std::pair<std::size_t, std::int64_t>> laid_;
  std::int64_t widest_ = -1;
  std::optional<ByteAdvances> bytes_;  // taken at the first offer
  unsigned failures_ = 0;              // offers in a row whose bound did not turn them away
  unsigned skipped_ = 0;
};

// The advance of one row as a list shows it: laid out where the advances can (WidestRow).
std::int64_t LaidRowAdvance(std::string_view utf8, const CharAdvances& advances);

}  // namespace vnt
