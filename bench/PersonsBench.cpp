/*
 * Times the making of the person table and of the surname index over it, then prints the index.
 * RunPersons fetches the shared table first, because both ways of making the index need it, and
 * the index's groups hold person numbers that are looked up in that same table while printing. The
 * two times are reported separately.
 */
#include "PersonsBench.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>

#include "Output.h"
#include "document/Document.h"
#include "persons/PersonIndex.h"

namespace vnt::bench {

PersonsArgs TakePersonsArgs(int& argc, char** argv) {
  PersonsArgs args;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--persons") == 0) {
      args.persons = true;
    } else if (std::strcmp(argv[i], "--given") == 0) {
      args.given = true;
      // Takes the next argument as the text even if it begins with a dash; when --given is
      // repeated, the last text counts.
      if (i + 1 < argc) args.text = argv[++i];
      else args.bad = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (args.given && !args.persons) args.bad = true;
  return args;
}

int RunPersons(const Document& document, const PersonsArgs& args) {
  // The person table is made on first need, as when the person list first opens.
  auto start = std::chrono::steady_clock::now();
  const std::shared_ptr<const PersonTable> persons = document.persons();
  std::fprintf(stderr, "person table on first need: %.3f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // The clock is restarted so that the index time leaves out the table. It does include starting
  // the worker thread, as get() waits for the result at once.
  start = std::chrono::steady_clock::now();
  // The window builds on a worker thread and filters on its own thread; so does the benchmark.
  const persons::PersonIndex index =
      args.given ? persons::filterByGivenNames(persons, args.text)
                 : std::async(std::launch::async, [&persons] { return persons::buildPersonIndex(persons); }).get();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "person index: %s of %zu persons, %zu surnames in %.3f s\n",
               args.given ? "filter" : "build", persons->personCount(), index.groups.size(), seconds);

  // Output is gathered here and written in pieces of about 1 MiB. The size is tested only after a
  // whole surname group, so a large group can make a piece longer, and the flush after the loop
  // writes what remains.
  std::string block;
  auto flush = [&block] {
    WriteOut(block);
    block.clear();
  };
  for (const persons::SurnameGroup& group : index.groups) {
    block += group.surname + "\t" + std::to_string(group.persons.size()) + "\n";
    for (const std::uint32_t person : group.persons) {
      const Datensatz entry = (*persons)[person];
      block += "  ";
      block += entry.Vornamen;
      block += "\t" + persons::DateSortKeyOf(entry) + "\t" + std::to_string(person) + "\n";
    }
    if (block.size() >= (1 << 20)) flush();
  }
  flush();
  FlushOut();
  return 0;
}

}  // namespace vnt::bench
