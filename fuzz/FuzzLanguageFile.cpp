// The language-file reader on any bytes: split into lines, classified, texts and flag block read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "core/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const vnt::LanguageFileContent content = vnt::ReadLanguageLines(vnt::SplitFileLines(bytes));
  (void)content;
  (void)vnt::ReadLanguageLines(vnt::SplitTextLines(bytes));
  (void)vnt::MakeWelcomeDocument(bytes);
  return 0;
}
