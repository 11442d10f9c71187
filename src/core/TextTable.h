#pragma once
// The table of interface texts by number.
//
// The GUI thread edits the working table (start-up, language loads, the language editor, tests);
// every other thread reads an immutable snapshot of it. A snapshot is published on the GUI thread
// whenever the working table may have changed, so a language loaded while an analysis runs never
// changes a text under a reader: a run keeps the snapshot it was made with, and the error handler
// reads the one published last.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The project's contact address: shown in the text asking users to send a file that made the
// program fail (text 43), and the address of error reports.
#define VNT_CONTACT_ADDRESS "support@varnolt.example"

namespace vnt {

inline constexpr const char* kContactAddress = VNT_CONTACT_ADDRESS;

// The built-in German texts fill the numbers 0 .. kGermanTextCount - 1, without a gap.
inline constexpr int kGermanTextCount = 700;

using TextList = std::vector<std::string>;
using TextSnapshot = std::shared_ptr<const TextList>;

// GUI thread only: the working table, entry n is text n of the current language, to read.
const TextList& LanguageStrings();
// GUI thread only: the working table to change. Taking it marks the table as changed; the next
// CurrentTexts() on the GUI thread publishes it (PublishLanguageStrings at the end of an edit).
TextList& EditLanguageStrings();
// Any thread: the texts as last published (on the GUI thread: the working table as it stands).
TextSnapshot CurrentTexts();
// GUI thread: publishes the working table now (the end of a language load or edit).
void PublishLanguageStrings();
TextList& GermanOriginalTexts();    // the built-in German texts, kept from start-up on
std::string& AktuelleSprache();     // name of the current language
std::atomic<bool>& LanguageEditorOffen();  // the language editor window is open

// Stores the built-in German texts into entries 0..665 of LanguageStrings (growing the table
// when it is shorter); leaves every other entry and property alone.
void SetLanguages();
// Built-in German text n exactly as SetLanguages stores it ("<CR>" marks included); empty
// outside 0..665.
std::string_view GermanText(int n);
// Cuts LanguageStrings after its last non-empty entry and copies it into GermanOriginalTexts.
void CopyToGermanOriginalTexts();

// Text n of the current language (any thread); throws std::out_of_range for a number outside the table.
std::string Text(int n);
// Text n, or `fallback` when the table has no text n (for loading and saving, which must not fail
// for want of a text).
std::string TextOr(int n, std::string_view fallback);
// `text` with its first "<VAR1>" (and first "<VAR2>") replaced.
std::string WithVars(std::string text, std::string_view var1, std::string_view var2 = {});
// `text` with every "<CR>" turned into the platform's line end, for showing it in a window.
std::string WithLineBreaks(std::string text);

}  // namespace vnt
