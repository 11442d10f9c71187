#include "RepairBench.h"

#include <cstdio>

#include "AnalysisBench.h"
#include "analysis/AnalysisRun.h"
#include "analysis/HeaderVersion.h"
#include "analysis/ResultLists.h"
#include "analysis/StartAnalysis.h"
#include "document/Document.h"

namespace vnt::bench {

int RunRepair(Document& document, const AnalysisArgs& args) {
  StartRequest request;
  request.input = InputFrom(document);
  // The switches the one run start chooses from the header, unless given.
  request.choice = {args.by551, args.addendum};
  request.options.synchronous = true;
  request.showNotice = [](const std::string& text) { std::fprintf(stderr, "notice: %s\n", text.c_str()); };
  const std::shared_ptr<AnalysisRun> run = StartNewAnalyse(std::move(request));
  if (!run) return 1;

  ResultLists lists;
  lists.reset(&run->findings, &run->Texts(), run);
  lists.take();
  LineEdits edits{document.mutableLines(), [&document] { document.setChanged(true); }, {}};
  const std::size_t rows = lists.rowCount(ResultListKind::Errors);
  std::size_t dates = 0, ages = 0, blanks = 0, refused = 0;
  // Row by row in the order of the list at the run's end; a trailing-blank repair takes its row
  // out, so the next row then stands at the same place.
  std::size_t row = 0;
  for (std::size_t k = 0; k < rows; ++k) {
    ResultLists::Outcome outcome = ResultLists::Outcome::NotPossible;
    bool offered = false, removesRow = false;
    for (const ResultMenuItem& item : lists.menu(ResultListKind::Errors, row)) {
      offered = true;
      if (item.action == ResultAction::RepairDate) {
        outcome = lists.repairDate(row, edits);
        if (outcome == ResultLists::Outcome::Done) ++dates;
      } else if (item.action == ResultAction::RepairAge) {
        outcome = lists.repairAge(row, edits, run->Config().CheckAddendum);
        if (outcome == ResultLists::Outcome::Done) ++ages;
      } else if (item.action == ResultAction::RemoveBlanks) {
        outcome = lists.removeTrailingBlanks(row, edits);
        if (outcome == ResultLists::Outcome::Done) ++blanks, removesRow = true;
      } else {
        offered = false;
        continue;
      }
      break;
    }
    if (offered && outcome != ResultLists::Outcome::Done) ++refused;
    if (!removesRow) ++row;
  }
  std::fprintf(stderr, "repairs: %zu dates, %zu ages, %zu trailing blanks, %zu not possible (of %zu error rows)\n",
               dates, ages, blanks, refused, rows);
  return 0;
}

}  // namespace vnt::bench
