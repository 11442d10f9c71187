/*
 * Holds the numbered interface texts twice: a working table that is edited in place, and an
 * immutable snapshot that the lookups by number read. Handing out the working table for editing
 * sets a flag; the next request for the snapshot on the GUI thread sees the flag and publishes a
 * fresh copy, while other threads get the one published last. The helpers at the end fill
 * placeholders and line breaks into a text already fetched.
 */
#include "core/TextTable.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "core/ErrorHandler.h"
#include "core/TextOps.h"
#include "platform/Platform.h"

namespace vnt {

namespace {

struct TextState {
  TextList working = TextList(1001);  // filled with the built-in German texts by SetLanguages
  std::atomic<bool> changed{false};   // the working table was handed out since the last publish
  std::mutex mutex;                   // guards `published`
  // Must stay declared after `working`, which it copies when the state is built.
  TextSnapshot published = std::make_shared<const TextList>(working);
};

TextState& State() {
  static TextState state;
  return state;
}

}  // namespace

const TextList& LanguageStrings() { return State().working; }

TextList& EditLanguageStrings() {
  TextState& state = State();
  // Set before the caller has written anything. Fetch the table again for later edits: once a
  // publish has cleared the flag, writes through a kept reference do not set it.
  state.changed.store(true);
  return state.working;
}

void PublishLanguageStrings() {
  TextState& state = State();
  if (!platform::OnGuiThread()) return;
  auto snapshot = std::make_shared<const TextList>(state.working);
  state.changed.store(false);
  // The copy is made before locking, so readers wait only for the pointer swap; holders of the old
  // snapshot keep it alive.
  std::lock_guard lock(state.mutex);
  state.published = std::move(snapshot);
}

TextSnapshot CurrentTexts() {
  TextState& state = State();
  if (state.changed.load() && platform::OnGuiThread()) PublishLanguageStrings();
  std::lock_guard lock(state.mutex);
  return state.published;
}
TextList& GermanOriginalTexts() {
  static TextList copy;
  return copy;
}
std::string& AktuelleSprache() {
  // Until a language is loaded the built-in German texts are in force, and the name says so.
  static std::string name = "Deutsch";
  return name;
}
std::atomic<bool>& LanguageEditorOffen() {
  static std::atomic<bool> open{false};
  return open;
}

void CopyToGermanOriginalTexts() {
  try {
    // The trimming shortens the working table itself: once published, Text() throws for a number
    // behind the last filled entry, where TextOr() gives its fallback.
    TextList& table = EditLanguageStrings();
    while (!table.empty() && table.back().empty()) table.pop_back();
    GermanOriginalTexts() = table;
    PublishLanguageStrings();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/CopyToGermanOriginalTexts", &e, false);
  }
}

std::string Text(int n) {
  const TextSnapshot texts = CurrentTexts();
  if (n < 0 || static_cast<std::size_t>(n) >= texts->size())
    throw std::out_of_range("text number " + std::to_string(n) + " outside the text table");
  return (*texts)[static_cast<std::size_t>(n)];
}

std::string TextOr(int n, std::string_view fallback) {
  const TextSnapshot texts = CurrentTexts();
  if (n >= 0 && static_cast<std::size_t>(n) < texts->size() && !(*texts)[static_cast<std::size_t>(n)].empty())
    return (*texts)[static_cast<std::size_t>(n)];
  return std::string(fallback);
}

std::string WithVars(std::string text, std::string_view var1, std::string_view var2) {
  // Both places are taken from the text itself, so a "<VAR2>" inside var1 stays as written.
  const std::size_t at1 = text.find("<VAR1>");
  const std::size_t at2 = text.find("<VAR2>");
  // The later placeholder is replaced first, so the earlier position stays right. In "<VAR1> of
  // <VAR2>" the places are 0 and 10; filling 0 first would shift the second.
  if (at2 != std::string::npos && (at1 == std::string::npos || at2 > at1)) text.replace(at2, 6, var2);
  if (at1 != std::string::npos) text.replace(at1, 6, var1);
  if (at2 != std::string::npos && at1 != std::string::npos && at2 < at1) text.replace(at2, 6, var2);
  return text;
}

std::string WithLineBreaks(std::string text) { return ReplaceAll(text, "<CR>", platform::LineEnd()); }

}  // namespace vnt
