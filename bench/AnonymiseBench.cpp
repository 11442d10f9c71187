/*
 * Parses the anonymiser's command-line options and measures one anonymising pass over a loaded
 * document. TakeAnonymiseArgs hands each value to takeList or takeYear, which fill one shared set
 * of options and print their own error messages, so the caller only has to look at the bad flag.
 * RunAnonymise makes the rewritten table, gives it to the document and rebuilds the record table,
 * reading the clock between these stages.
 */
#include "AnonymiseBench.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/Document.h"
#include "platform/LetGo.h"

namespace vnt::bench {

namespace {

// Sets the option a word names; false for a word that names none.
bool takeWord(std::string_view word, tools::AnonymiseOptions& options) {
  // Pairs a word with a pointer to the bool member it switches on. A new option needs a row in
  // kWords and, separately, its word in the message that takeList prints.
  struct Word {
    std::string_view name;
    bool tools::AnonymiseOptions::*option;
  };
  static constexpr Word kWords[] = {
      {"given", &tools::AnonymiseOptions::givenNames}, {"surname", &tools::AnonymiseOptions::surnames},
      {"dates", &tools::AnonymiseOptions::dates},      {"notes", &tools::AnonymiseOptions::notes},
      {"occupation", &tools::AnonymiseOptions::occupation}, {"files", &tools::AnonymiseOptions::files},
      {"contacts", &tools::AnonymiseOptions::contacts},
  };
  for (const Word& known : kWords) {
    if (word == known.name) {
      options.*known.option = true;
      return true;
    }
  }
  return false;
}

// Switches options on as it splits at the commas, so words before an unknown one stay set although
// the result is false. Empty words are passed over: "given,,dates" sets two options, and an empty
// list sets none and still succeeds.
bool takeList(std::string_view list, tools::AnonymiseOptions& options) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view word = list.substr(0, comma);
    if (!word.empty() && !takeWord(word, options)) {
      std::fprintf(stderr, "--anonymise: unknown option \"%.*s\" (known: given, surname, dates, notes, occupation, files, contacts)\n",
                   static_cast<int>(word.size()), word.data());
      return false;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

// The year field takes at most four digits.
bool takeYear(const char* text, tools::AnonymiseOptions& options) {
  const std::size_t length = std::strlen(text);
  // Four digits at most also keep atoi within an int's range; "0" passes and gives year 0.
  if (length == 0 || length > 4 || std::strspn(text, "0123456789") != length) {
    std::fprintf(stderr, "--after-year: \"%s\" is not a year of one to four digits\n", text);
    return false;
  }
  options.afterYear = std::atoi(text);
  return true;
}

}  // namespace

AnonymiseArgs TakeAnonymiseArgs(int& argc, char** argv) {
  AnonymiseArgs args;
  bool year = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const bool list = std::strcmp(argv[i], "--anonymise") == 0;
    if (!list && std::strcmp(argv[i], "--after-year") != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", argv[i]);
      args.bad = true;
      continue;
    }
    // The next argument is consumed whatever it looks like: "--anonymise --after-year 1900" reads
    // "--after-year" as the list and leaves 1900 for the caller.
    const char* value = argv[++i];
    if (list) args.active = true;
    else year = true;
    if (!(list ? takeList(value, args.options) : takeYear(value, args.options))) args.bad = true;
  }
  argc = kept;
  // Tested after the loop so that the two options may come in either order.
  if (year && !args.active) {
    std::fprintf(stderr, "--after-year needs --anonymise\n");
    args.bad = true;
  }
  return args;
}

int RunAnonymise(Document& document, const AnonymiseArgs& args) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // The window's steps: the table made over the snapshot (its worker), taken by the document (the
  // GUI thread), the old lines let go, the record table rebuilt.
  std::optional<tools::Anonymised> made = tools::AnonymisedCopy(document.lines(), args.options);
  // Copied out here because made is moved from in the next step.
  const std::size_t changed = made->changed;
  const auto rules = Clock::now();
  LineTable old = tools::TakeAnonymised(document, std::move(*made));
  const auto taken = Clock::now();
  // This hand-over falls into the third interval, so the printed rebuild time includes it.
  platform::LetGo(std::make_shared<const LineTable>(std::move(old)));
  document.buildTable();
  const auto rebuilt = Clock::now();
  std::fprintf(stderr,
               "anonymiser: %zu line rewrites in %.3f s, taken by the document in %.6f s, record table rebuilt in "
               "%.3f s\n",
               changed, std::chrono::duration<double>(rules - start).count(),
               std::chrono::duration<double>(taken - rules).count(),
               std::chrono::duration<double>(rebuilt - taken).count());
  return 0;
}

}  // namespace vnt::bench
