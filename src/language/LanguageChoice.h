#pragma once
// What the language chooser shows and decides, without its window: the ten built-in rows, the
// further translations in the settings folder, the apply button's caption, the language text
// behind a row and the steps of making the chosen language the current one. GUI thread only.
#include <QDateTime>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vnt::language {

// A built-in row of the chooser: label (column 1), language name (the name line of its
// built-in text), flag picture name and translation credit (column 2).
struct BuiltInRow {
  std::string_view label;
  std::string_view name;
  std::string_view flag;
  std::string_view credit;
};
// The ten built-in rows in the chooser's order (German, Turkish, English, ... Russian).
const std::vector<BuiltInRow>& BuiltInRows();

// The built-in row whose language name equals `current`, letter case ignored; -1 for none.
int BuiltInRowOf(std::string_view current);

// The end of a further translation's file name, compared ignoring case.
inline constexpr std::string_view kLanguageFileSuffix = " - language.txt";

// A further translation found in the settings folder.
struct LanguageFileEntry {
  std::string name;    // the file's name, "<language> - language.txt"
  std::string path;    // full path
  QDateTime modified;
};
// The files of `folder` (aliases resolved) whose names end in kLanguageFileSuffix, in the
// order the folder lists them. A missing folder, or a file in its place, gives none.
std::vector<LanguageFileEntry> ListLanguageFiles(const std::string& folder);

// The modification time as column 2 shows it: medium date and medium time of the user's locale.
std::string MediumDateTime(const QDateTime& time);

// The apply button's caption for a row's label: the text after the first "(" up to the next
// "(" or ")"; without it, the label before its first " -" (the whole label when it has none).
std::string CaptionOfLabel(std::string_view label);

// The language text behind a chooser row: the built-in text for rows 0..9, else the whole
// content of every file in `folder` whose name equals `label` (letter case ignored), the last
// one listed winning. `unreadable` is called for each such file that cannot be opened.
// Empty: there is nothing to load.
std::string LanguageTextOfRow(int row, std::string_view label, const std::string& folder,
                              const std::function<void()>& unreadable);

enum class ChoiceOutcome {
  NothingToLoad,  // no language text: nothing changed
  Kept,           // the user kept the changed document: nothing changed
  Applied         // the language is loaded and stored as "language.txt"
};

// Makes `text` (a whole language text) the current language under the name `caption`: asks
// before the document is replaced, closes the language's windows when the name differs from
// AktuelleSprache (letter case ignored), stops the document's work (each through the installed
// services, core/Services.h), then loads the text with LoadLanguageProperties (which replaces
// the document with the welcome text) and stores it with SprachdateiSichern.
ChoiceOutcome ApplyLanguage(const std::string& caption, const std::string& text);

}  // namespace vnt::language
