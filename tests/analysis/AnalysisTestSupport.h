#pragma once
// Small documents for the header check and the analysis run, and their findings as short texts.
#include <initializer_list>
#include <stop_token>
#include <string>
#include <vector>

#include "TestLines.h"
#include "checks/CheckContext.h"
#include "core/Findings.h"
#include "core/TextTable.h"
#include "document/LineTable.h"

namespace vnt::test {

inline const TextList& German() {
  static const TextList texts = [] {
    SetLanguages();
    return LanguageStrings();
  }();
  return texts;
}

inline std::string T(int n) { return German().at(static_cast<std::size_t>(n)); }
inline std::string T(int n, std::string_view v1, std::string_view v2 = {}) { return WithVars(T(n), v1, v2); }

// "<line> <message>" for errors, "N <line> <message>" for notes, "- <message>" for the closing
// kind; the area is added in brackets when it differs from `area`.
inline std::vector<std::string> Short(const std::vector<Finding>& findings, std::string_view area = {}) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    std::string text = f.category == FindingCategory::Note ? "N " : f.category == FindingCategory::None ? "- " : "";
    text += std::to_string(f.line) + " " + f.message;
    if (!area.empty() && f.area != area) text += " [" + f.area + "]";
    out.push_back(text);
  }
  return out;
}

using Texts = std::vector<std::string>;

// A check context over a small document.
struct HeaderRun {
  LineTable lines;
  FindingStore store;
  RunConfig config;
  std::stop_source stop;

  HeaderRun(std::initializer_list<std::string> text, bool by551 = true, int addendum = 0)
      : lines(Lines(text)), config{by551, addendum} {}
  CheckContext ctx() { return CheckContext(lines, config, German(), store, stop.get_token()); }
  Texts findings() const { return Short(store.all(), T(473)); }
};

}  // namespace vnt::test
