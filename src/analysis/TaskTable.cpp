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

// The progress row of an analysis task on the run.
class RunRow final : public ProgressSlot {
 public:
  RunRow(AnalysisRun& run, int row) : run_(run), row_(static_cast<std::size_t>(row)) {}
  bool refresh(int position, int maximum) override { return run_.RefreshData(static_cast<int>(row_), position, maximum); }
  bool goOn() const override { return run_.PB[row_].load(std::memory_order_relaxed); }
  void clearGoOn() override { run_.PB[row_].store(false); }
  bool runOn() const override { return run_.AnalyseIsRunning.load(std::memory_order_relaxed); }

 private:
  AnalysisRun& run_;
  std::size_t row_;
};

const RecordIndex& Dictionaries(const AnalysisRun& run) {
  static const RecordIndex kNone;
  return run.Records().dictionaries ? *run.Records().dictionaries : kNone;
}

// The analysis of a task on its progress row. The task bodies are plain functions, so each
// analysis is one function of this file too.
template <int Row, void (*Analysis)(AnalysisRun&, const CheckContext&, ProgressSlot&)>
void OnRow(AnalysisRun& run, const CheckContext& ctx) {
  RunRow row(run, Row);
  Analysis(run, ctx, row);
}

void AtSigns(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseAtSigns(ctx, row); }
void Encoding(AnalysisRun& run, const CheckContext& ctx, ProgressSlot& row) { AnalyseEncoding(ctx, row, run.BadBytes()); }
void UserTags(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseIndividualTags(ctx, row); }
void NoData(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseNoData(ctx, row); }
void HeaderSource(AnalysisRun& run, const CheckContext& ctx, ProgressSlot& row) {
  AnalyseHeaderSource(ctx, row, static_cast<std::int64_t>(run.Records().count(RecordType::SOUR)));
}
void HeaderSubmitter(AnalysisRun&, const CheckContext& ctx, ProgressSlot& row) { AnalyseHeaderSubmitter(ctx, row); }
void CrossReferences(AnalysisRun& run, const CheckContext& ctx, ProgressSlot& row) {
  AnalyseCrossReferences(ctx, row, Dictionaries(run));
}

}  // namespace

AnalysisTaskBody AnalysisTaskFor(Task task) {
  switch (task) {
    case Task::AT_Zeichen: return OnRow<0, AtSigns>;
    case Task::Encoding: return OnRow<1, Encoding>;
    case Task::GegenseitigeVerweise: return OnRow<3, CrossReferences>;
    case Task::IndividualTags: return OnRow<4, UserTags>;
    case Task::NoData: return OnRow<6, NoData>;
    case Task::SOUR: return OnRow<10, HeaderSource>;
    case Task::SUBM: return OnRow<11, HeaderSubmitter>;
    default: return nullptr;
  }
}

}  // namespace vnt
