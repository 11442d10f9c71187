#include "core/TextTable.h"

#include <stdexcept>

#include "core/ErrorHandler.h"
#include "core/TextOps.h"
#include "platform/Platform.h"

namespace vnt {

// Filled with the built-in German texts by SetLanguages (GermanTexts.cpp).
TextList& LanguageStrings() {
  static TextList table(1001);
  return table;
}
TextList& GermanOriginalTexts() {
  static TextList copy;
  return copy;
}
std::string& AktuelleSprache() {
  static std::string name = "English";
  return name;
}
bool& LanguageEditorOffen() {
  static bool open = false;
  return open;
}

void CopyToGermanOriginalTexts() {
  try {
    TextList& table = LanguageStrings();
    while (!table.empty() && table.back().empty()) table.pop_back();
    GermanOriginalTexts() = table;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/CopyToGermanOriginalTexts", &e, false);
  }
}

const std::string& Text(int n) {
  const TextList& table = LanguageStrings();
  if (n < 0 || static_cast<std::size_t>(n) >= table.size())
    throw std::out_of_range("text number " + std::to_string(n) + " outside the text table");
  return table[static_cast<std::size_t>(n)];
}

std::string WithVars(std::string text, std::string_view var1, std::string_view var2) {
  // Both places are taken from the text itself, so a "<VAR2>" inside var1 stays as written.
  const std::size_t at1 = text.find("<VAR1>");
  const std::size_t at2 = text.find("<VAR2>");
  if (at2 != std::string::npos && (at1 == std::string::npos || at2 > at1)) text.replace(at2, 6, var2);
  if (at1 != std::string::npos) text.replace(at1, 6, var1);
  if (at2 != std::string::npos && at1 != std::string::npos && at2 < at1) text.replace(at2, 6, var2);
  return text;
}

std::string WithLineBreaks(std::string text) { return ReplaceAll(text, "<CR>", platform::LineEnd()); }

}  // namespace vnt
