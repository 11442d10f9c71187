// Every decoder on the input: the output is always well-formed UTF-8, and every mark of an
// undecodable byte stands on a U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "core/Ansel.h"
#include "core/Codepages.h"

namespace {

void checkOutput(const std::string& out, const vnt::BadByteOffsets& bad) {
  if (!vnt::IsWellFormedUtf8(out)) __builtin_trap();
  for (const std::size_t offset : bad)
    if (std::string_view(out).substr(offset, 3) != "\xEF\xBF\xBD") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const vnt::TextEncoding encoding : vnt::fuzz::AllEncodings()) {
    vnt::BadByteOffsets bad;
    checkOutput(vnt::ConvertToUtf8(bytes, encoding, &bad), bad);
    std::string inPlace(bytes);
    bad.clear();
    vnt::ConvertToUtf8InPlace(inPlace, encoding, &bad);
    checkOutput(inPlace, bad);
  }
  vnt::BadByteOffsets latin1;
  const std::string ansel = vnt::AnselToUtf8(bytes, {}, nullptr, &latin1);
  if (!vnt::IsWellFormedUtf8(ansel)) __builtin_trap();
  // Where bytes were read as ISO 8859-1: ascending, each at the start of a character.
  for (std::size_t k = 0; k < latin1.size(); ++k)
    if (latin1[k] >= ansel.size() || (k > 0 && latin1[k] <= latin1[k - 1]) ||
        (static_cast<unsigned char>(ansel[latin1[k]]) & 0xC0) == 0x80)
      __builtin_trap();
  std::string unified(bytes);
  vnt::BadByteOffsets none;
  vnt::UnifyLineEndsToCr(unified, &none);
  return 0;
}
