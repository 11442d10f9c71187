/*
 * Supplies the rows of a language list, from a fixed table and from a folder, and makes a chosen
 * language the running one. Row numbers inside the table lead to a built-in text, higher ones to
 * files looked up by label. LanguageTextOfRow yields a text and CaptionOfLabel a name, the two
 * things ApplyLanguage takes; an empty text means there is nothing to load. Names are compared
 * through QString, so letter case is ignored beyond ASCII too.
 */
#include "language/LanguageChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "core/LanguageFile.h"
#include "core/Services.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "platform/Platform.h"

namespace vnt::language {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool sameName(std::string_view a, std::string_view b) { return q(a).compare(q(b), Qt::CaseInsensitive) == 0; }

// The items of a folder in its own listing order, links followed to what they name.
QFileInfoList folderItems(const std::string& folder) {
  const QFileInfo info(q(folder));
  if (folder.empty() || !info.isDir()) return {};
  return QDir(info.absoluteFilePath())
      .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

}  // namespace

// The position here is the row number LanguageTextOfRow expects, and the bracketed part of each
// label equals the name, so CaptionOfLabel yields a name that BuiltInRowOf finds again. The French
// literal is split because the "a" after \xA7 would be read as another hex digit.
const std::vector<BuiltInRow>& BuiltInRows() {
  // The names are those of the built-in texts' name lines; the Russian one begins with a Latin P.
  static const std::vector<BuiltInRow> rows = {
      {"DE (Deutsch)", "Deutsch", "button_de", "Varnolt team (original texts)"},
      {"TR (T\xC3\xBCrk)", "T\xC3\xBCrk", "button_tr", "Varnolt team"},
      {"EN (English)", "English", "button_us", "Varnolt team"},
      {"ES (Espa\xC3\xB1ol)", "Espa\xC3\xB1ol", "button_es", "machine translation"},
      {"FR (Fran\xC3\xA7" "ais)", "Fran\xC3\xA7" "ais", "button_fr", "Varnolt team"},
      {"IT (Italiano)", "Italiano", "button_it", "machine translation"},
      {"NL (Nederlands)", "Nederlands", "button_nl", "Varnolt team"},
      {"PL (Polski)", "Polski", "button_pl", "machine translation"},
      {"PT (Portugu\xC3\xAAs)", "Portugu\xC3\xAAs", "button_pt", "machine translation"},
      {"RU (P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9)", "P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9",
       "button_ru", "Varnolt team"},
  };
  return rows;
}

int BuiltInRowOf(std::string_view current) {
  const auto& rows = BuiltInRows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (sameName(rows[i].name, current)) return static_cast<int>(i);
  return -1;
}

std::vector<LanguageFileEntry> ListLanguageFiles(const std::string& folder) {
  std::vector<LanguageFileEntry> files;
  for (const QFileInfo& item : folderItems(folder)) {
    const std::string name = item.fileName().toStdString();
    if (!IEndsWith(name, kLanguageFileSuffix)) continue;
    // For a link, the entry keeps the link's own name but takes path and time from its target. A
    // link whose target is gone fails the isFile test.
    const QFileInfo target(item.isSymLink() ? item.symLinkTarget() : item.absoluteFilePath());
    if (!target.isFile()) continue;
    files.push_back({name, target.absoluteFilePath().toStdString(), target.lastModified()});
  }
  return files;
}

std::string MediumDateTime(const QDateTime& time) {
  if (!time.isValid()) return {};
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium));
  if (!format) return time.toString(Qt::ISODate).toStdString();
  icu::UnicodeString text;
  // UDate counts milliseconds since 1970, as toMSecsSinceEpoch does, so a cast is enough.
  format->format(static_cast<UDate>(time.toMSecsSinceEpoch()), text);
  std::string result;
  text.toUTF8String(result);
  return result;
}

std::string CaptionOfLabel(std::string_view label) {
  // "DE (Deutsch)" gives "Deutsch". "Dansk - language.txt" has no bracket and gives "Dansk" by the
  // last line, and so does a label with nothing inside its bracket: "X () - y" gives "X ()". An
  // unclosed bracket takes the rest of the label.
  if (const std::size_t open = label.find('('); open != std::string_view::npos) {
    const std::string_view rest = label.substr(open + 1);
    const std::string_view inside = rest.substr(0, rest.find_first_of("()"));
    if (!inside.empty()) return std::string(inside);
  }
  return std::string(label.substr(0, label.find(" -")));
}

std::string LanguageTextOfRow(int row, std::string_view label, const std::string& folder,
                              const std::function<void()>& unreadable) {
  const auto& rows = BuiltInRows();
  if (row >= 0 && row < static_cast<int>(rows.size())) {
    const BuiltInLanguage* builtIn = FindBuiltInLanguage(rows[static_cast<std::size_t>(row)].name);
    return builtIn ? builtIn->text() : std::string();
  }
  if (row < 0) return {};
  // Every item is visited: of two names that differ only in letter case the later one counts.
  std::string text;
  for (const QFileInfo& item : folderItems(folder)) {
    if (!sameName(item.fileName().toStdString(), label)) continue;
    std::optional<std::string> content = platform::ReadWholeFile(item.absoluteFilePath().toStdString());
    // An unreadable match is reported and passed over, so the text of an earlier readable one
    // stays.
    if (!content) {
      if (unreadable) unreadable();
      continue;
    }
    text = std::move(*content);
  }
  return text;
}

ChoiceOutcome ApplyLanguage(const std::string& caption, const std::string& text) {
  if (text.empty()) return ChoiceOutcome::NothingToLoad;
  const auto installed = services();
  // Hooks that are not set are skipped; without mayReplaceDocument the load goes ahead unasked.
  const LanguageHooks& steps = installed->language;
  // Every load replaces the document with the welcome text, the same language's too.
  if (steps.mayReplaceDocument && !steps.mayReplaceDocument()) return ChoiceOutcome::Kept;
  // This test needs the old name, so it must run before AktuelleSprache is overwritten below.
  if (!sameName(AktuelleSprache(), caption) && steps.closeLanguageWindows) steps.closeLanguageWindows();
  if (installed->stopDocumentWork) installed->stopDocumentWork();
  AktuelleSprache() = caption;
  LoadLanguageProperties({}, text);
  // Saving takes no text of its own, so it has to follow the load.
  SprachdateiSichern();
  return ChoiceOutcome::Applied;
}

}  // namespace vnt::language
