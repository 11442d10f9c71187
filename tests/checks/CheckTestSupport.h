#pragma once
// A small document, a run context over it, and its findings as "E|N <line> <message>" texts.
#include <initializer_list>
#include <stop_token>
#include <string>
#include <vector>

#include "checks/CheckContext.h"
#include "core/Findings.h"
#include "core/TextTable.h"
#include "document/LineTable.h"

namespace vnt::test {

inline const TextList& GermanTexts() {
  static const TextList texts = [] {
    SetLanguages();
    return LanguageStrings();
  }();
  return texts;
}

struct CheckRun {
  LineTable lines;
  FindingStore store;
  RunConfig config{true, 0};
  std::stop_source stop;

  explicit CheckRun(std::initializer_list<const char*> text, bool by551 = true, int addendum = 0) {
    for (const char* line : text) lines.append(line);
    config = RunConfig{by551, addendum};
  }
  CheckContext ctx() const {
    return CheckContext(lines, config, GermanTexts(), const_cast<FindingStore&>(store), stop.get_token());
  }
  std::vector<std::string> findings(const char* expectedArea = "A") const {
    std::vector<std::string> out;
    for (const Finding& f : store.all()) {
      std::string text = f.category == FindingCategory::Note ? "N " : "E ";
      text += std::to_string(f.line) + " " + f.message;
      if (expectedArea && f.area != expectedArea) text += " [area " + f.area + "]";
      out.push_back(text);
    }
    return out;
  }
};

using Texts = std::vector<std::string>;

// "E <line> <message>": the error of text `text` as the German texts make it, in the form of
// CheckRun::findings.
inline std::string ErrorAt(int line, int text, std::string_view var1 = {}, std::string_view var2 = {}) {
  return "E " + std::to_string(line) + " " + WithVars(GermanTexts().at(static_cast<std::size_t>(text)), var1, var2);
}

}  // namespace vnt::test
