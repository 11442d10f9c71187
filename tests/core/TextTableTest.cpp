/*
 * Checks the numbered table of German texts: its state after start-up, the exact bytes of
 * difficult texts, copying and restoring it, and the filling of placeholders. Text reads the
 * current table and GermanText the built-in one, while GermanOriginalTexts is a list of its own
 * that CopyToGermanOriginalTexts renews. Tests that need another table change it through
 * EditLanguageStrings before the call they check.
 */
#include <gtest/gtest.h>

#include <string>

#include "LanguageTestSupport.h"
#include "core/TextTable.h"

namespace vnt {
namespace {

using TextTable = testing::LanguageFixture;

TEST_F(TextTable, StartUpLeavesEveryGermanText) {
  ASSERT_EQ(LanguageStrings().size(), static_cast<std::size_t>(kGermanTextCount));
  EXPECT_EQ(GermanOriginalTexts(), LanguageStrings());
  for (int n = 0; n < kGermanTextCount; ++n) {
    EXPECT_FALSE(Text(n).empty()) << "text " << n;
    EXPECT_EQ(Text(n), GermanText(n)) << "text " << n;
  }
  // The language name is kept apart from the texts: it says English while the table holds the
  // German ones.
  EXPECT_EQ(AktuelleSprache(), "English");
  EXPECT_FALSE(LanguageEditorOffen());
  // Valid numbers run from 0 to kGermanTextCount - 1, so this is the first one past the end.
  EXPECT_THROW(Text(kGermanTextCount), std::out_of_range);
  EXPECT_THROW(Text(-1), std::out_of_range);
}

TEST_F(TextTable, TrickyGermanTextsAreByteExact) {
  struct Case {
    int number;
    std::string expected;
  };
  // Some literals are split after a byte escape because a hex escape takes in every hex digit that
  // follows: the b of "ber" would become part of \xBC.
  const Case cases[] = {
      {0, "Springe zu  Record"},  // doubled blank
      {63, "Fehler"},
      {26, "Die Zeichen \xEF\xBB\xBF( ) [ ] ^ $ . * + ? { } | \\ haben eine besondere Bedeutung. "
           "Wenn Sie eines dieser Zeichen suchen wollen, so m\xC3\xBCssen Sie diesem einen "
           "Backslash \\ voranstellen."},
      {43, std::string("Bitte schicken Sie die Daten an den Entwickler: <") + kContactAddress + ">"},
      {420, "Ziehen Sie eine GEDCOM-Datei in dieses Fenster.<CR><CR>Alternativ k\xC3\xB6nnen Sie "
            "auch eine GEDCOM-Datei \xC3\xBC" "ber den entsprechenden Men\xC3\xBCpunkt \xC3\xB6" "ffnen."},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.number), c.expected) << "text " << c.number;

  EXPECT_EQ(Text(522).front(), ' ');  // joined to other texts: the blanks belong to them
  for (int n : {366, 374, 496}) EXPECT_EQ(Text(n).back(), ' ') << "text " << n;
  // The record descriptions write their umlauts decomposed (u + U+0308), the others composed.
  EXPECT_NE(Text(433).find("wu\xCC\x88rde"), std::string::npos);
  EXPECT_EQ(Text(433).find("\xC3\xBC"), std::string::npos);
  EXPECT_EQ(Text(436).find("\xCC\x88"), std::string::npos);
  // Typographic quotes and dashes stay as they are.
  std::string all;
  // The marks need to occur only somewhere in the table, so all texts are searched as one.
  for (int n = 0; n < kGermanTextCount; ++n) all += Text(n);
  for (const char* mark : {"\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x9E", "\xE2\x80\x93", "\xE2\x80\x94"})
    EXPECT_NE(all.find(mark), std::string::npos) << mark;
  EXPECT_EQ(all.find('"'), std::string::npos);  // a language file encloses texts in quotes
  EXPECT_NE(Text(499).find("https://list.genealogy.net/mailman/listinfo/gedcom-l<CR>"), std::string::npos);
  EXPECT_NE(Text(499).find("(Stand 2021):"), std::string::npos);
}

TEST_F(TextTable, CopyToGermanOriginalTextsCutsOnlyTrailingEmptyEntries) {
  // The empty entry between a and b must stay, or b would move from number 2 to 1. The two at the
  // end go, in the current table as well.
  EditLanguageStrings() = {"a", "", "b", "", ""};
  CopyToGermanOriginalTexts();
  EXPECT_EQ(LanguageStrings(), (TextList{"a", "", "b"}));
  EXPECT_EQ(GermanOriginalTexts(), LanguageStrings());
}

TEST_F(TextTable, SetLanguagesTouchesOnlyTheGermanNumbers) {
  EditLanguageStrings().assign(kGermanTextCount + 30, "x");
  SetLanguages();
  EXPECT_EQ(LanguageStrings().size(), kGermanTextCount + 30u);
  EXPECT_EQ(LanguageStrings()[kGermanTextCount - 1], GermanText(kGermanTextCount - 1));
  // The first entry past the German numbers keeps its text, and the 30 extra entries are not cut
  // off.
  EXPECT_EQ(LanguageStrings()[kGermanTextCount], "x");
  EXPECT_EQ(AktuelleSprache(), "English");

  EditLanguageStrings().clear();  // a short table grows instead of failing
  SetLanguages();
  EXPECT_EQ(LanguageStrings().size(), static_cast<std::size_t>(kGermanTextCount));
}

TEST(TextPlaceholders, ReplaceFirstPlaceholdersOnly) {
  EXPECT_EQ(WithVars("a <VAR1> b <VAR2> <VAR1>", "1", "2"), "a 1 b 2 <VAR1>");
  EXPECT_EQ(WithVars("no placeholder", "1", "2"), "no placeholder");
  // A placeholder inside a filled-in value is user text, never filled in itself.
  EXPECT_EQ(WithVars("<VAR1> in <VAR2>.", "@<VAR2>@", "@F1@"), "@<VAR2>@ in @F1@.");
  // The value put in for <VAR1> is itself "<VAR2>" and stays as it is; replacing one placeholder
  // after the other over the whole text could fill it in.
  EXPECT_EQ(WithVars("<VAR2> in <VAR1>.", "<VAR2>", "@F1@"), "@F1@ in <VAR2>.");
  EXPECT_EQ(WithLineBreaks("a<CR><CR>b"), "a\n\nb");
}

}  // namespace
}  // namespace vnt
