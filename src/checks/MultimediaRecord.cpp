// The multimedia record: by GEDCOM 5.5.1 a list of file references, by GEDCOM 5.5 the object itself.
#include "checks/RecordChecks.h"
#include "checks/RecordRows.h"
#include "checks/SubStructures.h"

namespace vnt {
namespace {

using namespace grammar;

constexpr Row kFileRows[] = {
    row("FORM", required(274, At::Own, Fill::Nothing)),  // at the FILE line
    row("TITL"),
};
constexpr Structure kFile{.rows = kFileRows, .fresh = true};  // FORM looked for below each FILE

constexpr Row kObjeRows[] = {
    row("FILE", children(kFile), required(275, At::Own, Fill::Nothing)),
    row("REFN", children(kReferenceLines<212>)),
    row("RIN"),
    rowIf(WithAddendum, "_UID", custom(UidLine)),
    row("NOTE", sub(CheckNoteStructure)),
    row("SOUR", sub(CheckSourceCitation)),
    row("CHAN", once(247, Fill::Nothing), sub(CheckChangeDateStructure)),
};
constexpr Structure kObje{.name = "CheckObjeRecord", .rows = kObjeRows, .deeper = Deeper::PassOver};

// Only the first OBJE line names the continuing record; a later one has only its "once" finding.
void FirstObjePointer(Walk& walk) {
  if (walk.rowCount() == 1) walk.pointerTest();
}

constexpr Row kBlobRows[] = {row("CONT", noSubLines())};
constexpr Structure kBlob{.rows = kBlobRows};

// The missing parts are named at the record's last line (BLOB before FORM).
constexpr Row kObje55Rows[] = {
    row("BLOB", once(329, Fill::Nothing), children(kBlob), required(327, At::Last, Fill::Nothing)),
    row("FORM", once(328, Fill::Nothing), required(494, At::Last, Fill::Nothing)),
    row("TITL"),
    row("OBJE", once(330, Fill::Nothing), custom(FirstObjePointer)),
    row("REFN", children(kReferenceLines<192>)),
    row("RIN"),
    row("NOTE", sub(CheckNoteStructure)),
    row("CHAN", once(194, Fill::Nothing), sub(CheckChangeDateStructure)),
};
constexpr Structure kObje55{.name = "CheckObjeRecord_5_5", .rows = kObje55Rows, .deeper = Deeper::PassOver};

}  // namespace

void CheckObjeRecord(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  RunStructure(ctx, kObje, level, index, area);
}

void CheckObjeRecord_5_5(const CheckContext& ctx, int level, LineIndex index, std::string_view area) {
  RunStructure(ctx, kObje55, level, index, area);
}

}  // namespace vnt
