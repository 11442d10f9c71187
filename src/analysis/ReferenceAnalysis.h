#pragma once
// The cross-reference analysis: the form of every line, the identifiers that records define and the
// pointers that name them, records nothing points to, and the links between families and
// individuals that only one side holds. Reads only the context's line snapshot and the record
// index of that snapshot; records through the context; linear in the number of lines.
#include <cstddef>

#include "analysis/AnalysisFrame.h"
#include "checks/CheckContext.h"
#include "document/RecordIndex.h"

namespace vnt {

// Line syntax, identifiers, pointers and unreferenced records. Reports its progress on `slot` in
// its pointer pass; a failure is reported and ends only this part.
void AnalyseReferences(const CheckContext& ctx, ProgressSlot& slot);

// The links of individuals (FAMC, FAMS) and families (HUSB, WIFE, CHIL) on level 1 that the other
// side does not answer, and pointer values not enclosed in "@". Records are visited in the order
// of their dictionaries in `records`.
void AnalyseFamilyLinks(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex& records);

class WorkerPool;

// The whole cross-reference task: the references, then the family links, on one progress row. The
// lines and the records are cut into `ranges` parts that run on `pool` (null: one after another
// here); the findings and their order are the same for any number of parts. With a pool, `slot`
// is told the progress from several threads.
void AnalyseCrossReferences(const CheckContext& ctx, ProgressSlot& slot, const RecordIndex& records,
                            std::size_t ranges = 1, WorkerPool* pool = nullptr);

}  // namespace vnt
