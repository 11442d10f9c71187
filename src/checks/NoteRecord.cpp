// The note record.
#include "checks/RecordChecks.h"
#include "checks/RecordRows.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

using namespace grammar;

// The walks below REFN and RIN take the lines one level below only: a deeper line ends them and the
// record walk dispatches it by its own tag.
constexpr Structure kReference{.rows = kReferenceTypeRows<192>, .deeper = Deeper::End, .fresh = true};
constexpr Structure kUnknownLines{.deeper = Deeper::End};  // every line below goes to the unknown-tag check

constexpr Row kNoteRecordRows[] = {
    row("CONC", noSubLines()),
    row("CONT", noSubLines()),
    row("REFN", children(kReference)),
    row("RIN", once(245, Fill::Nothing), children(kUnknownLines)),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
    row("SOUR", sub(CheckSourceCitation)),
    row("CHAN", once(211), sub(CheckChangeDateStructure)),
};
// Deeper lines that nothing consumed are dispatched like the record's own lines.
constexpr Structure kNoteRecord{.name = "CheckNoteRecord", .rows = kNoteRecordRows, .deeper = Deeper::Dispatch};

}  // namespace

void CheckNoteRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  RunStructure(ctx, kNoteRecord, level, index, area);
}

}  // namespace vnt
