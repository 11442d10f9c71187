#include "ui/main/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <optional>

#include "analysis/AnalysisRun.h"
#include "analysis/HeaderVersion.h"
#include "analysis/StartAnalysis.h"
#include "app/MenuBar.h"
#include "app/NamedPictures.h"
#include "core/Codepages.h"
#include "core/ErrorHandler.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/Preferences.h"
#include "core/Settings.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "document/FileTypes.h"
#include "platform/Platform.h"
#include "tools/SearchReplace.h"
#include "ui/main/EncodingQuestionWindow.h"
#include "ui/main/LineSearch.h"
#include "ui/main/LineText.h"
#include "ui/main/RowShade.h"
#include "ui/main/WindowLinks.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {

using mainwin::LeadingNumber;
using mainwin::RecordTableModel;

namespace {

QPointer<MainWindow>& Instance() {
  static QPointer<MainWindow> window;
  return window;
}

QString T(int n) { return QString::fromStdString(TextOr(n, "")); }

// A page of the page panel that lays out its controls itself when it is resized.
class Page : public QWidget {
 public:
  std::function<void(int, int)> layout;
  using QWidget::QWidget;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (layout) layout(width(), height());
  }
};

// "Varnolt (name.ged)".
QString TitleFor(const QString& fileName) { return T(196) + QStringLiteral(" (") + fileName + QStringLiteral(")"); }

constexpr std::array<const char*, 9> kRecordTags = {"FAM", "INDI", "OBJE", "NOTE", "REPO",
                                                     "SOUR", "SUBM", "SUBN", "_LOC"};


}  // namespace

MainWindow* Window1() {
  if (!Instance()) {
    auto* window = new MainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    Instance() = window;
  }
  return Instance();
}

MainWindow* OpenWindow1() { return Window1Open.load() ? Instance().data() : nullptr; }

MainWindow::MainWindow() : doc_(CurrentDocument()) {
  setObjectName("Window1");
  setWindowTitle(QStringLiteral("Varnolt"));
  // Close and minimise buttons only: the window can be resized but has no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setMaximumSize(32000, 32000);
  setMenuBar(app::MenuBar1());
  BuildControls();
  Recaption();
  qApp->installEventFilter(this);

  // The open event: placed from slot 0, the welcome text as the document, the table built.
  guarded("Window1/Open", [&] {
    Window1Open = true;
    resize(750, 522);
    FensterpositionSetzen(this, kSlotMainWindow);
    setAcceptDrops(true);
    doc_.setWelcomeText(WithLineBreaks(Text(420)));
    RegExSuche = true;
    TabelleBelegen();
  });
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  jobStop_.request_stop();
  if (worker_.joinable()) worker_.join();
  if (athread) athread->Stop();
}

void MainWindow::BuildControls() {
  pages_ = new QStackedWidget(this);
  pages_->setObjectName("PagePanel1");
  // The limits belong to the content area: the menu bar comes on top of them.
  pages_->setMinimumSize(750, 450);
  setCentralWidget(pages_);

  auto* page0 = new Page(pages_);
  auto* page1 = new Page(pages_);
  pages_->addWidget(page0);
  pages_->addWidget(page1);

  // Tool buttons 2..6 with their icons and labels; the "?" help button is 1.
  const std::array<const char*, 5> icons = {"Head", "Check", "Convert", "Personen", "Lupe_Button"};
  for (int n = 2; n <= 6; ++n) {
    auto* button = new QToolButton(page0);
    button->setObjectName(QStringLiteral("BevelButton%1").arg(n));
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(36, 36));
    const QImage& icon = app::Picture(icons[static_cast<std::size_t>(n - 2)]);
    if (!icon.isNull()) button->setIcon(QIcon(QPixmap::fromImage(icon)));
    bevelButtons_[static_cast<std::size_t>(n - 1)] = button;
  }
  auto* help = new QToolButton(page0);
  help->setObjectName("BevelButton1");
  help->setText(QStringLiteral("?"));
  QFont helpFont = help->font();
  helpFont.setBold(true);
  helpFont.setPointSize(14);
  help->setFont(helpFont);
  help->setStyleSheet(QStringLiteral("QToolButton { background-color: rgb(255,254,10); color: black;"
                                     " border: 2px outset #a0a000; border-radius: 3px; }"));
  bevelButtons_[0] = help;

  for (int n = 1; n <= 6; ++n) {
    auto* label = new QLabel(n == 6 ? page1 : page0);
    label->setObjectName(QStringLiteral("StaticText%1").arg(n));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(n == 6 ? 13 : 10);
    label->setFont(font);
    labels_[static_cast<std::size_t>(n - 1)] = label;
  }
  labels_[5]->setWordWrap(true);
  labels_[5]->setStyleSheet(QStringLiteral("color: rgb(128,128,128);"));
  labels_[5]->hide();

  for (int k = 0; k < 9; ++k) {
    auto* button = new QPushButton(QString::fromLatin1(kRecordTags[static_cast<std::size_t>(k)]), page0);
    button->setObjectName(QStringLiteral("RecordButton%1").arg(k));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QPushButton::clicked, this, [this, k] { RecordButton_Action(k); });
    recordButtons_[static_cast<std::size_t>(k)] = button;
  }

  table_ = new mainwin::RecordTableView(page0);
  table_->setObjectName("Listbox1");
  table_->Model()->SetShadeFunction(&mainwin::RowShade);
  table_->Model()->SetLineEditedHandler([this](std::int64_t line) { OnLineEdited(line); });
  table_->keyHandler = [this](QKeyEvent* event) { return TasteWeiter(event->key(), event->modifiers()); };
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, &MainWindow::ContextMenuAt);

  progress_ = new QProgressBar(page1);
  progress_->setObjectName("ProgressBar1");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  wheel_ = new QProgressBar(page1);
  wheel_->setObjectName("ProgressWheel1");
  wheel_->setRange(0, 0);  // turns by itself
  wheel_->setTextVisible(false);

  page0->layout = [this](int w, int h) { LayoutPage0(w, h); };
  page1->layout = [this](int w, int h) { LayoutPage1(w, h); };

  connect(bevelButtons_[1], &QToolButton::clicked, this, [] {
    guarded("Window1/BevelButton2/Action", [] {
      if (Links().showHeaderInfo) Links().showHeaderInfo();
    });
  });
  connect(bevelButtons_[2], &QToolButton::clicked, this, [this] { StartAnalyse(); });
  connect(bevelButtons_[3], &QToolButton::clicked, this, [] {
    guarded("Window1/BevelButton4/Action", [&] {
      if (Links().showConvertDialog) Links().showConvertDialog();
    });
  });
  connect(bevelButtons_[4], &QToolButton::clicked, this, [this] {
    guarded("Window1/BevelButton5/Action", [&] {
      if (doc_.lines().lastIndex() <= 2) {
        hinweis(Text(1));
        return;
      }
      if (Links().showPersonList) Links().showPersonList(this);
    });
  });
  connect(bevelButtons_[5], &QToolButton::clicked, this, [this] {
    guarded("Window1/BevelButton6/Action", [&] {
      if (doc_.lines().lastIndex() <= 2) {
        hinweis(Text(1));
        return;
      }
      if (Links().showSearchWindow) Links().showSearchWindow();
    });
  });
  connect(bevelButtons_[0], &QToolButton::clicked, this, [] {
    guarded("Window1/BevelButton1/Action", [] {
      if (Links().showGedcomLNote) Links().showGedcomLNote();
    });
  });

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &MainWindow::Timer1_Action);
  timer_->start();
}

void MainWindow::LayoutPage0(int w, int h) {
  // Tool buttons and their labels keep their place; the record-type buttons and "?" follow the
  // right edge; the table stretches with the window.
  const int right = w - 750;
  for (int n = 2; n <= 6; ++n) {
    const int left = 20 + 70 * (n - 2);
    bevelButtons_[static_cast<std::size_t>(n - 1)]->setGeometry(left, 13, 44, 44);
    labels_[static_cast<std::size_t>(n - 2)]->setGeometry(left - 9, 63, 65, 15);
  }
  bevelButtons_[0]->setGeometry(377 + right, 13, 25, 67);
  for (int k = 0; k < 9; ++k)
    recordButtons_[static_cast<std::size_t>(k)]->setGeometry(420 + 105 * (k % 3) + right, 13 + 22 * (k / 3), 100, 22);
  table_->setGeometry(20, 90, std::max(0, w - 40), std::max(0, h - 110));
}

void MainWindow::LayoutPage1(int w, int) {
  progress_->setGeometry(50, 20, std::max(0, w - 100), 20);
  wheel_->setGeometry(320, 52, std::max(0, w - 636), 20);
  labels_[5]->setGeometry(50, 94, std::max(0, w - 100), 36);
}

QToolButton* MainWindow::BevelButton(int number) const {
  return bevelButtons_.at(static_cast<std::size_t>(number - 1));
}

QLabel* MainWindow::StaticText(int number) const { return labels_.at(static_cast<std::size_t>(number - 1)); }

void MainWindow::Recaption() {
  const std::array<int, 6> labelTexts = {56, 59, 79, 80, 19, 419};
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(T(labelTexts[i]));
  for (int n = 2; n <= 6; ++n) bevelButtons_[static_cast<std::size_t>(n - 1)]->setToolTip(T(422 + n));
  for (int k = 0; k < 9; ++k) recordButtons_[static_cast<std::size_t>(k)]->setToolTip(T(433 + k));
}

// ---------------------------------------------------------------------------------------------
// The record table build

void MainWindow::ResetRecordButtons() {
  for (int k = 0; k < 9; ++k) {
    QPushButton* button = recordButtons_[static_cast<std::size_t>(k)];
    button->setText(QString::fromLatin1(kRecordTags[static_cast<std::size_t>(k)]) + QStringLiteral(" (0)"));
    button->setEnabled(false);
  }
}

void MainWindow::ShowRecordTable() {
  const auto index = doc_.recordIndex();
  if (index && index->stopped) {
    table_->Model()->SetMessageRows({T(604)});
    ResetRecordButtons();
    return;
  }
  std::vector<LineIndex> rows;
  if (index) {
    rows.reserve(index->rows.size());
    for (const RecordRow& row : index->rows) rows.push_back(row.line);
  }
  table_->Model()->SetDocument(&doc_.mutableLines(), std::move(rows));
  table_->Model()->SetEditable(doc_.hasLoadedFile());  // the welcome text is not edited
  for (int k = 0; k < 9; ++k) {
    QPushButton* button = recordButtons_[static_cast<std::size_t>(k)];
    const std::size_t count = index ? index->count(kAllRecordTypes[static_cast<std::size_t>(k)]) : 0;
    button->setText(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kRecordTags[static_cast<std::size_t>(k)])).arg(count));
    button->setEnabled(count > 0);
  }
}

bool MainWindow::TabelleBelegen() {
  if (busy_ || doc_.buildRunning()) {
    QApplication::beep();
    return false;
  }
  busy_ = true;
  guarded("Window1/TabelleBelegen", [&] {
    if (Links().personListOpen && Links().personListOpen() && Links().closePersonList) Links().closePersonList();
    if (Links().closePersonDetails) Links().closePersonDetails();
    LetzteFundstelle = 0;
    ResetRecordButtons();
    table_->Model()->Clear();
    BuildHooks hooks;
    // The rebuild runs here on the GUI thread: it lets events run so that Escape can stop it.
    hooks.progress = [this](std::size_t done, std::size_t total) {
      SetLoadProgress(done, total);
      platform::LetEventsRun(50);
    };
    jobStop_ = std::stop_source();
    hooks.stop = jobStop_.get_token();
    jobRunning_ = true;
    doc_.buildTable(hooks);
    jobRunning_ = false;
    dictionariesStale_ = false;
    ShowRecordTable();
  });
  busy_ = false;
  return true;
}

void MainWindow::SetLoadProgress(std::size_t done, std::size_t total) {
  const ProgressScale scale = ProgressScaleFor(static_cast<long long>(total));
  faktor = std::max<long long>(1, scale.faktor);
  ProgressBar1Value = static_cast<std::int64_t>(done);
  if (progress_->maximum() != scale.maximum) progress_->setRange(0, static_cast<int>(std::max<long long>(1, scale.maximum)));
  progress_->setValue(static_cast<int>(std::min<long long>(static_cast<long long>(done) / faktor, progress_->maximum())));
}

// ---------------------------------------------------------------------------------------------
// Loading and saving

bool MainWindow::AskDiscardChanges() { return !doc_.changed() || AskLoseChanges(16); }

bool MainWindow::AskLoseChanges(int goOnText) {
  // "Abbrechen" is the box's cancel and default button: Escape, Return and the close box all
  // keep the document. Only the go-on button loses the changes.
  return AskCaution(this, T(28), T(29), T(goOnText), T(24), true);
}

void MainWindow::CloseOtherWindows() {
  if (Links().personListOpen && Links().personListOpen() && Links().closePersonList) Links().closePersonList();
  // Closed by code: a run stops without a question.
  if (Links().closeAnalysis) Links().closeAnalysis();
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows)
    if (window != this && window->isVisible() && window->isWindow() && !qobject_cast<QMenu*>(window)) window->close();
}

void MainWindow::Oeffnen(const QString& file) {
  if (busy_ || doc_.buildRunning()) {
    QApplication::beep();
    return;
  }
  busy_ = true;
  try {
    QString path = file;
    if (path.isEmpty())
      path = QFileDialog::getOpenFileName(this, QString(), FileDialogFolder(), GedcomFileFilters());
    if (!path.isEmpty()) {
      const std::string target = path.toStdString();
      if (Document::CheckFile(target) != LoadOutcome::Loaded) {
        // Refused before anything of the open document changes: the loader tells why.
        LoadHooks hooks;
        hooks.notice = [](const std::string& text) { hinweis(text); };
        doc_.load(target, hooks);
      } else if (AskDiscardChanges()) {
        CloseOtherWindows();
        RememberFileDialogFolder(path);
        // The title names the file from the start of its load; a load that leaves the previous
        // document in place gives the previous title back.
        titleBeforeLoad_ = windowTitle();
        setWindowTitle(TitleFor(QFileInfo(path).fileName()));
        pages_->setCurrentIndex(1);
        progress_->setRange(0, 0);
        progress_->setValue(0);
        table_->Model()->SetMessageRows({QString(), QString(), T(11)});
        AbbruchEncoding = false;
        StartLoad(target);
        return;  // the load goes on on its worker and ends in FinishLoad
      }
    }
  } catch (...) {
    ReportHandlerFailure("Window1/Oeffnen");
    ShowRecordTable();
  }
  EndLoad(LoadOutcome::Failed);
}

void MainWindow::WaitForLoad() {
  while (job_) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void MainWindow::StartLoad(const std::string& path) {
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
    if (due()) post([this, done, total] { SetLoadProgress(done, total); });
  };
  // The cancel hint shows only while an ANSEL decoding runs.
  hooks.conversion.start = [this, post](std::uint64_t maximum) {
    post([this, maximum] {
      labels_[5]->show();
      SetLoadProgress(0, static_cast<std::size_t>(maximum));
    });
  };
  hooks.conversion.progress = [this, post, due](std::uint64_t value) {
    if (due()) post([this, value] { ProgressBar1Value = static_cast<std::int64_t>(value); });
  };
  hooks.conversion.finish = [this, post] { post([this] { labels_[5]->hide(); }); };
  job_ = std::make_shared<LoadJob>(path, std::move(hooks));
  RunOnWorker([job = job_] { return job->readAndDetect(); }, [this](bool goOn) { AfterDetect(goOn); });
}

void MainWindow::RunOnWorker(std::function<bool()> work, std::function<void(bool)> then) {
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

void MainWindow::AfterDetect(bool goOn) {
  if (!goOn) {
    FinishLoad();
    return;
  }
  std::optional<TextEncoding> choice;
  if (job_->needsEncodingChoice()) {
    if (!jobStop_.stop_requested()) {
      try {
        EncodingQuestionAsker asker(this);
        choice = asker.AskEncoding();
      } catch (...) {
        ReportHandlerFailure("Window1/Oeffnen");
        job_.reset();
        ShowRecordTable();
        EndLoad(LoadOutcome::Failed);
        return;
      }
    }
    if (!choice) {
      job_->cancelChoice();
      FinishLoad();
      return;
    }
  }
  RunOnWorker([job = job_, choice] { job->finish(choice); return true; }, [this](bool) { FinishLoad(); });
}

void MainWindow::FinishLoad() {
  if (worker_.joinable()) worker_.join();
  const std::shared_ptr<LoadJob> job = std::move(job_);
  LoadOutcome outcome = LoadOutcome::Failed;
  try {
    const std::string target = job->file().path;
    outcome = doc_.adopt(*job);
    switch (outcome) {
      case LoadOutcome::Loaded:
        setWindowTitle(TitleFor(QString::fromStdString(doc_.fileName())));
        dictionariesStale_ = false;
        LetzteFundstelle = 0;
        ShowRecordTable();
        if (Links().showPersonList) Links().showPersonList(this);
        break;
      case LoadOutcome::LanguageFile:
        setWindowTitle(titleBeforeLoad_);
        busy_ = false;  // the language load rebuilds the table from the welcome text
        // The windows are closed; the runs end before the texts and the lines change.
        StopDocumentWork();
        if (LanguageFileLoader) LanguageFileLoader(target);
        else LoadLanguageProperties(target, "");
        break;
      case LoadOutcome::Stopped:
        setWindowTitle(T(196));
        ShowRecordTable();
        break;
      case LoadOutcome::EncodingCancelled:
        setWindowTitle(titleBeforeLoad_);
        AbbruchEncoding = true;
        ShowRecordTable();
        break;
      default:
        setWindowTitle(titleBeforeLoad_);
        ShowRecordTable();  // the previous document is still in place
        break;
    }
  } catch (...) {
    ReportHandlerFailure("Window1/Oeffnen");
    ShowRecordTable();
  }
  EndLoad(outcome);
}

void MainWindow::EndLoad(LoadOutcome outcome) {
  // Closing steps: back to the record table, whatever happened.
  labels_[5]->hide();
  pages_->setCurrentIndex(0);
  show();
  raise();
  activateWindow();
  if (outcome == LoadOutcome::Loaded) ShowFirstRow();
  busy_ = false;
  if (AnalyseAutostart && !WillQuit.load() && outcome == LoadOutcome::Loaded) StartAnalyse();
  WillQuit = false;
}

void MainWindow::ShowFirstRow() {
  // A fresh document starts at its first row, with the keys going to the table at once.
  const QModelIndex first = table_->Model()->index(0, 0);
  if (first.isValid()) table_->SelectRow(first);
  table_->scrollToTop();
  table_->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::Sichern(const QString& name) {
  if (busy_ || doc_.buildRunning()) {
    QApplication::beep();
    return false;
  }
  try {
    if (!doc_.hasLoadedFile()) return false;  // the welcome text or an emptied document
    if (!AskWriteBadBytes()) return false;
    std::string target;
    // A document no longer bound to its file (anonymised) is written only under a chosen name,
    // and none is proposed: one confirmation must never be all that stands before the original.
    const bool detached = doc_.file().empty();
    if (detached || !name.isEmpty()) {
      const QString folder = detached ? FileDialogFolder() : QFileInfo(QString::fromStdString(doc_.file())).absolutePath();
      const QString proposed = detached ? QString() : name;
      const QString start = folder.isEmpty() ? proposed : folder + QStringLiteral("/") + proposed;
      const QString chosen = QFileDialog::getSaveFileName(this, QString(), start, GedcomFileFilters());
      if (chosen.isEmpty()) return false;
      RememberFileDialogFolder(chosen);
      target = chosen.toStdString();
    }
    const SaveResult result = doc_.save(target, [this] {
      return AskCaution(this, T(17), T(18), T(15), T(16));
    });
    if (result.outcome != SaveOutcome::Saved) return false;
    // Saved under a chosen name: the window now works on that file.
    if (!target.empty()) setWindowTitle(TitleFor(QString::fromStdString(doc_.fileName())));
    return true;
  } catch (...) {
    ReportHandlerFailure("Window1/Sichern");
  }
  return false;
}

bool MainWindow::AskWriteBadBytes() {
  const std::size_t count = FindMarkedLines(doc_.lines(), doc_.badByteMarks(), 0).count;
  if (count == 0) return true;
  // Writing puts U+FFFD where the file had bytes of its own: the safe answer is the default.
  return AskCaution(this, QString::fromStdString(BadByteSaveQuestion(count)), QString(), T(15), T(24), true);
}

// ---------------------------------------------------------------------------------------------
// Window events

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // A load or build is under way; Escape stops a build.
    event->ignore();
    QApplication::beep();
    return;
  }
  const bool stay = guardedOr("Window1.CancelClose", false, [&] { return doc_.changed() && !AskLoseChanges(27); });
  if (stay) {
    event->ignore();  // "Cancel": the window stays open and a quit stops
    return;
  }
  FensterpositionSpeichern(this, kSlotMainWindow);
  if (athread) athread->Stop();
  Window1Open = false;
  event->accept();
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool MainWindow::MakeDictionariesCurrent() {
  // A cell edit since the last build: a run must not see identifiers that no longer exist.
  return !dictionariesStale_ || TabelleBelegen();
}

void MainWindow::StopAnalysis() {
  if (!athread) return;
  athread->Stop();
  athread->Wait();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  DropFiles(event->mimeData()->urls());
}

void MainWindow::DropFiles(const QList<QUrl>& urls) {
  guarded("Window1.DropObject", [&] {
    if (Links().personListOpen && Links().personListOpen() && Links().closePersonList) Links().closePersonList();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    const QString path = urls.first().toLocalFile();
    // Loading runs after the drop has finished, so the dragging program is not held up.
    QTimer::singleShot(0, this, [this, path] { Oeffnen(path); });
  });
}

bool MainWindow::AskStopBuild() {
  QMessageBox box(this);
  box.setIcon(QMessageBox::Warning);
  box.setText(T(603));
  QPushButton* ok = box.addButton(T(22), QMessageBox::AcceptRole);
  box.addButton(T(23), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == ok;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool stopKey = key->key() == Qt::Key_Escape ||
                         (key->key() == Qt::Key_W && (key->modifiers() & Qt::ControlModifier));
    // A question shown during the load (the encoding) takes its keys itself.
    const bool stoppable = job_ || jobRunning_;
    if (stopKey && stoppable && !askingStop_ && !QApplication::activeModalWidget()) {
      askingStop_ = true;
      guarded("Window1.KeyDown; ASC(Key):27", [&] {
        // The load may have ended while the question was open: then there is nothing to stop.
        if (AskStopBuild() && (job_ || jobRunning_)) {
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
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (TasteWeiter(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Cell edits and the context menu

void MainWindow::OnLineEdited(std::int64_t) {
  doc_.setChanged(true);
  // The dictionaries are rebuilt before the next analysis reads them.
  dictionariesStale_ = true;
}

void MainWindow::ContextMenuAt(const QPoint& position) {
  guarded("ListBox1/CellClick", [&] {
    const QModelIndex index = table_->indexAt(position);
    if (!index.isValid()) return;
    const auto id = mainwin::ReferencedId(index.data().toString().toStdString());
    if (!id) return;  // a level-0 row offers no jump
    QMenu menu(this);
    QAction* jump = menu.addAction(T(0) + QStringLiteral(" @") + QString::fromStdString(*id) + QStringLiteral("@"));
    if (menu.exec(table_->viewport()->mapToGlobal(position)) != jump) return;
    // The closing "@" is part of the prefix: @I1@ never finds @I10@.
    const QModelIndex found = table_->Model()->TopRowStartingWith("0 @" + *id + "@");
    if (!found.isValid()) return;
    table_->ExpandRow(found);
    table_->SelectRow(found);
    table_->scrollTo(found);
  });
}

// ---------------------------------------------------------------------------------------------
// Record-type buttons and locating

void MainWindow::RecordButton_Action(int index) {
  guarded("Window1/RecordButton(" + std::to_string(index) + ")/Action", [&] {
    const auto records = doc_.recordIndex();
    if (!records || index < 0 || index >= 9) return;
    const RecordDictionary& dictionary = records->dictionary(kAllRecordTypes[static_cast<std::size_t>(index)]);
    // Nothing selected counts as the first line.
    const std::int64_t current = std::max<std::int64_t>(0, table_->SelectedLine());
    std::int64_t target = -1;
    for (const RecordEntry& entry : dictionary.entries()) {
      if (entry.line > current) {
        target = entry.line;
        break;
      }
    }
    if (target < 0) return;
    const QModelIndex row = table_->Model()->TopRowOfLine(target);
    if (!row.isValid()) return;
    // The record goes to the top of the view, its lines beneath it.
    table_->ExpandRow(row);
    table_->SelectRow(row);
    table_->scrollTo(row, QAbstractItemView::PositionAtTop);
  });
}

void MainWindow::WeitersuchenZeile(const QString& line) {
  mainwin::RecordTableView::LineWalk walk;
  const auto where = [&](std::string& text) {
    // The walk's state: step, last row value, current row, last line index, rows shown.
    const std::string end = platform::LineEnd();
    text = "Window1/WeitersuchenZeile; Fehrlerstelle: " + std::to_string(walk.step) + end;
    text += "i=" + std::to_string(walk.value) + end;
    text += "j=" + std::to_string(table_->ShownRowNumber(walk.row)) + end;
    text += "UBound(GEDCOMzeilen)" + std::to_string(doc_.lines().lastIndex()) + end;
    text += "Listbox1.RowCount=" + std::to_string(table_->ShownRowCount());
  };
  guarded(where, [&] { table_->SelectLineText(line, &walk); });
}

// ---------------------------------------------------------------------------------------------
// Find next

namespace {
SearchWindowState CurrentSearchState(const MainWindow& window) {
  if (Links().searchState) return Links().searchState();
  SearchWindowState state;
  state.text = window.LetzterSuchbegriff;
  state.regex = window.RegExSuche;
  return state;
}
void SearchCaption(int textNumber) {
  if (Links().setSearchButtonCaption) Links().setSearchButtonCaption(textNumber);
}

// Lets events run about once a second during a long scan; the scan ends when `stop` is requested.
std::function<bool()> ScanKeepGoing(std::stop_token stop) {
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

void MainWindow::NoHit() {
  LetzteFundstelle = 0;
  SearchCaption(19);
  QApplication::beep();
}

void MainWindow::RevealAndEdit(std::int64_t line, std::size_t offset, std::size_t length) {
  // The hit's record and structures are opened; the hit is shown with up to four rows above it.
  const QModelIndex row = table_->RevealLine(line);
  if (!row.isValid()) return;
  table_->SelectWithRowsAbove(row, 4);
  if (table_->Model()->LineOf(row) == line) {
    int start = 0, count = 0;
    mainwin::ByteRangeToUtf16(doc_.lines()[static_cast<std::size_t>(line)], offset, length, &start, &count);
    table_->EditWithSelection(row, start, count);
  }
  SearchCaption(20);
}

void MainWindow::SearchStep(const tools::SearchOptions& search) {
  tools::LineHit hit;
  try {
    const tools::Matcher matcher(search);
    const EscapeStop escape;
    hit = tools::FindNextHit(doc_.lines(), matcher, LetzteFundstelle, ScanKeepGoing(escape.token()));
  } catch (const tools::PatternError& error) {
    // The position stays: the same step would end the same way.
    mainwin::ShowPatternError(this, error);
    return;
  }
  if (hit.line < 0) {
    NoHit();
    return;
  }
  // The next search starts after the hit, also after a hit on the last line.
  LetzteFundstelle = hit.line + 1;
  RevealAndEdit(hit.line, hit.offset, hit.length);
}

void MainWindow::Weitersuchen() {
  guarded("Window1/Weitersuchen", [&] {
    if (busy_) return;  // the table shows the load, not the document
    if (doc_.lines().empty()) return;
    const SearchWindowState state = CurrentSearchState(*this);
    if (state.regex) {
      SucheMitRegEx(LetzterSuchbegriff, state.ignoreCase);
      return;
    }
    if (LetzterSuchbegriff.empty()) return;  // an empty term finds nothing
    SearchStep({LetzterSuchbegriff, false, true});
  });
}

void MainWindow::SucheMitRegEx(const std::string& pattern, bool ignoreCase) {
  guarded("Window1/SucheMitRegEx", [&] {
    if (pattern.empty()) {
      hinweis(Text(21));
      return;
    }
    SearchStep({pattern, true, ignoreCase});
  });
}

bool MainWindow::TasteWeiter(int key, Qt::KeyboardModifiers modifiers) {
  const bool findKey = key == Qt::Key_Enter || key == Qt::Key_Return ||
                       (key == Qt::Key_G && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)));
  if (!findKey) return false;
  return guarded("Window1/TasteWeiter", [&] {
    const SearchWindowState state = CurrentSearchState(*this);
    if (!IEquals(state.text, LetzterSuchbegriff)) {
      // A changed term starts again from the top.
      table_->SelectRow(table_->Model()->index(0, 0));
      LetzteFundstelle = 0;
      LetzterSuchbegriff = state.text;
    }
    if (!LetzterSuchbegriff.empty()) Weitersuchen();
  });
}

// ---------------------------------------------------------------------------------------------
// The timer

void MainWindow::Timer1_Action() {
  guarded("Window1/Timer1/Action", [&] {
    if (pages_->currentIndex() == 1 && faktor > 0) {
      const double value = static_cast<double>(ProgressBar1Value) / static_cast<double>(faktor);
      const int bar = static_cast<int>(std::min<double>(value, progress_->maximum()));
      if (bar > progress_->value()) progress_->setValue(bar);
    }
    DrainNoticeQueue();
  });
}

// ---------------------------------------------------------------------------------------------
// Starting an analysis

void MainWindow::StartAnalyse() {
  guarded("Window1/StartAnalyse", [&] {
    if (busy_) {
      QApplication::beep();  // a load or build holds the document
      return;
    }
    WindowLinks& links = Links();
    const bool open = links.analysisOpen ? links.analysisOpen() : AnalysefensterOffen.load();
    if (open && links.analysisRunning && links.analysisRunning()) {
      if (links.raiseAnalysis) links.raiseAnalysis();
      return;
    }
    if (!links.analysisOpen && athread && !athread->Finished()) return;  // the run started here goes on
    if (open && links.closeAnalysis) links.closeAnalysis();
    if (doc_.lines().lastIndex() <= 2) {
      hinweis(Text(1));
      return;
    }
    if (!MakeDictionariesCurrent()) return;
    auto scanned = std::make_shared<const HeaderModel>(ScanHeader(doc_.lines()));
    const HeaderVersion header = HeaderVersionOf(*scanned);
    AnalysisStart start;
    start.header = scanned;
    start.title = Text(2) + " " + doc_.fileName();
    start.version55 = header.version55;
    start.addendum = header.addendum;
    start.releaseRow = header.releaseRow;
    start.checkAddendum = header.checkAddendum;
    if (links.startAnalysis) {
      links.startAnalysis(start);
      return;
    }
    // No results window yet: the run is started here, by the header's version, and kept in athread.
    athread.reset();
    StartRequest request;
    request.input = InputFrom(doc_);
    request.input.header = std::move(scanned);
    athread = StartNewAnalyse(std::move(request));
  });
}

}  // namespace vnt::ui
