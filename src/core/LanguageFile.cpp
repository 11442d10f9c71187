/*
 * Turns language files and the built-in languages into the program's table of numbered texts, and
 * writes the current texts back in the same line format. Input is split into lines,
 * ReadLanguageLines sorts them into name, date, flag and numbered texts, and
 * LoadLanguageProperties lays these over a German base. The table from EditLanguageStrings, the
 * language name and the flag are state shared with the rest of the program. PublishLanguageStrings
 * has to run after the table is complete and before the hooks that show the new texts. Reader and
 * writer depend on each other's layout, so a change to one needs the same change in the other.
 */
#include "core/LanguageFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/ErrorHandler.h"
#include "core/FlagPicture.h"
#include "core/Services.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "platform/Platform.h"

// The language texts are compiled into this static library: their resource must be registered
// by name, from outside any namespace.
static void initLanguageResources() {
  // The initialiser of a static local runs once, on the first call, so callers may call this as
  // often as they like.
  static const bool registered = [] {
    Q_INIT_RESOURCE(languages);
    return true;
  }();
  (void)registered;
}

namespace vnt {

namespace {

// Every "<CR>", in any letter case, becomes the platform's line end.
std::string crMarksToLineEnds(std::string_view text) { return ReplaceAll(text, "<CR>", platform::LineEnd(), true); }

// Every line end (CR+LF, CR or LF) becomes "<CR>": a text line holds one line of the file.
std::string lineEndsToCrMarks(std::string_view text) { return ReplaceLineEnds(text, "<CR>"); }

// Cuts toward zero: 22.9 gives 22, -3.7 gives -3, and 1e12 gives the largest int. The limits are
// tested before the cast because casting a double outside int's range is undefined behaviour.
int clampToInt(double value) {
  if (std::isnan(value)) return 0;
  value = std::trunc(value);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// The number after the first two characters of a flag block's size line ("W:22").
int sizeLineValue(std::string_view line) {
  // The length test matters because substr(2) throws on a line shorter than two characters.
  return clampToInt(Val(TrimText(line.size() > 2 ? line.substr(2) : std::string_view{})));
}

// Lays the texts over the table without resizing it: numbers outside the table are dropped, and
// entries the content does not mention keep what they held. The German fallback rests on this.
void applyTexts(const LanguageFileContent& content, TextList& table) {
  for (const auto& [number, text] : content.texts)
    if (number >= 0 && static_cast<std::size_t>(number) < table.size())
      table[static_cast<std::size_t>(number)] = text;
}

}  // namespace

// Drops a leading byte order mark, which would otherwise become part of the language name on the
// first line. The round trip through QString replaces invalid UTF-8 with replacement characters,
// so later code gets valid UTF-8.
std::string AsUtf8Text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
}

// ---- Reading ---------------------------------------------------------------------------------

std::vector<std::string> SplitFileLines(std::string_view content) {
  // "a\r\n\nb" gives "a", "" and "b": empty lines in the middle are kept.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at < content.size(); ++at) {
    if (content[at] != '\r' && content[at] != '\n') continue;
    lines.emplace_back(content.substr(start, at - start));
    // Steps over the LF of a CR+LF pair, so that the pair ends one line instead of adding an empty
    // one.
    if (content[at] == '\r' && at + 1 < content.size() && content[at + 1] == '\n') ++at;
    start = at + 1;
  }
  // Keeps a last line that has no line end; content that closes with a line end gets no extra
  // empty line.
  if (start < content.size()) lines.emplace_back(content.substr(start));
  return lines;
}

// "Deutsch" alone gives an empty list, "Deutsch\n" gives one line. LoadLanguageProperties takes
// the empty list as the sign to show the language chooser.
std::vector<std::string> SplitTextLines(std::string_view text) {
  // A text without a line end is no language; mixed line ends are split like a file's.
  if (text.find_first_of("\r\n") == std::string_view::npos) return {};
  return SplitFileLines(text);
}

// Takes a line such as LanguageStrings(5)="Open" apart into 5 and Open. A line without the key or
// without ")=" is no text line and gives nullopt, so the caller can try its other line kinds.
std::optional<TextLine> ReadTextLine(std::string_view line) {
  const std::size_t key = IFind(line, "languagestrings(");
  if (key == std::string_view::npos || !IContains(line, ")=")) return std::nullopt;
  TextLine result;
  // 16 is the length of "languagestrings(", so the number is read from just behind the bracket.
  const double number = Val(TrimText(line.substr(key + 16)));
  // The range is tested before the cast, since a double too large for long long must not be cast.
  // The -1 marks a number that ReadLanguageLines drops.
  result.number = number < 0 || number > 1e15 ? -1 : static_cast<long long>(number);
  const std::size_t first = line.find('"');
  if (first != std::string_view::npos) {
    // Searching from the end lets a text hold quotes without escaping: "say "yes" now" keeps its
    // inner pair. If the line has a single quote, last equals first and the text runs to the end
    // of the line.
    const std::size_t last = line.rfind('"');
    result.text = last > first ? std::string(line.substr(first + 1, last - first - 1))
                               : std::string(line.substr(first + 1));
  }
  result.text = crMarksToLineEnds(result.text);
  return result;
}

// The first line gives the name, and each line is then tried as text, date or flag block; other
// lines are ignored. Where a text number, date or flag block occurs twice, the later one wins.
LanguageFileContent ReadLanguageLines(const std::vector<std::string>& lines) {
  LanguageFileContent content;
  if (lines.empty()) return content;
  content.name = lines.front();
  // The angle brackets are optional: "<English>" and "English" give the same name.
  // LanguageFileText writes them, GermanLanguageText does not.
  if (auto at = content.name.find('<'); at != std::string::npos) content.name.erase(at, 1);
  if (auto at = content.name.find('>'); at != std::string::npos) content.name.erase(at, 1);

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (auto textLine = ReadTextLine(line)) {
      // The upper limit keeps the cast to int from changing the number, so 2147483648 is dropped
      // instead of landing on another key.
      if (textLine->number >= 0 && textLine->number <= std::numeric_limits<int>::max())
        content.texts[static_cast<int>(textLine->number)] = std::move(textLine->text);
      continue;
    }
    // The 14 characters of the key and the hyphens are removed, so "LanguageDate: 2023-08-05"
    // becomes 20230805. In this form a later date is the larger number, and dates can be compared
    // with a plain less-than.
    if (const std::size_t key = IFind(line, "languagedate: "); key != std::string::npos) {
      std::string value = line;
      value.erase(key, 14);
      value.erase(std::remove(value.begin(), value.end(), '-'), value.end());
      content.date = Val(TrimText(value));
      continue;
    }
    if (IContains(line, "<beginn data>")) {
      // Line i + 1 holds the width and i + 2 the height, so both must exist before they are read.
      if (i + 2 >= lines.size()) continue;  // no size lines: not a flag block
      FlagBlockText flag;
      flag.width = sizeLineValue(lines[i + 1]);
      flag.height = sizeLineValue(lines[i + 2]);
      std::size_t j = i + 3;
      // The data lines are joined without separators up to the end line. If there is none, the
      // data runs to the last line and the outer loop ends as well.
      for (; j < lines.size() && !IEquals(lines[j], "<ende data>"); ++j) flag.data += lines[j];
      content.flag = std::move(flag);
      i = j;  // reading goes on after the end line
    }
  }
  return content;
}

// A text that cannot be decoded gives a null image. Empty data is not treated as broken and still
// goes to PictureErzeugen with the block's size.
QImage FlagPictureOf(const FlagBlockText& flag) {
  const std::optional<MemoryBlock> block = Decode(flag.data);
  // Decode has reported a broken flag text already; no second report for the picture.
  if (!block && !flag.data.empty()) return {};
  return PictureErzeugen(block, flag.width, flag.height);
}

// ---- Writing ---------------------------------------------------------------------------------

std::string LanguageFileText(std::string_view name, std::string_view date,
                             std::string_view flagBlock, const std::vector<std::string>& texts) {
  // Writes the layout that ReadLanguageLines takes apart: name, date, flag block, then one line
  // for each text, numbered by its position. Quotes inside a text stay as they are, because the
  // reader goes by the first and last quote of the line.
  const std::string lineEnd = platform::LineEnd();
  std::string file;
  file += "<" + std::string(name) + ">" + lineEnd;
  file += "LanguageDate: " + std::string(date) + lineEnd;
  file += lineEnd;
  file += std::string(flagBlock) + lineEnd;
  file += lineEnd;
  for (std::size_t n = 0; n < texts.size(); ++n) {
    // The line end goes in front of each text but the first; the two added after the loop close
    // the last text and leave an empty line.
    if (n > 0) file += lineEnd;
    file += "LanguageStrings(" + std::to_string(n) + ")=\"" + lineEndsToCrMarks(texts[n]) + "\"";
  }
  file += lineEnd + lineEnd;
  return file;
}

// Collects the current language, flag and texts and stamps them with today's date, which a later
// load compares with kReferenceLanguageDate.
std::string LanguageFileText() {
  const std::string date = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
  const std::string flagBlock = FlagBlockOf(LanguageFlag());
  return LanguageFileText(AktuelleSprache(), date, flagBlock, LanguageStrings());
}

// Tries the settings, program and temporary folders in this order and returns the path in the
// first one that can be written, or an empty string if none can.
std::string LanguageFileTarget() {
  // Writing the language file is what makes the settings folder.
  QDir().mkpath(QString::fromStdString(platform::SettingsFolder()));
  const std::string folders[] = {platform::SettingsFolder(), platform::ProgramFolder(),
                                 platform::TemporaryFolder()};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const QFileInfo dir(QString::fromStdString(folder));
    if (!dir.isDir() || !dir.isWritable()) continue;
    const QString path = QDir(dir.absoluteFilePath()).filePath(kLanguageFileName);
    const QFileInfo file(path);
    // A file that does not exist yet is fine, as the folder is writable; an existing
    // write-protected one sends the search on to the next folder.
    if (file.exists() && !file.isWritable()) continue;
    return path.toStdString();
  }
  return {};
}

// With no writable folder nothing is saved and nothing reported. Exceptions are caught here, so
// that a failed save does not land in the catch blocks of LoadLanguageProperties and skip
// publishing the texts.
void SprachdateiSichern() {
  try {
    const std::string target = LanguageFileTarget();
    if (target.empty()) return;
    // WriteFileAtomically returns the reason of a failure; an empty string means the file was
    // written.
    if (const std::string reason = platform::WriteFileAtomically(target, LanguageFileText()); !reason.empty())
      throw std::runtime_error(target + ": " + reason);
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "Sprachwahl/SprachdateiSichern", &e, false);
  } catch (...) {
    ReportCurrentException("Sprachwahl/SprachdateiSichern");
  }
}

// ---- Built-in languages ------------------------------------------------------------------------

std::string GermanLanguageText() {
  // Builds German in the language file format, so that it goes through the same reader as the
  // other languages. The texts go in as GermanText gives them, with breaks as "<CR>" marks; a raw
  // line end would cut a text off.
  std::string text = "Deutsch\nLanguageDate: 2023-08-05\n\n";
  for (int n = 0; n < kGermanTextCount; ++n) {
    std::string german(GermanText(n));
    // The built-in German language still carries the older list date of the GEDCOM-L programs.
    if (n == 499) german = ReplaceAll(german, "(Stand 2021):", "(Stand 2019):");
    text += "LanguageStrings(" + std::to_string(n) + ")=\"" + german + "\"\n";
  }
  return text;
}

// German is built from the program's own table, the others come from the resource, which must be
// registered before it is read. A failed read gives an empty text and so no lines, which leaves
// BuiltInLanguageTexts with plain German.
std::string BuiltInLanguage::text() const {
  if (code == "de") return GermanLanguageText();
  initLanguageResources();
  return platform::ReadWholeFile(":/languages/" + std::string(code) + ".txt").value_or(std::string());
}

const std::vector<BuiltInLanguage>& BuiltInLanguages() {
  // Static, because FindBuiltInLanguage hands out pointers into this list that must outlive the
  // call.
  static const std::vector<BuiltInLanguage> languages = {
      {"Deutsch", "button_de", "de"},
      {"Türk", "button_tr", "tr"},
      {"English", "button_us", "en"},
      {"Español", "button_es", "es"},
      {"Français", "button_fr", "fr"},
      {"Italiano", "button_it", "it"},
      {"Nederlands", "button_nl", "nl"},
      {"Polski", "button_pl", "pl"},
      {"Português", "button_pt", "pt"},
      {"P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "button_ru", "ru"},  // Latin P
  };
  return languages;
}

// Works on its own copy, German first and the language's texts over it, so the shared table stays
// untouched. An unknown name gives nullopt.
std::optional<TextList> BuiltInLanguageTexts(std::string_view name) {
  const BuiltInLanguage* language = FindBuiltInLanguage(name);
  if (!language) return std::nullopt;
  TextList texts(kGermanTextCount);
  for (int n = 0; n < kGermanTextCount; ++n) texts[static_cast<std::size_t>(n)] = crMarksToLineEnds(std::string(GermanText(n)));
  applyTexts(ReadLanguageLines(SplitTextLines(language->text())), texts);
  return texts;
}

const BuiltInLanguage* FindBuiltInLanguage(std::string_view name) {
  // Compared as QString because ignoring case must also work beyond ASCII: "TÜRK" finds "Türk".
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  for (const BuiltInLanguage& language : BuiltInLanguages()) {
    const QString candidate =
        QString::fromUtf8(language.name.data(), static_cast<qsizetype>(language.name.size()));
    if (wanted.compare(candidate, Qt::CaseInsensitive) == 0) return &language;
  }
  return nullptr;
}

// ---- Applying a language ---------------------------------------------------------------------

WelcomeDocument MakeWelcomeDocument(std::string_view welcomeText) {
  // Splits the welcome text by the first kind of line end found. "a\r\nb" gives the lines "a" and
  // "b", the text "a\rb", and "\r\n" remembered in lineEnd.
  WelcomeDocument document;
  document.text = crMarksToLineEnds(welcomeText);
  std::string separator;
  // The two-character ends must come first; otherwise the "\r" in "\r\n" would match alone and
  // leave a "\n" at the start of the next line.
  for (std::string_view lineEnd : {"\r\n", "\n\r", "\r", "\n"}) {
    if (document.text.find(lineEnd) != std::string::npos) {
      document.lineEnd = std::string(lineEnd);
      separator = lineEnd.size() == 2 ? "\r" : std::string(lineEnd);
      if (lineEnd.size() == 2) document.text = ReplaceAll(document.text, lineEnd, "\r");
      break;
    }
  }
  // Without this return the loop below would never end, since an empty separator is found at every
  // position and start would not move on.
  if (separator.empty()) {
    document.lines.push_back(document.text);
    return document;
  }
  std::size_t start = 0;
  for (std::size_t at = document.text.find(separator); at != std::string::npos;
       at = document.text.find(separator, start)) {
    document.lines.push_back(document.text.substr(start, at - start));
    start = at + separator.size();
  }
  // The rest is added even when empty, so a text that closes with a line end gets an empty last
  // line, unlike in SplitFileLines.
  document.lines.push_back(document.text.substr(start));
  return document;
}

// Pairs menu names with text numbers instead of finished captions, so the list stays valid when
// the language changes.
const std::vector<CaptionText>& MenuCaptionTexts() {
#ifdef Q_OS_MACOS
  constexpr int fileMenuText = 406;  // "Ablage"
#else
  constexpr int fileMenuText = 407;  // "Datei"
#endif
  static const std::vector<CaptionText> captions = {
      {"FileMenu", -1, fileMenuText, false},
      {"Ablageoeffnen", -1, 409, false},
      {"AblageNeuladen", -1, 562, false},
      {"AblageSichern", -1, 410, false},
      {"AblageSichernals", -1, 411, false},
      {"FileQuit", -1, 412, false},
      {"EditMenu", -1, 408, false},
      {"BearbeitenSuchen", -1, 19, false},
      {"BearbeitenWeitersuchen", -1, 413, false},
      {"EditCut", -1, 414, false},
      {"EditCopy", -1, 415, false},
      {"EditPaste", -1, 416, false},
      {"EditClear", -1, 417, false},
      {"EditSelectAll", -1, 418, false},
      {"BearbeitenEinstellungen", -1, 199, false},
      {"HilfeMenu", -1, 386, false},
      {"Language", -1, 421, false},
      {"about", -1, 388, false},
      {"HelpLanguageEditor", -1, 623, false},
  };
  return captions;
}

// An existing file takes precedence over the text argument. An exception ends the load at the
// point where it arose: it is reported, and the steps after it, such as publishing, do not run.
void LoadLanguageProperties(const std::string& filePath, const std::string& text) {
  try {
    // Held for the whole call because hooks refers into it.
    const auto installed = services();
    const LanguageHooks& hooks = installed->language;

    // Every text the language does not give stays German.
    TextList& table = EditLanguageStrings();
    if (!GermanOriginalTexts().empty()) {
      table = GermanOriginalTexts();
    } else {
      // The table gets its full size first, as applyTexts writes only to entries that exist.
      table.assign(kGermanTextCount, {});
      SetLanguages();
    }

    std::vector<std::string> lines;
    const QString path = QString::fromStdString(filePath);
    if (!filePath.empty() && QFileInfo(path).isFile()) {
      std::string reason;
      const std::optional<std::string> content = platform::ReadWholeFile(filePath, &reason);
      if (!content) throw std::runtime_error(filePath + ": " + reason);
      lines = SplitFileLines(AsUtf8Text(*content));
    } else {
      lines = SplitTextLines(AsUtf8Text(text));
    }

    if (lines.empty()) {
      // The steps after this block still run, so the table is published and the menus are
      // captioned even when no language was given.
      if (hooks.showLanguageChooser) hooks.showLanguageChooser();
    } else {
      const LanguageFileContent content = ReadLanguageLines(lines);
      AktuelleSprache() = content.name;
      applyTexts(content, table);
      if (content.flag) LanguageFlag() = FlagPictureOf(*content.flag);

      // A built-in text handed over as it is has nothing newer to be renewed from: no question.
      const BuiltInLanguage* own = FindBuiltInLanguage(content.name);
      // Compares lines rather than raw text, so a different kind of line end does not make a
      // built-in text look changed.
      const bool isBuiltInText = own && lines == SplitTextLines(own->text());
      // The hook comes last in the condition, so the user is asked only when the date is too old,
      // the text is not the built-in one and a hook is set.
      if (content.date < kReferenceLanguageDate && !isBuiltInText && hooks.askUpdateLanguageFile &&
          hooks.askUpdateLanguageFile()) {
        // A built-in language is renewed from its built-in text; a translation of the user's
        // own has no newer text and is kept as loaded, only written again.
        if (const BuiltInLanguage* builtIn = FindBuiltInLanguage(AktuelleSprache())) {
          // Resets the table before the built-in texts go in, so that nothing from the outdated
          // file remains under them.
          SetLanguages();
          applyTexts(ReadLanguageLines(SplitTextLines(builtIn->text())), table);
        }
        SprachdateiSichern();
      }
    }

    // From here on the new texts are what every thread reads.
    PublishLanguageStrings();
    // For a built-in language the program's own flag replaces one read from the file; other
    // languages keep the file's flag.
    if (const BuiltInLanguage* builtIn = FindBuiltInLanguage(AktuelleSprache()))
      LanguageFlag() = BuiltInLanguageFlag(builtIn->flagResource);
    if (hooks.languageApplied) hooks.languageApplied();
    if (hooks.recaptionMenus) hooks.recaptionMenus();

    // Text 420 is the welcome text; it is fetched after publishing, so that it comes in the new
    // language.
    const WelcomeDocument welcome = MakeWelcomeDocument(Text(420));
    if (hooks.setWelcomeDocument) hooks.setWelcomeDocument(welcome);

    // The main window's captions and record table are touched only while it is open;
    // languageLoaded comes last, when the other hooks are done.
    if (Window1Open) {
      if (hooks.recaptionMainWindow) hooks.recaptionMainWindow();
      if (hooks.rebuildRecordTable) hooks.rebuildRecordTable();
    }
    if (hooks.languageLoaded) hooks.languageLoaded();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/LoadLanguageProperties", &e, false);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/LoadLanguageProperties");
  }
}

// An installed hook takes over the whole load. Otherwise the empty text means that a missing file
// yields no lines and leads to the language chooser.
void LoadLanguageFile(const std::string& file) {
  const auto installed = services();
  if (installed->language.loadLanguageFile)
    installed->language.loadLanguageFile(file);
  else
    LoadLanguageProperties(file, "");
}

}  // namespace vnt
