#pragma once
// The record table build: one pass over the line table that makes the record rows, the record
// dictionaries and the source of the person table. Runs on any thread; it calls `progress` about four times a
// second and stops when its token is stopped.
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>

#include "core/RowWidth.h"
#include "document/LineTable.h"
#include "document/PersonTable.h"
#include "document/RecordIndex.h"

namespace vnt {

struct BuildHooks {
  // Called with (line index reached, last index) about every 250 ms; the place to let events run.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // The stop of whoever started the build.
  std::stop_token stop;
  // How often progress and the stop test come; they are looked at every 1024 lines at most.
  int intervalMs = 250;
  // The advances of the record table's font: with them the build finds the widest row of the
  // index (RecordIndex::widestRowAdvance).
  PendingAdvances advances;
};

// Time spent in the dictionary and person steps of a pass, for the benchmark (the persons' step
// only notes where each person's record lies).
struct BuildTimings {
  double dictionariesSeconds = 0;
  double personsSeconds = 0;
};

struct RecordTableBuild {
  std::shared_ptr<RecordIndex> index;   // rows and dictionaries; empty with `stopped` after a stop
  std::shared_ptr<const PersonSource> persons; // no persons after a stop
  bool stopped = false;
};

// Builds the record table from `lines`. Every visited line is stored back without leading
// white space; `persons` keeps a snapshot of the lines as they are then. After a stop, rows,
// dictionaries and persons are empty; the lines are left to the
// caller. `timings` may be null.
RecordTableBuild BuildRecordTable(LineTable& lines, const BuildHooks& hooks = {},
                                  BuildTimings* timings = nullptr);

// The divisor of the load progress bar: the smallest power of ten f with lastIndex / f < 30000,
// and the bar's maximum lastIndex / f (0 for an empty table).
struct ProgressScale {
  long long faktor = 1;
  long long maximum = 0;
};
ProgressScale ProgressScaleFor(long long lastIndex);

}  // namespace vnt
