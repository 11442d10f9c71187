#include "core/Findings.h"

#include "core/ErrorHandler.h"
#include "core/WindowFlags.h"

namespace vnt {
namespace {

constexpr const char* kSeparator = "|#|";
constexpr const char* kLocation = "VariablenUndMethoden/MeldungHinzu";

// Held while a recorder writes into the registered store, so that it cannot go away meanwhile.
std::mutex currentStoreMutex;
FindingStore* currentStore = nullptr;

std::string_view TextFrom(const TextList& texts, int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= texts.size()) return {};
  return texts[static_cast<std::size_t>(n)];
}

}  // namespace

void FindingStore::add(Finding finding) {
  std::lock_guard lock(mutex_);
  findings_.push_back(std::move(finding));
}

std::size_t FindingStore::size() const {
  std::lock_guard lock(mutex_);
  return findings_.size();
}

std::vector<Finding> FindingStore::takeFrom(std::size_t from) const {
  std::lock_guard lock(mutex_);
  if (from >= findings_.size()) return {};
  return {findings_.begin() + static_cast<std::ptrdiff_t>(from), findings_.end()};
}

std::size_t FindingStore::count(FindingCategory category) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const Finding& finding : findings_)
    if (finding.category == category) ++n;
  return n;
}

void FindingStore::clear() {
  std::lock_guard lock(mutex_);
  findings_.clear();
}

std::string FindingText(const Finding& finding, const TextList& texts) {
  std::string text = finding.area;
  text += kSeparator;
  if (finding.category == FindingCategory::Error) text += TextFrom(texts, 63);
  if (finding.category == FindingCategory::Note) text += TextFrom(texts, 66);
  text += kSeparator;
  if (finding.line > 0) {
    text += '(';
    text += TextFrom(texts, 67);
    text += ' ';
    text += std::to_string(finding.line);
    text += ") ";
  }
  text += finding.message;
  return text;
}

std::string FindingText(const Finding& finding) { return FindingText(finding, LanguageStrings()); }

FindingCategory CategoryFromText(std::string_view category) {
  if (category.empty()) return FindingCategory::None;
  const TextList& texts = LanguageStrings();
  const std::string_view error = TextFrom(texts, 63);
  if (!error.empty() && category == error) return FindingCategory::Error;
  // A caller holding the German word while another language is loaded still means an error.
  const std::string_view germanError = TextFrom(GermanOriginalTexts(), 63);
  if (!germanError.empty() && category == germanError) return FindingCategory::Error;
  return FindingCategory::Note;
}

void MeldungHinzu(FindingStore& store, std::string_view area, std::string_view category, int line,
                  std::string_view text) {
  try {
    store.add(Finding{std::string(area), CategoryFromText(category), line > 0 ? line : 0, std::string(text)});
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), kLocation, &e, false);
  } catch (...) {
    ReportCurrentException(kLocation);
  }
}

void MeldungHinzu(std::string_view area, std::string_view category, int line, std::string_view text) {
  try {
    if (!AnalysefensterOffen.load()) return;
    std::lock_guard lock(currentStoreMutex);
    if (!currentStore) return;
    currentStore->add(Finding{std::string(area), CategoryFromText(category), line > 0 ? line : 0, std::string(text)});
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), kLocation, &e, false);
  } catch (...) {
    ReportCurrentException(kLocation);
  }
}

void SetCurrentFindingStore(FindingStore* store) {
  std::lock_guard lock(currentStoreMutex);
  currentStore = store;
}

FindingStore* CurrentFindingStore() {
  std::lock_guard lock(currentStoreMutex);
  return currentStore;
}

}  // namespace vnt
