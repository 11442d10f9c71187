// Compiles a search term into a PCRE2 pattern and runs it over the lines one by one, reporting a
// match as bytes that can then be converted to UTF-16 units. The code unit width must be defined
// before pcre2.h is included, as it selects the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "ui/main/LineSearch.h"

#include <pcre2.h>

namespace vnt::mainwin {

struct LineMatcher::Impl {
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  // Also runs when the constructor throws, with `data` and perhaps `code` still null.
  ~Impl() {
    if (data) pcre2_match_data_free(data);
    if (code) pcre2_code_free(code);
  }
};

LineMatcher::LineMatcher(std::string_view term, Mode mode, bool ignoreCase)
    : impl_(std::make_unique<Impl>()) {
  // Tolerance for invalid UTF-8 covers the searched lines only; an invalid term fails to compile,
  // even as plain text.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (mode == Mode::Plain) options |= PCRE2_LITERAL | PCRE2_CASELESS;
  else if (ignoreCase) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(term.data()), term.size(), options,
                              &error, &errorOffset, nullptr);
  if (!impl_->code) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(error, buffer, sizeof buffer);
    throw BadPattern(reinterpret_cast<const char*>(buffer));
  }
  pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE);  // falls back to the interpreter when absent
  impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
}

LineMatcher::~LineMatcher() = default;

// Each call writes into the shared match data, so one matcher must not be used by two threads at
// once.
bool LineMatcher::Match(std::string_view line, std::size_t* offset, std::size_t* length) const {
  const int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0,
                             0, impl_->data, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  if (rc < 0) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(rc, buffer, sizeof buffer);
    throw BadPattern(reinterpret_cast<const char*>(buffer));
  }
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(impl_->data);
  if (offset) *offset = vector[0];
  // A pattern using \K in a lookahead can report a start beyond its end; the length is then 0
  // instead of wrapping around.
  if (length) *length = vector[1] >= vector[0] ? vector[1] - vector[0] : 0;
  return true;
}

std::int64_t FindLine(const LineTable& lines, const LineMatcher& matcher, std::int64_t from,
                      const std::function<bool()>& keepGoing) {
  const auto n = static_cast<std::int64_t>(lines.size());
  if (from < 0) from = 0;
  for (std::int64_t i = from; i < n; ++i) {
    // Asks at line indexes divisible by 16384, but not at the starting line.
    if (keepGoing && (i & 0x3FFF) == 0 && i != from && !keepGoing()) return -1;
    if (matcher.Match(lines[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

void ByteRangeToUtf16(std::string_view line, std::size_t offset, std::size_t length, int* start,
                      int* count) {
  // UTF-16 units of a UTF-8 byte range: one per lead byte, two for four-byte sequences.
  auto units = [&](std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to && i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      // Continuation bytes add nothing. In "aé😀" the emoji is at byte 3 with length 4, giving
      // start 2 and count 2.
      if ((c & 0xC0) != 0x80) n += (c >= 0xF0 && c <= 0xF4) ? 2 : 1;
    }
    return n;
  };
  *start = units(0, offset);
  *count = units(offset, offset + length);
}

}  // namespace vnt::mainwin
