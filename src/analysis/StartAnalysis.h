#pragma once
// The one way every analysis run starts: the main window, the results window, the benchmark and
// the tests all come through here. On the GUI thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analysis/AnalysisRun.h"
#include "analysis/HeaderVersion.h"

namespace vnt {

class Document;

// What a run of the loaded document works on: its lines (an O(1) snapshot), its record index and
// whether the file began with the UTF-8 byte-order mark (which the loader keeps out of the lines).
AnalysisInput InputFrom(const Document& document);

// A version or addendum chosen by the user (the results window's options) or the benchmark's
// flags. Unset: what the header declares.
struct RunChoice {
  std::optional<bool> by551;
  std::optional<int> addendum;  // 0 off, 1 R1, 2 R2
};

// The switches of a run: GEDCOM 5.5 when the header declares 5.5, else 5.5.1; the addendum
// release the header declares. A choice overrides either; addendum rules are rules of 5.5.1, so
// they switch 5.5.1 on unless the version was chosen too.
RunConfig ConfigFor(const HeaderVersion& header, const RunChoice& choice);

// What the main window hands to the results window to start a run: the options read from the header.
struct AnalysisStart {
  std::string title;        // text 2, a blank and the file's name
  bool version55 = false;   // RadioButton1 (else RadioButton2, GEDCOM 5.5.1)
  bool addendum = false;    // CheckBox1
  int releaseRow = 0;       // PopupMenu1: 0 none, 1 "R1", 2 "R2"
  int checkAddendum = 0;    // the CheckAddendum the run uses
  std::shared_ptr<const HeaderModel> header;  // the header these were read from, for the run
};

struct StartRequest {
  AnalysisInput input;
  RunChoice choice;
  AnalysisOptions options;
  // The results window's "not GEDCOM 5.5.1" label before this run (kept when the scan leaves it).
  bool label8VisibleBefore = false;
  // Where the notices of the start go (text 429 for a run by GEDCOM 5.5, then the quick scan's);
  // unset: the notice queue that the main window's timer shows.
  std::function<void(const std::string&)> showNotice;
};

// Makes a new run (with the texts as they stand), its config by ConfigFor, and runs the quick
// version scan; the run is not started. Its holders never wait for it (AnalysisRun::Share): the
// last one to let go stops it. Never throws: a failure goes to Fehlerbehandlung under
// "Analyse/StartNewAnalyse" and the result is null.
std::shared_ptr<AnalysisRun> MakeAnalysisRun(StartRequest request);

// MakeAnalysisRun, then Start. The run exists, empty, before the caller starts any timer that
// polls it; the previous run is not touched (the caller stops it by destroying or Stop()ping it).
// In synchronous mode the call returns when the run has ended.
std::shared_ptr<AnalysisRun> StartNewAnalyse(StartRequest request);

}  // namespace vnt
