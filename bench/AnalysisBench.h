#pragma once
// The analysis part of the benchmark: --findings [--version 5.5|5.5.1] [--addendum 0|1|2] [--threads 1],
// and --table with the same options: the analysis, then its error list as the results window's
// copy command puts it on the clipboard; with --sort COLUMN [--descending] the list is sorted by
// that column first, as a click on its heading sorts it.
#include <optional>

namespace vnt {
class Document;
}

namespace vnt::bench {

struct AnalysisArgs {
  bool findings = false;       // run one full analysis after the load and print its findings
  bool table = false;          // run one full analysis and print the copied error list
  std::optional<bool> by551;   // --version; default: what the main window's start would choose
  std::optional<int> addendum; // --addendum; default likewise
  bool synchronous = false;    // --threads 1
  std::optional<int> sortColumn;  // --sort check|result|line|comment (with --table)
  bool descending = false;     // --descending: the sort's second click
  bool bad = false;            // an analysis option with a wrong value
};

// The resident memory now, from /proc (0 where there is none).
long CurrentResidentKb();

// Takes the analysis options out of argv (argc shrinks), leaving the others for the caller.
AnalysisArgs TakeAnalysisArgs(int& argc, char** argv);

// Runs the analysis on the loaded document, prints every finding to standard output and the time
// and peak memory to standard error. Returns 0, or 1 when the run did not end with its closing
// finding.
int RunAnalysis(const Document& document, const AnalysisArgs& args);

// Runs the analysis, takes its findings into the results window's lists, sorts the error list
// when asked, and prints its copy (title line, then one line per row, as the window copies it)
// to standard output; the time of the analysis, of the sort and of the copy to standard error.
// Returns as RunAnalysis.
int RunTable(const Document& document, const AnalysisArgs& args);

}  // namespace vnt::bench
