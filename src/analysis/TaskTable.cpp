// Where the record checks and the line-level and reference analyses plug into a run. A type or
// task without an entry is walked (records) or reports itself ready (analyses) without checks.
#include "analysis/AnalysisRun.h"

namespace vnt {

RecordCheck RecordCheckFor(RecordType type, const RunConfig& config) {
  (void)config;  // OBJE: the 5.5.1 form while config.CheckBy_5_5_1, else the 5.5 form
  switch (type) {
    case RecordType::FAM:
    case RecordType::INDI:
    case RecordType::OBJE:
    case RecordType::NOTE:
    case RecordType::REPO:
    case RecordType::SOUR:
    case RecordType::SUBM:
    case RecordType::SUBN:
    case RecordType::LOC:
      return nullptr;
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
