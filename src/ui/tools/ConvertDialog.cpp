#include "ui/tools/ConvertDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "platform/LetGo.h"
#include "platform/PostCall.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {

// A modal folder dialog in the interface's words: title, prompt and the choose button (text 89),
// opening in the documents folder. Empty when the user cancels.
QString chooseFolder(QWidget* parent, int title, int prompt) {
  QFileDialog dialog(modalParent(parent), uiText(title), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, uiText(89));
  dialog.setLabelText(QFileDialog::FileName, uiText(prompt));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

// A folder picker that looks like a text field: a click opens the folder dialog, a drop takes
// the first dropped item, and nothing can be typed.
class FolderField : public QLineEdit {
 public:
  // `name` is the field's name in the failure locations ("TextField1").
  FolderField(QWidget* parent, const char* name) : QLineEdit(parent), name_(name) {
    setObjectName(name);
    setAcceptDrops(true);
    setReadOnly(true);
    showPlaceholder();
  }
  std::function<void()> clicked;
  std::function<void(const QString&)> dropped;

  void showPath(const QString& path) {
    setText(QDir::toNativeSeparators(path));
    setColour(Qt::black);
  }
  void showPlaceholder() {
    setText(uiText(86));
    setColour(QColor(128, 128, 128));
  }
  bool showsPlaceholder() const { return text() == uiText(86); }

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    guarded(location("MouseUp"), [&] {
      if (isEnabled() && clicked) clicked();
    });
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Return (which starts the conversion) and the closing keys go on to the window. Every other
    // key is taken here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || isClosingKey(event)) event->ignore();
    else event->accept();
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    guarded(location("DropObject"), [&] {
      const QList<QUrl> urls = event->mimeData()->urls();
      if (urls.isEmpty() || !urls.first().isLocalFile() || !dropped) return;
      event->acceptProposedAction();
      dropped(urls.first().toLocalFile());
    });
  }

 private:
  std::string location(const char* event) const { return std::string("ConvertDialog/") + name_ + "." + event; }
  void setColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::Text, colour);
    setPalette(p);
  }

  const char* name_;
};

struct ConvertDialog::Link {
  std::mutex mutex;
  ConvertDialog* window = nullptr;
};

ConvertDialog::ConvertDialog()
    : ToolWindow({"ConvertDialog", kSlotBatchConversion},
                 Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      link_(std::make_shared<Link>()) {
  link_->window = this;
  setMinimumSize(600, 500);
  resize(600, 560);

  source_ = new FolderField(this, "TextField1");
  target_ = new FolderField(this, "TextField2");
  for (int i = 0; i < 5; ++i) options_[i] = new QCheckBox(uiText(396 + i), this);
  options_[1]->setToolTip(uiText(468));
  options_[2]->setToolTip(uiText(469));
  options_[3]->setToolTip(uiText(470));
  for (int i = 0; i < 4; ++i) options_[i]->setChecked(true);
  latin1_ = new QRadioButton(uiText(403), this);
  skip_ = new QRadioButton(uiText(404), this);
  latin1_->setChecked(true);
  start_ = new QPushButton(uiText(401), this);
  start_->setEnabled(false);
  start_->setDefault(true);
  log_ = new QPlainTextEdit(this);
  log_->setReadOnly(true);  // it reports the run: select and copy, nothing to type or paste
  log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* logLabel = new QLabel(uiText(405), this);
  QFont small = logLabel->font();
  small.setPointSize(10);
  logLabel->setFont(small);

  auto* folders = new QGridLayout;
  folders->addWidget(new QLabel(uiText(394), this), 0, 0);
  folders->addWidget(source_, 0, 1);
  folders->addWidget(new QLabel(uiText(395), this), 1, 0);
  folders->addWidget(target_, 1, 1);
  folders->setColumnStretch(1, 1);
  auto* unknown = new QHBoxLayout;
  unknown->addWidget(new QLabel(uiText(402), this));
  unknown->addWidget(latin1_);
  unknown->addWidget(skip_);
  unknown->addStretch();
  auto* startRow = new QHBoxLayout;
  startRow->addWidget(logLabel);
  startRow->addStretch();
  startRow->addWidget(start_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 14, 20, 20);
  layout->addLayout(folders);
  layout->addSpacing(8);
  layout->addWidget(options_[4]);  // subfolders stand first on screen, last in the focus order
  for (int i = 0; i < 4; ++i) layout->addWidget(options_[i]);
  layout->addLayout(unknown);
  layout->addLayout(startRow);
  layout->addWidget(log_, 1);
  setTabOrder(options_[3], latin1_);
  setTabOrder(start_, log_);
  setTabOrder(log_, options_[4]);

  // A folder chosen in the dialog that does not exist is named, and taken all the same; a dropped
  // item is not tested.
  source_->clicked = [this] {
    const QPointer<ConvertDialog> self(this);
    const QString folder = chooseFolder(this, 90, 90);
    if (!self) return;
    if (!folder.isEmpty()) {
      if (!QFileInfo::exists(folder)) hinweis(Text(91));
      chooseSource(folder);
    }
    refreshCaption();
    refreshEnabled();
  };
  target_->clicked = [this] {
    const QPointer<ConvertDialog> self(this);
    const QString folder = chooseFolder(this, 92, 93);
    if (!self) return;
    if (!folder.isEmpty()) {
      if (!QFileInfo::exists(folder)) hinweis(Text(91));
      chooseTarget(folder);
    }
    refreshEnabled();
  };
  source_->dropped = [this](const QString& path) { chooseSource(path); };
  target_->dropped = [this](const QString& path) {
    chooseTarget(path);
    refreshCaption();
  };
  connectGuarded(options_[0], &QCheckBox::clicked, this, "ConvertDialog/CheckBox1.Action",
                 [this] { recount("ConvertDialog/CheckBox1.Action"); });
  connectGuarded(options_[4], &QCheckBox::clicked, this, "ConvertDialog/CheckBox5.Action", [this] {
    if (!sourceFolder_.isEmpty()) recount("ConvertDialog/CheckBox5.Action");
  });
  connectGuarded(options_[1], &QCheckBox::clicked, this, "ConvertDialog/CheckBox2.Action", [](bool checked) {
    if (!checked) hinweis(Text(612));
  });
  connectGuarded(start_, &QPushButton::clicked, this, "ConvertDialog/Pushbutton1.Action", [this] { startRun(); });

  setWindowTitle(uiText(393));
  opened();
}

ConvertDialog::~ConvertDialog() {
  stopRun();
  collectStop_.request_stop();
  {
    const std::lock_guard lock(link_->mutex);
    link_->window = nullptr;
  }
  // A collection may be walking a slow folder: it posts nothing more and holds nothing of the
  // window's, so its end is not waited for.
  platform::LetEndedThreadGo(std::move(collector_));
  if (worker_.joinable()) worker_.join();
}

QLineEdit* ConvertDialog::sourceField() const { return source_; }
QLineEdit* ConvertDialog::targetField() const { return target_; }

QCheckBox* ConvertDialog::option(int number) const {
  return number >= 1 && number <= 5 ? options_[number - 1] : nullptr;
}

tools::ConversionOptions ConvertDialog::options() const {
  tools::ConversionOptions o;
  o.gedOnly = options_[0]->isChecked();
  o.skipAnsel = options_[1]->isChecked();
  o.headerNote = options_[2]->isChecked();
  o.suffix = options_[3]->isChecked();
  o.subfolders = options_[4]->isChecked();
  o.skipUnknown = skip_->isChecked();
  return o;
}

void ConvertDialog::chooseSource(const QString& path) {
  sourceFolder_ = path;
  source_->showPath(path);
  // The field's text change counts the files; a failure there leaves the rest of the choice to go on.
  guarded("ConvertDialog/TextField1.TextChange", [&] { recount("ConvertDialog/TextField1.TextChange"); });
  // The source is the target too until a target of its own is chosen.
  if (target_->showsPlaceholder()) {
    targetFolder_ = path;
    target_->showPath(path);
  }
  refreshCaption();
  refreshEnabled();
}

void ConvertDialog::chooseTarget(const QString& path) {
  targetFolder_ = path;
  target_->showPath(path);
  refreshEnabled();
}

// Runs inside the guard of its caller, under that handler's location.
void ConvertDialog::recount(const std::string& location) {
  files_.clear();
  if (sourceFolder_.isEmpty()) {
    refreshCaption();
    return;
  }
  collect(location, false);
}

void ConvertDialog::collect(const std::string& location, bool thenRun) {
  // Only the newest list counts: a collection still walking is told to stop and is not waited
  // for (one slow folder would hold the window until it noticed). Its list, should it still come,
  // is dropped, and it holds nothing of the window's.
  collectStop_.request_stop();
  platform::LetEndedThreadGo(std::move(collector_));
  collecting_ = true;
  const std::uint64_t id = ++collection_;
  refreshCaption();
  refreshEnabled();
  start_->repaint();
  collectStop_ = std::stop_source();
  // A big tree takes a while: the window answers meanwhile, and only the newest list counts.
  collector_ = threadStarter_("collect", [link = link_, id, location, thenRun, collect = collectFiles_,
                                          count = countReplaced_, folder = sourceFolder_.toStdString(),
                                          target = targetFolder_.toStdString(),
                                          options = options(), stop = collectStop_.get_token()] {
    std::vector<tools::CollectedFile> files;
    std::size_t replaced = 0;
    std::exception_ptr failure;
    try {
      files = collect(folder, options, stop);
      // The count before the question grows with the list: it is made here, not in the window.
      if (thenRun && !stop.stop_requested()) replaced = count(folder, target, files, options, stop);
    } catch (...) {
      failure = std::current_exception();
    }
    // The window's end waits for this post, never for the walk.
    const std::lock_guard lock(link->mutex);
    if (ConvertDialog* window = link->window)
      platform::postCall(window, [window, id, files = std::move(files), replaced, failure, location, thenRun]() mutable {
        window->collected(id, std::move(files), replaced, failure, location, thenRun);
      });
  });
}

void ConvertDialog::collected(std::uint64_t id, std::vector<tools::CollectedFile> files, std::size_t replaced,
                              std::exception_ptr failure, const std::string& location, bool thenRun) {
  // A failure is reported even when a newer collection has taken the list's place.
  if (failure) guarded(location, [&] { std::rethrow_exception(failure); });
  if (id != collection_) return;
  platform::LetEndedThreadGo(std::move(collector_));  // it posted this as its last step
  collecting_ = false;
  files_ = std::move(files);
  replaced_ = replaced;
  if (thenRun && !failure && guarded(location, [&] { askAndRun(); })) return;
  if (thenRun) {
    // The start ended with its failure: the window is ready again.
    starting_ = false;
    refreshLocks();
  }
  refreshCaption();
  refreshEnabled();
}

void ConvertDialog::closing() {
  collectStop_.request_stop();
  ++collection_;
}

void ConvertDialog::refreshCaption() {
  start_->setText(collecting_ ? uiText(87) : QString::number(files_.size()) + " " + uiText(88));
}

void ConvertDialog::refreshEnabled() {
  start_->setEnabled(!busy() && !sourceFolder_.isEmpty() && !targetFolder_.isEmpty());
}

void ConvertDialog::refreshLocks() {
  // Options and folders stay as the start took them until its run ends.
  const bool locked = starting_ || running_;
  for (QCheckBox* box : options_) box->setEnabled(!locked);
  latin1_->setEnabled(!locked);
  skip_->setEnabled(!locked);
  source_->setEnabled(!locked);
  target_->setEnabled(!locked);
  refreshEnabled();
}

void ConvertDialog::setRunning(bool running) {
  running_ = running;
  refreshLocks();
}

void ConvertDialog::appendLog(const QString& line) { log_->appendPlainText(line); }

void ConvertDialog::startRun() {
  if (busy()) return;
  if (!guarded("ConvertDialog/Pushbutton1.Action", [&] {
    starting_ = true;
    refreshLocks();
    // The list counted when the source was chosen may be out of date by now (a run before this one
    // wrote copies into the tree): the run takes the tree as it is now.
    files_.clear();
    collect("ConvertDialog/Pushbutton1.Action", true);
  })) {
    starting_ = false;
    refreshLocks();
  }
}

// Runs inside the start button's guard, once the list is collected.
void ConvertDialog::askAndRun() {
  refreshCaption();  // the count of the list the questions and the run take
  start_->setEnabled(false);
  bool goOn = true;
  // The questions run their own loops, which may close this window.
  const QPointer<ConvertDialog> asking(this);
  // One overwrite question. Copies that would be written over originals of the list are counted
  // (on the collection's worker) and named, and only the action button goes on: Return and
  // Escape keep the originals.
  const std::size_t replaced = replaced_;
  if (replaced > 0)
    goOn = askCaution(this, toQString(WithVars(Text(675), std::to_string(replaced))), uiText(96), uiText(94),
                      uiText(24), true);
  else if (!options_[3]->isChecked())
    goOn = askCaution(this, uiText(95), uiText(96), uiText(94), uiText(24));
  if (!asking) return;
  if (options_[1]->isChecked() && !askCaution(this, uiText(97), uiText(98), uiText(22), uiText(24))) goOn = false;
  if (!asking) return;
  starting_ = false;
  if (!goOn) {
    refreshLocks();
    refreshCaption();
    return;
  }
  log_->clear();
  setRunning(true);
  const std::size_t total = files_.size();
  start_->setText("0 " + uiText(99) + " " + QString::number(total));
  QPointer<ConvertDialog> self(this);
  auto run = std::make_shared<tools::ConversionRun>(
      sourceFolder_.toStdString(), targetFolder_.toStdString(), options(), LanguageStrings(),
      [self](const std::string& line) {
        const QString text = QString::fromStdString(line);
        platform::postCall(
            self, [self, text] { guarded("ConvertDialog/Log", [&] { if (self) self->appendLog(text); }); });
      });
  const std::vector<tools::CollectedFile> files = files_;
  // No earlier run's worker is left: a start comes only when no run is under way (busy()), and a
  // run's end (finishRun) has let its worker go.
  const QString of = " " + uiText(99) + " ";  // texts are read here, never on the worker
  runStop_ = std::stop_source();
  worker_ = threadStarter_("convert", [self, run, files, total, of, fileStop = fileStop_, runStop = runStop_.get_token()] {
    const auto nextFileStop = [fileStop] {
      const std::lock_guard lock(fileStop->mutex);
      fileStop->source = std::stop_source();
      return fileStop->source.get_token();
    };
    run->run(
        files,
        [self, total, of](std::size_t done) {
          const QString caption = QString::number(done) + of + QString::number(total);
          platform::postCall(
              self,
              [self, caption] { guarded("ConvertDialog/Progress", [&] { if (self) self->start_->setText(caption); }); });
        },
        nextFileStop, runStop);
    platform::postCall(self, [self] { guarded("ConvertDialog/RunEnded", [&] { if (self) self->finishRun(); }); });
  });
}

void ConvertDialog::finishRun() {
  platform::LetEndedThreadGo(std::move(worker_));  // it posted this as its last step
  setRunning(false);
  refreshCaption();
  emit runEnded();
}

void ConvertDialog::stopRun() {
  runStop_.request_stop();
  stopCurrentFile();
}

void ConvertDialog::stopCurrentFile() {
  const std::lock_guard lock(fileStop_->mutex);
  fileStop_->source.request_stop();
}

bool ConvertDialog::keyPressed(QKeyEvent* event) {
  // Return presses the start button: a plain window has no default button of its own.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && start_->isEnabled()) {
    start_->click();
    return true;
  }
  // Escape goes on to close the window, which the run keeps open.
  if (running_ && event->key() == Qt::Key_Escape) stopCurrentFile();
  return false;
}

}  // namespace vnt::ui
