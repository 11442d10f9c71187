#include "analysis/AnalysisRun.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

#include "analysis/WorkerPool.h"
#include "checks/HeaderCheck.h"
#include "checks/CheckContext.h"
#include "core/ErrorHandler.h"
#include "document/RecordTableBuild.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"

namespace vnt {

namespace {

// The record type of a record line (field 1 exactly "0", field 3 a record tag), if any.
std::optional<RecordType> RecordLineType(std::string_view line) {
  if (line.size() < 4 || line[0] != '0' || line[1] != ' ') return std::nullopt;
  const std::string_view tag = NthField(line, " ", 3);
  if (tag.empty()) return std::nullopt;
  return RecordTypeFromName(tag);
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

// ---------------------------------------------------------------------------------------------
// Record start lines

RunRecordIndex::StartLines RunRecordIndex::StartLinesOf(const LineTable& lines) {
  StartLines starts;
  const std::size_t count = lines.size();
  for (std::size_t i = 0; i < count; ++i)
    if (const auto type = RecordLineType(lines[i])) starts[static_cast<std::size_t>(*type)].push_back(static_cast<LineIndex>(i));
  return starts;
}

std::shared_ptr<const RecordIndex> RunRecordIndex::DictionariesOf(const LineTable& lines,
                                                                  std::shared_ptr<const RecordIndex> index) {
  if (index) return index;
  auto built = std::make_shared<RecordIndex>();
  const std::size_t count = lines.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view line = lines[i];
    // As the record table build does: a repeated identifier takes the later record's ordinal.
    if (const auto type = RecordLineType(line))
      built->dictionary(*type).set(RecordKey(line, *type), static_cast<std::int64_t>(i));
  }
  return built;
}

// ---------------------------------------------------------------------------------------------
// The run object

AnalysisRun::AnalysisRun(AnalysisInput input, RunConfig config, TextSnapshot texts, AnalysisOptions options)
    : input_(std::move(input)),
      config_(config),
      texts_(texts ? std::move(texts) : std::make_shared<const TextList>()),
      options_(std::move(options)) {
  if (!input_.header) input_.header = std::make_shared<const HeaderModel>(ScanHeader(input_.lines));
  for (auto& flag : goOn) flag.store(true);
  for (auto& v : taskPosition) v.store(1);
  for (auto& v : taskMaximum) v.store(1);
}

const HeaderModel& AnalysisRun::Header() const { return *input_.header; }

AnalysisRun::~AnalysisRun() {
  Stop();
  Wait();
}

std::shared_ptr<AnalysisRun> AnalysisRun::Share(std::unique_ptr<AnalysisRun> run) {
  return std::shared_ptr<AnalysisRun>(run.release(), [](AnalysisRun* last) {
    // The driver reads the run to its end: the run goes after it. A window's close never waits
    // for the driver to notice the stop.
    std::unique_ptr<AnalysisRun> owned(last);
    owned->Stop();
    platform::Thread driver;
    {
      std::lock_guard lock(owned->joinMutex_);
      driver = std::move(owned->driver_);
    }
    std::shared_ptr<const AnalysisRun> after;
    try {
      after = std::move(owned);
    } catch (...) {
      // No memory for the hand-over: the run is freed here, once its driver is joined.
      if (driver.joinable()) driver.join();
      return;
    }
    platform::LetEndedThreadGo(std::move(driver), std::move(after));
  });
}

std::string_view AnalysisRun::T(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= texts_->size()) return {};
  return (*texts_)[static_cast<std::size_t>(n)];
}

void AnalysisRun::Start() {
  if (started_.exchange(true)) return;
  if (options_.synchronous) {
    DriverMain();
  } else {
    std::unique_lock lock(joinMutex_);
    try {
      driver_ = platform::StartThread("analysis", [this] { DriverMain(); });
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
  if (driver_.joinable() && !driver_.isCurrent()) driver_.join();
}

bool AnalysisRun::AllReady() const {
  for (const auto& flag : taskEnded)
    if (!flag.load()) return false;
  return true;
}

void AnalysisRun::StopTask(Task task) {
  // A task clears its own flag at its end: a flag still set on a task not yet ended is a stop.
  if (goOn[task].exchange(false) && !taskEnded[task].load()) taskStopped_.store(true);
}

bool AnalysisRun::RefreshData(Task task, int value, int maximum) {
  taskMaximum[task].store(std::max(1, maximum));
  taskPosition[task].store(std::max(1, value));
  changed(kProgressMoved);
  return goOn[task].load();
}

void AnalysisRun::RefreshOverall(int value, int maximum) {
  overallMaximum.store(std::max(1, maximum));
  overallPosition.store(std::max(1, value));
  changed(kProgressMoved);
}

void AnalysisRun::setObserver(std::function<void()> wake) {
  std::lock_guard lock(observerMutex_);
  wake_ = std::move(wake);
  if (wake_ && changes_.load() != 0) wake_();
}

void AnalysisRun::changed(unsigned what) {
  // Progress is reported per record by many threads: while it already waits to be taken, a plain
  // read is all it costs. Findings and the end always go through the exchange below.
  if (what == kProgressMoved && (changes_.load(std::memory_order_relaxed) & what) != 0) return;
  if (changes_.fetch_or(what, std::memory_order_acq_rel) != 0) return;  // the observer is woken already
  std::lock_guard lock(observerMutex_);
  if (wake_) wake_();
}

void AnalysisRun::TaskEnded(Task task) {
  EndedAfter[task].store(SecondsSinceStart());
  taskEnded[task].store(true);
  changed(kProgressMoved);
  std::lock_guard lock(waitMutex_);
  waitCondition_.notify_all();
}

void AnalysisRun::ReportTaskFailure(std::string_view location, FindingStore* sink) noexcept {
  std::string message;
  try {
    throw;
  } catch (const std::exception& e) {
    try {
      message = e.what();
    } catch (...) {
    }
    Fehlerbehandlung(message, location, &e, false);
  } catch (...) {
    Fehlerbehandlung("", location, nullptr, false);
  }
  // The failure shows among the findings too, so the run's result does not look complete.
  try {
    (sink ? *sink : findings).add(Finding{std::string(location), FindingCategory::Error, 0, message});  // the failure's own words
    changed(kFindingsAdded);
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------
// The driver

double AnalysisRun::SecondsSinceStart() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
}

// The marks of referenced families and individuals. Nothing in the run reads them, so they are
// made alongside the tasks; the overall bar shows their progress.
void AnalysisRun::MarkReferencedRecords() {
  const LineTable& lines = input_.lines;
  const auto n = static_cast<std::int64_t>(lines.size()) - 1;
  const ProgressScale scale = ProgressScaleFor(n);
  const auto d = static_cast<std::int64_t>(scale.faktor);
  const int maximum = static_cast<int>(scale.maximum);
  std::string key;
  for (std::int64_t k = 1; k <= n; ++k) {
    if ((k & 0xFFF) == 0) {
      if (StopRequested()) break;
      if (analysing.load()) RefreshOverall(static_cast<int>(k / d), maximum);
    }
    const std::string_view line = lines[static_cast<std::size_t>(k)];
    if (line.find('@') == std::string_view::npos) continue;
    const std::string_view pointer = PointerOf(line);
    if (pointer.empty()) continue;
    const std::string_view tag = TagOf(line);
    const bool fam = IEquals(tag, "FAMS") || IEquals(tag, "FAMC");
    const bool indi = !fam && (IEquals(tag, "CHIL") || IEquals(tag, "HUSB") || IEquals(tag, "WIFE"));
    if (!fam && !indi) continue;
    key.assign(pointer);
    key += fam ? " FAM" : " INDI";
    const std::int64_t ordinal =
        records_.dictionaries->dictionary(fam ? RecordType::FAM : RecordType::INDI).ordinal(key);
    auto& marks = fam ? FAM : INDI;
    // An ordinal outside the marks (a repeated identifier) marks nothing.
    if (ordinal >= 0 && static_cast<std::size_t>(ordinal) < marks.size()) marks[static_cast<std::size_t>(ordinal)] = 1;
  }
}

void AnalysisRun::DriverMain() {
  startedAt_ = std::chrono::steady_clock::now();
  try {
    const LineTable& lines = input_.lines;
    CheckContext ctx(lines, config_, *texts_, findings, stop_.get_token());
    if (lines.empty()) throw std::runtime_error("Keine Zeilen zu analysieren.");

    const HeaderModel& header = Header();
    CheckHeader(ctx, header);
    analysing.store(true);

    // The first line's byte-order mark and the trailer.
    const std::string_view first = TrimText(lines[0]);
    const bool utf8Mark = input_.utf8ByteOrderMark ? *input_.utf8ByteOrderMark : first.size() >= 3 && static_cast<unsigned char>(first[0]) == 0xEF &&
                          static_cast<unsigned char>(first[1]) == 0xBB &&
                          static_cast<unsigned char>(first[2]) == 0xBF;
    if (!IEquals(TrimText(lines[lines.size() - 1]), "0 TRLR"))
      Record(T(299), FindingCategory::Error, 0, 302);

    // The record dictionaries and the marks of referenced records; the record start lines are
    // found alongside the tasks that do not need them.
    records_.dictionaries = RunRecordIndex::DictionariesOf(lines, input_.records);
    auto size = [&](std::vector<std::uint8_t>& marks, RecordType type) { marks.assign(records_.count(type), 0); };
    size(FAM, RecordType::FAM);
    size(INDI, RecordType::INDI);
    size(NOTE, RecordType::NOTE);
    size(OBJE, RecordType::OBJE);
    size(REPO, RecordType::REPO);
    size(SOUR, RecordType::SOUR);
    size(SUBM, RecordType::SUBM);
    size(SUBN, RecordType::SUBN);
    size(LOC, RecordType::LOC);
    if (StopRequested()) {
      Record("", FindingCategory::Stopped, 0, 305);
    } else {
      // The header and its character-set lines.
      if (header.headLine < 0) {
        Record(T(297), FindingCategory::Error, 0, 64);
      } else {
        // A level-1 CHAR line: its value was judged by the header check; here only the byte-order
        // mark that UTF-8 needs under the addendum.
        for (const HeaderFact& charLine : header.charLines)
          if (ClassifyCharValue(charLine.value).gedcomSet == CharSet::Utf8 && config_.CheckAddendum > 0 && !utf8Mark)
            Record(T(297), FindingCategory::Error, 1, 538);
        // UTF-16 text that reached the lines byte by byte: the header check cannot read it.
        for (const LineIndex i : header.zeroByteCharLines) {
          const std::string_view line = lines[static_cast<std::size_t>(i)];
          const CharSet set = ClassifyCharValue(line).gedcomSet;
          if (set == CharSet::Ansi)
            Record(T(308), FindingCategory::Error, static_cast<int>(i) + 1, 314);
          else if (set == CharSet::NotAccepted)
            Record(T(308), FindingCategory::Error, static_cast<int>(i) + 1, 315, NthField(line, "CHAR ", 2));
        }
        ShowTaskRows();
        RunTasks();
        // Stopped while its tasks worked: what it found is not all there is, as after a stop
        // before them.
        if (StopRequested()) Record("", FindingCategory::Stopped, 0, 305);
      }
    }
  } catch (...) {
    ReportTaskFailure("AnalyseThread/Run");
  }

  // The end of every run, whatever happened before: the count and the closing finding.
  int errors = 0;
  cutShort.store(StopRequested() || taskStopped_.load());
  try {
    errors = static_cast<int>(findings.count(FindingCategory::Error));
    analysing.store(false);
    errorCount.store(errors);
    findings.addClosing(62, std::to_string(errors), *texts_);
  } catch (...) {
    analysing.store(false);
    ReportTaskFailure("AnalyseThread/Run");
  }
  // The tasks' buffers and tables are gone: give their memory back before the run is read.
  platform::ReleaseFreeMemory();
  finished_.store(true, std::memory_order_release);
  changed(kFindingsAdded | kRunEnded);
  std::lock_guard lock(waitMutex_);
  waitCondition_.notify_all();
}

// The records of one record task, cut into chunks of a fixed number of records that the task's
// jobs take in file order from a shared counter, so that a faster worker takes more of them. Each
// chunk collects its findings; chunk 0 hands them on in batches as it goes, each later chunk once
// every chunk before it has ended, so the findings of one record type come out in file order
// however the threads interleave.
struct AnalysisRun::RecordChunks {
  std::size_t records = 0;
  std::size_t perChunk = 1;
  std::size_t count = 1;
  std::atomic<std::size_t> taken{0};                // the next chunk to take
  std::vector<std::unique_ptr<FindingStore>> held;  // by chunk, from its start until it is handed on
  std::vector<bool> ended;
  std::size_t next = 0;  // the first chunk whose findings are not yet in the run's store
  std::mutex mutex;
};

namespace {
// Findings a task hands over to the run's store at once.
constexpr std::size_t kFindingBatch = 4096;
// Records a record task's job takes at once: a few milliseconds of work at most, so that no worker
// is left with a long piece at the end.
constexpr std::size_t kRecordsPerChunk = 1024;
std::uint8_t OriginOf(Task task) { return static_cast<std::uint8_t>(static_cast<int>(task) + 1); }
}  // namespace

std::size_t AnalysisRun::PartsWanted() const {
  // More parts than workers, so that a part that takes longer leaves no worker idle.
  return workers_ ? 2 * workers_->workerCount() : 1;
}

void AnalysisRun::RunTasks() {
  const bool synchronous = options_.synchronous;
  const int cores = static_cast<int>(platform::HardwareThreads());

  // One worker per core; a one-thread run runs every job where it is submitted, in task order.
  WorkerPool pool(synchronous ? 0 : cores);
  workers_ = pool.workerCount() > 0 ? &pool : nullptr;
  std::array<RecordChunks, kRecordTypeCount> chunking;
  ScopeExit done{[this, &pool] {
    pool.waitIdle();
    workers_ = nullptr;
  }};

  // A failure of a task is reported under the task's name and leaves a finding, in `sink` or the
  // run's store.
  const auto failed = [this](Task task, FindingStore* sink = nullptr) {
    ReportTaskFailure(std::string(TaskName(task)) + "/Run", sink);
  };
  // Runs a piece of a task into the task's store; true when it did not fail.
  const auto runTask = [failed](Task task, FindingStore& sink, auto&& body) noexcept {
    try {
      body();
      return true;
    } catch (...) {
      failed(task, &sink);
      return false;
    }
  };
  // The pool's catch for a job that let a failure out: the failure is its task's.
  const auto taskFailed = [this, failed](Task task, bool ends) {
    return [this, failed, task, ends] {
      failed(task);
      if (ends) TaskEnded(task);
    };
  };

  // The analyses need no record start lines: they start first, the longest of them ahead of the
  // others, and the marks of referenced records after them.
  std::vector<std::pair<Task, std::function<void()>>> jobs;
  for (const TaskFacts& facts : kTaskFacts) {
    if (facts.kind == TaskKind::Records) continue;
    const Task task = facts.task;
    AnalysisTaskFn body;
    try {
      body = options_.analysisTasks ? options_.analysisTasks(task) : AnalysisTaskFn(AnalysisTaskFor(task));
    } catch (...) {
      failed(task);
    }
    if (!body) {
      TaskEnded(task);  // no analysis for it (or none to be had): ready at once
      continue;
    }
    auto job = [this, task, runTask, failed, body] {
      FindingStore sink;
      sink.forwardTo(findings, OriginOf(task), kFindingBatch);
      runTask(task, sink, [&] {
        CheckContext ctx(input_.lines, config_, *texts_, sink, stop_.get_token());
        body(*this, ctx);
      });
      try {
        sink.flush();
      } catch (...) {
        failed(task);
      }
      TaskEnded(task);
    };
    if (facts.kind == TaskKind::References && !synchronous) pool.submit(std::move(job), taskFailed(task, true));
    else jobs.emplace_back(task, std::move(job));
  }
  for (auto& [task, job] : jobs) pool.submit(std::move(job), taskFailed(task, true));
  pool.submit([this] { MarkReferencedRecords(); }, [this] { ReportTaskFailure("AnalyseThread/Run"); });

  // Meanwhile the record start lines, here; the record tasks start once they are there.
  records_.starts = RunRecordIndex::StartLinesOf(input_.lines);
  const std::size_t perChunk = options_.recordsPerChunk > 0 ? options_.recordsPerChunk : kRecordsPerChunk;
  for (const TaskFacts& facts : kTaskFacts) {
    if (facts.kind != TaskKind::Records) continue;
    const Task task = facts.task;
    const RecordType type = facts.records;
    RecordChunks& chunks = chunking[static_cast<std::size_t>(type)];
    chunks.records = records_.of(type).size();
    // The submission task checks only the first record: one chunk.
    chunks.perChunk = type == RecordType::SUBN ? std::max<std::size_t>(chunks.records, 1) : perChunk;
    chunks.count = std::max<std::size_t>((chunks.records + chunks.perChunk - 1) / chunks.perChunk, 1);
    chunks.ended.assign(chunks.count, false);
    chunks.held.resize(chunks.count);
    for (auto& held : chunks.held) held = std::make_unique<FindingStore>();
    chunks.held[0]->forwardTo(findings, OriginOf(task), kFindingBatch);
    // The task's check, looked up once; a failed lookup is the task's failure, first among its
    // findings, and its records are passed over.
    RecordCheckFn check;
    const bool found = runTask(task, *chunks.held[0], [&] {
      check = options_.recordChecks ? options_.recordChecks(type, config_) : RecordCheckFn(RecordCheckFor(type, config_));
    });
    auto job = [this, task, &chunks, runTask, check, found] {
      for (std::size_t k = chunks.taken.fetch_add(1); k < chunks.count; k = chunks.taken.fetch_add(1)) {
        FindingStore& sink = *chunks.held[k];
        const std::size_t from = k * chunks.perChunk;
        const std::size_t to = std::min(from + chunks.perChunk, chunks.records);
        if (found)
          runTask(task, sink, [&] {
            const CheckContext ctx(input_.lines, config_, *texts_, sink, stop_.get_token());
            RecordTaskChunk(task, ctx, sink, check, from, to);
          });
        ChunkEnded(task, chunks, k);
      }
    };
    // A task without records, or whose check could not be had, ends right here.
    if (chunks.records == 0 || !found) job();
    else
      for (std::size_t j = 0, jobs = std::min(chunks.count, std::max<std::size_t>(pool.workerCount(), 1)); j < jobs; ++j)
        pool.submit(job, taskFailed(task, false));
  }
}

void AnalysisRun::ChunkEnded(Task task, RecordChunks& chunks, std::size_t chunk) noexcept {
  bool last = false;
  {
    std::lock_guard lock(chunks.mutex);
    chunks.ended[chunk] = true;
    // Hand on the findings of every ended chunk that now stands first in line.
    while (chunks.next < chunks.count && chunks.ended[chunks.next]) {
      try {
        FindingStore& held = *chunks.held[chunks.next];
        if (chunks.next == 0) held.flush();
        else if (held.size() > 0) {
          findings.append(held, OriginOf(task));
          changed(kFindingsAdded);
        }
      } catch (...) {
        // The chunk's findings are lost: the task's failure stands in their place.
        ReportTaskFailure(std::string(TaskName(task)) + "/Run");
      }
      chunks.held[chunks.next].reset();
      ++chunks.next;
    }
    last = chunks.next == chunks.count;
  }
  if (!last) return;
  // The task is ready when its last chunk has ended.
  const int maximum = taskMaximum[task].load();
  if (analysing.load() && RefreshData(task, maximum, maximum)) goOn[task].store(false);
  TaskEnded(task);
}

void AnalysisRun::RecordTaskChunk(Task task, const CheckContext& ctx, FindingStore& sink, const RecordCheckFn& check,
                                  std::size_t from, std::size_t to) {
  const TaskFacts& facts = FactsOf(task);
  const RecordType type = facts.records;
  const LineTable& lines = input_.lines;
  const auto& starts = records_.of(type);
  const std::string_view label = T(facts.areaText);

  const ProgressScale scale = ProgressScaleFor(static_cast<long long>(lines.size()) - 1);
  const int maximum = static_cast<int>(scale.maximum);
  const auto total = static_cast<std::int64_t>(starts.size());
  std::atomic<std::int64_t>& done = recordsDone_[static_cast<std::size_t>(type)];
  taskMaximum[task].store(std::max(1, maximum));

  std::string area;
  for (std::size_t j = from; j < to; ++j) {
    if (StopRequested()) break;
    const std::int64_t walked = done.fetch_add(1) + 1;
    if (analysing.load() &&
        !RefreshData(task, static_cast<int>(walked * maximum / std::max<std::int64_t>(total, 1)), maximum))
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
      ctx.note(T(530), index, 531);
      continue;
    }
    if (check) {
      try {
        check(ctx, 0, index, area);
      } catch (...) {
        // A check that let a failure out: report it under the check, leave its finding (the
        // record is not fully checked) and go on with the next record.
        ReportTaskFailure(std::string("GEDCOMStrukturen/") + std::string(facts.check), &sink);
      }
    }
    if (type == RecordType::NOTE && TrimText(RecordValue(line)).empty())
      ctx.error(std::string(T(366)) + "NOTE", index, 575);
    if (type == RecordType::SUBN) break;  // only the first submission record is checked
  }
}

}  // namespace vnt
