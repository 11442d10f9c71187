#pragma once
// The person index part of the benchmark: --persons [--given TEXT].
#include <string>

namespace vnt {
class Document;
}

namespace vnt::bench {

struct PersonsArgs {
  bool persons = false;  // build the person index after the load and print it
  bool given = false;    // --given: the given-name filter instead of the full build
  std::string text;      // the filter's text
  bool bad = false;      // --given without its text
};

// Takes the person index options out of argv (argc shrinks), leaving the others for the caller.
PersonsArgs TakePersonsArgs(int& argc, char** argv);

// Builds the index as the person list window does (the full build off the calling thread, or
// the given-name filter), prints it to standard output and the time to standard error: one line
// "surname TAB count" per surname in the index's order, below it one line per person "  given
// names TAB date sort key TAB person number". Returns 0.
int RunPersons(const Document& document, const PersonsArgs& args);

}  // namespace vnt::bench
