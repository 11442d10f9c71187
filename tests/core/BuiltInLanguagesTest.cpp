#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <map>
#include <string>

#include "core/LanguageFile.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "platform/Platform.h"

namespace vnt {
namespace {

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// Every built-in translation is a complete language: each number of the German table given once,
// no empty text, and everything of the German text a caller or a reader depends on kept: the
// placeholders, the line breaks, the GEDCOM structure names in angle brackets and the blanks at either end.
TEST(BuiltInLanguages, EveryTranslationIsCompleteAndKeepsWhatCallersNeed) {
  const QRegularExpression structureName(QStringLiteral("<[A-Z_]+>"));
  const std::string lineEnd = platform::LineEnd();
  for (const BuiltInLanguage& language : BuiltInLanguages()) {
    if (language.code == "de") continue;
    SCOPED_TRACE(std::string(language.name));
    const std::string text = language.text();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(countOf(text, "LanguageStrings("), static_cast<std::size_t>(kGermanTextCount));
    const LanguageFileContent content = ReadLanguageLines(SplitTextLines(text));
    EXPECT_EQ(content.name, language.name);
    EXPECT_FALSE(content.flag);
    ASSERT_EQ(content.texts.size(), static_cast<std::size_t>(kGermanTextCount));
    EXPECT_EQ(content.texts.begin()->first, 0);
    EXPECT_EQ(content.texts.rbegin()->first, kGermanTextCount - 1);

    for (const auto& [number, translation] : content.texts) {
      SCOPED_TRACE("text " + std::to_string(number));
      const std::string german(GermanText(number));
      EXPECT_FALSE(TrimText(translation).empty());
      for (const char* placeholder : {"<VAR1>", "<VAR2>"})
        EXPECT_EQ(countOf(translation, placeholder), countOf(german, placeholder)) << placeholder;
      EXPECT_EQ(countOf(translation, lineEnd), countOf(german, "<CR>"));
      auto names = structureName.globalMatch(QString::fromStdString(german));
      while (names.hasNext()) {
        const std::string name = names.next().captured().toStdString();
        if (name != "<VAR1>" && name != "<VAR2>" && name != "<CR>") {
          EXPECT_NE(translation.find(name), std::string::npos) << name;
        }
      }
      const bool ownBlanks = language.code == "en" && (number == 47 || number == 73 || number == 138);
      if (!ownBlanks) {  // these English wordings carry blanks of their own
        EXPECT_EQ(translation.front() == ' ', german.front() == ' ');
        EXPECT_EQ(translation.back() == ' ', german.back() == ' ');
      }
    }
  }
}

// The update question compares these dates, so they stand exactly as the languages were issued:
// all but the German and the Dutch one are older than the German reference.
TEST(BuiltInLanguages, DateLinesAsIssued) {
  const std::map<std::string, std::string> dateLines = {
      {"Deutsch", "LanguageDate: 2023-08-05"},   {"English", "LanguageDate: 2022-06-20"},
      {"Español", "LanguageDate: 2021-05-15"},   {"Français", "LanguageDate: 2023-06-10"},
      {"Nederlands", "LanguageDate: 2023-05-015"}, {"Türk", "LanguageDate: 2023-05-15"},
      {"Polski", "LanguageDate: 2023-05-15"},    {"Italiano", "LanguageDate: 2021-05-15"},
      {"Português", "LanguageDate: 2023-05-15"},
      {"P\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "LanguageDate: 2023-05-15"},
  };
  for (const BuiltInLanguage& language : BuiltInLanguages()) {
    SCOPED_TRACE(std::string(language.name));
    const std::vector<std::string> lines = SplitTextLines(language.text());
    ASSERT_GE(lines.size(), 3u);
    const std::string& expected = dateLines.at(std::string(language.name));
    // The Dutch text carries a credit line before its date.
    EXPECT_EQ(language.code == "nl" ? lines[2] : lines[1], expected);
    const double date = ReadLanguageLines(lines).date;
    if (language.code == "de" || language.code == "nl") {
      EXPECT_GE(date, kReferenceLanguageDate);
    } else {
      EXPECT_LT(date, kReferenceLanguageDate);
    }
  }
}

// What the benchmark's --language takes: the German table overlaid with the language.
TEST(BuiltInLanguages, TextsOfALanguageByName) {
  const std::optional<TextList> english = BuiltInLanguageTexts("english");
  ASSERT_TRUE(english);
  ASSERT_EQ(english->size(), static_cast<std::size_t>(kGermanTextCount));
  EXPECT_EQ((*english)[63], "Error");
  const std::string lineEnd = platform::LineEnd();
  EXPECT_EQ((*english)[420], "Drag a GEDCOM file into this window." + lineEnd + lineEnd +
                                 "Alternatively, you can also open a GEDCOM file via the corresponding menu item.");
  EXPECT_EQ((*BuiltInLanguageTexts("Deutsch"))[63], "Fehler");
  EXPECT_FALSE(BuiltInLanguageTexts("Klingonisch"));
}

}  // namespace
}  // namespace vnt
