#define PCRE2_CODE_UNIT_WIDTH 8
#include "tools/SearchReplace.h"

#include <pcre2.h>

#include <algorithm>
#include <new>
#include <utility>

#include "core/TextOps.h"
#include "core/TextTable.h"
#include "platform/Platform.h"

namespace vnt::tools {

namespace {

// Enough for any sound pattern on a GEDCOM line; a catastrophic one stops here.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
constexpr uint32_t kHeapLimitKb = 20'000;
// The JIT's default stack (32 KB) ends a group under a repeat on lines of a few KB; this one grows
// as needed. A line that needs still more is matched by the interpreter under the limits above.
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 8 * 1024 * 1024;

std::string EngineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

bool IsLimit(int code) {
  return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT || code == PCRE2_ERROR_HEAPLIMIT ||
         code == PCRE2_ERROR_JIT_STACKLIMIT || code == PCRE2_ERROR_NOMEMORY;
}

// Every limit, the engine's and the run's, is one outcome with one message.
[[noreturn]] void ThrowLimit() { throw PatternError(EngineMessage(PCRE2_ERROR_MATCHLIMIT), true); }

[[noreturn]] void ThrowEngineError(int code) {
  if (IsLimit(code)) ThrowLimit();
  throw PatternError(EngineMessage(code), false);
}

// PCRE2 wants a pointer even for an empty text.
PCRE2_SPTR Bytes(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : "");
}

}  // namespace

// The size of a text as the table will hold it: a CR directly before an LF becomes one blank with
// it, every other line end one blank. Pieces are added in order, so a CR at the end of one and an
// LF at the start of the next are counted once.
struct HeldSize {
  std::uint64_t bytes = 0;
  bool afterCR = false;
  // Text of the line itself: the table's lines hold no line end.
  void addLineText(std::size_t size) {
    if (size == 0) return;
    bytes += size;
    afterCR = false;
  }
  struct Piece {
    std::size_t size = 0;
    std::size_t pairs = 0;  // CR LF inside the piece
    bool startsLF = false;
    bool endsCR = false;
    static Piece Of(std::string_view text) {
      Piece piece;
      piece.size = text.size();
      for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') ++piece.pairs;
      piece.startsLF = !text.empty() && text.front() == '\n';
      piece.endsCR = !text.empty() && text.back() == '\r';
      return piece;
    }
  };
  void add(const Piece& piece) {
    if (piece.size == 0) return;
    bytes += piece.size - piece.pairs - (afterCR && piece.startsLF ? 1 : 0);
    afterCR = piece.endsCR;
  }
};

struct Matcher::Impl {
  pcre2_code* code = nullptr;     // compiled for valid UTF-8, run by the JIT
  pcre2_code* lenient = nullptr;  // compiled for invalid UTF-8 too, made for the first line that needs it
  pcre2_code* active = nullptr;   // the one that matched the current line
  std::string pattern;
  std::uint32_t flags = 0;
  // No \G, no verb such as (*COMMIT) or (*SKIP) and no \K: where a search starts changes no match
  // past it, and every match starts where its try started.
  bool offsetFree = true;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jitStack = nullptr;
  std::string scratch;  // pcre2_substitute's output buffer, reused from line to line
  std::size_t substitutions = 0;
  // A replacement read once into its pieces: text, the groups and the mark it names. The size of
  // each match's replacement is counted from the groups' ranges, without asking the engine.
  struct Piece {
    enum class Kind { Text, Group, Mark } kind = Kind::Text;
    std::uint32_t group = 0;
    HeldSize::Piece text;
    // A name that several groups share ("(?J)"): its first group that is set.
    std::vector<std::uint32_t> sameName;
  };
  std::string template_;
  bool templateLiteral = false;
  bool templateRead = false;
  std::vector<Piece> pieces;
  void readTemplate(std::string_view replacement, bool literal);
  void addReplacement(HeldSize& size) const;
  pcre2_code* lenientCode();
  int run(std::string_view line, std::size_t start, std::uint32_t options) const;
  ~Impl() {
    if (context) pcre2_match_context_free(context);
    if (jitStack) pcre2_jit_stack_free(jitStack);
    if (data) pcre2_match_data_free(data);
    if (lenient) pcre2_code_free(lenient);
    if (code) pcre2_code_free(code);
  }
};

namespace {

// The replacement syntax the engine reads (without its extended forms): "$$", "$n", "${n}",
// "$name", "${name}" and "$*MARK" / "${*MARK}". Everything else after "$" it rejects, as it does a
// group the pattern does not have; both are thrown here, before any line is matched.
[[noreturn]] void ThrowBadReplacement(int code) { throw PatternError(EngineMessage(code), false); }

}  // namespace

void Matcher::Impl::readTemplate(std::string_view replacement, bool literal) {
  if (templateRead && templateLiteral == literal && template_ == replacement) return;
  templateRead = false;
  template_ = replacement;
  templateLiteral = literal;
  pieces.clear();
  if (literal || replacement.find('$') == std::string_view::npos) {
    pieces.push_back({Piece::Kind::Text, 0, HeldSize::Piece::Of(replacement), {}});
    templateRead = true;
    return;
  }
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isWord = [&](char c) { return isDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::string text;
  const auto endText = [&] {
    if (text.empty()) return;
    pieces.push_back({Piece::Kind::Text, 0, HeldSize::Piece::Of(text), {}});
    text.clear();
  };
  std::size_t i = 0;
  while (i < replacement.size()) {
    if (replacement[i] != '$') {
      text.push_back(replacement[i++]);
      continue;
    }
    ++i;
    if (i < replacement.size() && replacement[i] == '$') {
      text.push_back('$');
      ++i;
      continue;
    }
    const bool braced = i < replacement.size() && replacement[i] == '{';
    if (braced) ++i;
    const bool star = i < replacement.size() && replacement[i] == '*';
    if (star) ++i;
    const std::size_t first = i;
    Piece piece;
    if (!star && i < replacement.size() && isDigit(replacement[i])) {
      // However many digits: a number past the pattern's groups is no group, never an overflow.
      std::uint64_t group = 0;
      for (; i < replacement.size() && isDigit(replacement[i]); ++i) {
        group = group * 10 + static_cast<std::uint64_t>(replacement[i] - '0');
        if (group > captures) ThrowBadReplacement(PCRE2_ERROR_NOSUBSTRING);
      }
      piece.kind = Piece::Kind::Group;
      piece.group = static_cast<std::uint32_t>(group);
    } else {
      while (i < replacement.size() && isWord(replacement[i])) ++i;
      const std::string name(replacement.substr(first, i - first));
      if (name.empty() || name.size() > 32) ThrowBadReplacement(PCRE2_ERROR_BADREPLACEMENT);
      if (star) {
        if (name != "MARK") ThrowBadReplacement(PCRE2_ERROR_BADREPLACEMENT);
        piece.kind = Piece::Kind::Mark;
      } else {
        PCRE2_SPTR firstEntry = nullptr;
        PCRE2_SPTR lastEntry = nullptr;
        const int entrySize = pcre2_substring_nametable_scan(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()),
                                                             &firstEntry, &lastEntry);
        if (entrySize < 0) ThrowBadReplacement(entrySize);
        piece.kind = Piece::Kind::Group;
        // An entry of the name table: the group's number in two bytes, high byte first, then its name.
        for (PCRE2_SPTR entry = firstEntry; entry <= lastEntry; entry += entrySize)
          piece.sameName.push_back(static_cast<std::uint32_t>(entry[0] << 8 | entry[1]));
        piece.group = piece.sameName.front();
        if (piece.sameName.size() == 1) piece.sameName.clear();
      }
    }
    if (braced) {
      if (i >= replacement.size() || replacement[i] != '}') ThrowBadReplacement(PCRE2_ERROR_BADREPLACEMENT);
      ++i;
    }
    endText();
    pieces.push_back(piece);
  }
  endText();
  templateRead = true;
}

void Matcher::Impl::addReplacement(HeldSize& size) const {
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
  for (const Piece& piece : pieces) {
    switch (piece.kind) {
      case Piece::Kind::Text: size.add(piece.text); break;
      case Piece::Kind::Group: {
        std::uint32_t group = piece.group;
        for (const std::uint32_t same : piece.sameName) {
          group = same;
          if (vector[2 * same] != PCRE2_UNSET) break;
        }
        const PCRE2_SIZE begin = vector[2 * group];
        const PCRE2_SIZE end = vector[2 * group + 1];
        if (begin != PCRE2_UNSET && end > begin) size.addLineText(end - begin);
        break;
      }
      case Piece::Kind::Mark:
        // A mark's name, its length in the code unit before it.
        if (const PCRE2_SPTR mark = pcre2_get_mark(data))
          size.add(HeldSize::Piece::Of({reinterpret_cast<const char*>(mark), mark[-1]}));
        break;
    }
  }
}

pcre2_code* Matcher::Impl::lenientCode() {
  if (lenient) return lenient;
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  if (!compileContext) throw std::bad_alloc();
  pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANY);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  lenient = pcre2_compile(Bytes(pattern), pattern.size(), flags | PCRE2_MATCH_INVALID_UTF, &error, &errorOffset,
                          compileContext);
  pcre2_compile_context_free(compileContext);
  if (!lenient) throw PatternError(EngineMessage(error), false);
  return lenient;
}

int Matcher::Impl::run(std::string_view line, std::size_t start, std::uint32_t options) const {
  int rc = pcre2_match(active, Bytes(line), line.size(), start, options, data, context);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(active, Bytes(line), line.size(), start, options | PCRE2_NO_JIT, data, context);
  return rc;
}

Matcher::Matcher(const SearchOptions& options) : impl_(std::make_unique<Impl>()), literal_(!options.regex) {
  // Without PCRE2_MATCH_INVALID_UTF: with it the JIT lets \W, \S, \D and the like skip every
  // character beyond ASCII ("M\Wller" misses "Müller"). The lines are valid UTF-8; one that is
  // not is matched by a second form that reads invalid bytes as no character.
  // \C (one byte, whatever the character) is refused: a match could end inside a character, and
  // its replacement would leave half a character in the line.
  uint32_t flags = PCRE2_UTF;
  if (literal_) flags |= PCRE2_LITERAL | PCRE2_CASELESS;
  else flags |= PCRE2_MULTILINE | PCRE2_NEVER_BACKSLASH_C | (options.ignoreCase ? PCRE2_CASELESS : 0);
  impl_->pattern = options.search;
  impl_->flags = flags;
  impl_->offsetFree = literal_ || (options.search.find("\\G") == std::string::npos &&
                                   options.search.find("(*") == std::string::npos &&
                                   options.search.find("\\K") == std::string::npos);
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  if (!compileContext) throw std::bad_alloc();
  pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANY);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  impl_->code = pcre2_compile(Bytes(options.search), options.search.size(), flags, &error, &errorOffset,
                              compileContext);
  pcre2_compile_context_free(compileContext);
  if (!impl_->code) throw PatternError(EngineMessage(error), false);
  impl_->active = impl_->code;
  impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  impl_->context = pcre2_match_context_create(nullptr);
  if (!impl_->data || !impl_->context) throw std::bad_alloc();
  pcre2_set_match_limit(impl_->context, kMatchLimit);
  pcre2_set_depth_limit(impl_->context, kDepthLimit);
  pcre2_set_heap_limit(impl_->context, kHeapLimitKb);
  // The interpreter runs where the JIT is missing.
  if (pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0) {
    impl_->jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
    if (impl_->jitStack) pcre2_jit_stack_assign(impl_->context, nullptr, impl_->jitStack);
  }
}

Matcher::~Matcher() = default;

int Matcher::match(std::string_view line, std::size_t start, std::uint32_t options, bool sameLine) const {
  // The first call on a line has the engine check its UTF-8 once; the calls after it on the same
  // line skip the check, which would read the rest of the line each time.
  if (sameLine) {
    options |= PCRE2_NO_UTF_CHECK;
  } else {
    impl_->active = impl_->code;
  }
  int rc = impl_->run(line, start, options);
  if (!sameLine && rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) {
    impl_->active = impl_->lenientCode();
    rc = impl_->run(line, start, options);
  }
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) ThrowEngineError(rc);
  return rc;
}

bool Matcher::contains(std::string_view line) const { return match(line) != PCRE2_ERROR_NOMATCH; }

bool Matcher::find(std::string_view line, std::size_t& offset, std::size_t& length) const {
  if (match(line) == PCRE2_ERROR_NOMATCH) return false;
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(impl_->data);
  offset = vector[0];
  // A \K in a lookbehind can end a match before its start.
  length = vector[1] >= vector[0] ? vector[1] - vector[0] : 0;
  return true;
}

template <typename OnMatch>
bool Matcher::eachMatch(std::string_view line, const std::function<void()>& look, OnMatch&& onMatch) const {
  // As the engine's global replacement: after an empty match where the search started, a
  // non-empty one anchored there, and if there is none, the search goes on one character further
  // (a CR LF is one). An empty match after the start of its search (a \K can put it there) is
  // searched for again from where it is, and only that one, found a second time, is followed by
  // the anchored try. Where nothing in the pattern reads where a search starts, the match found
  // further on by an unanchored try is the one a search from the next character finds, so that
  // one try does it all, and the JIT runs it (an anchored one runs in the interpreter).
  constexpr PCRE2_SIZE kNone = PCRE2_UNSET;
  std::size_t start = 0;
  std::uint32_t retry = 0;  // the options of the next try: none, or only a non-empty match at `start`
  PCRE2_SIZE lastBegin = kNone, lastEnd = kNone, lastStart = kNone;
  std::size_t matches = 0;
  for (bool sameLine = false;; sameLine = true) {
    const int rc = match(line, start, retry, sameLine);
    // The second compiled form (a line with an invalid byte) takes the engine's way too: its
    // unanchored try misses an empty match at the end behind an invalid byte.
    const bool unanchoredRetry = impl_->offsetFree && impl_->active == impl_->code;
    if (rc == PCRE2_ERROR_NOMATCH) {
      if (retry == 0 || unanchoredRetry || start >= line.size()) break;
      // One character on, as the engine steps: a CR LF is one, and a byte with the continuation
      // bytes after it, on an invalid one too.
      if (line[start] == '\r' && start + 1 < line.size() && line[start + 1] == '\n') start += 2;
      else
        for (++start; start < line.size() && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80;) ++start;
      retry = 0;
      continue;
    }
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(impl_->data);
    const std::size_t begin = vector[0];
    const std::size_t end = vector[1];
    // A \K can end a match before its start or start it before the search: nothing to replace there.
    if (end < begin || begin < start) throw PatternError(EngineMessage(PCRE2_ERROR_BADSUBSPATTERN), false);
    if (begin == lastBegin && end == lastEnd) {
      // The empty match found again from where it is: now the anchored try for a non-empty one.
      if (begin == end && lastStart != start) {
        retry = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        lastStart = start;
        continue;
      }
      throw PatternError(EngineMessage(PCRE2_ERROR_INTERNAL_DUPMATCH), false);
    }
    onMatch(begin, end);
    lastBegin = begin;
    lastEnd = end;
    lastStart = start;
    if (begin != end) retry = 0;
    else if (unanchoredRetry) retry = PCRE2_NOTEMPTY_ATSTART;
    else retry = begin == start ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    start = end;
    if (++matches % kLookEvery == 0 && look) look();
  }
  return matches > 0;
}

std::size_t Matcher::expand(std::string_view line, std::string_view replacement) const {
  // A group that took no part in the match (as in "(Dr\. )?") is inserted as nothing, not refused.
  constexpr std::uint32_t flags = PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                                  PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
  std::string& buffer = impl_->scratch;
  if (buffer.size() < replacement.size() + 64) buffer.resize(replacement.size() + 64);
  for (;;) {
    PCRE2_SIZE length = buffer.size();
    ++impl_->substitutions;
    const int rc = pcre2_substitute(impl_->active, Bytes(line), line.size(), 0, flags, impl_->data, impl_->context,
                                    Bytes(replacement), replacement.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &length);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      // `length` is the size needed, with the closing zero.
      buffer.resize(length);
      continue;
    }
    if (rc < 0) ThrowEngineError(rc);
    return length;
  }
}

std::optional<std::uint64_t> Matcher::replacedSize(std::string_view line, std::string_view replacement,
                                                   const std::function<void()>& look) const {
  impl_->readTemplate(replacement, literal_);
  HeldSize size;
  std::size_t copied = 0;  // the end of the part of `line` counted
  const bool matched = eachMatch(line, look, [&](std::size_t begin, std::size_t end) {
    size.addLineText(begin - copied);
    impl_->addReplacement(size);
    copied = end;
  });
  if (!matched) return std::nullopt;
  size.addLineText(line.size() - copied);
  return size.bytes;
}

bool Matcher::replace(std::string_view line, std::string_view replacement, std::string& out,
                      const std::function<void()>& look) const {
  impl_->readTemplate(replacement, literal_);
  const bool asItStands = impl_->pieces.size() == 1 && impl_->pieces[0].kind == Impl::Piece::Kind::Text &&
                          (literal_ || replacement.find('$') == std::string_view::npos);
  const std::size_t before = out.size();
  std::size_t copied = 0;  // the end of the part of `line` in `out`
  const bool matched = eachMatch(line, look, [&](std::size_t begin, std::size_t end) {
    out.append(line.substr(copied, begin - copied));
    if (asItStands) out.append(replacement);
    else out.append(impl_->scratch.data(), expand(line, replacement));
    copied = end;
  });
  if (!matched) {
    out.resize(before);
    return false;
  }
  out.append(line.substr(copied));
  return true;
}

std::size_t Matcher::engineSubstitutions() const { return impl_->substitutions; }

void WorkLimit::begin() { start_ = platform::ThreadCpuTime(); }

void WorkLimit::end() {
  left_ -= platform::ThreadCpuTime() - start_;
  if (left_ <= std::chrono::nanoseconds::zero()) ThrowLimit();
}

std::string LimitNotice() { return Text(670); }

LineHit FindNextHit(const LineTable& lines, const Matcher& matcher, std::int64_t from, std::stop_token stop,
                    WorkBudget workLimit) {
  WorkLimit work(workLimit);
  const std::size_t last = lines.size();
  for (auto first = static_cast<std::size_t>(std::max<std::int64_t>(from, 0)); first < last;
       first += WorkLimit::kStretch) {
    if (stop.stop_requested()) {
      LineHit stopped;
      stopped.stopped = true;
      return stopped;
    }
    LineHit hit;
    work.begin();
    for (std::size_t i = first; i < std::min(last, first + WorkLimit::kStretch); ++i) {
      work.read(lines[i].size());
      if (matcher.find(lines[i], hit.offset, hit.length)) {
        hit.line = static_cast<std::int64_t>(i);
        return hit;  // found within the limit
      }
    }
    work.end();
  }
  return {};
}

HitList ListHits(const LineTable& lines, const SearchOptions& options, WorkBudget workLimit,
                 std::stop_token stop) {
  HitList result;
  if (options.search.empty()) {
    result.status = HitList::Status::EmptySearch;
    return result;
  }
  try {
    const Matcher matcher(options);
    WorkLimit work(workLimit);
    for (std::size_t first = 0; first < lines.size(); first += WorkLimit::kStretch) {
      if (stop.stop_requested()) {
        result.status = HitList::Status::Stopped;
        result.lines.clear();
        return result;
      }
      work.begin();
      for (std::size_t i = first; i < std::min(lines.size(), first + WorkLimit::kStretch); ++i) {
        work.read(lines[i].size());
        if (matcher.contains(lines[i])) result.lines.push_back(static_cast<LineIndex>(i));
      }
      work.end();
    }
  } catch (const PatternError& error) {
    result.status = HitList::Status::BadPattern;
    result.lines.clear();
    result.error = error.what();
    result.tooComplex = error.tooComplex();
  }
  return result;
}

std::string HitCountLabel(std::size_t hits) {
  if (hits == 0) return Text(58);
  return std::to_string(hits) + " " + Text(57);
}

std::string TooLargeNotice() { return Text(684); }

namespace {
// A requested stop, thrown by a look inside the run and caught at its top.
struct RunStopped {};
}  // namespace

ReplaceResult PlanReplaceAll(const LineTable& lines, const SearchOptions& options, std::string_view replacement,
                             WorkBudget workLimit, std::stop_token stop, const ReplaceBounds& bounds) {
  ReplaceResult result;
  if (options.search.empty()) {
    // Replacing the empty text would put the replacement between every two characters.
    result.notices.push_back(Text(21));
    return result;
  }
  try {
    const Matcher matcher(options);
    WorkLimit work(workLimit);
    const std::function<void()> look = [&] {
      if (bounds.onLook) bounds.onLook();
      if (stop.stop_requested()) throw RunStopped{};
      work.lap();
    };
    work.begin();
    // First the size of the result, counted without making it: one past the bound is refused
    // before a single line is made. The lines with a match are kept, and what their new texts
    // take together.
    std::vector<std::uint32_t> matched;
    std::uint64_t matchedBytes = 0;
    std::uint64_t total = lines.size() > 0 ? lines[0].size() + 1 : 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if ((i - 1) % WorkLimit::kStretch == 0) look();
      work.read(lines[i].size());
      const std::optional<std::uint64_t> size = matcher.replacedSize(lines[i], replacement, look);
      if (size) {
        matched.push_back(static_cast<std::uint32_t>(i));
        matchedBytes += *size;
      }
      total += (size ? *size : lines[i].size()) + 1;
      if (total > bounds.documentBytes) {
        result.tooLarge = true;
        result.notices.push_back(TooLargeNotice());
        if (options.regex) result.notices.push_back(WithVars(Text(61), "0"));
        return result;
      }
    }
    // Then the new lines, one after another in one buffer of the size counted: no line takes an
    // allocation of its own, and a written copy takes the buffer as it stands.
    LineTable::TextChanges& pending = result.pending;
    pending.reserve(matched.size(), static_cast<std::size_t>(matchedBytes));
    std::string& text = pending.text();
    for (std::size_t k = 0; k < matched.size(); ++k) {
      if (k % WorkLimit::kStretch == 0) look();
      const std::size_t index = matched[k];
      work.read(lines[index].size());
      const std::size_t begin = text.size();
      if (!matcher.replace(lines[index], replacement, text, look)) continue;
      // Compared as the document will hold it: a line end in the replacement is a blank, and the
      // leading white space goes as at the load (the table's rebuild would drop it anyway).
      if (HoldsLineEnd(std::string_view(text).substr(begin))) {
        std::string blanked = LineEndsAsBlanks(text.substr(begin));
        text.resize(begin);
        text += blanked;
      }
      const std::string_view made = std::string_view(text).substr(begin);
      text.erase(begin, made.size() - TrimLeft(made).size());
      if (std::string_view(text).substr(begin) == lines[index]) pending.cut();
      else pending.add(index);
    }
    work.end();
  } catch (const RunStopped&) {
    result.pending.clear();
    result.stopped = true;
    return result;
  } catch (const PatternError& error) {
    // Nothing is planned: the table stays as it was. A valid pattern that only reached a limit
    // is not called faulty; the count follows as after every regular expression.
    result.pending.clear();
    result.notices.push_back(error.tooComplex() ? LimitNotice() : Text(60));
    if (options.regex || !error.tooComplex()) result.notices.push_back(WithVars(Text(61), "0"));
    return result;
  }
  result.changedLines = result.pending.size();
  if (options.regex) result.notices.push_back(WithVars(Text(61), std::to_string(result.changedLines)));
  return result;
}

void WriteReplacements(LineTable& lines, ReplaceResult& plan) {
  if (plan.pending.empty()) return;
  lines.reserveEdits(plan.pending.size());
  for (std::size_t k = 0; k < plan.pending.size(); ++k) lines.set(plan.pending.index(k), std::string(plan.pending.at(k)));
  plan.pending.clear();
}

std::optional<LineTable> WrittenCopy(const LineTable& lines, ReplaceResult& plan, std::stop_token stop,
                                     const ReplaceBounds& bounds) {
  std::optional<LineTable> written = lines.writtenCopy(plan.pending, WorkLimit::kStretch, [&] {
    if (bounds.onWrite) bounds.onWrite();
    return !stop.stop_requested();
  });
  // What the copy did not take goes here, on the worker, so the thread that takes the plan frees
  // nothing that grows with it.
  plan.pending.clear();
  return written;
}

ReplaceResult ReplaceAll(LineTable& lines, const SearchOptions& options, std::string_view replacement,
                         WorkBudget workLimit, const ReplaceBounds& bounds) {
  ReplaceResult result = PlanReplaceAll(lines, options, replacement, workLimit, {}, bounds);
  WriteReplacements(lines, result);
  return result;
}

}  // namespace vnt::tools
