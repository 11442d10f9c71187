// varnolt-bench [--lines] [--language NAME] FILE.ged
// Loads FILE as the program does, without windows or dialogs (an encoding that would be asked
// for is taken as ISO 8859-1), and prints the time of each phase, the peak resident memory and
// the counts to standard error. With --lines the final line table goes to standard output,
// one line per line, UTF-8, LF. --language makes the texts those of a built-in language (the
// findings are printed in it). The analysis options (AnalysisBench.h) run one analysis after;
// --table (AnalysisBench.h) runs it and prints the error list as the results window copies it,
// with --sort check|result|line|comment [--descending] sorted first as a click on a heading sorts it;
// --persons [--given TEXT] (PersonsBench.h) builds and prints the person index after; --repair
// (RepairBench.h) analyses, applies the single-row repairs of the error list and prints the lines;
// --replace and --hits (SearchBench.h) run the search tools after (a replace-all whose result
// would pass the document bound is refused with exit status 4), --copy-hits (SearchBench.h)
// lists the hits and prints them as the hit list copies them all; --anonymise OPTIONS
// [--after-year YEAR] (AnonymiseBench.h) anonymises and prints the lines.
// --convert SOURCE TARGET [options] (ConvertBench.h) converts a folder instead of loading a file;
// a run whose copies would replace source files it reads is refused (exit status 2) unless
// --replace-originals is given; a source folder that does not exist ends it with exit status 1.
// --help prints the modes and options and exits 0; an argument that begins with "-" and is no
// option of the mode is refused with the usage and exit status 2, never taken as a file name.
// Every failure reported to the error handler is printed to standard error as
// "failure: <location>: <message>", and the exit status is then 3. A write to standard output
// that fails (no space, a file-size limit, a closed pipe: SIGPIPE is ignored, so the write says
// so) ends every mode with exit status 1 and a line on standard error naming it (Output.h).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "AnalysisBench.h"
#include "AnonymiseBench.h"
#include "RepairBench.h"
#include "ConvertBench.h"
#include "Output.h"
#include "PersonsBench.h"
#include "SearchBench.h"
#include "core/LanguageFile.h"
#include "core/Services.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "document/EncodingDetection.h"
#include "platform/Platform.h"

namespace {

long peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // kilobytes on Linux
}

void printSeconds(const char* phase, double seconds) {
  std::fprintf(stderr, "  %-34s %8.3f s\n", phase, seconds);
}

const char* outcomeName(vnt::LoadOutcome outcome) {
  switch (outcome) {
    case vnt::LoadOutcome::Loaded: return "loaded";
    case vnt::LoadOutcome::Busy: return "busy";
    case vnt::LoadOutcome::Folder: return "refused: folder";
    case vnt::LoadOutcome::WrongExtension: return "refused: extension is not .ged";
    case vnt::LoadOutcome::Missing: return "refused: missing or unreadable";
    case vnt::LoadOutcome::EmptyFile: return "refused: empty file";
    case vnt::LoadOutcome::LanguageFile: return "language file";
    case vnt::LoadOutcome::EncodingCancelled: return "encoding cancelled";
    case vnt::LoadOutcome::Stopped: return "stopped";
    case vnt::LoadOutcome::Failed: return "failed";
  }
  return "?";
}

constexpr const char* kUsage =
    "usage: varnolt-bench [--lines] [--language NAME] [--findings [--version 5.5|5.5.1] [--addendum 0|1|2] "
    "[--threads 1]] [--table [--version 5.5|5.5.1] [--addendum 0|1|2] [--threads 1] [--sort COLUMN [--descending]]] "
    "[--persons [--given TEXT]] [--repair [--version 5.5|5.5.1] [--addendum 0|1|2]] [--replace SEARCH REPLACEMENT | "
    "--hits SEARCH | --copy-hits SEARCH [--regex] [--ignore-case]] [--anonymise "
    "given,surname,dates,notes,occupation,files,contacts [--after-year YEAR]] FILE.ged\n"
    "       varnolt-bench --convert SOURCE TARGET [--ged-only] [--skip-ansel] [--header-note] [--suffix] "
    "[--subfolders] [--skip-unknown] [--replace-originals] [--language NAME]\n"
    "       varnolt-bench --help\n";

constexpr const char* kHelp =
    "varnolt-bench: loads a GEDCOM file as the program does, without windows, and prints the time of\n"
    "each phase, the peak memory and the counts to standard error.\n"
    "\n"
    "  varnolt-bench [--language NAME] FILE.ged           load only\n"
    "  varnolt-bench --lines FILE.ged                      the final line table to standard output\n"
    "  varnolt-bench --findings [--version 5.5|5.5.1] [--addendum 0|1|2] [--threads 1] FILE.ged\n"
    "                                                      one analysis after the load, its findings\n"
    "                                                      to standard output\n"
    "  varnolt-bench --table [--version 5.5|5.5.1] [--addendum 0|1|2] [--threads 1]\n"
    "                [--sort check|result|line|comment [--descending]] FILE.ged\n"
    "                                                      one analysis, then its error list as the\n"
    "                                                      results window copies it (title line, line\n"
    "                                                      numbers) to standard output; --sort sorts\n"
    "                                                      it by that column first, as a click on the\n"
    "                                                      heading does (a second click: --descending)\n"
    "  varnolt-bench --repair [--version 5.5|5.5.1] [--addendum 0|1|2] FILE.ged\n"
    "                                                      analyse, apply the single-row repairs, print\n"
    "                                                      the lines\n"
    "  varnolt-bench --persons [--given TEXT] FILE.ged     the person index (or the given-name filter)\n"
    "  varnolt-bench --hits SEARCH [--regex] [--ignore-case] FILE.ged\n"
    "                                                      the list of all hits\n"
    "  varnolt-bench --copy-hits SEARCH [--regex] [--ignore-case] FILE.ged\n"
    "                                                      the list of all hits, then its text as the\n"
    "                                                      hit list copies every row (Ctrl+A, Ctrl+C) to\n"
    "                                                      standard output; the time of that copy and of\n"
    "                                                      the copy of every line of the text area\n"
    "  varnolt-bench --replace SEARCH REPLACEMENT [--regex] [--ignore-case] FILE.ged\n"
    "                                                      replace all, print the lines; a result\n"
    "                                                      over 4 GiB is refused (exit status 4)\n"
    "  varnolt-bench --anonymise OPTIONS [--after-year YEAR] FILE.ged\n"
    "                                                      anonymise, print the lines; OPTIONS: given,\n"
    "                                                      surname, dates, notes, occupation, files,\n"
    "                                                      contacts, comma-separated\n"
    "  varnolt-bench --convert SOURCE TARGET [--ged-only] [--skip-ansel] [--header-note] [--suffix]\n"
    "                [--subfolders] [--skip-unknown] [--replace-originals] [--language NAME]\n"
    "                                                      convert a folder, print the log; a run with\n"
    "                                                      a copy over any original it reads (its own\n"
    "                                                      or another's) is refused without\n"
    "                                                      --replace-originals\n"
    "  varnolt-bench --help                                this text\n"
    "\n"
    "--language NAME gives the texts of a built-in language (Deutsch, English, Français, ...).\n"
    "Exit status: 0 done; 1 the file was not loaded, the run did not end, the source folder does not\n"
    "exist, a copy was not written or standard output could not be written (no space, a closed pipe:\n"
    "named on standard error);\n"
    "2 bad arguments or a conversion refused; 3 a failure was reported (printed as \"failure: <location>: <message>\";\n"
    "a conversion's failed write or copy's folder that cannot be made, or a file or folder of its tree\n"
    "that cannot be read);\n"
    "4 a replace-all refused, its result would be larger than 4 GiB (4,294,967,295 bytes).\n";

bool wantsHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) return true;
  return false;
}

}  // namespace

// The line table to standard output, one line per line, UTF-8, LF.
static void printLineTable(const vnt::LineTable& lines) {
  std::string block;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    block.append(lines[i]);
    block.push_back('\n');
    if (block.size() >= (1 << 20)) {
      if (!vnt::bench::WriteOut(block)) return;  // the run ends with the failure
      block.clear();
    }
  }
  vnt::bench::WriteOut(block);
  vnt::bench::FlushOut();
}

static int runBench(int argc, char** argv) {
  vnt::platform::IgnoreFileSizeSignal();
  vnt::bench::IgnoreBrokenPipe();
  if (wantsHelp(argc, argv)) {
    vnt::bench::WriteOut(kHelp);
    return 0;
  }
  if (vnt::bench::WantsConvert(argc, argv)) return vnt::bench::RunConvert(argc, argv);
  const vnt::bench::AnalysisArgs analysis = vnt::bench::TakeAnalysisArgs(argc, argv);
  const vnt::bench::PersonsArgs persons = vnt::bench::TakePersonsArgs(argc, argv);
  const vnt::bench::SearchArgs search = vnt::bench::TakeSearchArgs(argc, argv);
  const vnt::bench::AnonymiseArgs anonymise = vnt::bench::TakeAnonymiseArgs(argc, argv);
  bool printLines = false;
  bool repair = false;
  std::string path;
  std::optional<vnt::TextList> texts;
  bool badLanguage = false;
  const char* unknownOption = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0) {
      printLines = true;
    } else if (std::strcmp(argv[i], "--repair") == 0) {
      repair = true;
    } else if (std::strcmp(argv[i], "--language") == 0) {
      texts = i + 1 < argc ? vnt::BuiltInLanguageTexts(argv[++i]) : std::nullopt;
      badLanguage = !texts;
    } else if (argv[i][0] == '-') {
      unknownOption = argv[i];
      break;
    } else if (path.empty()) {
      path = argv[i];
    } else {
      path.clear();
      break;
    }
  }
  if (unknownOption) std::fprintf(stderr, "varnolt-bench: unknown option %s (--help lists them)\n", unknownOption);
  if (unknownOption || path.empty() || analysis.bad || persons.bad || search.bad || anonymise.bad || badLanguage) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  vnt::SetLanguages();
  if (texts) vnt::EditLanguageStrings() = std::move(*texts);
  vnt::Latin1Asker latin1;
  vnt::LoadHooks hooks;
  hooks.asker = &latin1;
  hooks.notice = [](const std::string& text) { std::fprintf(stderr, "notice: %s\n", text.c_str()); };

  vnt::Document document;
  const auto start = std::chrono::steady_clock::now();
  vnt::LoadResult result = document.load(path, hooks);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::fprintf(stderr, "file: %s (%s)\n", path.c_str(), outcomeName(result.outcome));
  std::fprintf(stderr, "encoding: %s%s\n", result.encodingName.c_str(),
               result.encodingRecognised ? "" : " (not declared)");
  std::fprintf(stderr, "phases:\n");
  printSeconds("read", result.timings.read);
  printSeconds("decode", result.timings.decode);
  printSeconds("line split and blank-line removal", result.timings.lines);
  printSeconds("record table", result.timings.build);
  printSeconds("dictionaries", result.timings.dictionaries);
  printSeconds("person table", result.timings.persons);
  printSeconds("whole load", total);
  const long peakKb = peakResidentKb();
  std::error_code error;
  const auto fileBytes = std::filesystem::file_size(path, error);
  const double fileMb = error ? 0.0 : static_cast<double>(fileBytes) / (1024.0 * 1024.0);
  std::fprintf(stderr, "file size: %.1f MB\n", fileMb);
  std::fprintf(stderr, "peak resident memory: %.1f MB", peakKb / 1024.0);
  if (fileMb > 0) std::fprintf(stderr, " (%.2f x file size)", peakKb / 1024.0 / fileMb);
  std::fprintf(stderr, "\n");
  std::fprintf(stderr, "resident memory after the load: %.1f MB\n", vnt::bench::CurrentResidentKb() / 1024.0);
  const auto& index = *document.recordIndex();
  std::fprintf(stderr, "lines: %zu (blank lines removed: %zu)\n", document.lines().size(), result.blankLinesRemoved);
  std::fprintf(stderr, "record rows: %zu\n", index.rows.size());
  std::fprintf(stderr, "records:");
  for (vnt::RecordType type : vnt::kAllRecordTypes) std::fprintf(stderr, " %s", index.buttonCaption(type).c_str());
  std::fprintf(stderr, "\npersons: %zu\n", document.personCount());

  if (repair) {
    if (result.outcome != vnt::LoadOutcome::Loaded) return 1;
    const int status = vnt::bench::RunRepair(document, analysis);
    printLineTable(document.lines());
    return status;
  }
  if (anonymise.active) {
    if (result.outcome != vnt::LoadOutcome::Loaded) return 1;
    const int status = vnt::bench::RunAnonymise(document, anonymise);
    printLineTable(document.lines());
    return status;
  }
  if (search.active()) {
    if (result.outcome != vnt::LoadOutcome::Loaded) return 1;
    const int status = vnt::bench::RunSearch(document, search);
    if (status != 0) return status;
    if (search.replace) printLineTable(document.lines());  // replace-all shows the changed line table
    return 0;
  }
  if (printLines) printLineTable(document.lines());
  if (persons.persons && result.outcome == vnt::LoadOutcome::Loaded) return vnt::bench::RunPersons(document, persons);
  if (result.outcome != vnt::LoadOutcome::Loaded) return 1;
  if (analysis.table) return vnt::bench::RunTable(document, analysis);
  if (analysis.findings) return vnt::bench::RunAnalysis(document, analysis);
  return 0;
}

namespace {
std::atomic<bool> failureReported{false};
}  // namespace

int main(int argc, char** argv) {
  vnt::Services watched;
  watched.failureReported = [](std::string_view location, std::string_view message) {
    failureReported.store(true);
    const std::string line = "failure: " + std::string(location) + ": " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  };
  vnt::installServices(std::move(watched));
  int status = runBench(argc, argv);
  if (!vnt::bench::OutputWritten()) status = 1;
  return failureReported.load() ? 3 : status;
}
