#include "tools/Anonymiser.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/TextOps.h"
#include "document/Document.h"
#include "document/GedcomLine.h"

namespace vnt::tools {

namespace {

// The dummy values. They are GEDCOM content the program writes, the same in every language, and
// sound GEDCOM: an "@" in a value is doubled, so the address reads as one "@".
constexpr std::string_view kGivenName = "Jacky";
constexpr std::string_view kCallName = "Jay";
constexpr std::string_view kPrefix = "prefix.";
constexpr std::string_view kSuffix = "suffix.";
constexpr std::string_view kSurname = "Doe";
constexpr std::string_view kSurnameTag = "Doe.";
constexpr std::string_view kDate = " DATE 28 JUL 1914";
constexpr std::string_view kPeriodDate = " DATE FROM 28 JUL 1914";
constexpr std::string_view kNoteText = "Lorem ipsum dolor sit amet, consetetur sadipscing.";
constexpr std::string_view kContinuation = "elitr, sed diam nonumy eirmod tempor invidunt ut labore et";
constexpr std::string_view kOccupation = "occupation.";
constexpr std::string_view kFile = " FILE picture.jpg";
constexpr std::string_view kEmail = " EMAIL user@@example.com";
constexpr std::string_view kPhone = " PHON +49 123 456789";
constexpr std::string_view kFax = " FAX +49 123 456789";
constexpr std::string_view kWeb = " WWW https://www.example.com";

// How many lines the passes look at between two reads of the stop: a stop inside a large file
// is seen after a bounded stretch of work.
constexpr std::size_t kStopEvery = 1024;

// A line cut as the rules read it: the level as written (field 1), the tag (field 2) and where
// the value starts. Nothing is copied.
struct Cut {
  std::string_view line;
  std::string_view level;
  std::string_view tag;
  std::size_t valueStart = std::string_view::npos;  // npos: nothing follows the tag's blank

  bool is(std::string_view name) const { return IEquals(tag, name); }

  // The text after "level tag " up to the next place where "level tag " occurs again in the
  // line; empty for a line without it.
  std::string_view value() const {
    if (valueStart == std::string_view::npos) return {};
    const std::string_view rest = line.substr(valueStart);
    return rest.substr(0, IFind(rest, line.substr(0, valueStart)));
  }
};

Cut cut(std::string_view line) {
  Cut c;
  c.line = line;
  const std::size_t first = line.find(' ');
  c.level = line.substr(0, first);
  if (first == std::string_view::npos) return c;
  const std::size_t second = line.find(' ', first + 1);
  c.tag = line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  if (second != std::string_view::npos) c.valueStart = second + 1;
  return c;
}

std::string join(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

bool isPointer(std::string_view value) {
  const std::string_view trimmed = TrimText(value);
  return !trimmed.empty() && trimmed.front() == '@' && trimmed.back() == '@';
}

// "0 @N1@ NOTE text": a line whose tag is an identifier and whose third field is NOTE; gives
// the text after "NOTE" and its blank.
bool noteRecord(const Cut& c, std::string_view& value) {
  if (c.tag.size() < 2 || c.tag.front() != '@' || c.tag.back() != '@' || c.valueStart == std::string_view::npos)
    return false;
  const std::string_view rest = c.line.substr(c.valueStart);
  const std::size_t blank = rest.find(' ');
  if (!IEquals(rest.substr(0, blank), "NOTE")) return false;
  value = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  return true;
}

// The lines of a run: those of the table it reads, but for the ones it rewrote, which it keeps
// in one growing text of its own (no allocation per line, nothing written to the table). Counts
// the rewrites that changed a line, and the lines the passes look at, reading the stop every
// kStopEvery of them. Views of a line must not be held across put(): a write may move the text.
class Writer {
 public:
  Writer(const LineTable& lines, std::stop_token stop) : lines_(lines), stop_(std::move(stop)) {}
  std::string_view operator[](std::size_t index) const {
    if (slots_.empty() || slots_[index] == kNone) return lines_[index];
    const LineTable::Span& span = spans_[slots_[index]];
    return std::string_view(text_).substr(span.offset, span.length);
  }
  void put(std::size_t index, std::string text) {
    if ((*this)[index] == text) return;
    if (slots_.empty()) slots_.assign(lines_.size(), kNone);
    const LineTable::Span span{text_.size(), text.size()};
    text_.append(text);
    if (slots_[index] == kNone) {
      slots_[index] = static_cast<std::uint32_t>(spans_.size());
      spans_.push_back(span);
    } else {
      spans_[slots_[index]] = span;  // a line rewritten again: its older text stays unread
    }
    ++changed_;
  }
  std::size_t changed() const { return changed_; }
  // One more line looked at; true once the stop was seen, and from then on.
  bool stopAt() {
    if (!stopped_ && looked_++ % kStopEvery == 0) stopped_ = stop_.stop_requested();
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // a line not rewritten (tables hold < 2^31 lines)

  const LineTable& lines_;
  std::stop_token stop_;
  std::vector<std::uint32_t> slots_;   // by line: its entry in spans_, or kNone; empty until a rewrite
  std::vector<LineTable::Span> spans_;  // the rewritten lines in text_
  std::string text_;
  std::size_t changed_ = 0;
  std::size_t looked_ = 0;
  bool stopped_ = false;
};

// The parent search of one sweep in ascending order: the parent of a line is the nearest line
// above it (index 1 or later) whose level is one less. The sweep reports every line after asking
// for its parent, so a query costs no walk back however far the parent lies.
class Parents {
 public:
  // Index of the parent of a line of `level`, or -1.
  LineIndex of(int level) const {
    const long long slot = static_cast<long long>(level) - 1 - kMinLevel;
    return slot >= 0 && static_cast<std::size_t>(slot) < last_.size() ? last_[static_cast<std::size_t>(slot)] : -1;
  }
  void saw(int level, std::size_t index) {
    const std::size_t slot = static_cast<std::size_t>(level - kMinLevel);
    if (slot >= last_.size()) last_.resize(slot + 1, -1);
    last_[slot] = static_cast<LineIndex>(index);
  }

 private:
  std::vector<LineIndex> last_;  // by level - kMinLevel: the latest line of that level
};

// Rewrites the CONT and CONC lines that follow line `at` in a row, each one level deeper than
// `level`; returns the index of the first line after them.
std::size_t rewriteContinuations(Writer& out, std::size_t at, int level, std::size_t last) {
  std::size_t next = at + 1;
  for (; next <= last; ++next) {
    if (out.stopAt()) return last + 1;
    const Cut c = cut(out[next]);
    if (LevelOf(c.line) != level + 1) break;
    if (c.is("CONT")) out.put(next, join({c.level, " CONT ", kContinuation}));
    else if (c.is("CONC")) out.put(next, join({c.level, " CONC ", kContinuation}));
    else break;
  }
  return next;
}

void givenNames(Writer& out, std::size_t last) {
  for (std::size_t i = 1; i <= last && !out.stopAt(); ++i) {
    const Cut c = cut(out[i]);
    if (c.is("NAME")) {
      const std::string_view surname = NthField(c.value(), "/", 2);
      out.put(i, join({c.level, " NAME ", kGivenName, "/", surname, "/"}));
    } else if (c.is("NPFX")) {
      out.put(i, join({c.level, " NPFX ", kPrefix}));
    } else if (c.is("GIVN")) {
      out.put(i, join({c.level, " GIVN ", kGivenName}));
    } else if (c.is("NICK")) {
      out.put(i, join({c.level, " NICK ", kGivenName}));
    } else if (c.is("SPFX")) {
      out.put(i, join({c.level, " SPFX ", kPrefix}));
    } else if (c.is("NSFX")) {
      out.put(i, join({c.level, " NSFX ", kSuffix}));
    } else if (c.is("_RUFNAME")) {
      out.put(i, join({c.level, " _RUFNAME ", kCallName}));
    }
  }
}

void surnames(Writer& out, std::size_t last) {
  for (std::size_t i = 1; i <= last && !out.stopAt(); ++i) {
    const Cut c = cut(out[i]);
    if (c.is("NAME")) {
      const std::string_view given = NthField(c.value(), "/", 1);
      out.put(i, join({c.level, " NAME ", given, "/", kSurname, "/"}));
    } else if (c.is("SURN")) {
      out.put(i, join({c.level, " SURN ", kSurnameTag}));
    }
  }
}

void dates(Writer& out, std::size_t last, std::optional<int> afterYear) {
  Parents parents;
  for (std::size_t i = 1; i <= last && !out.stopAt(); ++i) {
    const Cut c = cut(out[i]);
    const int level = LevelOf(c.line);
    if (c.is("DATE")) {
      bool rewrite = true;
      if (afterYear) {
        const std::optional<int> year = TrailingYear(c.value());
        rewrite = year && *year > *afterYear;
      }
      if (rewrite) {
        const LineIndex parent = parents.of(level);
        const bool period = parent >= 0 && IEquals(TagOf(out[static_cast<std::size_t>(parent)]), "EVEN");
        out.put(i, join({c.level, period ? kPeriodDate : kDate}));
      }
    }
    parents.saw(level, i);
  }
}

// Sweeps lines 1..last; where `rewrite` gives a new line (empty: none), stores it and rewrites
// the CONT and CONC lines under it, and goes on after them.
template <class Rewrite>
void sweepWithContinuations(Writer& out, std::size_t last, Rewrite rewrite) {
  for (std::size_t i = 1; i <= last && !out.stopAt();) {
    const Cut c = cut(out[i]);
    std::string rewritten = rewrite(c);
    if (rewritten.empty()) {
      ++i;
      continue;
    }
    const int level = LevelOf(c.line);
    out.put(i, std::move(rewritten));
    i = rewriteContinuations(out, i, level, last);
  }
}

void notes(Writer& out, std::size_t last) {
  sweepWithContinuations(out, last, [](const Cut& c) {
    std::string_view value;
    if (c.is("NOTE")) return isPointer(c.value()) ? std::string() : join({c.level, " NOTE ", kNoteText});
    // A note record keeps its identifier.
    if (noteRecord(c, value) && !isPointer(value)) return join({c.level, " ", c.tag, " NOTE ", kNoteText});
    return std::string();
  });
}

void occupations(Writer& out, std::size_t last) {
  sweepWithContinuations(out, last, [](const Cut& c) {
    return c.is("OCCU") ? join({c.level, " OCCU ", kOccupation}) : std::string();
  });
}

void files(Writer& out, std::size_t last) {
  Parents parents;
  for (std::size_t i = 1; i <= last && !out.stopAt(); ++i) {
    const Cut c = cut(out[i]);
    const int level = LevelOf(c.line);
    if (c.is("FILE")) {
      const LineIndex parent = parents.of(level);
      if (parent >= 0) {
        const std::string_view above = out[static_cast<std::size_t>(parent)];
        // A multimedia link ("1 OBJE") or a multimedia record ("0 @M1@ OBJE").
        if (IEquals(TagOf(above), "OBJE") || IEndsWith(TrimText(above), "OBJE")) out.put(i, join({c.level, kFile}));
      }
    }
    parents.saw(level, i);
  }
}

void contacts(Writer& out, std::size_t last) {
  for (std::size_t i = 1; i <= last && !out.stopAt(); ++i) {
    const Cut c = cut(out[i]);
    if (c.is("EMAIL")) out.put(i, join({c.level, kEmail}));
    else if (c.is("PHON")) out.put(i, join({c.level, kPhone}));
    else if (c.is("FAX")) out.put(i, join({c.level, kFax}));
    else if (c.is("WWW")) out.put(i, join({c.level, kWeb}));
  }
}

}  // namespace

std::optional<int> TrailingYear(std::string_view value) {
  std::string_view text = TrimText(value);
  if (IEndsWith(text, "B.C.") || IEndsWith(text, "BC")) return std::nullopt;
  auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  while (!text.empty() && !digit(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::size_t start = text.size();
  while (start > 0 && text.size() - start < 4 && digit(text[start - 1])) --start;
  int year = 0;
  for (std::size_t k = start; k < text.size(); ++k) year = year * 10 + (text[k] - '0');
  return year;
}

std::optional<Anonymised> AnonymisedCopy(const LineTable& lines, const AnonymiseOptions& options,
                                         std::stop_token stop) {
  Writer out(lines, stop);
  if (lines.size() >= 2) {
    const std::size_t last = lines.size() - 1;
    if (options.givenNames) givenNames(out, last);
    if (options.surnames) surnames(out, last);
    if (options.dates) dates(out, last, options.afterYear);
    if (options.notes) notes(out, last);
    if (options.occupation) occupations(out, last);
    if (options.files) files(out, last);
    if (options.contacts) contacts(out, last);
  }
  if (out.stopped()) return std::nullopt;
  if (out.changed() == 0) return Anonymised{lines, 0};
  // Every line goes into one new buffer, each followed by a line end, which no line of a table
  // holds (nor a rewrite made of its pieces), so the split gives the same lines: the table the
  // document takes holds no line apart, so reading, saving and letting it go later cost
  // what they cost after a load.
  std::size_t total = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) total += out[i].size() + 1;
  std::string buffer;
  buffer.reserve(total);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (out.stopAt()) return std::nullopt;
    buffer.append(out[i]);
    buffer.push_back('\n');
  }
  return Anonymised{LineTable::FromText(std::move(buffer)), out.changed()};
}

LineTable TakeAnonymised(Document& document, Anonymised made) {
  if (made.changed == 0) return {};
  // The document no longer stands for its file: only a save under a chosen name writes it.
  document.detachFromFile();
  std::swap(document.mutableLines(), made.lines);
  return std::move(made.lines);
}

}  // namespace vnt::tools
