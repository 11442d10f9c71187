// Where the record checks and the line-level and reference analyses plug into a run. A type or
// task without an entry is walked (records) or reports itself ready (analyses) without checks.
#include "analysis/AnalysisRun.h"
#include "analysis/LineAnalyses.h"
#include "analysis/ReferenceAnalysis.h"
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

namespace {

const RecordIndex& Dictionaries(const AnalysisRun& run) {
  static const RecordIndex kNone;
  return run.Records().dictionaries ? *run.Records().dictionaries : kNone;
}

// The analysis of a task, reporting through the task's progress. The task bodies are plain
// functions, so each analysis is one function of this file too.
template <Task T, void (*Analysis)(AnalysisRun&, const CheckContext&, ProgressSlot&)>
void OnTask(AnalysisRun& run, const CheckContext& ctx) {
  TaskProgress progress(run, T);
  Analysis(run, ctx, progress);
}

void AtSigns(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseAtSigns(ctx, row); }
void Encoding(AnalysisRun& run, const CheckContext& ctx, ProgressSlot& row) {
  AnalyseEncoding(ctx, row, run.BadBytes(), run.ReadAsUtf8AgainstCharValue());
}
void UserTags(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseIndividualTags(ctx, row); }
void NoData(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseNoData(ctx, row); }
void HeaderSource(AnalysisRun& run, const CheckContext& ctx, ProgressSlot& row) {
  AnalyseHeaderSource(ctx, row, static_cast<std::int64_t>(run.Records().count(RecordType::SOUR)));
}
void HeaderSubmitter(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseHeaderSubmitter(ctx, row); }
void CrossReferences(AnalysisRun& run, const CheckContext& ctx, ProgressSlot& row) {
  AnalyseCrossReferences(ctx, row, Dictionaries(run), run.PartsWanted(), run.Workers());
}

}  // namespace

AnalysisTaskBody AnalysisTaskFor(Task task) {
  switch (task) {
    case Task::AT_Zeichen: return OnTask<Task::AT_Zeichen, AtSigns>;
    case Task::Encoding: return OnTask<Task::Encoding, Encoding>;
    case Task::GegenseitigeVerweise: return OnTask<Task::GegenseitigeVerweise, CrossReferences>;
    case Task::IndividualTags: return OnTask<Task::IndividualTags, UserTags>;
    case Task::NoData: return OnTask<Task::NoData, NoData>;
    case Task::SOUR: return OnTask<Task::SOUR, HeaderSource>;
    case Task::SUBM: return OnTask<Task::SUBM, HeaderSubmitter>;
    default: return nullptr;
  }
}

}  // namespace vnt
