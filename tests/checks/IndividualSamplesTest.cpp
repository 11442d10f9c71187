// The individual and place checks on every individual record and PLAC line of the real samples
// (some read here without decoding, as raw UTF-16 or ANSEL bytes): place results stay inside the
// table and never lie before their line, and the records give findings only on their own lines.
#include <gtest/gtest.h>

#include "TestFiles.h"

#include "CheckTestSupport.h"
#include "checks/IndividualChecks.h"
#include "checks/PlaceStructure.h"

namespace vnt {
namespace {

TEST(IndividualSamples, RecordsAndPlacesOfEverySample) {
  for (const char* name : {"555SAMPLE.GED", "555SAMPLE16LE.GED", "TGC55C.ged", "allged.ged", "royal92.ged"}) {
    const LineTable lines = LineTable::FromText(test::ReadSample(name));
    ASSERT_GT(lines.size(), 0u) << name;
    for (const RunConfig config : {RunConfig{true, 2}, RunConfig{true, 1}, RunConfig{false, 0}}) {
      FindingStore store;
      const CheckContext ctx(lines, config, test::GermanTexts(), store);
      for (LineIndex i = 0; i < ctx.lineCount(); ++i) {
        if (IEquals(ctx.tagAt(i), "PLAC")) {
          const LineIndex last = CheckPlaceStructure(ctx, ctx.levelAt(i), i, "A");
          ASSERT_GE(last, i) << name << " line " << i + 1;
          ASSERT_LT(last, ctx.lineCount()) << name << " line " << i + 1;
        }
        if (ctx.levelAt(i) == 0 && IEquals(NthField(ctx.line(i), " ", 3), "INDI")) CheckIndividualRecord(ctx, 0, i, "A");
      }
      for (const Finding& f : store.all()) {
        ASSERT_GE(f.line, 1) << name;
        ASSERT_LE(f.line, ctx.lineCount()) << name;
      }
    }
  }
}

}  // namespace
}  // namespace vnt
