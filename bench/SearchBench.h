#pragma once
// The search tools part of the benchmark:
//   --replace SEARCH REPLACEMENT [--regex] [--ignore-case]  replace-all as the search window does it,
//                                                           with the rebuild of the tables after
//   --hits SEARCH [--regex] [--ignore-case]                 the list of all hits
#include <string>

namespace vnt {
class Document;
}

namespace vnt::bench {

struct SearchArgs {
  bool replace = false;
  bool hits = false;
  std::string search;
  std::string replacement;
  bool regex = false;
  bool ignoreCase = false;  // the "A=a" box
  bool bad = false;         // a missing argument, or both modes
  bool active() const { return replace || hits; }
};

// Takes the search options out of argv (argc shrinks), leaving the others for the caller.
SearchArgs TakeSearchArgs(int& argc, char** argv);

// Replace-all: changes the document's line table (the caller prints it) and prints the notices
// to standard error as "notice: TEXT". Hits: prints one line per row of the hit list to standard
// output, as the hit-list window shows it, and the count label to standard error; a refusal, a
// bad pattern or a search stopped at its limit (text 670) is a notice. The time goes to standard error. Returns 0.
int RunSearch(Document& document, const SearchArgs& args);

}  // namespace vnt::bench
