#include "analysis/AnalysisRun.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "checks/HeaderCheck.h"
#include "checks/CheckContext.h"
#include "core/ErrorHandler.h"

namespace vnt {

namespace {

constexpr std::array<std::string_view, kRecordTypeCount> kTags = {"FAM",  "INDI", "OBJE", "NOTE", "REPO",
                                                                  "SOUR", "SUBM", "SUBN", "_LOC"};
// Progress rows of the record tasks, by RecordType.
constexpr std::array<int, kRecordTypeCount> kRows = {13, 14, 16, 17, 18, 19, 20, 21, 15};
// The record checks' names for a failure they let out, by RecordType.
constexpr std::array<std::string_view, kRecordTypeCount> kCheckNames = {
    "CheckFamRecord",        "CheckIndividualRecord", "CheckObjeRecord",
    "CheckNoteRecord",       "CheckRepositoryRecord", "CheckSourceRecord",
    "CheckSubmitterRecord",  "CheckSubmissionRecord", "Check_LOCRecord"};
// Area labels of the record tasks, by RecordType.
constexpr std::array<int, kRecordTypeCount> kAreaTexts = {374, 373, 372, 366, 371, 370, 367, 369, 368};

constexpr std::array<std::string_view, kTaskCount> kTaskNames = {
    "AnalyseIndividualTags", "AnalyseSOUR",       "AnalyseSUBM",          "AnalyseLOC",
    "AnalyseSUBN",           "AnalyseREPO",       "AnalyseOBJE",          "AnalyseNOTE",
    "AnalyseFAM",            "Analyse_AT_Zeichen", "AnalyseNoData",       "Analyse_Encoding",
    "AnalyseGegenseitigeVerweise", "FamRecords",  "IndividualRecords",    "MultimediaRecords",
    "NoteRecords",           "RepositoryRecords", "SourceRecords",        "SubmitterRecords",
    "SubmissionRecords",     "LocRecords"};

// The record task of each record type.
Task TaskOf(RecordType type) {
  switch (type) {
    case RecordType::FAM: return Task::FamRecords;
    case RecordType::INDI: return Task::IndividualRecords;
    case RecordType::OBJE: return Task::MultimediaRecords;
    case RecordType::NOTE: return Task::NoteRecords;
    case RecordType::REPO: return Task::RepositoryRecords;
    case RecordType::SOUR: return Task::SourceRecords;
    case RecordType::SUBM: return Task::SubmitterRecords;
    case RecordType::SUBN: return Task::SubmissionRecords;
    case RecordType::LOC: return Task::LocRecords;
  }
  return Task::FamRecords;
}

std::optional<RecordType> RecordTaskType(Task task) {
  for (RecordType type : kAllRecordTypes)
    if (TaskOf(type) == task) return type;
  return std::nullopt;
}

// The record type of a record line (field 1 exactly "0", field 3 a record tag), if any.
std::optional<RecordType> RecordLineType(std::string_view line) {
  if (line.size() < 4 || line[0] != '0' || line[1] != ' ') return std::nullopt;
  const std::string_view tag = NthField(line, " ", 3);
  if (tag.empty()) return std::nullopt;
  for (std::size_t t = 0; t < kRecordTypeCount; ++t)
    if (IEquals(tag, kTags[t])) return static_cast<RecordType>(t);
  return std::nullopt;
}

// The smallest power of ten d for which n / d is below 30000.
std::int64_t ProgressDivisor(std::int64_t n) {
  std::int64_t d = 1;
  while (static_cast<double>(n) / static_cast<double>(d) >= 30000.0) d *= 10;
  return d;
}

// The pointer of a pointer line: exactly two "@" and nothing but white space after the second.
std::string_view PointerOf(std::string_view line) {
  const std::size_t first = line.find('@');
  if (first == std::string_view::npos) return {};
  const std::size_t second = line.find('@', first + 1);
  if (second == std::string_view::npos) return {};
  const std::string_view rest = line.substr(second + 1);
  if (!TrimText(rest).empty() || rest.find('@') != std::string_view::npos) return {};
  return line.substr(first, second - first + 1);
}

// The text after a record line's tag ("0 @N1@ NOTE text" gives "text").
std::string_view RecordValue(std::string_view line) {
  std::size_t blank = 0;
  for (int k = 0; k < 3; ++k) {
    blank = line.find(' ', k == 0 ? 0 : blank + 1);
    if (blank == std::string_view::npos) return {};
  }
  return line.substr(blank + 1);
}

struct ScopeExit {
  std::function<void()> action;
  ~ScopeExit() {
    if (action) action();
  }
};

}  // namespace

std::string_view RecordTag(RecordType type) { return kTags[static_cast<std::size_t>(type)]; }
int RecordTaskRow(RecordType type) { return kRows[static_cast<std::size_t>(type)]; }
std::string_view TaskName(Task task) { return kTaskNames[static_cast<std::size_t>(task)]; }

// ---------------------------------------------------------------------------------------------
// Record start lines

RunRecordIndex RunRecordIndex::Build(const LineTable& lines) {
  RunRecordIndex index;
  auto dictionaries = std::make_shared<RecordIndex>();
  const std::size_t count = lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view line = lines[i];
    const auto type = RecordLineType(line);
    if (!type) continue;
    index.starts[static_cast<std::size_t>(*type)].push_back(static_cast<LineIndex>(i));
    RecordDictionary& dictionary = dictionaries->dictionary(*type);
    // As the record table build does: a repeated identifier takes the later record's ordinal.
    dictionary.set(RecordKey(line, *type), static_cast<std::int64_t>(i));
  }
  index.dictionaries = std::move(dictionaries);
  return index;
}

RunRecordIndex RunRecordIndex::Build(const LineTable& lines, std::shared_ptr<const RecordIndex> records) {
  RunRecordIndex index;
  for (const RecordRow& row : records->rows) {
    if (row.line < 0 || static_cast<std::size_t>(row.line) >= lines.size()) continue;
    const auto type = RecordLineType(lines[static_cast<std::size_t>(row.line)]);
    if (type) index.starts[static_cast<std::size_t>(*type)].push_back(row.line);
  }
  index.dictionaries = std::move(records);
  return index;
}

// ---------------------------------------------------------------------------------------------
// The run object

AnalysisRun::AnalysisRun(AnalysisInput input, RunConfig config, TextList texts, AnalysisOptions options)
    : input_(std::move(input)), config_(config), texts_(std::move(texts)), options_(options) {
  for (auto& flag : PB) flag.store(true);
  for (auto& v : RowPosition) v.store(1);
  for (auto& v : RowMaximum) v.store(1);
}

AnalysisRun::~AnalysisRun() {
  Stop();
  Wait();
}

std::string_view AnalysisRun::T(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= texts_.size()) return {};
  return texts_[static_cast<std::size_t>(n)];
}

void AnalysisRun::Start() {
  if (started_.exchange(true)) return;
  if (options_.synchronous) {
    DriverMain();
  } else {
    std::unique_lock lock(joinMutex_);
    try {
      driver_ = std::thread([this] { DriverMain(); });
    } catch (const std::system_error&) {
      // No thread to be had: the run still happens, here, so that it ends like every run.
      lock.unlock();
      options_.synchronous = true;
      DriverMain();
    }
  }
}

void AnalysisRun::Stop() {
  stop_.request_stop();
  std::lock_guard lock(waitMutex_);
  waitCondition_.notify_all();
}

void AnalysisRun::Wait() {
  std::lock_guard lock(joinMutex_);
  if (driver_.joinable() && driver_.get_id() != std::this_thread::get_id()) driver_.join();
}

std::atomic<bool>& AnalysisRun::ReadyFlag(Task task) {
  switch (task) {
    case Task::IndividualTags: return IndividualTagsReady;
    case Task::SOUR: return SOURReady;
    case Task::SUBM: return SUBMReady;
    case Task::LOC: return LOCready;
    case Task::SUBN: return SUBNready;
    case Task::REPO: return REPOready;
    case Task::OBJE: return OBJEready;
    case Task::NOTE: return NOTEready;
    case Task::FAM: return FAMready;
    case Task::AT_Zeichen: return AT_ZeichenReady;
    case Task::NoData: return AnalyseNoDataReady;
    case Task::Encoding: return Analyse_EncodingReady;
    case Task::GegenseitigeVerweise: return GegenseitigeVerweiseReady;
    case Task::FamRecords: return FamRecordsReady;
    case Task::IndividualRecords: return IndividualRecordsReady;
    case Task::MultimediaRecords: return MultimediaRecordsReady;
    case Task::NoteRecords: return NoteRecordsReady;
    case Task::RepositoryRecords: return RepositoryRecordsReady;
    case Task::SourceRecords: return SourceRecordsReady;
    case Task::SubmitterRecords: return SubmitterRecordsReady;
    case Task::SubmissionRecords: return SubmissionRecordsReady;
    case Task::LocRecords: return LocRecordsReady;
  }
  throw std::out_of_range("ready flag");
}

bool AnalysisRun::AllReady() const {
  auto* self = const_cast<AnalysisRun*>(this);
  for (int t = 0; t < kTaskCount; ++t)
    if (!self->ReadyFlag(static_cast<Task>(t)).load()) return false;
  return true;
}

bool AnalysisRun::RefreshData(int row, int value, int maximum) {
  if (row == -1) {
    RowsPageShown.store(true);
    return false;
  }
  if (row == -2) {
    OverallMaximum.store(std::max(1, maximum));
    OverallPosition.store(std::max(1, value));
    return true;
  }
  if (row < 0 || row >= kProgressRows) return false;
  RowMaximum[static_cast<std::size_t>(row)].store(std::max(1, maximum));
  RowPosition[static_cast<std::size_t>(row)].store(std::max(1, value));
  return PB[static_cast<std::size_t>(row)].load();
}

void AnalysisRun::TaskEnded(Task task) {
  ReadyFlag(task).store(true);
  std::lock_guard lock(waitMutex_);
  waitCondition_.notify_all();
}

void AnalysisRun::ReportTaskFailure(std::string_view location) {
  std::string message;
  try {
    throw;
  } catch (const std::exception& e) {
    message = e.what();
    Fehlerbehandlung(message, location, &e, false);
  } catch (...) {
    Fehlerbehandlung("", location, nullptr, false);
  }
  // The failure shows among the findings too, so the run's result does not look complete.
  try {
    Record(Finding{std::string(location), FindingCategory::Error, 0, message});
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------
// The driver

void AnalysisRun::DriverMain() {
  try {
    const LineTable& lines = input_.lines;
    CheckContext ctx(lines, config_, texts_, Meldung, stop_.get_token());
    if (lines.empty()) throw std::runtime_error("Keine Zeilen zu analysieren.");

    CheckHeader(ctx);
    AnalyseIsRunning.store(true);

    // The first line's byte-order mark and the trailer.
    const std::string_view first = TrimText(lines[0]);
    const bool utf8Mark = input_.utf8ByteOrderMark ? *input_.utf8ByteOrderMark : first.size() >= 3 && static_cast<unsigned char>(first[0]) == 0xEF &&
                          static_cast<unsigned char>(first[1]) == 0xBB &&
                          static_cast<unsigned char>(first[2]) == 0xBF;
    if (!IEquals(TrimText(lines[lines.size() - 1]), "0 TRLR"))
      Record(Finding{std::string(T(299)), FindingCategory::Error, 0, std::string(T(302))});

    // Record start lines and the marks of referenced records.
    records_ = input_.records ? RunRecordIndex::Build(lines, input_.records) : RunRecordIndex::Build(lines);
    auto size = [&](std::vector<std::uint8_t>& marks, RecordType type) { marks.assign(records_.count(type), 0); };
    size(FAM, RecordType::FAM);
    size(INDI, RecordType::INDI);
    size(NOTE, RecordType::NOTE);
    size(OBJE, RecordType::OBJE);
    size(REPO, RecordType::REPO);
    size(SOUR, RecordType::SOUR);
    size(SUBM, RecordType::SUBM);
    size(SUBN, RecordType::SUBN);
    size(_LOC, RecordType::LOC);
    {
      const auto n = static_cast<std::int64_t>(lines.size()) - 1;
      const std::int64_t d = ProgressDivisor(n);
      const int maximum = static_cast<int>(n / d);
      std::string key;
      for (std::int64_t k = 1; k <= n; ++k) {
        if ((k & 0xFFF) == 0) {
          if (StopRequested()) break;
          if (AnalyseIsRunning.load() && !RefreshData(-2, static_cast<int>(k / d), maximum)) break;
        }
        const std::string_view line = lines[static_cast<std::size_t>(k)];
        if (line.find('@') == std::string_view::npos) continue;
        const std::string_view pointer = PointerOf(line);
        if (pointer.empty()) continue;
        const std::string_view tag = TagOf(line);
        const bool fam = IEquals(tag, "FAMS") || IEquals(tag, "FAMC");
        const bool indi = !fam && (IEquals(tag, "CHIL") || IEquals(tag, "HUSB") ||
                                   IEquals(tag, "WIFE"));
        if (!fam && !indi) continue;
        key.assign(pointer);
        key += fam ? " FAM" : " INDI";
        const std::int64_t ordinal = records_.dictionaries->dictionary(fam ? RecordType::FAM : RecordType::INDI).ordinal(key);
        auto& marks = fam ? FAM : INDI;
        // An ordinal outside the marks (a repeated identifier) marks nothing.
        if (ordinal >= 0 && static_cast<std::size_t>(ordinal) < marks.size()) marks[static_cast<std::size_t>(ordinal)] = 1;
      }
    }

    if (StopRequested()) {
      Record(Finding{"", FindingCategory::None, 0, std::string(T(305))});
    } else {
      // The header and its character-set lines.
      const int header = FindHeaderLine(lines);
      if (header < 0) {
        Record(Finding{std::string(T(297)), FindingCategory::Error, 0, std::string(T(64))});
      } else {
        for (std::size_t i = static_cast<std::size_t>(header) + 1; i < lines.size(); ++i) {
          if (StopRequested()) break;
          const std::string_view line = lines[i];
          if (line.size() >= 2 && line[0] == '0' && line[1] == ' ') break;
          // A level-1 CHAR line: its value was judged by the header check; here only the
          // byte-order mark that UTF-8 needs under the addendum.
          if (LevelOf(line) == 1 && IEquals(TagOf(line), "CHAR")) {
            if (ClassifyCharSet(ValueOf(line)) == CharSet::Utf8 && config_.CheckAddendum > 0 && !utf8Mark)
              Record(Finding{std::string(T(297)), FindingCategory::Error, 1, std::string(T(538))});
            continue;
          }
          // UTF-16 text that reached the lines byte by byte: the header check cannot read it.
          if (line.find(kZeroByteChar) == std::string_view::npos) continue;
          const CharSet set = ClassifyCharSet(line);
          if (set == CharSet::Ansi)
            Record(Finding{std::string(T(308)), FindingCategory::Error, static_cast<int>(i) + 1, std::string(T(314))});
          else if (set == CharSet::NotAccepted)
            Record(Finding{std::string(T(308)), FindingCategory::Error, static_cast<int>(i) + 1,
                           WithVars(std::string(T(315)), NthField(line, "CHAR ", 2))});
        }
        RefreshData(-1, -1, -1);
        RunTasks(ctx);
      }
    }
  } catch (...) {
    ReportTaskFailure("AnalyseThread/Run");
  }

  // The end of every run, whatever happened before: the count and the closing finding.
  int errors = 0;
  try {
    errors = static_cast<int>(Meldung.count(FindingCategory::Error));
    AnalyseIsRunning.store(false);
    AnalyseReady.store(errors);
    Meldung.addClosing(WithVars(std::string(T(62)), std::to_string(errors)));
  } catch (...) {
    AnalyseIsRunning.store(false);
    ReportTaskFailure("AnalyseThread/Run");
  }
  finished_.store(true, std::memory_order_release);
  std::lock_guard lock(waitMutex_);
  waitCondition_.notify_all();
}

void AnalysisRun::RunTasks(const CheckContext& base) {
  const bool synchronous = options_.synchronous;
  int slicesWanted = options_.recordSlices > 0 ? options_.recordSlices
                                               : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  if (synchronous) slicesWanted = 1;

  // Runs one task body with the guard that ends it: the ready flag is set on every path, and a
  // failure is reported under the task's name.
  auto guarded = [this](Task task, auto body, bool endsTask) {
    ScopeExit guard{endsTask ? std::function<void()>([this, task] { TaskEnded(task); }) : std::function<void()>()};
    try {
      body();
    } catch (...) {
      ReportTaskFailure(std::string(TaskName(task)) + "/Run");
    }
  };

  std::vector<std::thread> threads;
  // Joins every started task, also when starting one of them failed.
  ScopeExit joinAll{[&threads] {
    for (auto& t : threads)
      if (t.joinable()) t.join();
  }};

  // A task without work (no records of its type, no analysis body yet) ends right here: a thread
  // of its own would only cost its start.
  // A task that gets no thread runs here as well.
  auto launch = [&](auto work, bool hasWork = true) {
    if (synchronous || !hasWork) {
      work();
      return;
    }
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      work();
    }
  };

  for (int t = 0; t < kTaskCount; ++t) {
    const Task task = static_cast<Task>(t);
    if (const auto type = RecordTaskType(task)) {
      const auto& starts = records_.of(*type);
      // Big record types go in slices; the submission task checks only the first record anyway.
      constexpr std::size_t kMinSlice = 2000;
      std::size_t slices = 1;
      if (*type != RecordType::SUBN && starts.size() > kMinSlice)
        slices = std::min<std::size_t>(static_cast<std::size_t>(slicesWanted), starts.size() / kMinSlice);
      slices = std::max<std::size_t>(slices, 1);
      slicesLeft_[static_cast<std::size_t>(*type)].store(static_cast<int>(slices));
      for (std::size_t s = 0; s < slices; ++s) {
        const std::size_t from = starts.size() * s / slices;
        const std::size_t to = starts.size() * (s + 1) / slices;
        launch([this, task, type = *type, from, to, guarded] {
          guarded(task, [&] { RecordTaskSlice(type, from, to); }, false);
          // The task is ready when its last slice has ended.
          if (slicesLeft_[static_cast<std::size_t>(type)].fetch_sub(1) == 1) {
            const int row = RecordTaskRow(type);
            const int maximum = RowMaximum[static_cast<std::size_t>(row)].load();
            if (AnalyseIsRunning.load() && RefreshData(row, maximum, maximum)) PB[static_cast<std::size_t>(row)].store(false);
            TaskEnded(task);
          }
        }, !starts.empty());
      }
    } else {
      const AnalysisTaskBody body = options_.analysisTasks ? options_.analysisTasks(task) : AnalysisTaskFor(task);
      launch([this, task, &base, guarded, body] {
        guarded(task, [&] {
          if (body) body(*this, base);
        }, true);
      }, body != nullptr);
    }
  }

  // Wait until every task has reported itself ready, or the run is stopped; then join them all.
  std::unique_lock lock(waitMutex_);
  waitCondition_.wait(lock, [this] { return AllReady() || StopRequested(); });
}

void AnalysisRun::RecordTaskSlice(RecordType type, std::size_t from, std::size_t to) {
  const LineTable& lines = input_.lines;
  CheckContext ctx(lines, config_, texts_, Meldung, stop_.get_token());
  const auto& starts = records_.of(type);
  const std::size_t t = static_cast<std::size_t>(type);
  const int row = RecordTaskRow(type);
  const std::string_view label = T(kAreaTexts[t]);
  const RecordCheck check =
      options_.recordChecks ? options_.recordChecks(type, config_) : RecordCheckFor(type, config_);

  const auto n = static_cast<std::int64_t>(lines.size()) - 1;
  const std::int64_t d = ProgressDivisor(n);
  const int maximum = static_cast<int>(n / d);
  const auto total = static_cast<std::int64_t>(starts.size());
  RowMaximum[static_cast<std::size_t>(row)].store(std::max(1, maximum));

  std::string area;
  for (std::size_t j = from; j < to; ++j) {
    if (StopRequested()) break;
    const std::int64_t done = recordsDone_[t].fetch_add(1) + 1;
    if (AnalyseIsRunning.load() && !RefreshData(row, static_cast<int>(done * maximum / std::max<std::int64_t>(total, 1)), maximum))
      break;
    const int index = static_cast<int>(starts[j]);
    const std::string_view line = lines[starts[j]];
    const std::string_view id = TagOf(line);
    area.assign(label);
    // FAM and INDI areas name the identifier with its "@" signs, the others without.
    if (type == RecordType::FAM || type == RecordType::INDI) {
      area += id;
    } else {
      const std::size_t a = line.find('@');
      const std::size_t b = a == std::string_view::npos ? a : line.find('@', a + 1);
      if (a != std::string_view::npos) area += line.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
    }

    if (type == RecordType::LOC && config_.CheckAddendum <= 0) {
      ctx.report(T(530), FindingCategory::Note, index + 1, std::string(T(531)));
      continue;
    }
    if (check) {
      try {
        check(ctx, 0, index, area);
      } catch (...) {
        // A check that let a failure out: report it under the check and go on with the next record.
        ReportCurrentException(std::string("GEDCOMStrukturen/") + std::string(kCheckNames[t]));
      }
    }
    if (type == RecordType::NOTE && TrimText(RecordValue(line)).empty())
      ctx.report(std::string(T(366)) + "NOTE", FindingCategory::Error, index + 1, std::string(T(575)));
    if (type == RecordType::SUBN) break;  // only the first submission record is checked
  }
}

}  // namespace vnt
