// Every shared sub-structure check run on every line of the real sample files (some of them read
// here without decoding, as raw UTF-16 or ANSEL bytes): each result stays inside the table and never
// lies before the line the check was given, so every caller moves forward.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include <fstream>
#include <sstream>
#include <string>

#include "CheckTestSupport.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

int StatusWithoutPlace(const CheckContext& ctx, int level, int index, std::string_view label) {
  return CheckStatusStructure(ctx, level - 1, index, label);
}

TEST(SampleFiles, EveryCheckMovesForwardAndStaysInTheTable) {
  const SubCheck checks[] = {CheckNoteStructure, CheckSourceCitation, CheckMultimediaLink,
                             CheckMultimediaLink_5_5, CheckChangeDateStructure, StatusWithoutPlace,
                             CheckForIndividualTag};
  for (const char* name : {"555SAMPLE.GED", "555SAMPLE16LE.GED", "TGC55C.ged", "allged.ged", "royal92.ged"}) {
    const std::string text = test::ReadSample(name);
    ASSERT_FALSE(text.empty()) << name;
    const LineTable lines = LineTable::FromText(text);
    FindingStore store;
    for (const RunConfig config : {RunConfig{true, 2}, RunConfig{false, 0}}) {
      const CheckContext ctx(lines, config, test::GermanTexts(), store);
      for (int i = 0; i < ctx.lineCount(); ++i) {
        for (SubCheck check : checks) {
          const int last = check(ctx, ctx.levelAt(i), i, "A");
          ASSERT_GE(last, i) << name << " line " << i + 1;
          ASSERT_LT(last, ctx.lineCount()) << name << " line " << i + 1;
        }
        UIDCheck(ctx, TrimText(ctx.valueAt(i)), i);
      }
    }
    EXPECT_GT(store.size(), 0u) << name;
  }
}

}  // namespace
}  // namespace vnt
