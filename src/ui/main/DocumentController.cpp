#include "ui/main/DocumentController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "analysis/HeaderVersion.h"
#include "analysis/StartAnalysis.h"
#include "core/ErrorHandler.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/Preferences.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/BadByteMarks.h"
#include "document/Document.h"
#include "document/RecordIndex.h"
#include "platform/Platform.h"
#include "tools/SearchReplace.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/tools/HeaderWindows.h"
#include "ui/tools/SearchWindows.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {

// What find next reads of the search window; without an open one, the term and the RegEx box it
// last had.
SearchWindowState currentSearchState(const DocumentController& controller) {
  if (std::optional<SearchWindowState> state = searchWindowState()) return *state;
  SearchWindowState state;
  state.text = controller.searchTerm();
  state.regex = controller.regexSearch();
  return state;
}

// Lets events run about once a second during a long scan; the scan ends when `stop` is requested.
std::function<bool()> scanKeepGoing(std::stop_token stop) {
  auto last = std::make_shared<std::int64_t>(platform::Ticks());
  return [last, stop] {
    const std::int64_t now = platform::Ticks();
    if (now - *last >= 60) {
      *last = now;
      platform::LetEventsRun(20);
    }
    return !stop.stop_requested();
  };
}

}  // namespace

DocumentController::DocumentController(Document& document, DocumentView& view) : doc_(document), view_(view) {}

DocumentController::~DocumentController() {
  jobStop_.request_stop();
  if (worker_.joinable()) worker_.join();
}

// ---------------------------------------------------------------------------------------------
// The record table build

bool DocumentController::rebuildTable() {
  if (busy_ || doc_.buildRunning()) {
    view_.beep();
    return false;
  }
  busy_ = true;
  guarded("Window1/TabelleBelegen", [&] {
    closePersonWindows();
    findPosition_ = 0;
    view_.clearRecordTable();
    BuildHooks hooks;
    // The rebuild runs here on the GUI thread: it lets events run so that Escape can stop it.
    hooks.progress = [this](std::size_t done, std::size_t total) {
      view_.showLoadProgress(done, total);
      platform::LetEventsRun(50);
    };
    jobStop_ = std::stop_source();
    hooks.stop = jobStop_.get_token();
    buildRunning_ = true;
    doc_.buildTable(hooks);
    buildRunning_ = false;
    dictionariesStale_ = false;
    view_.showRecordTable();
  });
  busy_ = false;
  return true;
}

void DocumentController::lineEdited() {
  doc_.setChanged(true);
  // The dictionaries are rebuilt before the next analysis reads them.
  dictionariesStale_ = true;
}

std::int64_t DocumentController::nextRecordLine(int button, std::int64_t line) const {
  const auto records = doc_.recordIndex();
  if (!records || button < 0 || button >= static_cast<int>(kAllRecordTypes.size())) return -1;
  const RecordDictionary& dictionary = records->dictionary(kAllRecordTypes[static_cast<std::size_t>(button)]);
  for (std::size_t k = 0; k < dictionary.size(); ++k)
    if (dictionary.lineAt(k) > line) return dictionary.lineAt(k);
  return -1;
}

bool DocumentController::makeDictionariesCurrent() {
  // A cell edit since the last build: a run must not see identifiers that no longer exist.
  return !dictionariesStale_ || rebuildTable();
}

void DocumentController::askToStop() {
  askingStop_ = true;
  guarded("Window1.KeyDown; ASC(Key):27", [&] {
    // The load may have ended while the question was open: then there is nothing to stop.
    if (view_.askStopWork() && (job_ || buildRunning_)) {
      // From here until the load ends the error handler drops failures.
      WillQuit = true;
      jobStop_.request_stop();
    }
  });
  askingStop_ = false;
  if (deferred_) {
    const std::function<void()> next = std::move(deferred_);
    deferred_ = nullptr;
    next();
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

bool DocumentController::mayDiscardChanges() { return !doc_.changed() || view_.askLoseChanges(16); }

void DocumentController::open(const QString& file) {
  if (busy_ || doc_.buildRunning()) {
    view_.beep();
    return;
  }
  busy_ = true;
  try {
    const QString path = file.isEmpty() ? view_.chooseFileToOpen() : file;
    if (!path.isEmpty()) {
      const std::string target = path.toStdString();
      if (Document::CheckFile(target) != LoadOutcome::Loaded) {
        // Refused before anything of the open document changes: the loader tells why.
        LoadHooks hooks;
        hooks.notice = [](const std::string& text) { hinweis(text); };
        doc_.load(target, hooks);
      } else if (mayDiscardChanges()) {
        view_.closeOtherWindows();
        rememberFileDialogFolder(path);
        // The title names the file from the start of its load; a load that leaves the previous
        // document in place gives the previous title back.
        view_.showLoading(QFileInfo(path).fileName());
        startLoad(target);
        return;  // the load goes on on its worker and ends in finishLoad
      }
    }
  } catch (...) {
    reportHandlerFailure("Window1/Oeffnen");
    view_.showRecordTable();
  }
  endLoad(LoadOutcome::Failed);
}

void DocumentController::reload() {
  if (doc_.file().empty()) return;
  open(QString::fromStdString(doc_.file()));
}

void DocumentController::openDropped(const QList<QUrl>& urls) {
  guarded("Window1.DropObject", [&] {
    ui::closePersonList();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    const QString path = urls.first().toLocalFile();
    // Loading runs after the drop has finished, so the dragging program is not held up.
    QTimer::singleShot(0, this, [this, path] { open(path); });
  });
}

void DocumentController::waitForLoad() {
  while (job_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void DocumentController::startLoad(const std::string& path) {
  jobStop_ = std::stop_source();
  LoadHooks hooks;
  hooks.stop = jobStop_.get_token();
  // Everything the worker reports comes to this thread queued; progress at most every 50 ms.
  const auto post = [this](std::function<void()> step) {
    QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
  };
  const auto due = [last = std::make_shared<std::chrono::steady_clock::time_point>()] {
    const auto now = std::chrono::steady_clock::now();
    if (now - *last < std::chrono::milliseconds(50)) return false;
    *last = now;
    return true;
  };
  hooks.notice = [post](const std::string& text) { post([text] { hinweis(text); }); };
  hooks.progress = [this, post, due](LoadPhase, std::size_t done, std::size_t total) {
    if (due()) post([this, done, total] { view_.showLoadProgress(done, total); });
  };
  // The cancel hint shows only while an ANSEL decoding runs.
  hooks.conversion.start = [this, post](std::uint64_t maximum) {
    post([this, maximum] { view_.showConversionStarted(maximum); });
  };
  hooks.conversion.progress = [this, post, due](std::uint64_t value) {
    if (due()) post([this, value] { view_.showConversionPosition(value); });
  };
  hooks.conversion.finish = [this, post] { post([this] { view_.showConversionEnded(); }); };
  job_ = std::make_shared<LoadJob>(path, std::move(hooks));
  runOnWorker([job = job_] { return job->readAndDetect(); }, [this](bool goOn) { afterDetect(goOn); });
}

void DocumentController::runOnWorker(std::function<bool()> work, std::function<void(bool)> then) {
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this, work = std::move(work), then = std::move(then)] {
    bool result = false;
    try {
      result = work();
    } catch (...) {
      ReportCurrentException("Window1/Oeffnen");
    }
    QMetaObject::invokeMethod(
        this,
        [this, then, result] {
          // The stop question holds the keys: the next step waits for its answer.
          if (askingStop_) deferred_ = [then, result] { then(result); };
          else then(result);
        },
        Qt::QueuedConnection);
  });
}

void DocumentController::afterDetect(bool goOn) {
  if (!goOn) {
    finishLoad();
    return;
  }
  std::optional<TextEncoding> choice;
  if (job_->needsEncodingChoice()) {
    if (!jobStop_.stop_requested()) {
      try {
        choice = view_.askEncoding();
      } catch (...) {
        reportHandlerFailure("Window1/Oeffnen");
        job_.reset();
        view_.showRecordTable();
        endLoad(LoadOutcome::Failed);
        return;
      }
    }
    if (!choice) {
      job_->cancelChoice();
      finishLoad();
      return;
    }
  }
  runOnWorker([job = job_, choice] { job->finish(choice); return true; }, [this](bool) { finishLoad(); });
}

void DocumentController::finishLoad() {
  if (worker_.joinable()) worker_.join();
  const std::shared_ptr<LoadJob> job = std::move(job_);
  LoadOutcome outcome = LoadOutcome::Failed;
  try {
    const std::string target = job->file().path;
    outcome = doc_.adopt(*job);
    switch (outcome) {
      case LoadOutcome::Loaded:
        view_.showTitle(DocumentView::Title::OfDocument);
        dictionariesStale_ = false;
        findPosition_ = 0;
        view_.showRecordTable();
        view_.showPersonList();
        break;
      case LoadOutcome::LanguageFile:
        view_.showTitle(DocumentView::Title::BeforeLoad);
        busy_ = false;  // the language load rebuilds the table from the welcome text
        // The windows are closed; the runs end before the texts and the lines change.
        stopDocumentWork();
        LoadLanguageFile(target);
        break;
      case LoadOutcome::Stopped:
        view_.showTitle(DocumentView::Title::Plain);
        view_.showRecordTable();
        break;
      default:
        view_.showTitle(DocumentView::Title::BeforeLoad);
        view_.showRecordTable();  // the previous document is still in place
        break;
    }
  } catch (...) {
    reportHandlerFailure("Window1/Oeffnen");
    view_.showRecordTable();
  }
  endLoad(outcome);
}

void DocumentController::endLoad(LoadOutcome outcome) {
  // Closing steps: back to the record table, whatever happened.
  view_.showLoadEnded(outcome == LoadOutcome::Loaded);
  busy_ = false;
  if (AnalyseAutostart && !WillQuit.load() && outcome == LoadOutcome::Loaded) startAnalysis();
  WillQuit = false;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool DocumentController::save() { return save(false); }

bool DocumentController::saveAs() { return save(true); }

bool DocumentController::save(bool chooseName) {
  if (busy_ || doc_.buildRunning()) {
    view_.beep();
    return false;
  }
  try {
    if (!doc_.hasLoadedFile()) return false;  // the welcome text or an emptied document
    const std::size_t badLines = FindMarkedLines(doc_.lines(), doc_.badByteMarks(), 0).count;
    // Writing puts U+FFFD where the file had bytes of its own: the window asks first.
    if (badLines > 0 && !view_.askWriteBadBytes(badLines)) return false;
    std::string target;
    // A document no longer bound to its file (anonymised) is written only under a chosen name,
    // and none is proposed: one confirmation must never be all that stands before the original.
    const bool detached = doc_.file().empty();
    if (detached || chooseName) {
      const QString folder =
          detached ? fileDialogFolder() : QFileInfo(QString::fromStdString(doc_.file())).absolutePath();
      const QString proposed = detached ? QString() : QString::fromStdString(doc_.fileName());
      const QString start = folder.isEmpty() ? proposed : folder + QStringLiteral("/") + proposed;
      const QString chosen = view_.chooseFileToSave(start);
      if (chosen.isEmpty()) return false;
      rememberFileDialogFolder(chosen);
      target = chosen.toStdString();
    }
    const SaveResult result = doc_.save(target, [this] { return view_.askSaveAsUtf8(); });
    if (result.outcome == SaveOutcome::Failed) {
      // The error handler has its report; the user learns which file was not written and why.
      hinweis(WithVars(Text(673), QDir::toNativeSeparators(QString::fromStdString(result.path)).toStdString(),
                       result.reason));
      return false;
    }
    if (result.outcome != SaveOutcome::Saved) return false;
    showSavedFile(result);
    return true;
  } catch (...) {
    reportHandlerFailure("Window1/Sichern");
  }
  return false;
}

void DocumentController::showSavedFile(const SaveResult& saved) {
  // The windows name the file written (Save as chose a new one) and show its header.
  view_.showTitle(DocumentView::Title::OfDocument);
  if (ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen()) results->setWindowTitle(toQString(resultsTitle()));
  if (saved.linesMoved) rebuildTable();  // a CHAR line was inserted into the header
  if (HeaderInfoWindow* header = SingleWindow<HeaderInfoWindow>::ifOpen()) header->read();
}

std::string DocumentController::resultsTitle() const { return Text(2) + " " + doc_.fileName(); }

// ---------------------------------------------------------------------------------------------
// Find next

void DocumentController::noHit() {
  findPosition_ = 0;
  setSearchButtonCaption(19);
  view_.beep();
}

void DocumentController::searchStep(const tools::SearchOptions& search) {
  tools::LineHit hit;
  try {
    const tools::Matcher matcher(search);
    const EscapeStop escape;
    hit = tools::FindNextHit(doc_.lines(), matcher, findPosition_, scanKeepGoing(escape.token()));
  } catch (const tools::PatternError& error) {
    // The position stays: the same step would end the same way.
    view_.showPatternError(error);
    return;
  }
  if (hit.line < 0) {
    noHit();
    return;
  }
  // The next search starts after the hit, also after a hit on the last line.
  findPosition_ = hit.line + 1;
  if (view_.showHit(hit.line, hit.offset, hit.length)) setSearchButtonCaption(20);
}

void DocumentController::findNext() {
  guarded("Window1/Weitersuchen", [&] {
    if (busy_) return;  // the table shows the load, not the document
    if (doc_.lines().empty()) return;
    const SearchWindowState state = currentSearchState(*this);
    if (state.regex) {
      findRegex(searchTerm_, state.ignoreCase);
      return;
    }
    if (searchTerm_.empty()) return;  // an empty term finds nothing
    searchStep({searchTerm_, false, true});
  });
}

void DocumentController::findRegex(const std::string& pattern, bool ignoreCase) {
  guarded("Window1/SucheMitRegEx", [&] {
    if (pattern.empty()) {
      hinweis(Text(21));
      return;
    }
    searchStep({pattern, true, ignoreCase});
  });
}

bool DocumentController::findNextFromKeys() {
  return guarded("Window1/TasteWeiter", [&] {
    const SearchWindowState state = currentSearchState(*this);
    if (!IEquals(state.text, searchTerm_)) {
      // A changed term starts again from the top.
      view_.selectFirstRow();
      findPosition_ = 0;
      searchTerm_ = state.text;
    }
    if (!searchTerm_.empty()) findNext();
  });
}

// ---------------------------------------------------------------------------------------------
// Starting an analysis

void DocumentController::startAnalysis() {
  guarded("Window1/StartAnalyse", [&] {
    if (busy_) {
      view_.beep();  // a load or build holds the document
      return;
    }
    if (ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen()) {
      if (results->running()) {
        showInFront(results);
        return;
      }
      results->closeByCode();
    }
    if (doc_.lines().lastIndex() <= 2) {
      hinweis(Text(1));
      return;
    }
    if (!makeDictionariesCurrent()) return;
    auto scanned = std::make_shared<const HeaderModel>(ScanHeader(doc_.lines()));
    const HeaderVersion header = HeaderVersionOf(*scanned);
    AnalysisStart start;
    start.header = scanned;
    start.title = resultsTitle();
    start.version55 = header.version55;
    start.addendum = header.addendum;
    start.releaseRow = header.releaseRow;
    start.checkAddendum = header.checkAddendum;
    // The results window starts the run.
    if (const auto installed = services(); installed->startAnalysis)
      installed->startAnalysis(start);
    else
      SingleWindow<ResultsWindow>::get()->startFromHeader(start.title, start.version55, start.addendum,
                                                          start.releaseRow, start.header);
  });
}

}  // namespace vnt::ui
