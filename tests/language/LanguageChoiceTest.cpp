/*
 * Checks the way from a row of the language list to a loaded language: captions taken from labels,
 * the built-in rows, the translation files of a folder, the text behind a row, and applying that
 * text. The plain tests work on strings and temporary folders. The fixture tests swap the window
 * callbacks for recorders that append to one shared list, so the order of asking, closing and
 * stopping is compared as a whole. The current language name, the loaded texts, the welcome
 * entries and the stored language.txt then show whether a load took place.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include "TestServices.h"
#include "core/LanguageTestSupport.h"
#include "language/LanguageChoice.h"

namespace vnt::language {
namespace {

const std::string kRussian = "P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9";  // Latin P

// Returns void because ASSERT_TRUE needs that; a failed open leaves only this helper, and the
// calling test runs on. The file is flushed and closed when the QFile goes out of scope, so
// callers can read it at once.
void writeFile(const QString& path, const std::string& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content.data(), static_cast<qint64>(content.size()));
}

std::vector<std::string> names(const std::vector<LanguageFileEntry>& files) {
  std::vector<std::string> result;
  for (const LanguageFileEntry& file : files) result.push_back(file.name);
  return result;
}

TEST(LanguageChoice, CaptionOfALabel) {
  struct Case {
    std::string label, caption;
  };
  const std::vector<Case> cases = {
      {"EN (English)", "English"},
      {"RU (" + kRussian + ")", kRussian},
      {"Klingon - language.txt", "Klingon"},
      {"Swiss (Berne) - language.txt", "Berne"},       // the first parentheses win
      {"Low - German - language.txt", "Low"},          // up to the first " -"
      {"Open (end - language.txt", "end - language.txt"},  // "(" without ")": to the end
      {"Empty () - language.txt", "Empty ()"},          // nothing inside: the file-name rule
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(CaptionOfLabel(c.label), c.caption) << c.label;
}

TEST(LanguageChoice, BuiltInRowsMatchTheBuiltInLanguages) {
  const auto& rows = BuiltInRows();
  // Fatal on purpose: the checks after the loop index row 2 directly.
  ASSERT_EQ(rows.size(), 10u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The label's caption is the name the loader sets, and the row's text is that language's.
    EXPECT_EQ(CaptionOfLabel(rows[i].label), rows[i].name);
    // Stops the test before the next two lines could index past the end of the built-in languages.
    ASSERT_LT(i, BuiltInLanguages().size());
    EXPECT_EQ(rows[i].name, BuiltInLanguages()[i].name);
    EXPECT_EQ(rows[i].flag, BuiltInLanguages()[i].flagResource);
  }
  EXPECT_EQ(rows[2].flag, "button_us");
  // The lookup ignores letter case and gives the row's index, or -1 for a name that is not built
  // in, the empty one included.
  EXPECT_EQ(BuiltInRowOf("english"), 2);
  EXPECT_EQ(BuiltInRowOf("DEUTSCH"), 0);
  EXPECT_EQ(BuiltInRowOf(kRussian), 9);
  EXPECT_EQ(BuiltInRowOf("\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"), -1);  // Cyrillic Р
  EXPECT_EQ(BuiltInRowOf("Klingon"), -1);
  EXPECT_EQ(BuiltInRowOf(""), -1);
}

TEST(LanguageChoice, ListsOnlyFurtherTranslations) {
  QTemporaryDir dir;
  const QDir folder(dir.path());
  writeFile(folder.filePath("Klingon - language.txt"), "<Klingon>\n");
  writeFile(folder.filePath("CAPS - LANGUAGE.TXT"), "<Caps>\n");
  writeFile(folder.filePath("language.txt"), "<English>\n");
  writeFile(folder.filePath("Old - language.txt.bak"), "<Old>\n");
  writeFile(folder.filePath("notes.txt"), "x");
  ASSERT_TRUE(folder.mkdir("Folder - language.txt"));
  // The link's target lies beside the temporary folder, so QTemporaryDir does not delete it and
  // the test removes it itself further down.
  writeFile(dir.path() + "/../vnt-outside-target.txt", "<Linked>\n");
  ASSERT_TRUE(QFile::link(dir.path() + "/../vnt-outside-target.txt", folder.filePath("Linked - language.txt")));

  std::vector<std::string> listed = names(ListLanguageFiles(dir.path().toStdString()));
  // The test relies on no listing order, so the names are sorted first; by their first letters
  // that gives C, K, L.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"CAPS - LANGUAGE.TXT", "Klingon - language.txt", "Linked - language.txt"}));
  for (const LanguageFileEntry& file : ListLanguageFiles(dir.path().toStdString())) {
    EXPECT_TRUE(file.modified.isValid()) << file.name;
    EXPECT_FALSE(MediumDateTime(file.modified).empty());
  }
  QFile::remove(dir.path() + "/../vnt-outside-target.txt");

  EXPECT_TRUE(ListLanguageFiles(dir.path().toStdString() + "/missing").empty());
  EXPECT_TRUE(ListLanguageFiles(folder.filePath("notes.txt").toStdString()).empty());  // a file, no folder
  EXPECT_TRUE(ListLanguageFiles("").empty());
}

TEST(LanguageChoice, LanguageTextOfARow) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  // The CRLF line ends are there to show that reading translates nothing: the result must equal
  // these bytes.
  const std::string content = "<Klingon>\r\nLanguageDate: 2024-01-02\r\n\r\nLanguageStrings(22)=\"Qapla'\"\r\n";
  writeFile(dir.path() + "/Klingon - language.txt", content);
  int unreadable = 0;
  auto count = [&] { ++unreadable; };

  // rfind with position 0 can match only at the start, so a result of 0 means that the text begins
  // with the language's name line.
  EXPECT_EQ(LanguageTextOfRow(0, "DE (Deutsch)", folder, count).rfind("Deutsch\n", 0), 0u);
  EXPECT_EQ(LanguageTextOfRow(2, "EN (English)", folder, count).rfind("English\n", 0), 0u);
  // A built-in row is found by its index alone: the empty label does no harm here. With ten
  // built-in rows, 0 to 9, index 10 is the first file row, which is found by its label.
  EXPECT_EQ(LanguageTextOfRow(9, "", folder, count).rfind(kRussian + "\n", 0), 0u);
  // A file row: the whole file, unchanged, found by its name in any letter case.
  EXPECT_EQ(LanguageTextOfRow(10, "klingon - LANGUAGE.txt", folder, count), content);
  EXPECT_EQ(LanguageTextOfRow(10, "Gone - language.txt", folder, count), "");  // removed meanwhile
  EXPECT_EQ(LanguageTextOfRow(10, "Klingon - language.txt", folder + "/missing", count), "");
  EXPECT_EQ(LanguageTextOfRow(-1, "Klingon - language.txt", folder, count), "");  // no selection
  // A missing file, a missing folder and no selection give empty text but are not reported as
  // unreadable.
  EXPECT_EQ(unreadable, 0);

  // A matching file that cannot be opened: reported once, nothing taken from it (not testable
  // where the tests run with rights to read anything).
  QFile unreadableFile(dir.path() + "/Locked - language.txt");
  ASSERT_TRUE(unreadableFile.open(QIODevice::WriteOnly));
  unreadableFile.close();
  // An empty permission set takes away every right, the owner's too, while the file's name still
  // matches.
  ASSERT_TRUE(unreadableFile.setPermissions(QFileDevice::Permissions()));
  // Tries the open itself to learn whether the removed rights have any effect for this user; if
  // the file still opens, the checks below are skipped.
  const bool rootReadsAnything = QFile(unreadableFile.fileName()).open(QIODevice::ReadOnly);
  if (!rootReadsAnything) {
    EXPECT_EQ(LanguageTextOfRow(10, "Locked - language.txt", folder, count), "");
    EXPECT_EQ(unreadable, 1);
  }
}

// Applying a language, with the window steps recorded in the order they were asked for.
class ApplyLanguageTest : public testing::LanguageFixture {
 protected:
  // The base class sets up first, so the recorders replace the services it installed and not the
  // other way round.
  void SetUp() override {
    LanguageFixture::SetUp();
    // The window steps are recorded in the order they are asked for; the fixture puts the
    // services back.
    test::ChangeServices([this](Services& recording) {
      recording.language.mayReplaceDocument = [this] {
        calls.push_back("ask");
        return keepDocument == false;
      };
      recording.language.closeLanguageWindows = [this] { calls.push_back("close"); };
      // Records the number of welcome entries at the moment of the call: "stop:0" proves that the
      // load had not yet added its own.
      recording.stopDocumentWork = [this] { calls.push_back("stop:" + std::to_string(welcome.size())); };
    });
  }
  // A file that cannot be opened gives an empty string, which is how a test sees that nothing was
  // stored.
  std::string languageFile() const {
    QFile file(QString::fromStdString(settingsFolder() + "/language.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  std::vector<std::string> calls;
  // The simulated answer to the question about the open document: true refuses the replacement,
  // and ApplyLanguage then returns Kept.
  bool keepDocument = false;
};

TEST_F(ApplyLanguageTest, AChangedLanguageClosesItsWindowsStopsTheWorkThenLoadsAndStores) {
  const std::string german = FindBuiltInLanguage("Deutsch")->text();
  EXPECT_EQ(ApplyLanguage("Deutsch", german), ChoiceOutcome::Applied);
  // The work is stopped before the loader replaces the document.
  EXPECT_EQ(calls, (std::vector<std::string>{"ask", "close", "stop:0"}));
  EXPECT_EQ(AktuelleSprache(), "Deutsch");
  EXPECT_EQ(Text(24), "Abbrechen");
  EXPECT_EQ(welcome.size(), 1u);
  EXPECT_EQ(languageFile().rfind("<Deutsch>\n", 0), 0u);
}

TEST_F(ApplyLanguageTest, TheSameLanguageAgainReloadsWithoutClosingWindows) {
  // The accessor returns a reference, so the current name can be set directly without a load.
  AktuelleSprache() = "ENGLISH";  // letter case alone is no change
  const std::string english = FindBuiltInLanguage("English")->text();
  EXPECT_EQ(ApplyLanguage("English", english), ChoiceOutcome::Applied);
  EXPECT_EQ(calls, (std::vector<std::string>{"ask", "stop:0"}));
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_EQ(welcome.size(), 1u);
  EXPECT_EQ(languageFile().rfind("<English>\n", 0), 0u);
}

TEST_F(ApplyLanguageTest, KeepingTheChangedDocumentOrNoTextChangesNothing) {
  // A copy taken before the attempts, to compare the texts with afterwards.
  const TextList before = LanguageStrings();
  keepDocument = true;
  EXPECT_EQ(ApplyLanguage("Deutsch", FindBuiltInLanguage("Deutsch")->text()), ChoiceOutcome::Kept);
  EXPECT_EQ(calls, (std::vector<std::string>{"ask"}));
  calls.clear();
  EXPECT_EQ(ApplyLanguage("Deutsch", ""), ChoiceOutcome::NothingToLoad);
  // Empty text is turned down before the question is asked, so even the "ask" entry is missing.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_EQ(LanguageStrings(), before);
  EXPECT_TRUE(welcome.empty());
  EXPECT_EQ(languageFile(), "");
}

TEST_F(ApplyLanguageTest, AFileRowTakesTheNameOfItsNameLine) {
  // The name line differs from the caption passed in, and only text 24 is translated, so both the
  // naming and the fallback for other texts can be seen.
  const std::string text = "<tlhIngan>\nLanguageDate: 2024-01-02\n\nLanguageStrings(24)=\"mev\"\n";
  EXPECT_EQ(ApplyLanguage("Klingon", text), ChoiceOutcome::Applied);
  EXPECT_EQ(AktuelleSprache(), "tlhIngan");
  EXPECT_EQ(Text(24), "mev");
  EXPECT_EQ(Text(22), "OK");  // untranslated: German
  // Choosing the same file again counts as a change, since the names differ.
  calls.clear();
  ApplyLanguage("Klingon", text);
  // The first load left one welcome entry, hence "stop:1"; the second load had not added its own
  // when the work was stopped. "close" appears because "Klingon" is compared with the current
  // "tlhIngan".
  EXPECT_EQ(calls, (std::vector<std::string>{"ask", "close", "stop:1"}));
}

}  // namespace
}  // namespace vnt::language
