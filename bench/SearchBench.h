#pragma once
// The search tools part of the benchmark:
//   --replace SEARCH REPLACEMENT [--regex] [--ignore-case]  replace-all as the search window does it,
//                                                           with the rebuild of the tables after
//   --hits SEARCH [--regex] [--ignore-case]                 the list of all hits
//   --copy-hits SEARCH [--regex] [--ignore-case]            the list of all hits, then every hit
//                                                           copied as Ctrl+A, Ctrl+C in the hit
//                                                           list copies it
#include <string>

namespace vnt {
class Document;
}

namespace vnt::bench {

struct SearchArgs {
  bool replace = false;
  bool hits = false;
  bool copyHits = false;  // with `hits`: the hit list's copy of every row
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
// bad pattern or a search stopped at its limit (text 670) is a notice. Copy-hits: prints, instead
// of the rows, the text that the hit list puts on the clipboard for every row selected (the rows'
// lines joined by line ends, none after the last), and the time of that copy and of the copy of
// every line of the text area beneath to standard error. The time goes to standard error. Returns 0,
// or kReplaceRefused for a replace-all whose result would pass the document bound
// (kMaxDocumentBytes): its notice says so and no line is changed.
inline constexpr int kReplaceRefused = 4;
int RunSearch(Document& document, const SearchArgs& args);

}  // namespace vnt::bench
