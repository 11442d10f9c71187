#pragma once
// The benchmark's standard output, checked: a write that fails (no space, a file-size limit, a
// closed pipe) is kept, later writes are skipped, and the run ends with exit status 1 and a line
// on standard error that names the failure, never with a cut result taken for a whole one.
// Main thread only.
#include <string_view>

namespace vnt::bench {

// A closed pipe makes a write fail with EPIPE instead of ending the process without a word.
void IgnoreBrokenPipe();
// Writes `text` to standard output; false once any write has failed (nothing more is written).
bool WriteOut(std::string_view text);
// Flushes standard output; false once any write has failed.
bool FlushOut();
// At the end of a run: flushes standard output and, when a write to it failed (here or in a
// plain stdio call), prints "varnolt-bench: standard output not written: <reason>" to standard
// error and returns false.
bool OutputWritten();

}  // namespace vnt::bench
