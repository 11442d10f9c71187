// The submission record: single tags, notes and the change date.
#include "checks/RecordChecks.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

using namespace grammar;

// NOTE is the one row without once(267), so a repeated note brings no such finding; NOTE and CHAN
// are bound to Only551 and hand their structures to the shared checks.
constexpr Row kSubmissionRows[] = {
    row("SUBM", once(267)),
    row("FAMF", once(267)),
    row("TEMP", once(267)),
    row("ANCE", once(267)),
    row("DESC", once(267)),
    row("ORDI", once(267)),
    row("RIN", once(267)),
    rowIf(Only551, "NOTE", sub(CheckNoteStructure)),
    rowIf(Only551, "CHAN", once(267), sub(CheckChangeDateStructure)),
};
constexpr Structure kSubmission{.name = "CheckSubmissionRecord", .rows = kSubmissionRows, .deeper = Deeper::PassOver};

}  // namespace

void CheckSubmissionRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  // The rules sit in kSubmission, so a further tag needs a row there, not code here.
  RunStructure(ctx, kSubmission, level, index, area);
}

}  // namespace vnt
