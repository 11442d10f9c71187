#include "AnalysisBench.h"

#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Output.h"
#include "analysis/AnalysisRun.h"
#include "analysis/ResultLists.h"
#include "analysis/StartAnalysis.h"
#include "core/Findings.h"
#include "document/Document.h"

namespace vnt::bench {

long CurrentResidentKb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      kb = std::strtol(line + 6, nullptr, 10);
      break;
    }
  }
  std::fclose(status);
  return kb;
}

namespace {

// A count typed as plain digits that an int holds, at least 1: "0", "-2", "3x" and a number past
// the int's range are no count (atoi would read the last one as anything).
bool PositiveCount(const char* text) {
  if (!text || *text == '\0') return false;
  const char* end = text + std::strlen(text);
  int count = 0;
  const auto [at, error] = std::from_chars(text, end, count);
  return error == std::errc{} && at == end && count >= 1;
}

}  // namespace

AnalysisArgs TakeAnalysisArgs(int& argc, char** argv) {
  AnalysisArgs args;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (std::strcmp(arg, "--findings") == 0) {
      args.findings = true;
    } else if (std::strcmp(arg, "--table") == 0) {
      args.table = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      ++i;
      if (value && std::strcmp(value, "5.5") == 0) args.by551 = false;
      else if (value && std::strcmp(value, "5.5.1") == 0) args.by551 = true;
      else args.bad = true;
    } else if (std::strcmp(arg, "--addendum") == 0) {
      ++i;
      if (value && value[0] >= '0' && value[0] <= '2' && value[1] == '\0') args.addendum = value[0] - '0';
      else args.bad = true;
    } else if (std::strcmp(arg, "--sort") == 0) {
      ++i;
      constexpr const char* kColumns[] = {"check", "result", "line", "comment"};  // as ResultColumn
      for (int column = 0; column < 4; ++column)
        if (value && std::strcmp(value, kColumns[column]) == 0) args.sortColumn = column;
      if (!args.sortColumn) args.bad = true;
    } else if (std::strcmp(arg, "--descending") == 0) {
      args.descending = true;
    } else if (std::strcmp(arg, "--threads") == 0) {
      ++i;
      if (value && std::strcmp(value, "1") == 0) args.synchronous = true;
      else if (!PositiveCount(value)) args.bad = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if ((args.sortColumn || args.descending) && !args.table) args.bad = true;
  if (args.descending && !args.sortColumn) args.bad = true;
  return args;
}

namespace {

// The CPU time of the calling thread: on a shared machine the wall time of a step says more about
// the others' load than about the step.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Makes and starts the run the main window would start, with the version and addendum given here
// overriding what the header declares. A synchronous run works on a thread of its own
// (`synchronousRun`), so that both kinds are waited for alike.
std::shared_ptr<AnalysisRun> StartRun(const Document& document, const AnalysisArgs& args, std::thread& synchronousRun) {
  StartRequest request;
  request.input = InputFrom(document);
  request.choice.by551 = args.by551;
  request.choice.addendum = args.addendum;
  request.options.synchronous = args.synchronous;
  request.showNotice = [](const std::string& notice) { std::fprintf(stderr, "notice: %s\n", notice.c_str()); };
  std::shared_ptr<AnalysisRun> run = MakeAnalysisRun(std::move(request));
  if (!run) return run;
  if (args.synchronous) synchronousRun = std::thread([run] { run->Start(); });
  else run->Start();
  return run;
}

}  // namespace

int RunAnalysis(const Document& document, const AnalysisArgs& args) {
  const auto start = std::chrono::steady_clock::now();
  std::thread synchronousRun;
  const std::shared_ptr<AnalysisRun> run = StartRun(document, args, synchronousRun);
  if (!run) return 1;
  const RunConfig config = run->Config();
  // Where the run's memory peaks: the highest resident memory seen while waiting, when, and how
  // many tasks had ended by then.
  long highestKb = 0;
  double highestAt = 0;
  std::size_t endedAtHighest = 0;
  while (!run->Finished()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (const long kb = CurrentResidentKb(); kb > highestKb) {
      highestKb = kb;
      highestAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      endedAtHighest = 0;
      for (const Task task : kAllTasks) endedAtHighest += run->taskEnded[task].load() ? 1 : 0;
    }
  }
  if (synchronousRun.joinable()) synchronousRun.join();
  run->Wait();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The findings in the order of a one-thread run: by the part of the run that made them, each
  // part's own order kept (a counting sort on the origin over the compact records).
  const FindingStore& store = run->findings;
  const std::size_t total = store.size();
  constexpr std::size_t kChunk = 1 << 16;
  std::vector<std::size_t> starts(FindingRecord::kMaxOrigin + 2, 0);
  for (std::size_t from = 0; from < total; from += kChunk)
    for (const FindingRecord& record : store.records(from, kChunk)) ++starts[record.origin + 1u];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<std::uint32_t> order(total);
  for (std::size_t from = 0; from < total; from += kChunk) {
    std::size_t index = from;
    for (const FindingRecord& record : store.records(from, kChunk)) order[starts[record.origin]++] = static_cast<std::uint32_t>(index++);
  }
  std::string block;
  for (const std::uint32_t index : order) {
    block += FindingText(store.finding(index), run->Texts());
    block += '\n';
    if (block.size() >= (1 << 20)) {
      if (!WriteOut(block)) break;  // the run ends with the failure
      block.clear();
    }
  }
  WriteOut(block);
  FlushOut();
  const std::size_t printed = order.size();

  // The critical path: the task that ended last.
  Task lastTask = Task::IndividualTags;
  for (const Task task : kAllTasks)
    if (run->EndedAfter[task].load() > run->EndedAfter[lastTask].load()) lastTask = task;
  std::fprintf(stderr, "critical path: %s ended last, %.3f s after the analysis started\n",
               std::string(TaskName(lastTask)).c_str(), run->EndedAfter[lastTask].load());

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "analysis (GEDCOM %s, addendum %d, %s): %.3f s, %zu findings, %d errors\n",
               config.CheckBy_5_5_1 ? "5.5.1" : "5.5", config.CheckAddendum,
               args.synchronous ? "one thread" : "threads", seconds, printed, run->errorCount.load());
  std::fprintf(stderr, "peak resident memory after analysis: %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::fprintf(stderr, "resident memory during analysis: highest %.1f MB at %.3f s (%zu of %zu tasks ended); findings store %.1f MB; after the run %.1f MB\n",
               highestKb / 1024.0, highestAt, endedAtHighest, kTaskCount, store.memoryBytes() / 1048576.0,
               CurrentResidentKb() / 1024.0);
  return run->Finished() ? 0 : 1;
}

int RunTable(const Document& document, const AnalysisArgs& args) {
  const auto start = std::chrono::steady_clock::now();
  std::thread synchronousRun;
  const std::shared_ptr<AnalysisRun> run = StartRun(document, args, synchronousRun);
  if (!run) return 1;
  if (synchronousRun.joinable()) synchronousRun.join();
  run->Wait();
  const double analysed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The rows as the results window holds them at the run's end, in the order the run recorded
  // them, and their copy as its copy command makes it.
  const auto takeStart = std::chrono::steady_clock::now();
  ResultLists lists;
  lists.reset(&run->findings, &run->Texts(), run);
  lists.take();
  const auto sortStart = std::chrono::steady_clock::now();
  const double sortCpuStart = ThreadCpuSeconds();
  const double taken = std::chrono::duration<double>(sortStart - takeStart).count();
  // The sort as the window makes it on its worker: the order, then the rows put into it.
  if (args.sortColumn) lists.sort(ResultListKind::Errors, *args.sortColumn, !args.descending);
  const auto copyStart = std::chrono::steady_clock::now();
  const double copyCpuStart = ThreadCpuSeconds();
  const double sorted = std::chrono::duration<double>(copyStart - sortStart).count();
  const double sortCpu = copyCpuStart - sortCpuStart;
  const std::string table = lists.copyText(ResultListKind::Errors, CopyTitleLine());
  const double copied = std::chrono::duration<double>(std::chrono::steady_clock::now() - copyStart).count();
  const double copyCpu = ThreadCpuSeconds() - copyCpuStart;
  WriteOut(table);
  WriteOut("\n");
  FlushOut();

  const RunConfig config = run->Config();
  std::fprintf(stderr, "analysis (GEDCOM %s, addendum %d, %s): %.3f s, %zu findings, %d errors\n",
               config.CheckBy_5_5_1 ? "5.5.1" : "5.5", config.CheckAddendum,
               args.synchronous ? "one thread" : "threads", analysed, run->findings.size(), run->errorCount.load());
  std::fprintf(stderr, "rows taken into the lists: %.3f s\n", taken);
  if (args.sortColumn)
    std::fprintf(stderr, "sort (error list, column %d, %s): %.3f s, cpu %.3f s\n", *args.sortColumn,
                 args.descending ? "descending" : "ascending", sorted, sortCpu);
  std::fprintf(stderr, "table (error list as copied): %.3f s, %zu rows, %.1f MB, cpu %.3f s\n", copied,
               lists.rowCount(ResultListKind::Errors), table.size() / 1048576.0, copyCpu);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "peak resident memory after the copy: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return run->Finished() ? 0 : 1;
}

}  // namespace vnt::bench
