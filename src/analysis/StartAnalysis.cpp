/*
 * Turns a loaded document and the user's choices into a configured analysis run. InputFrom gathers
 * what the run reads; MakeAnalysisRun settles the header, derives the config from it, builds the
 * run and delivers its start notices. StartNewAnalyse then starts it, so the notices go out before
 * Start is called.
 */
#include "analysis/StartAnalysis.h"

#include "checks/HeaderQuickScan.h"
#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/TextTable.h"
#include "document/Document.h"

namespace vnt {

AnalysisInput InputFrom(const Document& document) {
  AnalysisInput input;
  input.lines = document.lines();
  input.records = document.recordIndex();
  input.utf8ByteOrderMark = document.hadUtf8ByteOrderMark();
  input.badBytes = document.badByteMarks();
  input.utf8AgainstCharValue = document.readAsUtf8AgainstCharValue();
  return input;
}

RunConfig ConfigFor(const HeaderVersion& header, const RunChoice& choice) {
  RunConfig config;
  config.CheckAddendum = choice.addendum.value_or(header.checkAddendum);
  // Clamped before the version is decided: a 5.5 header with addendum 3 gets 0 and so stays at
  // 5.5, while addendum 1 switches 5.5.1 on.
  if (config.CheckAddendum < 0 || config.CheckAddendum > 2) config.CheckAddendum = 0;
  config.CheckBy_5_5_1 = choice.by551.value_or(!header.version55 || config.CheckAddendum > 0);
  return config;
}

std::shared_ptr<AnalysisRun> MakeAnalysisRun(StartRequest request) {
  try {
    if (!request.input.header)
      request.input.header = std::make_shared<const HeaderModel>(ScanHeader(request.input.lines));
    // Must come before the run is built, because request.input is moved into it; from then on the
    // header is read through run->Header().
    const RunConfig config = ConfigFor(HeaderVersionOf(*request.input.header), request.choice);
    auto run = AnalysisRun::Share(
        std::make_unique<AnalysisRun>(std::move(request.input), config, CurrentTexts(), std::move(request.options)));
    const QuickScanResult scan = CheckHeaderKurz(run->Header(), config.CheckBy_5_5_1);
    run->versionMismatch.store(scan.label8Visible.value_or(request.label8VisibleBefore));
    if (!config.CheckBy_5_5_1) run->startNotices.push_back(std::string(run->T(429)));
    if (!scan.notice.empty()) run->startNotices.push_back(scan.notice);
    for (const std::string& notice : run->startNotices) {
      if (request.showNotice)
        request.showNotice(notice);
      else
        FehlerHinweis().enqueue(notice);
    }
    return run;
  } catch (...) {
    ReportCurrentException("Analyse/StartNewAnalyse");
  }
  return nullptr;
}

std::shared_ptr<AnalysisRun> StartNewAnalyse(StartRequest request) {
  std::shared_ptr<AnalysisRun> run = MakeAnalysisRun(std::move(request));
  try {
    // A throw here is reported, but the run is still returned; null means that making it failed.
    if (run) run->Start();
  } catch (...) {
    ReportCurrentException("Analyse/StartNewAnalyse");
  }
  return run;
}

}  // namespace vnt
