#pragma once
// The repair part of the benchmark: --repair [--version 5.5|5.5.1] [--addendum 0|1|2].

namespace vnt {
class Document;
}

namespace vnt::bench {

struct AnalysisArgs;

// Runs the analysis on one thread, then goes through the error list as it stood at the run's end,
// in its order, and applies to each row the single-row repair its context menu offers (date, age
// or trailing blanks), as the results window does, without dialogs. Prints the counts to standard
// error. Returns 0, or 1 when no run could be made.
int RunRepair(Document& document, const AnalysisArgs& args);

}  // namespace vnt::bench
