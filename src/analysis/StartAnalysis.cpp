#include "analysis/StartAnalysis.h"

#include <exception>

#include "checks/HeaderQuickScan.h"
#include "checks/VersionSwitches.h"
#include "core/ErrorHandler.h"
#include "core/TextTable.h"
#include "document/Document.h"

namespace vnt {

AnalysisInput InputFrom(const Document& document) {
  AnalysisInput input;
  input.lines = document.lines();
  input.records = document.recordIndex();
  input.utf8ByteOrderMark = document.hadUtf8ByteOrderMark();
  input.badBytes = document.badByteMarks();
  return input;
}

std::shared_ptr<AnalysisRun> StartNewAnalyse(StartRequest request) {
  std::shared_ptr<AnalysisRun> run;
  try {
    const RunConfig config = request.config ? *request.config : CurrentRunConfig();
    run = std::make_shared<AnalysisRun>(std::move(request.input), config, LanguageStrings(), request.options);
    const QuickScanResult scan = CheckHeaderKurz(run->Lines(), config.CheckBy_5_5_1);
    run->Label8Visible.store(scan.label8Visible.value_or(request.label8VisibleBefore));
    run->VersionNotice = scan.notice;
    if (!scan.notice.empty() && request.showNotice) request.showNotice(scan.notice);
    run->Start();
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "Analyse/StartNewAnalyse", &e, false);
  } catch (...) {
    ReportCurrentException("Analyse/StartNewAnalyse");
  }
  return run;
}

}  // namespace vnt
