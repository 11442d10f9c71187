#include "ui/main/DocumentController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <utility>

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
#include "document/LineTable.h"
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

}  // namespace

// A search on its worker. The worker reads only `lines`, a snapshot that nothing writes; it
// leaves its outcome in `outcome` and then posts its end to the GUI thread.
struct DocumentController::SearchJob {
  LineTable lines;
  QPointer<QObject> owner;
  SearchOutcome outcome;
  std::unique_ptr<EscapeStop> escape;
  std::jthread worker;  // last: joined before the rest goes
};

DocumentController::DocumentController(Document& document, DocumentView& view) : doc_(document), view_(view) {}

DocumentController::~DocumentController() {
  jobStop_.request_stop();
  if (worker_.joinable()) worker_.join();
  if (search_) {
    search_->worker.request_stop();
    search_->worker.join();
  }
}

// ---------------------------------------------------------------------------------------------
// The record table build

namespace {
// A table of fewer lines is built at once on the GUI thread (a few milliseconds): the welcome
// text, a language change, small files.
constexpr std::size_t kLinesBuiltAtOnce = 20000;

// The lines a worker builds from and those it started from (to see that the document kept them).
struct RebuildJob {
  LineTable lines;
  LineTable startedFrom;
  RecordTableBuild build;
};
}  // namespace

bool DocumentController::jobRunning() const { return doc_.jobRunning(); }

bool DocumentController::mayChangeDocument() {
  if (doc_.jobRunning()) {
    view_.beep();
    return false;
  }
  // The change moves no line: a running analysis goes on over its own snapshot, whose line
  // numbers still name the document's lines. The person index of the old lines ends.
  stopPersonIndex();
  return true;
}

void DocumentController::stopJob() {
  if (job_ || buildRunning_) jobStop_.request_stop();
  if (search_) search_->worker.request_stop();
}

std::function<void(std::size_t, std::size_t)> DocumentController::queuedProgress() {
  auto last = std::make_shared<std::chrono::steady_clock::time_point>();
  return [this, last](std::size_t done, std::size_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - *last < std::chrono::milliseconds(50)) return;
    *last = now;
    QMetaObject::invokeMethod(
        this, [this, done, total] { view_.showLoadProgress(done, total); }, Qt::QueuedConnection);
  };
}

bool DocumentController::rebuildTable() {
  if (!doc_.beginJob()) {
    view_.beep();
    return false;
  }
  bool onWorker = false;
  guarded("Window1/TabelleBelegen", [&] {
    closePersonWindows();
    findPosition_ = 0;
    view_.clearRecordTable();
    if (doc_.lines().size() < kLinesBuiltAtOnce) {
      doc_.buildTable();
      return;
    }
    // The worker builds a copy of the lines; the document takes it in one step at the end.
    auto rebuild = std::make_shared<RebuildJob>();
    std::optional<LineTable> lines = doc_.startBuild();
    if (!lines) return;
    rebuild->lines = std::move(*lines);
    rebuild->startedFrom = rebuild->lines;
    jobStop_ = std::stop_source();
    BuildHooks hooks;
    hooks.progress = queuedProgress();
    hooks.stop = jobStop_.get_token();
    buildRunning_ = true;
    onWorker = true;
    runOnWorker(
        [rebuild, hooks] {
          rebuild->build = BuildRecordTable(rebuild->lines, hooks);
          return true;
        },
        [this, rebuild](bool) {
          const bool stopped = rebuild->build.stopped;
          doc_.finishBuild(rebuild->startedFrom, std::move(rebuild->lines), std::move(rebuild->build));
          endRebuild(stopped);
        },
        "Window1/TabelleBelegen");
  });
  if (!onWorker) {
    // A build that could not start on its worker leaves no build running behind.
    if (doc_.buildRunning()) doc_.finishBuild(doc_.lines(), doc_.lines(), {});
    endRebuild(false);
  }
  return true;
}

void DocumentController::endRebuild(bool stopped) {
  if (worker_.joinable()) worker_.join();
  buildRunning_ = false;
  dictionariesStale_ = false;
  guarded("Window1/TabelleBelegen", [&] { view_.showRecordTable(); });
  // A stop of this build silenced the error handler only until now, as the end of a load does.
  WillQuit = false;
  doc_.endJob();
  const std::function<void()> next = std::exchange(afterBuild_, nullptr);
  emit jobEnded();
  if (next && !stopped) next();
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

bool DocumentController::makeDictionariesCurrent(std::function<void()> whenBuilt) {
  // A cell edit since the last build: a run must not see identifiers that no longer exist.
  if (!dictionariesStale_) return true;
  if (!rebuildTable()) return false;
  if (!buildRunning_) return true;  // built at once
  afterBuild_ = std::move(whenBuilt);
  return false;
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
  if (!doc_.beginJob()) {
    view_.beep();
    return;
  }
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
    if (jobRunning()) {
      view_.beep();
      return;
    }
    ui::closePersonList();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    const QString path = urls.first().toLocalFile();
    // Loading runs after the drop has finished, so the dragging program is not held up.
    QTimer::singleShot(0, this, [this, path] { open(path); });
  });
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
  hooks.progress = [progress = queuedProgress()](LoadPhase, std::size_t done, std::size_t total) {
    progress(done, total);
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
  runOnWorker([job = job_] { return job->readAndDetect(); }, [this](bool goOn) { afterDetect(goOn); },
              "Window1/Oeffnen");
}

void DocumentController::runOnWorker(std::function<bool()> work, std::function<void(bool)> then,
                                     const char* location) {
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this, work = std::move(work), then = std::move(then), location] {
    bool result = false;
    try {
      result = work();
    } catch (...) {
      ReportCurrentException(location);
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
  runOnWorker([job = job_, choice] { job->finish(choice); return true; }, [this](bool) { finishLoad(); },
              "Window1/Oeffnen");
}

void DocumentController::finishLoad() {
  if (worker_.joinable()) worker_.join();
  const std::shared_ptr<LoadJob> job = std::move(job_);
  LoadOutcome outcome = LoadOutcome::Failed;
  try {
    const std::string target = job->file().path;
    // The user said stop after the worker had finished: the previous document stays all the same.
    const bool stoppedLate = jobStop_.stop_requested() && job->result().outcome == LoadOutcome::Loaded;
    outcome = stoppedLate ? LoadOutcome::Failed : doc_.adopt(*job);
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
        doc_.endJob();  // the language load rebuilds the table from the welcome text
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
  doc_.endJob();
  const bool autostart = AnalyseAutostart && !WillQuit.load() && outcome == LoadOutcome::Loaded;
  WillQuit = false;
  emit jobEnded();
  if (autostart) startAnalysis();
}

// ---------------------------------------------------------------------------------------------
// Saving

bool DocumentController::save() { return save(false); }

bool DocumentController::saveAs() { return save(true); }

bool DocumentController::save(bool chooseName) {
  if (doc_.jobRunning() || doc_.buildRunning()) {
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
  const std::int64_t from = findPosition_;
  startSearch(this, "Window1/Weitersuchen",
              [this, search, from](const LineTable& lines, std::stop_token stop) -> SearchOutcome {
                try {
                  const tools::Matcher matcher(search);
                  const tools::LineHit hit = tools::FindNextHit(lines, matcher, from, stop);
                  if (hit.stopped) return {};  // Escape: the position stays
                  return [this, hit] {
                    guarded("Window1/Weitersuchen", [&] { showFound(hit.line, hit.offset, hit.length); });
                  };
                } catch (const tools::PatternError& error) {
                  // The position stays: the same step would end the same way.
                  return [this, error] { guarded("Window1/SucheMitRegEx", [&] { view_.showPatternError(error); }); };
                }
              });
}

void DocumentController::showFound(std::int64_t line, std::size_t offset, std::size_t length) {
  if (line < 0) {
    noHit();
    return;
  }
  // The next search starts after the hit, also after a hit on the last line.
  findPosition_ = line + 1;
  if (view_.showHit(line, offset, length)) setSearchButtonCaption(20);
}

void DocumentController::findNext() {
  guarded("Window1/Weitersuchen", [&] {
    if (doc_.jobRunning()) return;  // the table shows the load, not the document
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
// Search jobs

bool DocumentController::startSearch(QObject* owner, const char* location, SearchWork work) {
  if (!doc_.beginJob()) {
    view_.beep();
    return false;
  }
  search_ = std::make_unique<SearchJob>();
  SearchJob& job = *search_;
  job.lines = doc_.lines();
  job.owner = owner;
  job.worker = std::jthread([this, &job, location, work = std::move(work)](std::stop_token stop) {
    try {
      job.outcome = work(job.lines, stop);
    } catch (...) {
      ReportCurrentException(location);
    }
    QMetaObject::invokeMethod(this, [this] { searchEnded(); }, Qt::QueuedConnection);
  });
  job.escape = std::make_unique<EscapeStop>(job.worker.get_stop_source());
  view_.showSearchRunning(true);
  return true;
}

void DocumentController::stopSearch(const QObject* owner) {
  if (search_ && search_->owner.data() == owner) search_->worker.request_stop();
}

void DocumentController::searchEnded() {
  if (!search_) return;
  std::unique_ptr<SearchJob> job = std::move(search_);
  job->worker.join();
  view_.showSearchRunning(false);
  doc_.endJob();
  emit jobEnded();
  if (job->worker.get_stop_token().stop_requested() || !job->owner || !job->outcome) return;
  // The lines changed under the search (a cell was edited meanwhile): its outcome would
  // show or write lines that are no longer there.
  if (!doc_.lines().sharesDataWith(job->lines)) {
    view_.beep();
    return;
  }
  const SearchOutcome show = std::move(job->outcome);
  job.reset();  // the snapshot goes before the outcome writes to the lines
  show();
}

// ---------------------------------------------------------------------------------------------
// Starting an analysis

void DocumentController::startAnalysis() {
  guarded("Window1/StartAnalyse", [&] {
    if (doc_.jobRunning()) {
      view_.beep();  // a load, build or bulk repair holds the document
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
    if (!makeDictionariesCurrent([this] { startAnalysis(); })) return;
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
