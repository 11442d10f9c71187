#include "core/Services.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Quit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <utility>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "ui/jobs/OpenEdits.h"
#include "ui/main/MenuBar.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/NamedPictures.h"
#include "core/Codepages.h"
#include "core/Notices.h"
#include "core/Preferences.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/BadByteMarks.h"
#include "document/Document.h"
#include "document/FileTypes.h"
#include "platform/Platform.h"
#include "ui/main/EncodingQuestionWindow.h"
#include "ui/tools/LineSearch.h"
#include "ui/main/LineText.h"
#include "ui/main/RowShade.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/Guard.h"
#include "ui/platform/ToolWindow.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {


namespace {

QPointer<MainWindow>& instance() {
  static QPointer<MainWindow> window;
  return window;
}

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

// The save dialog: the name it takes always ends in ".ged" (withGedExtension). The extension is
// added to the typed name before the dialog's own question whether to replace an existing file,
// so that the question names the file that will be written. (A platform's own dialog asks about
// the name as typed; its answer then covers only that name: see chooseFileToSave.)
class GedcomSaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    guarded("Window1/Sichern", [&] {
      auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
      if (!name || name->text().isEmpty()) return;
      // A folder chosen in the list or typed is opened, not written to.
      if (list && list->selectionModel())
        for (const QModelIndex& row : list->selectionModel()->selectedRows())
          if (QFileInfo(row.data(QFileSystemModel::FilePathRole).toString()).isDir()) return;
      const QString typed = name->text();
      if (QFileInfo(directory(), typed).isDir()) return;
      // The name field decides. The list selects the files whose names were typed on the way
      // (and keeps them while the field has no focus): one of those would be taken instead, or
      // all of them, quoted into the field, once the name below selects its own file too.
      if (list && list->selectionModel()) list->selectionModel()->clear();
      const QString written = withGedExtension(typed);
      // Only ever an addition at the end, so it goes at the end of the typed text as well.
      if (written.size() > typed.size() && written.startsWith(typed)) name->setText(written);
    });
    QFileDialog::accept();
  }
};

// "Varnolt (name.ged)", cut as every title.
QString titleFor(const QString& fileName) {
  return shownTitle(uiText(196) + QStringLiteral(" (") + fileName + QStringLiteral(")"));
}

constexpr std::array<const char*, 9> kRecordTags = {"FAM", "INDI", "OBJE", "NOTE", "REPO",
                                                     "SOUR", "SUBM", "SUBN", "_LOC"};


}  // namespace

MainWindow* mainWindow() {
  if (!instance()) {
    auto* window = new MainWindow();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    instance() = window;
  }
  return instance();
}

MainWindow* openMainWindow() { return Window1Open.load() ? instance().data() : nullptr; }

MainWindow::MainWindow()
    : doc_(CurrentDocument()), controller_(std::make_unique<DocumentController>(doc_, static_cast<DocumentView&>(*this))) {
  setObjectName("Window1");
  setWindowTitle(QStringLiteral("Varnolt"));
  setDocumentCommands(controller_.get());
  // Close and minimise buttons only: the window can be resized but has no maximise button.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setMaximumSize(32000, 32000);
  setMenuBar(programMenuBar());
  buildControls();
  recaption();
  qApp->installEventFilter(this);

  // The open event: placed from slot 0, the welcome text as the document, the table built.
  guarded("Window1/Open", [&] {
    Window1Open = true;
    resize(750, 522);
    restoreWindowPosition(this, kSlotMainWindow);
    setAcceptDrops(true);
    doc_.setWelcomeText(WithLineBreaks(Text(420)));
    controller_->rebuildTable();
  });
}

MainWindow::~MainWindow() {
  setDocumentCommands(nullptr);
  qApp->removeEventFilter(this);
  // An open cell editor commits its text through the controller's handlers when it loses the
  // focus: that happens here, and the widgets go, while the controller still lives.
  if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) focus->clearFocus();
  delete pages_;
  pages_ = nullptr;
  table_ = nullptr;
}

void MainWindow::buildControls() {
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
    const QImage& icon = picture(icons[static_cast<std::size_t>(n - 2)]);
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
    connect(button, &QPushButton::clicked, this, [this, k] { goToNextRecord(k); });
    recordButtons_[static_cast<std::size_t>(k)] = button;
  }

  table_ = new RecordTableView(page0);
  table_->setObjectName("Listbox1");
  table_->recordModel()->setShadeFunction(&rowShade);
  table_->recordModel()->setLineEditedHandler([this](std::int64_t) { controller_->lineEdited(); });
  // A job that holds the document refuses the edit (a run goes on: it works on its own snapshot).
  table_->recordModel()->setMayEditHandler([this] {
    if (!controller_->jobRunning()) return true;
    soundBeep();
    return false;
  });
  table_->setKeyHandler([this](QKeyEvent* event) { return findNextKey(event->key(), event->modifiers()); });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(table_, &QWidget::customContextMenuRequested, this, &MainWindow::showContextMenu);

  progress_ = new BusyBar(page1);
  progress_->setObjectName("ProgressBar1");
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  wheel_ = new BusyBar(page1);
  wheel_->setObjectName("ProgressWheel1");
  wheel_->setRange(0, 0);  // turns by itself
  wheel_->setTextVisible(false);

  page0->layout = [this](int w, int h) { layoutTablePage(w, h); };
  page1->layout = [this](int w, int h) { layoutLoadPage(w, h); };

  connect(bevelButtons_[1], &QToolButton::clicked, this, [] {
    guarded("Window1/BevelButton2/Action", [] { showHeaderInfo(); });
  });
  connect(bevelButtons_[2], &QToolButton::clicked, this, [this] { controller_->startAnalysis(); });
  connect(bevelButtons_[3], &QToolButton::clicked, this, [] {
    guarded("Window1/BevelButton4/Action", [&] { SingleWindow<ConvertDialog>::show(); });
  });
  connect(bevelButtons_[4], &QToolButton::clicked, this, [this] {
    guarded("Window1/BevelButton5/Action", [&] {
      if (doc_.lines().lastIndex() <= 2) {
        hinweis(Text(1));
        return;
      }
      ui::showPersonList(this);
    });
  });
  connect(bevelButtons_[5], &QToolButton::clicked, this, [this] {
    guarded("Window1/BevelButton6/Action", [&] {
      if (doc_.lines().lastIndex() <= 2) {
        hinweis(Text(1));
        return;
      }
      SingleWindow<SearchWindow>::show();
    });
  });
  connect(bevelButtons_[0], &QToolButton::clicked, this, [] {
    guarded("Window1/BevelButton1/Action", [] { SingleWindow<GedcomLNoteWindow>::show(); });
  });

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &MainWindow::timerTick);
  timer_->start();
}

void MainWindow::layoutTablePage(int w, int h) {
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

void MainWindow::layoutLoadPage(int w, int) {
  progress_->setGeometry(50, 20, std::max(0, w - 100), 20);
  wheel_->setGeometry(320, 52, std::max(0, w - 636), 20);
  labels_[5]->setGeometry(50, 94, std::max(0, w - 100), 36);
}

QToolButton* MainWindow::toolButton(int number) const {
  return bevelButtons_.at(static_cast<std::size_t>(number - 1));
}

QLabel* MainWindow::label(int number) const { return labels_.at(static_cast<std::size_t>(number - 1)); }

void MainWindow::recaption() {
  const std::array<int, 6> labelTexts = {56, 59, 79, 80, 19, 419};
  for (std::size_t i = 0; i < labels_.size(); ++i) labels_[i]->setText(uiText(labelTexts[i]));
  for (int n = 2; n <= 6; ++n) bevelButtons_[static_cast<std::size_t>(n - 1)]->setToolTip(uiText(422 + n));
  for (int k = 0; k < 9; ++k) recordButtons_[static_cast<std::size_t>(k)]->setToolTip(uiText(433 + k));
}

// ---------------------------------------------------------------------------------------------
// The record table

void MainWindow::resetRecordButtons() {
  for (int k = 0; k < 9; ++k) {
    QPushButton* button = recordButtons_[static_cast<std::size_t>(k)];
    button->setText(QString::fromLatin1(kRecordTags[static_cast<std::size_t>(k)]) + QStringLiteral(" (0)"));
    button->setEnabled(false);
  }
}

void MainWindow::clearRecordTable() {
  resetRecordButtons();
  table_->recordModel()->clear();
}

PendingAdvances MainWindow::rowAdvances() const { return table_->rowAdvances(); }

void MainWindow::showRecordTable() {
  const auto index = doc_.recordIndex();
  if (index && index->stopped) {
    table_->recordModel()->setMessageRows({uiText(604)});
    resetRecordButtons();
    return;
  }
  // The rows are read in place from the record index, which the model keeps alive.
  table_->recordModel()->setDocument(&doc_.mutableLines(), index ? RecordRows(index, &index->rows) : nullptr,
                                     index ? index->widestRowAdvance : 0);
  table_->recordModel()->setEditable(doc_.hasLoadedFile());  // the welcome text is not edited
  for (int k = 0; k < 9; ++k) {
    QPushButton* button = recordButtons_[static_cast<std::size_t>(k)];
    const std::size_t count = index ? index->count(kAllRecordTypes[static_cast<std::size_t>(k)]) : 0;
    button->setText(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(kRecordTags[static_cast<std::size_t>(k)])).arg(count));
    button->setEnabled(count > 0);
  }
}

void MainWindow::showLoadProgress(std::size_t done, std::size_t total) {
  const ProgressScale scale = ProgressScaleFor(static_cast<long long>(total));
  loadDivisor_ = std::max<long long>(1, scale.faktor);
  loadPosition_ = static_cast<std::int64_t>(done);
  if (progress_->maximum() != scale.maximum) progress_->setRange(0, static_cast<int>(std::max<long long>(1, scale.maximum)));
  progress_->setValue(static_cast<int>(std::min<long long>(static_cast<long long>(done) / loadDivisor_, progress_->maximum())));
}

// ---------------------------------------------------------------------------------------------
// The questions of the document commands

QString MainWindow::chooseFileToOpen() {
  return QFileDialog::getOpenFileName(modalParent(this), uiText(409), fileDialogFolder(), gedcomFileFilters());  // "Öffnen"
}

QString MainWindow::chooseFileToSave(const QString& start) {
  GedcomSaveDialog dialog(modalParent(this), uiText(411), start, gedcomFileFilters());  // "Sichern als"
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets ".ged": the program opens no other file.
  dialog.setDefaultSuffix(QStringLiteral("ged"));
  // The proposed name stands in the name field only, not also selected in the list, as in the
  // toolkit's own save dialog: a name typed over it is the one taken.
  if (const QFileInfo proposed(start); !start.isEmpty() && !proposed.isDir()) dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  const QString written = withGedExtension(chosen);
  // A platform's own dialog confirmed the name as typed: a file under the name written is not
  // replaced unasked.
  if (written != chosen && QFileInfo::exists(written) &&
      QMessageBox::warning(modalParent(this), dialog.windowTitle(),
                           QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                               .arg(QFileInfo(written).fileName()),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return {};
  return written;
}

bool MainWindow::askLoseChanges(int goOnText) {
  // "Abbrechen" is the box's cancel and default button: Escape, Return and the close box all
  // keep the document. Only the go-on button loses the changes.
  return askCaution(this, uiText(28), uiText(29), uiText(goOnText), uiText(24), true);
}

bool MainWindow::askWriteBadBytes(std::size_t count) {
  // Writing puts U+FFFD where the file had bytes of its own: the safe answer is the default.
  return askCaution(this, QString::fromStdString(BadByteSaveQuestion(count)), QString(), uiText(15), uiText(24), true);
}

bool MainWindow::askSaveAsUtf8() { return askCaution(this, uiText(17), uiText(18), uiText(15), uiText(16)); }

std::optional<TextEncoding> MainWindow::askEncoding() {
  // The load waits for the answer: its bars stand still meanwhile.
  wheel_->setTurning(false);
  progress_->setTurning(false);
  const auto turnAgain = qScopeGuard([this] {
    wheel_->setTurning(true);
    progress_->setTurning(true);
  });
  EncodingQuestionAsker asker(this);
  return asker.AskEncoding();
}

bool MainWindow::askStopWork() {
  QMessageBox box(modalParent(this));
  box.setIcon(QMessageBox::Warning);
  box.setText(uiText(603));
  QPushButton* ok = box.addButton(uiText(22), QMessageBox::AcceptRole);
  box.addButton(uiText(23), QMessageBox::RejectRole);
  box.exec();
  return box.clickedButton() == ok;
}

void MainWindow::showPatternError(const tools::PatternError& error) { showPatternErrorBox(this, error); }

void MainWindow::beep() { soundBeep(); }

// ---------------------------------------------------------------------------------------------
// The loading page

void MainWindow::closeOtherWindows() {
  closePersonList();
  // Closed by code: a run stops without a question.
  closeResultsWindow();
  const auto windows = QApplication::topLevelWidgets();
  for (QWidget* window : windows)
    if (window != this && window->isVisible() && window->isWindow() && !qobject_cast<QMenu*>(window)) window->close();
}

void MainWindow::showLoading(const QString& fileName) {
  titleBeforeLoad_ = windowTitle();
  setWindowTitle(titleFor(fileName));
  pages_->setCurrentIndex(1);
  progress_->setRange(0, 0);
  progress_->setValue(0);
  table_->recordModel()->setMessageRows({QString(), QString(), uiText(11)});
}

void MainWindow::showConversionStarted(std::uint64_t maximum) {
  labels_[5]->show();
  showLoadProgress(0, static_cast<std::size_t>(maximum));
}

void MainWindow::showConversionPosition(std::uint64_t position) {
  loadPosition_ = static_cast<std::int64_t>(position);
}

void MainWindow::showConversionEnded() { labels_[5]->hide(); }

void MainWindow::showTitle(Title title) {
  switch (title) {
    case Title::OfDocument: setWindowTitle(titleFor(QString::fromStdString(doc_.fileName()))); break;
    case Title::BeforeLoad: setWindowTitle(titleBeforeLoad_); break;
    case Title::Plain: setWindowTitle(uiText(196)); break;
  }
}

void MainWindow::showLoadEnded(bool loaded) {
  labels_[5]->hide();
  pages_->setCurrentIndex(0);
  show();
  raise();
  activateWindow();
  // A fresh document starts at its first row, with the keys going to the table at once.
  if (!loaded) return;
  const QModelIndex first = table_->recordModel()->index(0, 0);
  if (first.isValid()) table_->selectRow(first);
  table_->scrollToTop();
  table_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showPersonList() { ui::showPersonList(this); }

// ---------------------------------------------------------------------------------------------
// Window events

bool MainWindow::mayQuit() {
  quitConfirmed_ = guardedOr("Window1.CancelClose", true, [&] {
    // What an open editor holds is written first; text it must keep (a job holds the document)
    // is a change to ask about as well.
    const bool typedLeft = !commitOpenEdits();
    return !(controller_->hasUnsavedChanges() || typedLeft) || askLoseChanges(27);
  });
  quitCoveredChanges_ = doc_.changed();
  return quitConfirmed_;
}

bool MainWindow::quitMustAsk() const { return !quitConfirmed_ || (!quitCoveredChanges_ && doc_.changed()); }

void MainWindow::quitCancelled() {
  quitConfirmed_ = false;
  controller_->quitCancelled();
}

bool MainWindow::closeForQuit() {
  if (!quitFromClose_) return close();
  closeGoesOn_ = true;
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program: a close that did not come through the quit (the
  // close box) goes there, which stops a running job first and asks what a quit asks; when that
  // quit comes to close this window at once, this close goes on.
  if (!std::exchange(quitConfirmed_, false)) {
    event->ignore();
    quitFromClose_ = true;
    closeGoesOn_ = false;
    guarded("Window1.CancelClose", [] { quitProgram(); });
    quitFromClose_ = false;
    if (!std::exchange(closeGoesOn_, false)) return;
    quitConfirmed_ = false;
  }
  storeWindowPosition(this, kSlotMainWindow);
  Window1Open = false;
  event->accept();
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  event->acceptProposedAction();
  controller_->openDropped(event->mimeData()->urls());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // A question shown during the load (the encoding) takes its keys itself, as do every other
    // window and the menus: only a key pressed here asks to stop.
    if (isClosingKey(static_cast<QKeyEvent*>(event)) && controller_->mayAskToStop() &&
        isStopRequest(watched, {this})) {
      controller_->askToStop();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (findNextKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

bool MainWindow::findNextKey(int key, Qt::KeyboardModifiers modifiers) {
  const bool findKey = key == Qt::Key_Enter || key == Qt::Key_Return ||
                       (key == Qt::Key_G && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)));
  if (!findKey) return false;
  return controller_->findNextFromKeys();
}

// ---------------------------------------------------------------------------------------------
// The context menu

void MainWindow::showContextMenu(const QPoint& position) {
  guarded("ListBox1/CellClick", [&] {
    const QModelIndex index = table_->rowAt(position);
    if (!index.isValid()) return;
    const auto id = referencedId(index.data(Qt::EditRole).toString().toStdString());
    if (!id) return;  // a level-0 row offers no jump
    auto* menu = new QMenu(table_);
    menu->addAction(uiText(0) + QStringLiteral(" @") + QString::fromStdString(*id) + QStringLiteral("@"));
    popupMenu(menu, table_->viewport()->mapToGlobal(position), "ListBox1/CellClick", [this, id = *id](QAction*) {
      // The closing "@" is part of the prefix: @I1@ never finds @I10@.
      const QModelIndex found = table_->recordModel()->topRowStartingWith("0 @" + id + "@");
      if (!found.isValid()) return;
      table_->expandRow(found);
      table_->selectRow(found);
      table_->scrollToRow(found);
    });
  });
}

// ---------------------------------------------------------------------------------------------
// Record-type buttons and locating

void MainWindow::goToNextRecord(int index) {
  guarded("Window1/RecordButton(" + std::to_string(index) + ")/Action", [&] {
    // Nothing selected counts as the first line.
    const std::int64_t target = controller_->nextRecordLine(index, std::max<std::int64_t>(0, table_->selectedLine()));
    if (target < 0) return;
    const QModelIndex row = table_->recordModel()->topRowOfLine(target);
    if (!row.isValid()) return;
    // The record goes to the top of the view, its lines beneath it.
    table_->expandRow(row);
    table_->selectRow(row);
    table_->scrollToRow(row, QAbstractItemView::PositionAtTop);
  });
}

void MainWindow::goToLine(const QString& line) {
  RecordTableView::LineWalk walk;
  const auto where = [&](std::string& text) {
    // The walk's state: step, last row value, current row, last line index, rows shown.
    const std::string end = platform::LineEnd();
    text = "Window1/WeitersuchenZeile; Fehrlerstelle: " + std::to_string(walk.step) + end;
    text += "i=" + std::to_string(walk.value) + end;
    text += "j=" + std::to_string(table_->shownRowNumber(walk.row)) + end;
    text += "UBound(GEDCOMzeilen)" + std::to_string(doc_.lines().lastIndex()) + end;
    text += "Listbox1.RowCount=" + std::to_string(table_->shownRowCount());
  };
  guarded(where, [&] { table_->selectLineText(line, &walk); });
}

void MainWindow::showLine(std::int64_t line, bool inFront) {
  goToLine(QString::number(line));
  // The table reads a line's text when it paints: an edited line shows its new text.
  table_->viewport()->update();
  if (inFront) showInFront(this);
}

void MainWindow::showLinesRewritten() { table_->viewport()->update(); }

// ---------------------------------------------------------------------------------------------
// Find next

bool MainWindow::showHit(std::int64_t line, std::size_t offset, std::size_t length) {
  // The hit's record and structures are opened; the hit is shown with up to four rows above it.
  const QModelIndex row = table_->revealLine(line);
  if (!row.isValid()) return false;
  table_->selectWithRowsAbove(row, 4);
  if (table_->recordModel()->lineOf(row) == line) {
    int start = 0, count = 0;
    byteRangeToUtf16(doc_.lines()[static_cast<std::size_t>(line)], offset, length, &start, &count);
    table_->editWithSelection(row, start, count);
  }
  return true;
}

void MainWindow::selectFirstRow() { table_->selectRow(table_->recordModel()->index(0, 0)); }

void MainWindow::showSearchRunning(bool running) {
  // The busy cursor, not the wait cursor: the windows still take keys and clicks.
  if (running)
    QApplication::setOverrideCursor(Qt::BusyCursor);
  else
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// The timer

void MainWindow::timerTick() {
  guarded("Window1/Timer1/Action", [&] {
    if (pages_->currentIndex() == 1 && loadDivisor_ > 0) {
      const double value = static_cast<double>(loadPosition_) / static_cast<double>(loadDivisor_);
      const int bar = static_cast<int>(std::min<double>(value, progress_->maximum()));
      if (bar > progress_->value()) progress_->setValue(bar);
    }
    DrainNoticeQueue();
  });
}

}  // namespace vnt::ui
