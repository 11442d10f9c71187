// The preferences reader on any text: the input stands after the marker line, as the lines of a
// preferences file, and every line is applied to the settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vnt::fuzz::SetUpOnce();
  static const std::string marker = [] {
    const std::string text = vnt::PreferencesText();
    return text.substr(0, text.find_first_of("\r\n") + 1);
  }();
  std::string text = marker;
  text.append(reinterpret_cast<const char*>(data), size);
  if (!vnt::ApplyPreferencesText(text)) __builtin_trap();  // the marker is there: always read
  return 0;
}
