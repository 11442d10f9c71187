#define PCRE2_CODE_UNIT_WIDTH 8
#include "tools/SearchReplace.h"

#include <pcre2.h>

#include <algorithm>
#include <new>
#include <utility>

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

struct Matcher::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  pcre2_jit_stack* jitStack = nullptr;
  std::string scratch;  // pcre2_substitute's output buffer, reused from line to line
  // A replacement read as its bytes of text and the groups it names, to count the size of each
  // match's replacement from the group's ranges; `simple` false for a form not read here (the
  // engine then counts it).
  std::string template_;
  bool simple = false;
  std::size_t literalBytes = 0;
  std::vector<uint32_t> groups;
  void readTemplate(std::string_view replacement);
  ~Impl() {
    if (context) pcre2_match_context_free(context);
    if (jitStack) pcre2_jit_stack_free(jitStack);
    if (data) pcre2_match_data_free(data);
    if (code) pcre2_code_free(code);
  }
};

void Matcher::Impl::readTemplate(std::string_view replacement) {
  if (simple && template_ == replacement) return;
  template_ = replacement;
  simple = false;
  literalBytes = 0;
  groups.clear();
  uint32_t captures = 0;
  pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const auto isWord = [&](char c) { return isDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t i = 0;
  while (i < replacement.size()) {
    if (replacement[i] != '$') {
      ++literalBytes;
      ++i;
      continue;
    }
    ++i;
    if (i < replacement.size() && replacement[i] == '$') {
      ++literalBytes;
      ++i;
      continue;
    }
    const bool braced = i < replacement.size() && replacement[i] == '{';
    if (braced) ++i;
    const std::size_t first = i;
    if (i < replacement.size() && isDigit(replacement[i])) {
      while (i < replacement.size() && isDigit(replacement[i])) ++i;
    } else {
      while (i < replacement.size() && isWord(replacement[i])) ++i;
    }
    const std::string name(replacement.substr(first, i - first));
    if (name.empty() || name.size() > 32) return;
    if (braced) {
      if (i >= replacement.size() || replacement[i] != '}') return;
      ++i;
    }
    int group = -1;
    if (isDigit(name[0])) {
      if (!std::all_of(name.begin(), name.end(), isDigit)) return;
      group = std::stoi(name);
    } else {
      group = pcre2_substring_number_from_name(code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
    }
    if (group < 0 || static_cast<uint32_t>(group) > captures) return;  // the engine says what is wrong
    groups.push_back(static_cast<uint32_t>(group));
  }
  simple = true;
}

Matcher::Matcher(const SearchOptions& options) : impl_(std::make_unique<Impl>()), literal_(!options.regex) {
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (literal_) flags |= PCRE2_LITERAL | PCRE2_CASELESS;
  else flags |= PCRE2_MULTILINE | (options.ignoreCase ? PCRE2_CASELESS : 0);
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANY);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  impl_->code = pcre2_compile(Bytes(options.search), options.search.size(), flags, &error, &errorOffset,
                              compileContext);
  pcre2_compile_context_free(compileContext);
  if (!impl_->code) throw PatternError(EngineMessage(error), false);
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

int Matcher::match(std::string_view line, std::size_t start, std::uint32_t options) const {
  int rc = pcre2_match(impl_->code, Bytes(line), line.size(), start, options, impl_->data, impl_->context);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(impl_->code, Bytes(line), line.size(), start, options | PCRE2_NO_JIT, impl_->data,
                     impl_->context);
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
  std::size_t start = 0;
  std::uint32_t options = 0;
  std::size_t matches = 0;
  while (start <= line.size()) {
    // After an empty match the next may not be empty at the same place, but may start later: one
    // unanchored search, which the JIT runs (an anchored try runs in the interpreter, which reads
    // the whole line for its UTF-8 at every call).
    if (match(line, start, options) == PCRE2_ERROR_NOMATCH) break;
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(impl_->data);
    const std::size_t begin = vector[0];
    const std::size_t end = vector[1];
    // A \K in a lookbehind can end a match before its start: nothing to replace there.
    if (end < begin) throw PatternError(EngineMessage(PCRE2_ERROR_BADSUBSPATTERN), false);
    onMatch(begin, end);
    options = begin == end ? PCRE2_NOTEMPTY_ATSTART : 0;
    start = end;
    if (++matches % kLookEvery == 0 && look) look();
  }
  return matches > 0;
}

std::size_t Matcher::expand(std::string_view line, std::string_view replacement, bool make) const {
  constexpr std::uint32_t flags = PCRE2_SUBSTITUTE_MATCHED | PCRE2_SUBSTITUTE_REPLACEMENT_ONLY |
                                  PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  std::string& buffer = impl_->scratch;
  if (buffer.size() < replacement.size() + 64) buffer.resize(replacement.size() + 64);
  for (;;) {
    PCRE2_SIZE length = buffer.size();
    const int rc = pcre2_substitute(impl_->code, Bytes(line), line.size(), 0, flags, impl_->data, impl_->context,
                                    Bytes(replacement), replacement.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &length);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      // `length` is the size needed, with the closing zero. A size alone is not made: groups
      // repeated in the replacement can make one far larger than the result may be.
      if (!make) return length - 1;
      buffer.resize(length);
      continue;
    }
    if (rc < 0) ThrowEngineError(rc);
    return length;
  }
}

std::optional<std::uint64_t> Matcher::replacedSize(std::string_view line, std::string_view replacement,
                                                   const std::function<void()>& look) const {
  // Plain text and a replacement without "$" are inserted as they stand; the size of one with
  // groups is counted from their ranges, without reading their text.
  const bool asItStands = literal_ || replacement.find('$') == std::string_view::npos;
  if (!asItStands) impl_->readTemplate(replacement);
  std::uint64_t size = line.size();
  const bool matched = eachMatch(line, look, [&](std::size_t begin, std::size_t end) {
    size -= end - begin;
    if (asItStands) {
      size += replacement.size();
    } else if (impl_->simple) {
      const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(impl_->data);
      size += impl_->literalBytes;
      for (uint32_t group : impl_->groups)
        if (vector[2 * group] != PCRE2_UNSET && vector[2 * group + 1] > vector[2 * group])
          size += vector[2 * group + 1] - vector[2 * group];
    } else {
      size += expand(line, replacement, false);
    }
  });
  if (!matched) return std::nullopt;
  return size;
}

bool Matcher::replace(std::string_view line, std::string_view replacement, std::string& out,
                      const std::function<void()>& look) const {
  const bool asItStands = literal_ || replacement.find('$') == std::string_view::npos;
  const std::size_t before = out.size();
  std::size_t copied = 0;  // the end of the part of `line` in `out`
  const bool matched = eachMatch(line, look, [&](std::size_t begin, std::size_t end) {
    out.append(line.substr(copied, begin - copied));
    if (asItStands) out.append(replacement);
    else out.append(impl_->scratch.data(), expand(line, replacement, true));
    copied = end;
  });
  if (!matched) {
    out.resize(before);
    return false;
  }
  out.append(line.substr(copied));
  return true;
}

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
    // before a single line is made. The lines with a match and their new sizes are kept.
    std::vector<std::pair<std::size_t, std::uint64_t>> matched;
    std::uint64_t total = lines.size() > 0 ? lines[0].size() + 1 : 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if ((i - 1) % WorkLimit::kStretch == 0) look();
      work.read(lines[i].size());
      const std::optional<std::uint64_t> size = matcher.replacedSize(lines[i], replacement, look);
      if (size) matched.emplace_back(i, *size);
      total += (size ? *size : lines[i].size()) + 1;
      if (total > bounds.documentBytes) {
        result.tooLarge = true;
        result.notices.push_back(TooLargeNotice());
        if (options.regex) result.notices.push_back(WithVars(Text(61), "0"));
        return result;
      }
    }
    // Then the new lines, each made at its size.
    for (std::size_t k = 0; k < matched.size(); ++k) {
      if (k % WorkLimit::kStretch == 0) look();
      const auto [index, size] = matched[k];
      work.read(lines[index].size());
      std::string text;
      text.reserve(static_cast<std::size_t>(size));
      matcher.replace(lines[index], replacement, text, look);
      // Compared as the table will hold it: a line end in the replacement is a blank.
      if (HoldsLineEnd(text)) text = LineEndsAsBlanks(std::move(text));
      if (text == lines[index]) continue;
      result.pending.emplace_back(index, std::move(text));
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
  for (auto& [index, text] : plan.pending) lines.set(index, std::move(text));
  plan.pending.clear();
}

std::optional<LineTable> WrittenCopy(const LineTable& lines, ReplaceResult& plan, std::stop_token stop,
                                     const ReplaceBounds& bounds) {
  LineTable written = lines;
  if (plan.pending.empty()) return written;
  written.reserveEdits(plan.pending.size());
  std::size_t k = 0;
  for (auto& [index, text] : plan.pending) {
    if (k++ % WorkLimit::kStretch == 0) {
      if (bounds.onWrite) bounds.onWrite();
      if (stop.stop_requested()) return std::nullopt;
    }
    written.set(index, std::move(text));
  }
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
