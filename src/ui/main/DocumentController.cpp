#include "ui/main/DocumentController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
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
#include "platform/PostCall.h"
#include "tools/SearchReplace.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/jobs/OpenEdits.h"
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

// What a search job works on: its worker reads only `lines`, a snapshot that nothing writes, and
// leaves its outcome in `outcome`; `owner` is the window whose close stops it.
struct DocumentController::SearchSnapshot {
  LineTable lines;
  QPointer<QObject> owner;
  QPointer<QObject> shownIn;
  SearchOutcome outcome;
};

DocumentController::DocumentController(Document& document, DocumentView& view) : doc_(document), view_(view) {}

// A job still running stops: its end hands a build it started to the document and gives the
// document back.
DocumentController::~DocumentController() { job_.reset(); }

// ---------------------------------------------------------------------------------------------
// The record table build

namespace {
// A table of fewer lines is built at once on the GUI thread (a few milliseconds): the welcome
// text, a language change, small files.
constexpr std::size_t kLinesBuiltAtOnce = 20000;

}  // namespace

bool DocumentController::jobRunning() const { return doc_.jobRunning(); }

bool DocumentController::mayChangeDocument() {
  if (doc_.jobRunning()) {
    view_.beep();
    return false;
  }
  // What an open editor holds goes in first, so the change is never written over by it. The
  // repair's window need not have taken the focus: a right-click opens its menu without activating
  // it on some platforms, and the main window's editor stays open with what was typed.
  commitOpenEdits();
  // The change moves no line: a running analysis goes on over its own snapshot, whose line
  // numbers still name the document's lines. The person index of the old lines ends.
  stopPersonIndex();
  return true;
}

void DocumentController::quitCancelled() {
  if (std::exchange(rebuildOnCancel_, false)) rebuildTable();
}

void DocumentController::runStep(std::function<bool(std::stop_token)> work, std::function<void(bool)> then) {
  job_->runOnWorker(std::move(work), [this, then = std::move(then)](bool result) {
    // The stop question holds the keys: the next step waits for its answer.
    if (askingStop_)
      deferred_ = [then, result] { then(result); };
    else
      then(result);
  });
}

std::unique_ptr<DocumentJob> DocumentController::takeJob() { return std::move(job_); }

std::function<void(std::size_t, std::size_t)> DocumentController::queuedProgress() {
  auto last = std::make_shared<std::chrono::steady_clock::time_point>();
  return [this, last](std::size_t done, std::size_t total) {
    const auto now = std::chrono::steady_clock::now();
    if (now - *last < std::chrono::milliseconds(50)) return;
    *last = now;
    platform::postCall(this, [this, done, total] { view_.showLoadProgress(done, total); });
  };
}

bool DocumentController::rebuildTable() {
  std::unique_ptr<DocumentJob> job = DocumentJob::begin(doc_, "Window1/TabelleBelegen");
  if (!job) {
    view_.beep();
    return false;
  }
  job_ = std::move(job);
  rebuildOnCancel_ = false;
  bool onWorker = false;
  const bool built = guarded("Window1/TabelleBelegen", [&] {
    closePersonWindows();
    findPosition_ = 0;
    view_.clearRecordTable();
    // The build is the job's: whatever ends the job hands it to the document first.
    const bool atOnce = doc_.lines().size() < kLinesBuiltAtOnce;
    BuildHooks hooks;
    if (!atOnce) hooks.progress = queuedProgress();
    hooks.advances = view_.rowAdvances();
    std::function<bool(std::stop_token)> build = job_->addTableBuild(std::move(hooks));
    if (atOnce) {
      build(job_->stopToken());
      return;
    }
    onWorker = true;
    runStep(std::move(build), [this](bool) { endRebuild(); });
  });
  if (!built) job_->markFailed();
  if (!onWorker) endRebuild();
  return true;
}

bool DocumentController::stoppableWorkRunning() const { return load_ || (job_ && job_->building()); }

void DocumentController::endRebuild() {
  const std::unique_ptr<DocumentJob> job = takeJob();
  const bool stoppedByQuestion = UserStoppedWork.load();
  job->finish([&] {
    dictionariesStale_ = false;
    guarded("Window1/TabelleBelegen", [&] { view_.showRecordTable(); });
    // A stop of this build silenced the error handler only until now, as the end of a load does.
    UserStoppedWork = false;
  });
  // Stopped without the stop question (a quit): a cancelled quit builds the table again.
  rebuildOnCancel_ = job->outcome() == DocumentJob::Outcome::Stopped && !stoppedByQuestion;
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
  if (!job_) return true;  // built at once
  // A build that ends stopped or failed starts nothing.
  connect(job_.get(), &DocumentJob::ended, this, [whenBuilt = std::move(whenBuilt)](DocumentJob::Outcome outcome) {
    if (outcome == DocumentJob::Outcome::Done && whenBuilt) whenBuilt();
  });
  return false;
}

void DocumentController::askToStop() {
  askingStop_ = true;
  guarded("Window1.KeyDown; ASC(Key):27", [&] {
    // The load may have ended while the question was open: then there is nothing to stop.
    if (view_.askStopWork() && stoppableWorkRunning()) {
      // From here until the load ends the error handler drops failures.
      UserStoppedWork = true;
      job_->requestStop();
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

bool DocumentController::hasUnsavedChanges() const { return doc_.changed() && !changesDropped_; }

void DocumentController::open(const QString& file) {
  std::unique_ptr<DocumentJob> job = DocumentJob::begin(doc_, "Window1/Oeffnen");
  if (!job) {
    view_.beep();
    return;
  }
  job_ = std::move(job);
  // No file taken (the dialog cancelled) still runs the closing steps.
  std::optional<LoadOutcome> outcome;
  try {
    const QString path = file.isEmpty() ? view_.chooseFileToOpen() : file;
    if (!path.isEmpty()) {
      const std::string target = path.toStdString();
      if (Document::CheckFile(target) != LoadOutcome::Loaded) {
        // Refused before anything of the open document changes: the loader tells why.
        LoadHooks hooks;
        hooks.notice = [](const std::string& text) { hinweis(text); };
        FileLoad refused(target, std::move(hooks));
        refused.readAndDetect();
        outcome = refused.result().outcome;
      } else if (!mayDiscardChanges()) {
        // The user keeps the changed document: the load never began, so it has no closing steps.
        job_->markCancelled();
        takeJob()->finish();
        return;
      } else {
        // The user chose to lose the changes: a quit while the next file loads does not ask about
        // them again. A load that leaves this document in place ends that (endLoad), so its
        // changes still count.
        changesDropped_ = doc_.changed();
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
    outcome = LoadOutcome::Failed;
  }
  if (!outcome) job_->markCancelled();  // the dialog was cancelled
  takeJob()->finish();
  endLoad(outcome, false);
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
  LoadHooks hooks;
  hooks.stop = job_->stopToken();
  hooks.advances = view_.rowAdvances();
  // Everything the worker reports comes to this thread queued; progress at most every 50 ms.
  const auto post = [this](std::function<void()> step) {
    platform::postCall(this, std::move(step));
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
  load_ = std::make_shared<FileLoad>(path, std::move(hooks));
  runStep([load = load_](std::stop_token) { return load->readAndDetect(); },
          [this](bool goOn) { afterDetect(goOn); });
}

void DocumentController::afterDetect(bool goOn) {
  if (!goOn) {
    finishLoad();
    return;
  }
  std::optional<TextEncoding> choice;
  if (load_->needsEncodingChoice()) {
    if (!job_->stopRequested()) {
      try {
        choice = view_.askEncoding();
        if (!choice) job_->markCancelled();
      } catch (...) {
        reportHandlerFailure("Window1/Oeffnen");
        load_.reset();
        takeJob()->finish([this] { view_.showRecordTable(); });
        endLoad(LoadOutcome::Failed, false);
        return;
      }
    }
    if (!choice) {
      load_->cancelChoice();
      finishLoad();
      return;
    }
  }
  runStep([load = load_, choice](std::stop_token) { load->decodeAndBuild(choice); return true; },
          [this](bool decoded) { finishLoad(decoded); });
}

void DocumentController::finishLoad(bool decoded) {
  const std::shared_ptr<FileLoad> load = std::move(load_);
  const bool stopped = job_->stopRequested();
  if (load->result().outcome == LoadOutcome::Failed) job_->markFailed();  // reported by the load
  LoadOutcome outcome = LoadOutcome::Failed;
  takeJob()->finish([&] {
    try {
      // The user said stop after the worker had finished, or the decoding never ran to its end
      // (its thread did not start): the previous document stays.
      const bool keepPrevious = (stopped || !decoded) && load->result().outcome == LoadOutcome::Loaded;
      outcome = keepPrevious ? LoadOutcome::Failed : doc_.adopt(*load);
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
      outcome = LoadOutcome::Failed;
    }
  });
  if (outcome == LoadOutcome::LanguageFile) {
    // The language load rebuilds the table from the welcome text once the document is free. The
    // windows are closed, and the runs are told to stop before the texts and the lines change:
    // each goes on over its own snapshot until it sees its stop, and its end comes by signal.
    guarded("Window1/Oeffnen", [&] {
      stopDocumentWork();
      LoadLanguageFile(load->file().path);
    });
  }
  endLoad(outcome, stopped);
}

void DocumentController::endLoad(std::optional<LoadOutcome> outcome, bool stopped) {
  // Closing steps: back to the record table, whatever happened. An analysis starts on every way
  // out but a failure and a stop (a cancelled dialog and a refused file included), on the
  // document then in place.
  view_.showLoadEnded(outcome == LoadOutcome::Loaded);
  changesDropped_ = false;
  bool closing = !stopped;
  if (outcome) {
    switch (*outcome) {
      case LoadOutcome::Failed:
      case LoadOutcome::Busy:
      case LoadOutcome::Stopped:
      case LoadOutcome::EmptyFile: closing = false; break;
      default: break;
    }
  }
  const bool autostart = AnalyseAutostart && !UserStoppedWork.load() && closing;
  UserStoppedWork = false;
  if (autostart) startAnalysis();
}

// ---------------------------------------------------------------------------------------------
// Saving

QString withGedExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  if (name.contains(QLatin1Char('.')) && Document::HasGedExtension(name.toStdString())) return path;
  return path + (path.endsWith(QLatin1Char('.')) ? QStringLiteral("ged") : QStringLiteral(".ged"));
}

bool DocumentController::save() { return save(false); }

bool DocumentController::saveAs() { return save(true); }

bool DocumentController::save(bool chooseName) {
  if (doc_.jobRunning() || saveRunning_) {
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
      const QString written = withGedExtension(chosen);
      rememberFileDialogFolder(written);
      target = written.toStdString();
    }
    if (doc_.savePath(target).empty()) return false;
    std::unique_ptr<DocumentJob> job = DocumentJob::begin(doc_, "Window1/Sichern");
    if (!job) {
      view_.beep();
      return false;
    }
    job_ = std::move(job);
    // From here a quit waits for the save's end, also while its question is open.
    saveRunning_ = true;
    try {
      if (std::optional<HeaderModel> header = ScanHeaderWithin(doc_.lines(), kLinesBuiltAtOnce))
        return writeSave(target, *header);
      // A header that never ends (a file whose lines lost their levels) is read on the worker;
      // the question and the write follow.
      auto scanned = std::make_shared<HeaderModel>();
      view_.showSearchRunning(true);
      job_->runOnWorker(
          [lines = doc_.lines(), scanned](std::stop_token) {
            *scanned = ScanHeader(lines);
            return true;
          },
          [this, target, scanned](bool read) {
            view_.showSearchRunning(false);
            if (read)
              writeSave(target, *scanned);
            else
              endSave(nullptr);
          });
      return true;
    } catch (...) {
      // Nothing runs on the worker yet.
      reportHandlerFailure("Window1/Sichern");
      if (job_) {
        job_->markFailed();
        endSave(nullptr);
      }
    }
  } catch (...) {
    reportHandlerFailure("Window1/Sichern");
  }
  return false;
}

bool DocumentController::writeSave(const std::string& target, const HeaderModel& header) {
  SaveOutcome refused = SaveOutcome::NothingToSave;
  std::optional<SaveWrite> prepared;
  try {
    prepared = doc_.prepareSave(target, header, [this] { return view_.askSaveAsUtf8(); }, refused);
  } catch (...) {
    reportHandlerFailure("Window1/Sichern");
    job_->markFailed();
  }
  if (!prepared) {
    if (refused == SaveOutcome::Declined) job_->markCancelled();
    endSave(nullptr);
    return false;
  }
  // The text is made and written, and the file synced and renamed, on the worker; the window
  // answers meanwhile and refuses every other job and edit, as the gate is held.
  auto write = std::make_shared<SaveWrite>(std::move(*prepared));
  view_.showSearchRunning(true);
  job_->runOnWorker(
      [write](std::stop_token) {
        WriteSave(*write);
        return true;
      },
      [this, write](bool) {
        view_.showSearchRunning(false);
        endSave(write);
      });
  return true;
}

void DocumentController::endSave(const std::shared_ptr<SaveWrite>& write) {
  // The save runs until it has told its end: a quit that comes during its end steps waits for
  // that end as one that came before.
  const bool began = saveRunning_;
  const std::unique_ptr<DocumentJob> job = takeJob();
  std::optional<SaveResult> result;
  // The document takes on the file before it is free again; a thread that never started wrote
  // nothing (its failure is reported), and the document stays as it was.
  job->finish([&] {
    if (write && (write->written || write->failure)) result = doc_.finishSave(std::move(*write));
  });
  bool saved = false;
  if (result && result->outcome == SaveOutcome::Failed) {
    // The error handler has its report; the user learns which file was not written and why.
    guarded("Window1/Sichern", [&] {
      hinweis(WithVars(Text(673), QDir::toNativeSeparators(QString::fromStdString(result->path)).toStdString(),
                       result->reason));
    });
  } else if (result && result->outcome == SaveOutcome::Saved) {
    saved = true;
    guarded("Window1/Sichern", [&] { showSavedFile(); });
  }
  saveRunning_ = false;
  if (began) emit saveEnded(saved);
}

void DocumentController::showSavedFile() {
  // The windows name the file written (Save as chose a new one) and show its header. No line
  // moved, so the record table and every line number the windows hold stay as they are; only the
  // CHAR line's text may have changed.
  view_.showTitle(DocumentView::Title::OfDocument);
  view_.showLinesRewritten();
  if (ResultsWindow* results = SingleWindow<ResultsWindow>::ifOpen()) results->showTitle(resultsTitle());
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

void DocumentController::searchStep(const tools::SearchOptions& search, QObject* owner) {
  const std::int64_t from = findPosition_;
  startSearch(owner, "Window1/Weitersuchen",
              [this, search, from](const LineTable& lines, std::stop_token stop) -> SearchOutcome {
                try {
                  const tools::Matcher matcher(search);
                  const tools::LineHit hit = tools::FindNextHit(lines, matcher, from, stop);
                  if (hit.stopped) return {};  // Escape: the position stays
                  return [this, hit] {
                    // The hit opens its line for editing, which waits for the document to be free.
                    DocumentJob::whenFree(this, [this, hit] {
                      guarded("Window1/Weitersuchen", [&] { showFound(hit.line, hit.offset, hit.length); });
                    });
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

void DocumentController::findNext(QObject* owner) {
  guarded("Window1/Weitersuchen", [&] {
    if (doc_.jobRunning()) {
      view_.beep();  // the table shows the job's state, not the document
      return;
    }
    if (doc_.lines().empty()) return;
    const SearchWindowState state = currentSearchState(*this);
    if (state.regex) {
      findRegex(searchTerm_, state.ignoreCase, owner ? owner : this);
      return;
    }
    if (searchTerm_.empty()) return;  // an empty term finds nothing
    searchStep({searchTerm_, false, true}, owner ? owner : this);
  });
}

void DocumentController::findRegex(const std::string& pattern, bool ignoreCase, QObject* owner) {
  guarded("Window1/SucheMitRegEx", [&] {
    if (pattern.empty()) {
      hinweis(Text(21));
      return;
    }
    searchStep({pattern, true, ignoreCase}, owner);
  });
}

bool DocumentController::findNextFromKeys() {
  return guarded("Window1/TasteWeiter", [&] {
    // Refused before the keys move anything.
    if (doc_.jobRunning()) {
      view_.beep();
      return;
    }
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

bool DocumentController::startSearch(QObject* owner, const char* location, SearchWork work, QObject* shownIn) {
  std::unique_ptr<DocumentJob> job = DocumentJob::begin(doc_, location);
  if (!job) {
    view_.beep();
    return false;
  }
  job_ = std::move(job);
  auto search = std::make_shared<SearchSnapshot>();
  search->lines = doc_.lines();
  search->owner = owner;
  search->shownIn = shownIn;
  search_ = search;
  job_->stopOnEscape({qobject_cast<QWidget*>(owner), qobject_cast<QWidget*>(shownIn)});
  view_.showSearchRunning(true);
  job_->runOnWorker(
      [search, work = std::move(work)](std::stop_token stop) {
        search->outcome = work(search->lines, stop);
        return true;
      },
      [this](bool) { searchEnded(); });
  return true;
}

void DocumentController::stopSearch(const QObject* window) {
  if (search_ && window && (search_->owner.data() == window || search_->shownIn.data() == window)) job_->requestStop();
}

void DocumentController::searchEnded() {
  const std::shared_ptr<SearchSnapshot> search = std::exchange(search_, nullptr);
  std::unique_ptr<DocumentJob> job = takeJob();
  view_.showSearchRunning(false);
  SearchOutcome show;
  if (!job->stopRequested() && search->owner && search->outcome) {
    // The lines changed under the search (a cell was edited meanwhile): its outcome would
    // show or write lines that are no longer there.
    if (doc_.lines().sharesDataWith(search->lines))
      show = std::move(search->outcome);
    else
      view_.beep();
  }
  // The snapshot goes before the outcome writes to the lines.
  search->lines = LineTable();
  search->outcome = nullptr;
  job->finish(show);
}

// ---------------------------------------------------------------------------------------------
// Starting an analysis

void DocumentController::startAnalysis() {
  guarded("Window1/StartAnalyse", [&] {
    if (doc_.jobRunning()) {
      view_.beep();  // a load, build, walk or search holds the document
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
    readHeader("Window1/StartAnalyse", [this](std::shared_ptr<const HeaderModel> header) { startAnalysisWith(header); });
  });
}

void DocumentController::readHeader(const char* location, HeaderRead whenRead) {
  if (std::optional<HeaderModel> header = ScanHeaderWithin(doc_.lines(), kLinesBuiltAtOnce)) {
    whenRead(std::make_shared<const HeaderModel>(std::move(*header)));
    return;
  }
  // A header that never ends (a file whose lines lost their levels) is read to the last line:
  // on millions of lines that is the worker's.
  std::unique_ptr<DocumentJob> job = DocumentJob::begin(doc_, location);
  if (!job) {
    view_.beep();
    return;
  }
  job_ = std::move(job);
  auto scanned = std::make_shared<std::shared_ptr<const HeaderModel>>();
  runStep(
      [lines = doc_.lines(), scanned](std::stop_token) {
        *scanned = std::make_shared<const HeaderModel>(ScanHeader(lines));
        return true;
      },
      [this, scanned, location = std::string(location), whenRead = std::move(whenRead)](bool read) {
        const std::unique_ptr<DocumentJob> job = takeJob();
        const bool stopped = job->stopRequested();
        job->finish();
        if (read && !stopped && *scanned) guarded(location, [&] { whenRead(*scanned); });
      });
}

void DocumentController::startAnalysisWith(const std::shared_ptr<const HeaderModel>& scanned) {
  guarded("Window1/StartAnalyse", [&] {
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
