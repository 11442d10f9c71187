/*
 * Turns language texts into one-line rows for editing, and rows back into running texts and
 * language files. Texts from the running table or a file enter the rows with "<CR>" for line
 * breaks; AppliedTexts puts real line ends back. ApplyTranslation joins the steps: it checks the
 * name, writes the current language's file, switches the program's shared flag and string table,
 * then writes the named file. The order matters, because its result says how far it got.
 */
#include "language/EditorTexts.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

#include "core/ErrorHandler.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/Preferences.h"
#include "core/TextOps.h"
#include "platform/Platform.h"

namespace vnt::language {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::string childPath(const std::string& folder, const std::string& name) {
  return QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name)).toStdString();
}

// AppliedTexts reverses this with the platform's line end, so the original kind of line break is
// not kept.
std::string toCrMarks(std::string_view text) { return ReplaceLineEnds(text, "<CR>"); }

}  // namespace

Rows RowsOfLanguage(const TextList& german, const TextList& current) {
  Rows rows = german;
  // A shorter running table leaves the remaining rows German, a longer one is cut off: German
  // {"Ja", "Nein"} with current {"Yes", "", "Maybe"} gives {"Yes", "Nein"}.
  for (std::size_t n = 0; n < current.size() && n < rows.size(); ++n)
    if (!current[n].empty()) rows[n] = toCrMarks(current[n]);
  return rows;
}

bool IsUntranslated(std::string_view row, std::string_view german, std::string_view currentLanguage) {
  if (row.empty()) return true;
  // In German a row equal to its German text is the finished text, so just the empty test above
  // applies.
  if (q(currentLanguage).compare(QStringLiteral("deutsch"), Qt::CaseInsensitive) == 0) return false;
  return q(row).compare(q(german), Qt::CaseInsensitive) == 0;
}

int FindRow(const Rows& rows, std::string_view text, int from) {
  // A negative start searches from the top; a start past the last row skips the loop and gives -1.
  for (std::size_t row = from < 0 ? 0 : static_cast<std::size_t>(from); row < rows.size(); ++row)
    if (ContainsIgnoringCase(rows[row], text)) return static_cast<int>(row);
  return -1;
}

TextList AppliedTexts(const Rows& rows) {
  TextList texts;
  texts.reserve(rows.size());
  for (const std::string& row : rows) texts.push_back(ReplaceAll(row, "<CR>", platform::LineEnd(), true));
  return texts;
}

QImage BlankFlag() {
  QImage flag(22, 15, QImage::Format_ARGB32);
  // A new QImage has uninitialized pixels, so the fill is needed; alpha 0 makes the white
  // transparent.
  flag.fill(qRgba(255, 255, 255, 0));
  return flag;
}

void SpracheUmstellen(const Rows& rows, const QImage& flag) {
  try {
    LanguageFlag() = flag.isNull() ? BlankFlag() : flag;
    EditLanguageStrings() = AppliedTexts(rows);
    PublishLanguageStrings();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "SpracheUmstellen", &e, false);
  } catch (...) {
    ReportCurrentException("SpracheUmstellen");
  }
}

std::string TranslationFileText(const Translation& translation, std::string_view date) {
  return LanguageFileText(translation.name, date, translation.flagText, translation.rows);
}

std::string TodayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }

OpenedTranslation ReadTranslation(std::string_view bytes, const TextList& german) {
  const LanguageFileContent content = ReadLanguageLines(SplitFileLines(AsUtf8Text(bytes)));
  OpenedTranslation opened;
  opened.translation.name = content.name;
  opened.translation.rows = german;
  Rows& rows = opened.translation.rows;
  // The cast turns a negative number into a huge one, so a single test covers both ends: with
  // three German texts, 0 to 2 are taken, 3 and -1 skipped.
  for (const auto& [number, text] : content.texts)
    if (static_cast<std::size_t>(number) < rows.size()) rows[static_cast<std::size_t>(number)] = toCrMarks(text);
  if (content.flag) {
    opened.translation.flagText = FlagBlock(content.flag->width, content.flag->height, content.flag->data);
    opened.flag = FlagPictureOf(*content.flag);
  }
  return opened;
}

CheckedName CheckLanguageName(std::string_view typed) {
  CheckedName checked;
  checked.name = std::string(TrimText(typed));
  const std::string& name = checked.name;
  // The name becomes part of a path, so a separator would lead into another folder. Only the first
  // reason found is given: " .a/b " is trimmed to ".a/b" and gets text 667, not 669. The empty
  // test must precede front().
  if (name.empty())
    checked.refusal = Text(666);
  else if (name.find_first_of("/\\") != std::string::npos)
    checked.refusal = WithVars(Text(667), name);
  else if (name.find('\0') != std::string::npos)
    checked.refusal = Text(668);
  else if (name.front() == '.')
    checked.refusal = WithVars(Text(669), name);
  return checked;
}

LanguageFolders CurrentLanguageFolders() {
  return {platform::ProgramFolder(), platform::SettingsFolder(), platform::TemporaryFolder()};
}

std::optional<std::string> GetLanguageFilePath(const std::string& fileName, const LanguageFolders& folders) {
  try {
    // With an empty program path childPath would give a bare file name, looked up in the working
    // directory.
    if (!folders.program.empty() && QFileInfo::exists(QString::fromStdString(childPath(folders.program, kPreferencesFileName)))) {
      if (QFileInfo(QString::fromStdString(folders.program)).isWritable()) return childPath(folders.program, fileName);
      hinweis(Text(609));
      if (folders.temporary.empty()) return std::nullopt;
      return childPath(folders.temporary, fileName);
    }
    if (folders.settings.empty()) throw std::runtime_error("no settings folder");
    // mkpath also makes missing parents and succeeds on an existing folder. The exception is
    // caught below, reported there and ends as no path.
    if (!QDir().mkpath(QString::fromStdString(folders.settings)))
      throw std::runtime_error("folder " + folders.settings + " could not be created");
    return childPath(folders.settings, fileName);
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "LanguageEditor/GetLanguageFilePath", &e, false);
  } catch (...) {
    ReportCurrentException("LanguageEditor/GetLanguageFilePath");
  }
  return std::nullopt;
}

bool WriteLanguageFile(const std::string& path, std::string_view text) {
  const std::string reason = platform::WriteFileAtomically(path, text);
  if (reason.empty()) return true;
  hinweis(WithLineBreaks(Text(28)) + platform::LineEnd() + QDir::toNativeSeparators(QString::fromStdString(path)).toStdString() +
          ": " + reason);
  return false;
}

ApplyOutcome ApplyTranslation(const Translation& translation, const QImage& flag, const LanguageFolders& folders,
                              std::string_view date) {
  const CheckedName name = CheckLanguageName(translation.name);
  if (!name.accepted()) {
    hinweis(name.refusal);
    return ApplyOutcome::NothingDone;
  }
  Translation named = translation;
  // The trimmed name goes into the file's text as well, so it agrees with the named file's name.
  named.name = name.name;
  const std::string text = TranslationFileText(named, date);

  const std::optional<std::string> current = GetLanguageFilePath(kCurrentLanguageFile, folders);
  // Writing comes before switching: when this file cannot be written, the running language stays
  // as it was.
  if (!current || !WriteLanguageFile(*current, text)) return ApplyOutcome::NothingDone;
  SpracheUmstellen(translation.rows, flag);

  const std::optional<std::string> file = GetLanguageFilePath(name.name + kNamedLanguageFileEnding, folders);
  // Nothing is rolled back here; the current language's file and the running texts keep the new
  // translation.
  if (!file || !WriteLanguageFile(*file, text)) return ApplyOutcome::Applied;
  return ApplyOutcome::Stored;
}

}  // namespace vnt::language
