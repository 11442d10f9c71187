// Where the record checks and the line-level and reference analyses plug into a run. A type or
// task without an entry is walked (records) or reports itself ready (analyses) without checks.
#include "analysis/AnalysisRun.h"
#include "checks/IndividualChecks.h"
#include "checks/RecordChecks.h"

namespace vnt {

RecordCheck RecordCheckFor(RecordType type, const RunConfig& config) {
  switch (type) {
    case RecordType::FAM: return CheckFamRecord;
    case RecordType::OBJE: return config.CheckBy_5_5_1 ? CheckObjeRecord : CheckObjeRecord_5_5;
    case RecordType::NOTE: return CheckNoteRecord;
    case RecordType::REPO: return CheckRepositoryRecord;
    case RecordType::SOUR: return CheckSourceRecord;
    case RecordType::SUBM: return CheckSubmitterRecord;
    case RecordType::SUBN: return CheckSubmissionRecord;
    case RecordType::LOC: return Check_LOCRecord;
    case RecordType::INDI: return CheckIndividualRecord;
  }
  return nullptr;
}

AnalysisTaskBody AnalysisTaskFor(Task task) {
  switch (task) {
    default:
      return nullptr;
  }
}

}  // namespace vnt
