/*
 * Checks language files from raw text to the running program. Text is split into lines,
 * ReadLanguageLines turns these into name, date, numbered texts and flag, and
 * LoadLanguageProperties lays them over the German texts, sets the flag and refreshes the window.
 * Loading can also ask whether to update an older file, save the result or open the language
 * chooser. The fixture replaces those dialogs and windows with counters and preset answers, which
 * have to be set before the load. Saving is checked by reading the written file back through the
 * same rules.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "FailureWatch.h"
#include "LanguageTestSupport.h"
#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "platform/Platform.h"

namespace vnt {
namespace {

using Lines = std::vector<std::string>;

std::string readFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A missing file gives an empty string, the same as an empty file; tests that care about the
  // difference ask QFileInfo.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void writeFile(const std::string& path, const std::string& content) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content.data(), static_cast<qint64>(content.size()));
}

// ---- Reading rules ------------------------------------------------------------------------

TEST(LanguageLines, FileLineEndsMayBeMixedTextWithoutLineEndHasNoLines) {
  const Lines expected = {"<English>", "LanguageDate: 2022-06-20", "", "LanguageStrings(0)=\"x\""};
  EXPECT_EQ(SplitFileLines("<English>\r\nLanguageDate: 2022-06-20\r\n\r\nLanguageStrings(0)=\"x\"\r\n"),
            expected);
  EXPECT_EQ(SplitFileLines("<English>\nLanguageDate: 2022-06-20\n\nLanguageStrings(0)=\"x\""), expected);
  // A lone "\r", a lone "\n" and "\r\n" each end one line, so "\n\r\n" ends the date line and then
  // one empty line. The end of the last line adds no further line.
  EXPECT_EQ(SplitFileLines("<English>\rLanguageDate: 2022-06-20\n\r\nLanguageStrings(0)=\"x\"\n"),
            expected);
  EXPECT_EQ(SplitTextLines("<English>\nLanguageDate: 2022-06-20\r\n\rLanguageStrings(0)=\"x\""), expected);
  // A text with no line end counts as no lines at all, not as one line. LoadLanguageProperties
  // takes that as nothing to load and opens the chooser.
  EXPECT_TRUE(SplitTextLines("<English> LanguageStrings(0)=\"x\"").empty());
  EXPECT_TRUE(SplitTextLines("").empty());
  EXPECT_TRUE(SplitFileLines("").empty());
}

TEST(LanguageLines, NameWithOrWithoutAngleBrackets) {
  EXPECT_EQ(ReadLanguageLines({"<English>"}).name, "English");
  EXPECT_EQ(ReadLanguageLines({"English"}).name, "English");
  // The brackets are removed but the blanks around them stay, so the name must match a built-in
  // language with its blanks counted.
  EXPECT_EQ(ReadLanguageLines({" <Deutsch> "}).name, " Deutsch ");  // nothing trimmed
}

TEST(LanguageLines, TextLines) {
  // A text runs from the first quote after the equals sign to the last quote of the line, or to
  // the line's end when no second quote follows. That is why inner quotes need no escape. A line
  // without a quote still sets its entry, to an empty text.
  const LanguageFileContent content = ReadLanguageLines({
      "<X>",
      "LanguageStrings(1)=\"Say \"hello\" twice\"",  // inner quotes survive
      "LanguageStrings(2)=\"two<CR>line<cr>ends\"",
      "languagestrings(3)=\"case of the key ignored\"",
      "LanguageStrings(4)=\"no closing quote",
      "LanguageStrings(5)=no quote at all",
      "LanguageStrings(6)=\"first\"",
      "LanguageStrings(6)=\"second\"",
      "LanguageStrings(7.9)=\"fraction cut off\"",
      "LanguageStrings()=\"no number is 0\"",
      "LanguageStrings(-1)=\"negative: skipped\"",
      "LanguageStrings(8) \"no equals sign: not a text line\"",
      "LanguageStrings(700)=\"beyond the table, kept for the caller to drop\"",
  });
  const std::map<int, std::string> expected = {
      {0, "no number is 0"}, {1, "Say \"hello\" twice"},         {2, "two\nline\nends"},
      {3, "case of the key ignored"}, {4, "no closing quote"},  {5, ""},
      {6, "second"},         {7, "fraction cut off"},           {700, "beyond the table, kept for the caller to drop"},
  };
  // Numbers are cut to whole ones, so 7.9 sets entry 7, and an empty number sets entry 0. Entry 6
  // holds the later of its two lines. Number 8 is missing because its line has no equals sign.
  EXPECT_EQ(content.texts, expected);
}

TEST(LanguageLines, AMillionLineBreakMarksReadAndWriteInOnePass) {
  // Replacing one mark at a time shifted the rest of the text each time: quadratic in the marks.
  std::string many;
  for (int i = 0; i < 1000000; ++i) many += "<CR>";
  const LanguageFileContent content = ReadLanguageLines({"<X>", "LanguageStrings(1)=\"" + many + "\""});
  const std::string& text = content.texts.at(1);
  // Each four-character mark shrinks to one line end, whose length depends on the platform.
  EXPECT_EQ(text.size(), 1000000u * std::string_view(platform::LineEnd()).size());
  EXPECT_EQ(WithLineBreaks(many).size(), text.size());
  std::vector<std::string> table(2);
  table[1] = text;
  EXPECT_NE(LanguageFileText("X", "2024-01-01", "", table).find(many), std::string::npos);
}

TEST(LanguageLines, DateLines) {
  struct Case {
    Lines lines;
    double date;
  };
  // The hyphens are dropped and the rest is read as one number, so 2023-08-05 is 20230805. The
  // slip "2023-05-015" has nine digits and becomes 202305015, later than any normal date. With
  // dots, reading stops at the second one and gives 2023.05. A missing or unreadable date is 0,
  // the oldest possible.
  const Case cases[] = {
      {{"<Deutsch>", "LanguageDate: 2023-08-05"}, 20230805},
      {{"<Nederlands>", "translated by someone@example.org", "LanguageDate: 2023-05-015"}, 202305015},
      {{"<X>", "LanguageDate: 2023.05.15"}, 2023.05},
      {{"<X>", "languagedate: 2021-05-15", "LanguageDate: 2022-06-20"}, 20220620},  // the last counts
      {{"<X>", "LanguageDate: none"}, 0},
      {{"<X>"}, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadLanguageLines(c.lines).date, c.date) << c.lines.back();
  EXPECT_LT(ReadLanguageLines({"<X>", "LanguageDate: 2023.05.15"}).date, kReferenceLanguageDate);
  EXPECT_GT(ReadLanguageLines({"<X>", "LanguageDate: 2023-05-015"}).date, kReferenceLanguageDate);
}

TEST(LanguageLines, FlagBlock) {
  // The end marker must fill the line exactly, apart from letter case. With a blank behind it, it
  // is taken as flag data, and the block goes on to "<ende data>".
  LanguageFileContent content = ReadLanguageLines({
      "<X>", "<Beginn DATA>", "W:2", "H:1", "zzzz", "....", "<Ende DATA> ",  // not an end line
      "zk..", "<ende data>", "LanguageStrings(0)=\"after the block\""});
  ASSERT_TRUE(content.flag);
  EXPECT_EQ(content.flag->width, 2);
  EXPECT_EQ(content.flag->height, 1);
  EXPECT_EQ(content.flag->data, "zzzz....<Ende DATA> zk..");
  EXPECT_EQ(content.texts.at(0), "after the block");

  // Without an end line the data run to the last line; a block without size lines is none.
  content = ReadLanguageLines({"<X>", "<Beginn DATA>", "w=22", "h=15", "zzzz", "LanguageStrings(0)=\"x\""});
  ASSERT_TRUE(content.flag);
  EXPECT_EQ(content.flag->width, 22);
  EXPECT_EQ(content.flag->data, "zzzzLanguageStrings(0)=\"x\"");
  EXPECT_TRUE(content.texts.empty());
  // The width alone is not enough: without a height line there is no flag, but the texts read
  // before the block remain.
  content = ReadLanguageLines({"<X>", "LanguageStrings(0)=\"x\"", "<Beginn DATA>", "W:1"});
  EXPECT_FALSE(content.flag);
  EXPECT_EQ(content.texts.at(0), "x");
}

// ---- Writing -------------------------------------------------------------------------------

TEST(LanguageWriting, CanonicalFormReadsBack) {
  // Both "\n" and "\r\n" are written as one "<CR>", so the kind of line end is lost and comes back
  // as "\n". An empty text keeps its line and its entry, and blanks inside the quotes survive.
  const std::vector<std::string> texts = {"plain", "two\nline\r\nbreaks", "Say \"hi\"", "", " blanks "};
  const std::string file = LanguageFileText("English", "2024-01-02", "", texts);
  EXPECT_EQ(file,
            "<English>\nLanguageDate: 2024-01-02\n\n\n\n"
            "LanguageStrings(0)=\"plain\"\n"
            "LanguageStrings(1)=\"two<CR>line<CR>breaks\"\n"
            "LanguageStrings(2)=\"Say \"hi\"\"\n"
            "LanguageStrings(3)=\"\"\n"
            "LanguageStrings(4)=\" blanks \"\n\n");
  const LanguageFileContent back = ReadLanguageLines(SplitFileLines(file));
  EXPECT_EQ(back.name, "English");
  EXPECT_DOUBLE_EQ(back.date, 20240102);
  const std::map<int, std::string> expected = {
      {0, "plain"}, {1, "two\nline\nbreaks"}, {2, "Say \"hi\""}, {3, ""}, {4, " blanks "}};
  EXPECT_EQ(back.texts, expected);
}

using LanguageFiles = testing::LanguageFixture;

TEST_F(LanguageFiles, SavingWritesTheCurrentLanguageIntoTheSettingsFolder) {
  AktuelleSprache() = "Deutsch";
  ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(settingsFolder())));  // created on save
  SprachdateiSichern();
  const std::string written = readFile(settingsFolder() + "/language.txt");
  const Lines lines = SplitFileLines(written);
  ASSERT_GE(lines.size(), 6u + kGermanTextCount);
  EXPECT_EQ(lines[0], "<Deutsch>");
  EXPECT_EQ(lines[1], "LanguageDate: " + QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  EXPECT_EQ(lines[2] + lines[3] + lines[4], "");  // no flag: three empty lines
  // rfind with position 0 tests whether the line starts with this text, without searching further
  // in.
  EXPECT_EQ(lines[5].rfind("LanguageStrings(0)=\"", 0), 0u);
  EXPECT_EQ(lines[4 + kGermanTextCount].rfind("LanguageStrings(" + std::to_string(kGermanTextCount - 1) + ")=\"", 0), 0u);
  EXPECT_EQ(written.substr(written.size() - 3), "\"\n\n");  // ends with an empty line
  EXPECT_EQ(written.substr(0, 3) == "\xEF\xBB\xBF", false);
  // The German table holds "<CR>" marks while reading returns real line ends, so the expected text
  // is converted first.
  EXPECT_EQ(ReadLanguageLines(lines).texts.at(420), WithLineBreaks(std::string(GermanText(420))));
  EXPECT_TRUE(clipboard.empty());  // the user's clipboard is left alone
}

TEST_F(LanguageFiles, SavedFlagLoadsBackPixelForPixel) {
  QImage flag(22, 15, QImage::Format_ARGB32);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 22; ++x) flag.setPixel(x, y, qRgb(x * 11, y * 17, (x + y) * 5));
  // The largest channel values are 231, 238 and 175, so each stays below 256 and a difference
  // after loading comes from the file.
  LanguageFlag() = flag;
  AktuelleSprache() = "Eigene";
  SprachdateiSichern();
  const std::string path = settingsFolder() + "/language.txt";
  const std::string written = readFile(path);
  EXPECT_NE(written.find("\n\n<Beginn DATA>\nW:22\nH:15\n"), std::string::npos);

  // Saving while the language editor is open leaves the editor's flag alone.
  LanguageEditorOffen() = true;
  LanguageEditorFlagState().bild = QImage(3, 3, QImage::Format_ARGB32);
  LanguageEditorFlagState().bild.fill(Qt::green);
  // BildToText draws into the editor's flag while the editor is open. Saving must not do that, or
  // a 22 x 15 flag would be drawn over the editor's 3 x 3 one.
  SprachdateiSichern();
  EXPECT_EQ(readFile(path), written);
  EXPECT_EQ(LanguageEditorFlagState().bild.pixel(1, 1), QColor(Qt::green).rgb());
  LanguageEditorOffen() = false;

  // The flag is cleared first, because a file without a usable flag could leave the old one in
  // place and make the comparison pass.
  LanguageFlag() = QImage();
  LoadLanguageProperties(path, {});
  EXPECT_EQ(AktuelleSprache(), "Eigene");
  ASSERT_EQ(LanguageFlag().size(), QSize(22, 15));
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 22; ++x) ASSERT_EQ(LanguageFlag().pixel(x, y), flag.pixel(x, y)) << x << "," << y;
}

// ---- Loading ---------------------------------------------------------------------------------

TEST_F(LanguageFiles, LoadingOverlaysTheLanguageOnTheGermanTexts) {
  // Loading starts again from the German texts, so an entry the new file does not mention turns
  // German instead of keeping the previous language's text.
  EditLanguageStrings()[7] = "left over from the previous language";
  const std::string text =
      "English\nLanguageDate: 2023-08-05\n\n"
      "LanguageStrings(5)=\"first\"\n"
      "LanguageStrings(420)=\"Drop a file here.<CR><CR>Or open one.\"\n"
      "LanguageStrings(5)=\"Manufacturer:\"\n"
      "LanguageStrings(700)=\"nowhere\"\n"
      "LanguageStrings(-1)=\"skipped\"\n"
      "LanguageStrings(19)=\"Search\"";  // no line end after the last line
  // With an empty path the second argument is the source. Entry 5 takes its later line, and
  // entries 700 and -1 lie outside the table and are dropped.
  LoadLanguageProperties({}, text);
  EXPECT_EQ(AktuelleSprache(), "English");
  ASSERT_EQ(LanguageStrings().size(), static_cast<std::size_t>(kGermanTextCount));
  EXPECT_EQ(Text(5), "Manufacturer:");
  EXPECT_EQ(Text(19), "Search");  // a line after a broken one still loads
  EXPECT_EQ(Text(7), GermanText(7));
  // The German originals are a table of their own and must stay unchanged, since later loads fall
  // back on them.
  EXPECT_EQ(GermanOriginalTexts()[5], GermanText(5));
  EXPECT_EQ(updateAsked, 0);  // same date as the built-in texts
  EXPECT_TRUE(clipboard.empty());  // nothing reported

  // The welcome document is made from text 420 after its two marks have become line ends, which
  // gives an empty line in the middle.
  ASSERT_EQ(welcome.size(), 1u);
  EXPECT_EQ(welcome[0].text, "Drop a file here.\n\nOr open one.");
  EXPECT_EQ(welcome[0].lines, (Lines{"Drop a file here.", "", "Or open one."}));
  EXPECT_EQ(welcome[0].lineEnd, "\n");
  EXPECT_EQ(menusCaptioned, 1);
  EXPECT_EQ(mainWindowCaptioned + recordTableRebuilt, 0);  // the main window is not open
  EXPECT_EQ(LanguageFlag().size(), QSize(20, 20));          // the built-in English flag
}

TEST_F(LanguageFiles, MainWindowIsRecaptionedOnlyWhileOpen) {
  Window1Open = true;
  // The welcome text is renewed whether or not the window is open; the captions and the record
  // table wait for an open window.
  LoadLanguageProperties({}, GermanLanguageText());
  EXPECT_EQ(mainWindowCaptioned, 1);
  EXPECT_EQ(recordTableRebuilt, 1);
  EXPECT_EQ(welcome.size(), 1u);
}

TEST_F(LanguageFiles, BuiltInGermanAsksNothingAndCarriesTheOlderListDate) {
  // A yes is prepared so that an unwanted question would also have its effect on the texts checked
  // below.
  answerUpdate = true;
  LoadLanguageProperties({}, GermanLanguageText());
  EXPECT_EQ(updateAsked, 0);
  EXPECT_EQ(AktuelleSprache(), "Deutsch");
  EXPECT_NE(Text(499).find("(Stand 2019):"), std::string::npos);
  // The built-in German language text and the table of originals differ in entry 499, so loading
  // German is not the same as copying the originals.
  EXPECT_NE(GermanOriginalTexts()[499].find("(Stand 2021):"), std::string::npos);
  EXPECT_EQ(Text(420), WithLineBreaks(std::string(GermanText(420))));  // line ends in place of "<CR>"
  EXPECT_EQ(LanguageFlag().size(), QSize(20, 20));
}

TEST_F(LanguageFiles, UpdateQuestionFollowsTheDate) {
  struct Case {
    const char* dateLine;
    int asked;
  };
  // A file is asked about when its date lies before the reference date. A missing date counts as 0
  // and so asks; the nine-digit slip counts as later and does not.
  const Case cases[] = {{"LanguageDate: 2022-06-20\n", 1},
                        {"", 1},  // no date line
                        {"LanguageDate: 2023-05-015\n", 0},
                        {"LanguageDate: 2023-08-05\n", 0}};
  for (const Case& c : cases) {
    updateAsked = 0;
    LoadLanguageProperties({}, std::string("<Eigene>\n") + c.dateLine + "LanguageStrings(1)=\"x\"\n");
    EXPECT_EQ(updateAsked, c.asked) << c.dateLine;
  }
  // The chooser hands over the built-in texts themselves: older than the reference date, but
  // there is nothing newer to take.
  updateAsked = 0;
  for (const BuiltInLanguage& language : BuiltInLanguages()) LoadLanguageProperties({}, language.text());
  EXPECT_EQ(updateAsked, 0);
}

TEST_F(LanguageFiles, UpdatingAnOwnTranslationKeepsItsTextsAndWritesToday) {
  answerUpdate = true;
  LoadLanguageProperties({}, "<Eigene>\nLanguageDate: 2021-05-15\nLanguageStrings(3)=\"Ueber\"\n");
  EXPECT_EQ(updateAsked, 1);
  EXPECT_EQ(Text(3), "Ueber");
  // Agreeing to the update saves at once. An own translation keeps its texts, with German for the
  // entries it lacks, and gets today's date in the file.
  const LanguageFileContent saved =
      ReadLanguageLines(SplitFileLines(readFile(settingsFolder() + "/language.txt")));
  EXPECT_EQ(saved.name, "Eigene");
  EXPECT_EQ(saved.texts.at(3), "Ueber");
  EXPECT_GE(saved.date, kReferenceLanguageDate);  // no question at the next start
}

TEST_F(LanguageFiles, UpdatingABuiltInLanguageTakesItsBuiltInTexts) {
  answerUpdate = true;
  // The name decides what an update does. It is compared without regard to case, so "deutsch" is a
  // built-in language and its old text "alt" is replaced, where an own translation would keep it.
  LoadLanguageProperties({}, "<deutsch>\nLanguageDate: 2020-01-01\nLanguageStrings(3)=\"alt\"\n");
  EXPECT_EQ(updateAsked, 1);
  EXPECT_EQ(AktuelleSprache(), "deutsch");  // the name keeps its letters
  EXPECT_EQ(Text(3), GermanText(3));
  EXPECT_NE(Text(499).find("(Stand 2019):"), std::string::npos);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(settingsFolder() + "/language.txt")));
}

TEST_F(LanguageFiles, FlagByNameOrFromTheFile) {
  // A name the program does not know keeps the previous flag when its file has none.
  LoadLanguageProperties({}, "english\nLanguageDate: 2023-08-05\n");
  const QImage english = LanguageFlag();
  ASSERT_EQ(english.size(), QSize(20, 20));
  EXPECT_EQ(AktuelleSprache(), "english");
  LoadLanguageProperties({}, "<Klingonisch>\nLanguageDate: 2023-08-05\n");
  // Without a flag block and without a known name there is nothing to choose from, so the flag
  // stays as the load before left it.
  EXPECT_EQ(LanguageFlag(), english);

  LoadLanguageProperties({}, "<Klingonisch>\nLanguageDate: 2023-08-05\n<Beginn DATA>\nW:1\nH:1\nzk..\n<Ende DATA>\n");
  ASSERT_EQ(LanguageFlag().size(), QSize(1, 1));
  // The group "zk.." holds the values 63, 48, 0 and 0, which make the bytes 255, 0, 0: one red
  // pixel.
  EXPECT_EQ(LanguageFlag().pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(LanguageFiles, BrokenFlagBlockIsRefusedTheRestLoads) {
  Window1Open = true;  // the handler reports only while the main window is open
  test::FailureCollector failures;
  // Starts from a real flag so that the null one below must come from the refusal. A broken block
  // clears the flag, whereas a file without a block keeps it.
  LanguageFlag() = QImage(5, 5, QImage::Format_ARGB32);
  // 2 x 2 pixels need 16 characters: four are there.
  LoadLanguageProperties({}, "<Klingonisch>\nLanguageDate: 2023-08-05\n<Beginn DATA>\nW:2\nH:2\nzzzz\n"
                             "<Ende DATA>\nLanguageStrings(5)=\"ok\"\n");
  EXPECT_TRUE(LanguageFlag().isNull());
  // The text stands after the broken block, so the failure must not end the load.
  EXPECT_EQ(Text(5), "ok");
  EXPECT_TRUE(reported("LanguageEditor/PictureErzeugen"));
  EXPECT_EQ(welcome.size(), 1u);

  LoadLanguageProperties({}, "<Klingonisch>\n<Beginn DATA>\nW:1\nH:1\nz~zz\n<Ende DATA>\n");
  EXPECT_TRUE(LanguageFlag().isNull());
  EXPECT_TRUE(reported("Decode"));
  // Each load adds one entry: the first block decodes but is too short for its picture, and the
  // second already fails at the "~".
  EXPECT_EQ(failures.locations(), (std::vector<std::string>{"LanguageEditor/PictureErzeugen", "Decode"}));
}

TEST_F(LanguageFiles, NoLinesOpensTheChooser) {
  const std::string chosen = GermanLanguageText();
  chooserLoads = &chosen;
  LoadLanguageProperties({}, "<Deutsch> but no line end");
  EXPECT_EQ(chooserShown, 1);
  EXPECT_EQ(AktuelleSprache(), "Deutsch");
  EXPECT_EQ(welcome.size(), 2u);  // the chooser's load and the rest of this one

  chooserLoads = nullptr;
  // A path that does not exist falls back on the second argument; as that is empty too, the
  // chooser opens again.
  LoadLanguageProperties("/nonexistent/language.txt", {});
  EXPECT_EQ(chooserShown, 2);
}

TEST_F(LanguageFiles, FileWithByteOrderMarkAndCrLf) {
  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/Polski - language.txt";
  writeFile(path, "\xEF\xBB\xBF<Polski>\r\nLanguageDate: 2023-08-05\r\n\r\nLanguageStrings(3)=\"O programie\"\r\n");
  // An existing file wins over the text passed with it. The name check below also shows that the
  // byte order mark does not end up in the name.
  LoadLanguageProperties(path, "ignored when the file exists");
  EXPECT_EQ(AktuelleSprache(), "Polski");
  EXPECT_EQ(Text(3), "O programie");
}

TEST(WelcomeDocument, LineEndsOfTheWelcomeText) {
  WelcomeDocument document = MakeWelcomeDocument("a<CR><CR>b");
  // Two marks in a row keep an empty line between them; they do not merge into one break.
  EXPECT_EQ(document.lines, (Lines{"a", "", "b"}));
  EXPECT_EQ(document.lineEnd, "\n");

  document = MakeWelcomeDocument("a\r\nb");
  // The text holds a single "\r" for each "\r\n", while lineEnd remembers the original form so
  // that it is not lost.
  EXPECT_EQ(document.text, "a\rb");
  EXPECT_EQ(document.lines, (Lines{"a", "b"}));
  EXPECT_EQ(document.lineEnd, "\r\n");

  document = MakeWelcomeDocument("one line");
  EXPECT_EQ(document.lines, (Lines{"one line"}));
  // Without a break there is no line end to remember, so lineEnd stays empty instead of taking a
  // default.
  EXPECT_FALSE(document.lineEnd);
}

TEST(BuiltInLanguages, TenNamesFoundIgnoringCase) {
  ASSERT_EQ(BuiltInLanguages().size(), 10u);
  // The result is a pointer that is null for an unknown name, so callers have to check it unless
  // the name is known to exist.
  EXPECT_EQ(FindBuiltInLanguage("DEUTSCH")->flagResource, "button_de");
  EXPECT_EQ(FindBuiltInLanguage("türk")->flagResource, "button_tr");
  EXPECT_EQ(FindBuiltInLanguage("P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9")->flagResource, "button_ru");
  // The Russian name begins with a Latin P: the Cyrillic one is another name.
  EXPECT_EQ(FindBuiltInLanguage("\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9"), nullptr);
  EXPECT_EQ(FindBuiltInLanguage("Klingonisch"), nullptr);
  // Each language names its flag by a resource, and a misspelt one would show up here as a null
  // picture.
  for (const BuiltInLanguage& language : BuiltInLanguages())
    EXPECT_FALSE(ButtonFlag(language.flagResource).isNull()) << language.flagResource;

  const LanguageFileContent german = ReadLanguageLines(SplitTextLines(GermanLanguageText()));
  EXPECT_EQ(german.name, "Deutsch");
  // German carries exactly the reference date, and a question needs an earlier one, so loading it
  // asks nothing.
  EXPECT_DOUBLE_EQ(german.date, kReferenceLanguageDate);
  // The count is of different numbers, so a German line that was missing, repeated or unreadable
  // would make it too small.
  EXPECT_EQ(german.texts.size(), static_cast<std::size_t>(kGermanTextCount));
}

}  // namespace
}  // namespace vnt
