#pragma once
// Language files: reading and writing one interface language (name, date, flag block, texts
// by number), the built-in languages, and making a language the current one. GUI thread only.
#include <QImage>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextTable.h"

namespace vnt {

// ---- Reading -------------------------------------------------------------------------------

// Bytes of a language file as valid UTF-8 without a byte-order mark.
std::string AsUtf8Text(std::string_view bytes);
// Lines of a file read as UTF-8: CR+LF, CR and LF, mixed, each end a line. Empty: no lines.
std::vector<std::string> SplitFileLines(std::string_view content);
// Lines of a language text held in memory. A text without any line end yields no lines.
std::vector<std::string> SplitTextLines(std::string_view text);

// A flag block as read: the size lines and the data lines joined without line ends.
struct FlagBlockText {
  int width = 0;
  int height = 0;
  std::string data;
};

// What the reading rules take from the lines of a language file.
struct LanguageFileContent {
  std::string name;                 // line 1 without its first "<" and first ">"
  std::map<int, std::string> texts;  // by number; a later line wins; "<CR>" already a line end
  double date = 0;                  // of the last date line, "-" removed (2023-08-05 -> 20230805)
  std::optional<FlagBlockText> flag;  // the last flag block
};
// Classifies every line (text line, date line, flag block, anything else ignored). A broken
// line never ends the reading: lines with a negative number and a flag block without its size
// lines are skipped.
LanguageFileContent ReadLanguageLines(const std::vector<std::string>& lines);

// The pieces of a text line: number (-1 when it has none that can be used) and text. The text
// runs from the first double quote to the last one on the line, so inner quotes survive.
struct TextLine {
  long long number = -1;
  std::string text;
};
std::optional<TextLine> ReadTextLine(std::string_view line);

// The picture a flag block stands for; null when its data make none (Decode or PictureErzeugen
// has reported why).
QImage FlagPictureOf(const FlagBlockText& flag);

// The date of the built-in German texts, as the date rule reads it; older files ask for an update.
inline constexpr double kReferenceLanguageDate = 20230805;

// ---- Writing -------------------------------------------------------------------------------

// The whole text of "language.txt" for the current language: name line, date line (today),
// empty line, flag block of LanguageFlag (or an empty line), empty line, one text line per
// entry of LanguageStrings with line breaks as "<CR>", and a final empty line.
std::string LanguageFileText();
// Same, with the date given as "YYYY-MM-DD"; `flagBlock` is the block text or empty.
std::string LanguageFileText(std::string_view name, std::string_view date,
                             std::string_view flagBlock, const std::vector<std::string>& texts);

// Where "language.txt" goes: the settings folder, else the program's folder, else the
// temporary folder, the first whose folder can be written; empty when none can.
std::string LanguageFileTarget();
inline constexpr const char* kLanguageFileName = "language.txt";

// Writes the current language to LanguageFileTarget() (atomically). No writable place: nothing
// happens. A failed write is reported with the location "Sprachwahl/SprachdateiSichern".
// The clipboard is not touched.
void SprachdateiSichern();

// ---- Built-in languages ---------------------------------------------------------------------

// One built-in interface language. Its complete language text (LF line ends, name without angle
// brackets, no flag block) is the German table for "Deutsch" and a resource file for the others.
struct BuiltInLanguage {
  std::string_view name;          // as in the name line; the Russian name begins with a Latin P
  std::string_view flagResource;  // "button_de" ...
  std::string_view code;          // ISO 639-1: names the text resource and Qt's own translation
  std::string text() const;
};
// The ten built-in languages. New built-in texts are added here.
const std::vector<BuiltInLanguage>& BuiltInLanguages();
// The built-in language of that name, letter case ignored; null when there is none.
const BuiltInLanguage* FindBuiltInLanguage(std::string_view name);
// The built-in German language text: the German texts dated 2023-08-05, text 499 ending in
// "(Stand 2019):".
std::string GermanLanguageText();
// The German texts overlaid with the texts of the built-in language `name` (letter case
// ignored), line breaks as the reader makes them; none when there is no such language.
std::optional<TextList> BuiltInLanguageTexts(std::string_view name);

// ---- Applying a language ---------------------------------------------------------------------

// The welcome document that replaces the open document after every language load.
struct WelcomeDocument {
  std::string text;                 // GEDCOMDatei (a found line-end pair replaced by CR)
  std::optional<std::string> lineEnd;  // new Zeilenende; none: keep the current one
  std::vector<std::string> lines;   // GEDCOMZeilen
};
// Text 420 with "<CR>" turned into the platform's line end, split at the first line end found
// (CR+LF, LF+CR, CR, LF in this order).
WelcomeDocument MakeWelcomeDocument(std::string_view welcomeText);

// A caption the loader gives a menu item or a main-window control: the item or control name,
// an index within a control array (-1 for none), the text number, and whether the text is the
// control's help tag rather than its caption.
struct CaptionText {
  std::string_view name;
  int index;
  int textNumber;
  bool helpTag;
};
// The menu items in the order they are captioned ("FileMenu" takes 406 on macOS, else 407),
// followed by "about" (388) and "HelpLanguageEditor" (623).
const std::vector<CaptionText>& MenuCaptionTexts();

// Makes a language current: resets the table to the German texts, reads the language file at
// `filePath` when it is given and exists, else the language text `text`, sets AktuelleSprache
// and LanguageFlag, offers to update an outdated file, re-captions the menus (and the main
// window while it is open) and replaces the document with the welcome text. Without any line
// the language chooser opens instead. What it asks of the windows is the installed services'
// `language` (core/Services.h). Failures go to Fehlerbehandlung
// ("VariablenUndMethoden/LoadLanguageProperties").
void LoadLanguageProperties(const std::string& filePath, const std::string& text);

// Loads the language file `file` as the interface language: the services' loadLanguageFile
// when a test installed one, else LoadLanguageProperties(file, "").
void LoadLanguageFile(const std::string& file);

}  // namespace vnt
