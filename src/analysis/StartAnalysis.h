#pragma once
// Starting an analysis run, on the GUI thread.
#include <functional>
#include <memory>
#include <string>

#include "analysis/AnalysisRun.h"

namespace vnt {

class Document;

// What a run of the loaded document works on: its lines (an O(1) snapshot), its record index and
// whether the file began with the UTF-8 byte-order mark (which the loader keeps out of the lines).
AnalysisInput InputFrom(const Document& document);

struct StartRequest {
  AnalysisInput input;
  AnalysisOptions options;
  // The switches of the run; empty: the program-wide switches as they stand (CurrentRunConfig()).
  std::optional<RunConfig> config;
  // The results window's "not GEDCOM 5.5.1" label before this run (kept when the scan leaves it).
  bool label8VisibleBefore = false;
  // Shows the quick scan's notice (a modal box) before the run starts; when empty the notice is
  // only kept in the run's VersionNotice.
  std::function<void(const std::string&)> showNotice;
};

// Makes a new run (with a copy of the current texts), runs the quick version scan, and starts the
// driver. The run exists, empty, before the caller starts any timer that polls it; the previous
// run is not touched (the caller stops it by destroying or Stop()ping it). In synchronous mode the
// call returns when the run has ended. Never throws: a failure goes to Fehlerbehandlung and the
// returned run (if one could be made) still ends with its closing finding.
std::shared_ptr<AnalysisRun> StartNewAnalyse(StartRequest request);

}  // namespace vnt
