#define PCRE2_CODE_UNIT_WIDTH 8
#include "tools/SearchReplace.h"

#include <pcre2.h>

#include <utility>

#include "core/TextTable.h"

namespace vnt::tools {

namespace {

// Enough for any sound pattern on a GEDCOM line; a catastrophic one stops here.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
constexpr uint32_t kHeapLimitKb = 20'000;

std::string EngineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) return "error " + std::to_string(code);
  return reinterpret_cast<const char*>(buffer);
}

bool IsLimit(int code) {
  return code == PCRE2_ERROR_MATCHLIMIT || code == PCRE2_ERROR_DEPTHLIMIT || code == PCRE2_ERROR_HEAPLIMIT;
}

[[noreturn]] void ThrowEngineError(int code) { throw PatternError(EngineMessage(code), IsLimit(code)); }

// PCRE2 wants a pointer even for an empty text.
PCRE2_SPTR Bytes(std::string_view text) {
  return reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : "");
}

}  // namespace

struct Matcher::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_match_context* context = nullptr;
  std::string scratch;  // pcre2_substitute's output buffer, reused from line to line
  ~Impl() {
    if (context) pcre2_match_context_free(context);
    if (data) pcre2_match_data_free(data);
    if (code) pcre2_code_free(code);
  }
};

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
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // the interpreter runs where JIT is missing
  impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
  impl_->context = pcre2_match_context_create(nullptr);
  pcre2_set_match_limit(impl_->context, kMatchLimit);
  pcre2_set_depth_limit(impl_->context, kDepthLimit);
  pcre2_set_heap_limit(impl_->context, kHeapLimitKb);
}

Matcher::~Matcher() = default;

bool Matcher::contains(std::string_view line) const {
  const int rc = pcre2_match(impl_->code, Bytes(line), line.size(), 0, 0, impl_->data, impl_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) ThrowEngineError(rc);
  return true;
}

bool Matcher::replace(std::string_view line, std::string_view replacement, std::string& out) const {
  // Most lines do not match: test first, so only matching lines are copied.
  if (!contains(line)) return false;
  uint32_t flags = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_MATCHED;
  if (literal_) flags |= PCRE2_SUBSTITUTE_LITERAL;
  std::string& buffer = impl_->scratch;
  const std::size_t guess = line.size() + replacement.size() * 4 + 64;
  if (buffer.size() < guess) buffer.resize(guess);
  for (;;) {
    PCRE2_SIZE length = buffer.size();
    const int rc = pcre2_substitute(impl_->code, Bytes(line), line.size(), 0, flags, impl_->data,
                                    impl_->context, Bytes(replacement), replacement.size(),
                                    reinterpret_cast<PCRE2_UCHAR*>(buffer.data()), &length);
    if (rc == PCRE2_ERROR_NOMEMORY) {
      // `length` is the size needed; the first match has to be found again.
      buffer.resize(length + 1);
      flags &= ~PCRE2_SUBSTITUTE_MATCHED;
      continue;
    }
    if (rc < 0) ThrowEngineError(rc);
    // A string of its own length: a large replace-all keeps hundreds of thousands of them.
    out.assign(buffer.data(), length);
    return true;
  }
}

HitList ListHits(const LineTable& lines, const SearchOptions& options) {
  HitList result;
  if (options.search.empty()) {
    result.status = HitList::Status::EmptySearch;
    return result;
  }
  try {
    const Matcher matcher(options);
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (matcher.contains(lines[i])) result.lines.push_back(static_cast<LineIndex>(i));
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

ReplaceResult PlanReplaceAll(const LineTable& lines, const SearchOptions& options, std::string_view replacement) {
  ReplaceResult result;
  if (options.search.empty()) {
    // Replacing the empty text would put the replacement between every two characters.
    result.notices.push_back(Text(21));
    return result;
  }
  try {
    const Matcher matcher(options);
    std::string text;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (!matcher.replace(lines[i], replacement, text) || text == lines[i]) continue;
      result.pending.emplace_back(i, std::move(text));
    }
  } catch (const PatternError& error) {
    // Nothing is planned: the table stays as it was.
    result.pending.clear();
    std::string notice = Text(60);
    if (error.tooComplex()) notice += " (" + std::string(error.what()) + ")";
    result.notices.push_back(std::move(notice));
    result.notices.push_back(WithVars(Text(61), "0"));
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

ReplaceResult ReplaceAll(LineTable& lines, const SearchOptions& options, std::string_view replacement) {
  ReplaceResult result = PlanReplaceAll(lines, options, replacement);
  WriteReplacements(lines, result);
  return result;
}

}  // namespace vnt::tools
