#include <thread>

#include "core/Findings.h"
#include "ErrorTestSupport.h"

using namespace vnt;
using FindingTest = vnt::testing::ErrorFixture;

TEST_F(FindingTest, FindingTextForm) {
  struct Case {
    Finding finding;
    const char* text;
  };
  const std::vector<Case> cases = {
      {{"Fehler in FAM-Record @F1@", FindingCategory::Error, 12, "Datum fehlt"},
       "Fehler in FAM-Record @F1@|#|Fehler|#|(Zeile 12) Datum fehlt"},
      {{"Bereich", FindingCategory::Note, 0, "Text"}, "Bereich|#|Hinweis|#|Text"},
      {{"Bereich", FindingCategory::Note, -3, "Text"}, "Bereich|#|Hinweis|#|Text"},
      {{"", FindingCategory::None, 0, "Es wurden 3 Fehler gefunden"}, "|#||#|Es wurden 3 Fehler gefunden"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindingText(c.finding), c.text);

  LanguageStrings()[63] = "Error";
  LanguageStrings()[67] = "Line";
  EXPECT_EQ(FindingText(cases[0].finding), "Fehler in FAM-Record @F1@|#|Error|#|(Line 12) Datum fehlt");
}

TEST_F(FindingTest, RecorderKeepsFindingsOnlyWhileTheResultsWindowIsOpen) {
  FindingStore store;
  SetCurrentFindingStore(&store);
  MeldungHinzu("closed", Text(63), 1, "dropped");
  AnalysefensterOffen = true;
  MeldungHinzu("A", Text(63), 12, "error");
  MeldungHinzu("B", Text(66), -1, "note");
  MeldungHinzu("", "", 0, "closing");
  AnalysefensterOffen = false;
  MeldungHinzu("C", Text(63), 2, "after closing");
  SetCurrentFindingStore(nullptr);

  EXPECT_EQ(store.all(), (std::vector<Finding>{{"A", FindingCategory::Error, 12, "error"},
                                               {"B", FindingCategory::Note, 0, "note"},
                                               {"", FindingCategory::None, 0, "closing"}}));
  EXPECT_EQ(store.count(FindingCategory::Error), 1u);

  // Without a registered store nothing is recorded and nothing fails.
  AnalysefensterOffen = true;
  MeldungHinzu("A", Text(63), 1, "x");
  EXPECT_TRUE(FehlerHinweis().empty());
}

TEST_F(FindingTest, RecorderIntoARunsStoreFromSeveralThreads) {
  FindingStore store;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&store, t] {
      for (int i = 0; i < 500; ++i) MeldungHinzu(store, "T" + std::to_string(t), Text(t % 2 ? 63 : 66), i, "m");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.size(), 2000u);
  EXPECT_EQ(store.count(FindingCategory::Error), 1000u);
  EXPECT_EQ(store.count(FindingCategory::Note), 1000u);
}

TEST_F(FindingTest, CategoryWords) {
  EXPECT_EQ(CategoryFromText("Fehler"), FindingCategory::Error);
  EXPECT_EQ(CategoryFromText("Hinweis"), FindingCategory::Note);
  EXPECT_EQ(CategoryFromText(""), FindingCategory::None);
  LanguageStrings()[63] = "Error";
  EXPECT_EQ(CategoryFromText("Error"), FindingCategory::Error);
}
