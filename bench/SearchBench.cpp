#include "SearchBench.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Output.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"
#include "tools/LineRows.h"
#include "tools/SearchReplace.h"

namespace vnt::bench {

SearchArgs TakeSearchArgs(int& argc, char** argv) {
  SearchArgs args;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--replace") == 0) {
      if (args.active() || i + 2 >= argc) args.bad = true;
      args.replace = true;
      if (i + 2 < argc) {
        args.search = argv[++i];
        args.replacement = argv[++i];
      }
    } else if (std::strcmp(argv[i], "--hits") == 0 || std::strcmp(argv[i], "--copy-hits") == 0) {
      if (args.active() || i + 1 >= argc) args.bad = true;
      args.hits = true;
      args.copyHits = std::strcmp(argv[i], "--copy-hits") == 0;
      if (i + 1 < argc) args.search = argv[++i];
    } else if (std::strcmp(argv[i], "--regex") == 0) {
      args.regex = true;
    } else if (std::strcmp(argv[i], "--ignore-case") == 0) {
      args.ignoreCase = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if ((args.regex || args.ignoreCase) && !args.active()) args.bad = true;
  return args;
}

namespace {

void Notice(const std::string& text) { std::fprintf(stderr, "notice: %s\n", text.c_str()); }

// Every row of the hit list copied, to standard output; the time of that copy and of the copy of
// every line of the text area to standard error.
void CopyHits(const LineTable& lines, std::vector<LineIndex> hitLines) {
  const auto copyAll = [](const tools::LineRows& rows, const char* what) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> pieces =
        tools::CopyRowsPieces(rows, {{0, rows.rowCount() > 0 ? rows.rowCount() - 1 : 0}}, platform::LineEnd());
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::size_t bytes = 0;
    for (const std::string& piece : pieces) bytes += piece.size();
    std::fprintf(stderr, "%s: %.3f s, %zu rows, %zu bytes\n", what, took, rows.rowCount(), bytes);
    return pieces;
  };
  const tools::LineRows hits = tools::LineRows::Hits(lines, std::move(hitLines), WithLineBreaks(TextOr(58, "")));
  for (const std::string& piece : copyAll(hits, "copy of the hit list")) WriteOut(piece);
  FlushOut();
  copyAll(tools::LineRows::AllLines(lines), "copy of the text area");
}

}  // namespace

int RunSearch(Document& document, const SearchArgs& args) {
  const tools::SearchOptions options{args.search, args.regex, args.ignoreCase};
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&start] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  if (args.replace) {
    // As the search window does: planned and written into a copy as on the job's worker, then the
    // written table taken in one step as on the GUI thread (the old one handed to the let-go thread).
    tools::ReplaceResult result = tools::PlanReplaceAll(document.lines(), options, args.replacement);
    const double planned = seconds();
    std::optional<LineTable> written = tools::WrittenCopy(document.lines(), result);
    const double took = seconds();
    for (const std::string& notice : result.notices) Notice(notice);
    if (result.tooLarge) {
      std::fprintf(stderr, "replace all: refused in %.3f s, the result would pass %llu bytes\n", took,
                   static_cast<unsigned long long>(kMaxDocumentBytes));
      return kReplaceRefused;
    }
    double taken = 0;
    if (result.changedLines > 0 && written) {
      const auto taking = std::chrono::steady_clock::now();
      std::swap(document.mutableLines(), *written);
      platform::LetGo(std::make_shared<const LineTable>(std::exchange(*written, LineTable())));
      taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - taking).count();
    }
    std::fprintf(stderr, "replace all: %zu lines changed in %.3f s\n", result.changedLines, took);
    // Where the time went: the worker's plan and write, and the GUI thread's step that takes the table.
    std::fprintf(stderr, "replace all: planned in %.3f s, written in %.3f s, taken in %.3f s\n", planned,
                 took - planned, taken);
    if (result.changedLines > 0) {
      // As after the button: the record table, dictionaries and person table are built again.
      document.buildTable();
      std::fprintf(stderr, "tables rebuilt: replace-all with the rebuild took %.3f s\n", seconds());
    }
    return 0;
  }
  const tools::HitList hits = tools::ListHits(document.lines(), options);
  const double took = seconds();
  switch (hits.status) {
    case tools::HitList::Status::EmptySearch: Notice(Text(55)); break;
    case tools::HitList::Status::BadPattern:
      Notice(hits.tooComplex ? tools::LimitNotice() : Text(25));
      break;
    case tools::HitList::Status::Stopped: break;  // nothing stops the benchmark's runs
    case tools::HitList::Status::Listed: {
      if (args.copyHits) {
        CopyHits(document.lines(), hits.lines);
      } else {
        std::string block;
        for (LineIndex line : hits.lines) {
          block.append(document.lines()[static_cast<std::size_t>(line)]);
          block.push_back('\n');
          if (block.size() >= (1 << 20)) {
            if (!WriteOut(block)) break;  // the run ends with the failure
            block.clear();
          }
        }
        if (hits.lines.empty()) block = Text(58) + "\n";
        WriteOut(block);
        FlushOut();
      }
      std::fprintf(stderr, "label: %s\n", tools::HitCountLabel(hits.lines.size()).c_str());
      break;
    }
  }
  std::fprintf(stderr, "hits: %zu in %.3f s\n", hits.lines.size(), took);
  return 0;
}

}  // namespace vnt::bench
