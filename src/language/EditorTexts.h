#pragma once
// The language editor without its window: the rows of its translation list, applying them to
// the running program, the language files it writes and reads, the language names it accepts
// and the folder its files go to. GUI thread only.
#include <QImage>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextTable.h"

namespace vnt::language {

// Row n holds the translation of text n on one line, each line break written as "<CR>".
using Rows = std::vector<std::string>;

// The file of the current language and the ending of a named translation's file.
inline constexpr const char* kCurrentLanguageFile = "language.txt";
inline constexpr const char* kNamedLanguageFileEnding = " - language.txt";

// The list as the editor opens it: one row per German text, holding the running language's
// text where that is not empty and the German text elsewhere. Texts numbered beyond the German
// table get no row.
Rows RowsOfLanguage(const TextList& german, const TextList& current);

// A row counts as untranslated when it is empty, or, while the program does not run in German
// ("deutsch", any case), when it equals its German text ignoring case.
bool IsUntranslated(std::string_view row, std::string_view german, std::string_view currentLanguage);

// The first row from `from` on whose translation contains `text` ignoring case; -1 for none.
// An empty text is contained in every row.
int FindRow(const Rows& rows, std::string_view text, int from);

// The text table the rows make: one entry per row, "<CR>" turned into line ends.
TextList AppliedTexts(const Rows& rows);

// The flag a translation without a picture gets: 22 x 15, white shown as transparent.
QImage BlankFlag();

// The applying step: the rows become the running texts and `flag` (BlankFlag() when null) the
// current language's flag. The name of the language stays. Failures go to Fehlerbehandlung.
void SpracheUmstellen(const Rows& rows, const QImage& flag);

// A translation as the editor holds it: the name as typed, the flag block text, the rows.
struct Translation {
  std::string name;
  std::string flagText;
  Rows rows;
};

// The whole language file of a translation, dated `date` ("YYYY-MM-DD").
std::string TranslationFileText(const Translation& translation, std::string_view date);
// Today's local date as a language file writes it.
std::string TodayText();

// A language file read into the editor: the rows start as the German texts, and the file's
// texts replace those of their numbers (numbers without a row are skipped). Its flag block
// gives the flag text and, where its data make one, the picture.
struct OpenedTranslation {
  Translation translation;
  QImage flag;
};
OpenedTranslation ReadTranslation(std::string_view bytes, const TextList& german);

// A language name checked for use in a file name: blanks around it trimmed; empty names and
// names holding "/", "\", NUL or beginning with "." are refused, and `refusal` says why.
struct CheckedName {
  std::string name;
  std::string refusal;
  bool accepted() const { return refusal.empty(); }
};
CheckedName CheckLanguageName(std::string_view typed);

// Where the editor's language files go: the program's folder when "VNT.pref" lies there (the
// temporary folder, after notice 609, when the program's folder cannot be written), otherwise
// the settings folder "VNT", the folder the language chooser lists, made when missing.
struct LanguageFolders {
  std::string program;
  std::string settings;
  std::string temporary;
};
LanguageFolders CurrentLanguageFolders();
// The file of that name in the language-file folder, existing or not; none after a failure
// (reported as "LanguageEditor/GetLanguageFilePath") or without a temporary folder.
std::optional<std::string> GetLanguageFilePath(const std::string& fileName, const LanguageFolders& folders);

// Writes a language file as a whole; a failure is shown as notice 28 with the file and the
// reason, and the old file stays as it was. True when written.
bool WriteLanguageFile(const std::string& path, std::string_view text);

// The apply command: checks the name, writes "language.txt", applies the translation with
// `flag`, then writes "<name> - language.txt" with the same text. Stops at a refused name, a
// missing folder or a failed write, each but the folder's with a notice.
enum class ApplyOutcome {
  NothingDone,  // nothing written, nothing applied
  Applied,      // "language.txt" written and the translation applied; the named file not written
  Stored,       // both files written and the translation applied
};
ApplyOutcome ApplyTranslation(const Translation& translation, const QImage& flag,
                              const LanguageFolders& folders, std::string_view date);

}  // namespace vnt::language
