#pragma once
// The anonymiser part of the benchmark: --anonymise OPTIONS [--after-year YEAR].
// OPTIONS is a comma-separated list of the anonymiser window's options: given, surname, dates,
// notes, occupation, files, contacts. Without --after-year the dates option rewrites every date
// (the window's "all" choice), with it only the dates after that year.
#include <string>

#include "tools/Anonymiser.h"

namespace vnt {
class Document;
}

namespace vnt::bench {

struct AnonymiseArgs {
  bool active = false;  // --anonymise was given
  tools::AnonymiseOptions options;
  bool bad = false;     // a missing or unknown word, or a bad year: the message is on stderr
};

// Takes the anonymiser options out of argv (argc shrinks), leaving the others for the caller.
// Reports a bad argument to standard error itself, naming it.
AnonymiseArgs TakeAnonymiseArgs(int& argc, char** argv);

// Anonymises the document as the window's Start does (the table made over the lines, taken by the
// document, which is marked changed and detached from its file, the record table rebuilt) and prints the times and the count to standard error. Returns 0.
int RunAnonymise(Document& document, const AnonymiseArgs& args);

}  // namespace vnt::bench
