/*
 * Checks the work behind the language editor: the running texts become rows with "<CR>" marks,
 * rows and flag become the text of a language file, and such a text is read back into rows.
 * ApplyTranslation joins these steps: it checks the name, writes the current file, then the named
 * file, and puts the texts to use. The fixture gives each test its own program and temporary
 * folders and leaves the settings folder to be created by the test or the code. Messages to the
 * user collect in "shown", which tests count to see whether a failure was reported.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "language/EditorTexts.h"

namespace vnt::language {
namespace {

std::string readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, so a comparison with real content fails instead
  // of the test stopping here.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void writeFile(const QString& path, const std::string& content) {
  QFile file(path);
  // A failed ASSERT leaves this helper, not the test that called it; the test goes on with the
  // failure recorded.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content.data(), static_cast<qint64>(content.size()));
}

// A small picture with distinct pixels, so a flag that comes back can be compared pixel by pixel.
QImage testFlag() {
  // Red depends on x alone and green on y alone, so swapped rows and columns would show. The
  // largest value is 200, so no channel overflows.
  QImage picture(4, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) picture.setPixel(x, y, qRgb(40 * x, 60 * y, 200 - 10 * x));
  return picture;
}

class EditorTexts : public testing::LanguageFixture {
 protected:
  void SetUp() override {
    // The base set-up runs first because the settings folder below is asked from it.
    LanguageFixture::SetUp();
    ASSERT_TRUE(program_.isValid());
    ASSERT_TRUE(temporary_.isValid());
    folders.program = program_.path().toStdString();
    folders.settings = settingsFolder();
    folders.temporary = temporary_.path().toStdString();
  }
  QString settingsFile(const std::string& name) const {
    return QDir(QString::fromStdString(settingsFolder())).filePath(QString::fromStdString(name));
  }

  LanguageFolders folders;

 private:
  // Both folders are deleted with the fixture; the public "folders" holds just their paths as
  // strings.
  QTemporaryDir program_;
  QTemporaryDir temporary_;
};

TEST_F(EditorTexts, OpeningShowsRunningTextsWithCrMarksAndGermanWhereEmpty) {
  TextList current = GermanOriginalTexts();
  current[1] = "";                      // empty: the German text stays
  current[2] = "two\nlines";            // line ends become "<CR>"
  // Entries past the end of the German table have no row in the editor, so the result keeps the
  // German size.
  current.resize(current.size() + 5, "beyond the German table");
  const Rows rows = RowsOfLanguage(GermanOriginalTexts(), current);
  ASSERT_EQ(rows.size(), GermanOriginalTexts().size());
  EXPECT_EQ(rows[1], GermanOriginalTexts()[1]);
  EXPECT_EQ(rows[2], "two<CR>lines");
}

TEST_F(EditorTexts, UntranslatedRowsAndSearch) {
  // An empty text counts as untranslated even in German. A text equal to the German one counts
  // only in another language, since in German it is the right text.
  EXPECT_TRUE(IsUntranslated("", "Suchen", "deutsch"));
  EXPECT_TRUE(IsUntranslated("SUCHEN", "Suchen", "English"));
  // The comparison ignores case beyond ASCII too; a bytewise one would take "ö" and "Ö" for
  // different letters.
  EXPECT_TRUE(IsUntranslated("öffnen", "Öffnen", "English"));
  EXPECT_FALSE(IsUntranslated("Suchen", "Suchen", "Deutsch"));
  EXPECT_FALSE(IsUntranslated("search", "Suchen", "English"));

  const Rows rows = {"Open", "Save <CR>as", "open again"};
  EXPECT_EQ(FindRow(rows, "OPEN", 0), 0);
  // The search begins at the given row, that row included, and finds parts of a text. It does not
  // wrap: from row 3, past the end, "open" is not found although row 0 has it.
  EXPECT_EQ(FindRow(rows, "open", 1), 2);
  EXPECT_EQ(FindRow(rows, "<cr>", 0), 1);
  EXPECT_EQ(FindRow(rows, "open", 3), -1);
  EXPECT_EQ(FindRow(rows, "Suchen", 0), -1);
}

TEST_F(EditorTexts, ApplyingMakesOneTextPerRowAndTheFlag) {
  const Rows rows = {"zero", "one<CR>two", "say \"hi\""};
  SpracheUmstellen(rows, testFlag());
  // The table takes the size of the rows, here three, and is not filled up with German texts.
  EXPECT_EQ(LanguageStrings(), (TextList{"zero", "one\ntwo", "say \"hi\""}));
  EXPECT_EQ(*CurrentTexts(), LanguageStrings());  // published for the other threads
  EXPECT_EQ(LanguageFlag(), testFlag());
  EXPECT_EQ(AktuelleSprache(), "English");

  SpracheUmstellen(rows, QImage());
  // A null picture does not leave the previous flag in place: an empty one of 22 x 15 transparent
  // pixels replaces it.
  ASSERT_EQ(LanguageFlag().size(), QSize(22, 15));
  EXPECT_EQ(qAlpha(LanguageFlag().pixel(0, 0)), 0);
}

TEST_F(EditorTexts, FileTextHasTheLanguageFileLayout) {
  // The flag's place is kept when there is no flag: an empty line before it, its own empty line
  // and one after it make three. Inner quotes are written as they are, without an escape.
  const Translation translation{"Klingon", "", {"a<CR>b", "say \"hi\""}};
  EXPECT_EQ(TranslationFileText(translation, "2024-03-05"),
            "<Klingon>\nLanguageDate: 2024-03-05\n\n\n\n"
            "LanguageStrings(0)=\"a<CR>b\"\nLanguageStrings(1)=\"say \"hi\"\"\n\n");
  const Translation flagged{"K", "<Beginn DATA>\nW:1\nH:1\nAAAA\n<Ende DATA>", {"x"}};
  EXPECT_EQ(TranslationFileText(flagged, "2024-03-05"),
            "<K>\nLanguageDate: 2024-03-05\n\n<Beginn DATA>\nW:1\nH:1\nAAAA\n<Ende DATA>\n\n"
            "LanguageStrings(0)=\"x\"\n\n");
}

TEST_F(EditorTexts, WrittenFileReadsBackWithCrMarksInnerQuotesAndFlag) {
  Translation written{"Klingon", FlagBlockOf(testFlag()), GermanOriginalTexts()};
  written.rows[3] = "line<CR>break";
  written.rows[4] = "a \"quoted\" word";
  // A row written as empty must come back empty. The German text is filled in only for rows the
  // file does not mention.
  written.rows[5] = "";
  const OpenedTranslation read =
      ReadTranslation(TranslationFileText(written, "2024-03-05"), GermanOriginalTexts());
  EXPECT_EQ(read.translation.name, "Klingon");
  EXPECT_EQ(read.translation.flagText, written.flagText);
  EXPECT_EQ(read.translation.rows, written.rows);
  // Both sides are brought to one format without alpha, so that the comparison is about colours
  // and not about how the pixels are stored.
  EXPECT_EQ(read.flag.convertToFormat(QImage::Format_RGB32), testFlag().convertToFormat(QImage::Format_RGB32));
}

TEST_F(EditorTexts, ReadingKeepsTheReaderRules) {
  const std::string file =
      "\xEF\xBB\xBF<Nederlands>\r\n"
      "LanguageDate: 2020-01-01\r\n"
      "LanguageStrings(2)=\"first\"\r\n"
      "LanguageStrings(2)=\"later wins\"\r\n"
      "LanguageStrings(99999)=\"outside the table\"\r\n"
      "LanguageStrings(-1)=\"negative\"\r\n"
      "something else\r\n"
      "<Beginn DATA>\r\nW:1\r\nH:1\r\nAAAA\r\n";  // no end line: data run to the end
  const OpenedTranslation read = ReadTranslation(file, GermanOriginalTexts());
  EXPECT_EQ(read.translation.name, "Nederlands");
  ASSERT_EQ(read.translation.rows.size(), GermanOriginalTexts().size());
  EXPECT_EQ(read.translation.rows[2], "later wins");
  EXPECT_EQ(read.translation.rows[0], GermanOriginalTexts()[0]);
  // The flag text is rebuilt in the written form: "\n" line ends, and the end marker added
  // although the file had none.
  EXPECT_EQ(read.translation.flagText, "<Beginn DATA>\nW:1\nH:1\nAAAA\n<Ende DATA>");
  EXPECT_EQ(read.flag.size(), QSize(1, 1));

  const OpenedTranslation empty = ReadTranslation("", GermanOriginalTexts());
  EXPECT_EQ(empty.translation.name, "");
  EXPECT_EQ(empty.translation.rows, GermanOriginalTexts());
  EXPECT_TRUE(empty.flag.isNull());
}

TEST_F(EditorTexts, LanguageNamesForFileNames) {
  struct Case {
    std::string typed;
    bool accepted;
    std::string name;
  };
  // Blanks and tabs around the name are dropped before the checks, so "  .hidden" fails like
  // ".hidden". A dot further in is allowed. The name becomes the start of a file name, which is
  // why both kinds of slash are refused on each platform.
  const std::vector<Case> cases = {
      {"Klingon", true, "Klingon"},
      {"  Klingon Dialect\t", true, "Klingon Dialect"},
      {"Klingon.v2", true, "Klingon.v2"},
      {"", false, ""},
      {"   ", false, ""},
      {"a/b", false, ""},
      {"..\\up", false, ""},
      {"../up", false, ""},
      {std::string("nul\0x", 5), false, ""},
      {".hidden", false, ""},
      {"  .hidden", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const CheckedName checked = CheckLanguageName(c.typed);
    EXPECT_EQ(checked.accepted(), c.accepted);
    if (c.accepted) EXPECT_EQ(checked.name, c.name);
    else EXPECT_FALSE(checked.refusal.empty());
  }
  // The refusal is an interface text of the current language and names what was typed.
  EXPECT_EQ(CheckLanguageName(" a/b ").refusal,
            "Der Sprachname 'a/b' enth\u00e4lt '/' oder '\\', die in einem Dateinamen nicht stehen d\u00fcrfen.");
}

TEST_F(EditorTexts, FolderIsTheSettingsFolderMadeWhenMissingOrTheProgramFolderWithPreferences) {
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(settingsFolder())));
  // Asking for a path has a side effect: it creates the settings folder, which the check above
  // found missing.
  EXPECT_EQ(GetLanguageFilePath("x - language.txt", folders), settingsFile("x - language.txt").toStdString());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(settingsFolder())).isDir());
  EXPECT_EQ(GetLanguageFilePath("language.txt", CurrentLanguageFolders()), settingsFile("language.txt").toStdString());

  // The presence of this file is enough to switch to the program folder; here it is empty.
  writeFile(QDir(QString::fromStdString(folders.program)).filePath("VNT.pref"), "");
  EXPECT_EQ(GetLanguageFilePath("language.txt", folders),
            QDir(QString::fromStdString(folders.program)).filePath("language.txt").toStdString());
  EXPECT_TRUE(shown.empty());
}

TEST_F(EditorTexts, ApplyWritesBothFilesAlikeAndAppliesReplacingOldFiles) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(settingsFolder())));
  writeFile(settingsFile("Klingon - language.txt"), std::string(100000, 'x'));  // replaced whole
  const Translation translation{"  Klingon ", "", {"null", "eins<CR>zwei"}};
  EXPECT_EQ(ApplyTranslation(translation, QImage(), folders, "2024-03-05"), ApplyOutcome::Stored);
  const std::string current = readFile(settingsFile("language.txt"));
  // The name is trimmed before it is used, so "  Klingon " gives "<Klingon>" inside the file and
  // no stray blanks in the file name.
  EXPECT_EQ(current, TranslationFileText({"Klingon", "", translation.rows}, "2024-03-05"));
  EXPECT_EQ(readFile(settingsFile("Klingon - language.txt")), current);
  EXPECT_EQ(LanguageStrings(), (TextList{"null", "eins\nzwei"}));
  EXPECT_TRUE(shown.empty());
}

TEST_F(EditorTexts, RefusedNameWritesAndAppliesNothing) {
  const TextList before = LanguageStrings();
  EXPECT_EQ(ApplyTranslation({"../evil", "", {"x"}}, QImage(), folders, "2024-03-05"), ApplyOutcome::NothingDone);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("/"), std::string::npos);
  // The name is checked before anything is written or applied, so a refusal leaves the running
  // texts and the disk as they were.
  EXPECT_EQ(LanguageStrings(), before);
  EXPECT_FALSE(QFileInfo::exists(settingsFile("language.txt")));
}

TEST_F(EditorTexts, FailedWritesAreReportedAndStopTheCommand) {
  ASSERT_TRUE(QDir().mkpath(settingsFile("language.txt")));  // a folder where the file should go
  const TextList before = LanguageStrings();
  EXPECT_EQ(ApplyTranslation({"Klingon", "", {"x"}}, QImage(), folders, "2024-03-05"), ApplyOutcome::NothingDone);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("language.txt"), std::string::npos);
  EXPECT_EQ(LanguageStrings(), before);
  // The current file is written first; when it fails, the named file is not tried and the user
  // sees one message instead of two.
  EXPECT_FALSE(QFileInfo::exists(settingsFile("Klingon - language.txt")));

  // The named file fails after the current one is written: the translation is applied.
  ASSERT_TRUE(QDir().rmdir(settingsFile("language.txt")));
  ASSERT_TRUE(QDir().mkpath(settingsFile("Klingon - language.txt")));
  shown.clear();
  Rows rows = GermanOriginalTexts();
  rows[0] = "x";
  EXPECT_EQ(ApplyTranslation({"Klingon", "", rows}, QImage(), folders, "2024-03-05"), ApplyOutcome::Applied);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(LanguageStrings()[0], "x");
}

TEST_F(EditorTexts, WritesReplaceWholeFilesAndReportFailures) {
  QTemporaryDir folder;
  const QString path = folder.filePath("missing/language.txt");
  // Unlike GetLanguageFilePath, writing does not create a missing folder; it reports the failure
  // and returns false.
  EXPECT_FALSE(WriteLanguageFile(path.toStdString(), "new"));
  EXPECT_EQ(shown.size(), 1u);
  const QString existing = folder.filePath("language.txt");
  writeFile(existing, "old");
  EXPECT_TRUE(WriteLanguageFile(existing.toStdString(), "new"));
  EXPECT_EQ(readFile(existing), "new");
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"language.txt"});  // no leftovers
}

}  // namespace
}  // namespace vnt::language
