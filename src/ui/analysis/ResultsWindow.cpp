#include "ui/analysis/ResultsWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <utility>

#include "analysis/AnalysisRun.h"
#include "analysis/RunSignals.h"
#include "analysis/StartAnalysis.h"
#include "core/ErrorHandler.h"
#include "core/Notices.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"
#include "platform/PostCall.h"
#include "ui/analysis/ProgressWindow.h"
#include "ui/analysis/ResultListModel.h"
#include "ui/jobs/DocumentCommands.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/CellEditor.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/CopyCommand.h"
#include "ui/platform/Guard.h"
#include "ui/platform/TypeToFind.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {
namespace {

// The notice that the row a menu command was chosen on is no longer in its list.
constexpr int kRowGoneNotice = 683;

// The widths the columns open with; the comment column takes the rest.
void setColumnWidths(QHeaderView* header) {
  header->resizeSection(0, 220);
  header->resizeSection(1, 75);
  header->resizeSection(2, 70);
}

// Paints the comment column as usual and widens it to the longest comment drawn so far: a long
// comment is read by scrolling sideways instead of being cut at the window's edge. A comment is
// edited whole or not at all (CellEditor.h).
class CommentColumnDelegate : public ShownTextDelegate {
 public:
  explicit CommentColumnDelegate(RowListView* view) : ShownTextDelegate(view), view_(view) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return newCellEditor(parent, index, kTextTooLongToEdit, "Analyse/Listbox1/CellEdit");
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    commitCellEditor(static_cast<QLineEdit*>(editor), model, index);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (editGoesOnThrough(watched, event)) return false;
    return ShownTextDelegate::eventFilter(watched, event);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ShownTextDelegate::paint(painter, option, index);
    if (index.column() != kCommentColumn) return;
    guarded("Analyse/Listbox1/CellTextPaint", [&] {
      const int wanted = option.fontMetrics.horizontalAdvance(index.data(ShownTextRole).toString()) + 20;
      if (wanted <= view_->columnHeader()->sectionSize(kCommentColumn)) return;
      // Not while the list paints: the new width lays the list out anew.
      QPointer<RowListView> view = view_;
      platform::postCall(view_, [view, wanted] {
        if (!view || wanted <= view->columnHeader()->sectionSize(kCommentColumn)) return;
        setColumnWidths(view->columnHeader());
        view->columnHeader()->resizeSection(kCommentColumn, wanted);
      });
    });
  }

 private:
  RowListView* view_;
};

// A repair writes the document's lines in place: refused with the beep while a job holds the
// document. A running analysis goes on over its own snapshot of the lines.
bool mayWriteDocument() {
  if (DocumentCommands* document = openDocumentCommands()) return document->mayChangeDocument();
  if (!CurrentDocument().jobRunning()) return true;
  soundBeep();
  return false;
}

// A result list: a table of rows of one height under its column headings, with lines between its
// cells, whose type-to-find compares the list's own rows (ResultLists::findRow) in the current
// column instead of asking the model for the text of every row, and whose copy (the copy key, the
// Edit menu's) gives its selected rows whole, as the list's copy writes them.
class ResultListView : public RowListView, public CopySource {
 public:
  ResultListView(QWidget* parent, const ResultLists& lists, ResultListKind kind)
      : RowListView(parent), lists_(lists), kind_(kind) {}

  void setModel(QAbstractItemModel* model) override {
    RowListView::setModel(model);
    typeToFind_.forget();
    if (model) typeToFind_.watch(model);
  }

  void keyboardSearch(const QString& search) override {
    guarded(kind_ == ResultListKind::Errors ? "Analyse/AnalyseListbox/KeyDown" : "Analyse/HinweiseListbox/KeyDown", [&] {
      const QModelIndex current = currentIndex();
      const int column = current.isValid() ? current.column() : 0;
      const int row = typeToFind_.search(
          search, current.isValid() ? current.row() : -1, model()->rowCount(), column,
          [this](const TypedPrefix& prefix, int inColumn, int first, int end) {
            const auto found = lists_.findRow(kind_, inColumn, static_cast<std::size_t>(first),
                                              static_cast<std::size_t>(end),
                                              [&](std::string_view text) { return prefix.starts(text); });
            return found ? static_cast<int>(*found) : -1;
          });
      if (row >= 0) setCurrentIndex(model()->index(row, column));
    });
  }

  void copySelection() override {
    if (!selectionModel() || !selectionModel()->hasSelection()) return;
    std::vector<std::size_t> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
      for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(static_cast<std::size_t>(row));
    setClipboardText(toQString(lists_.copyRowsText(kind_, std::move(rows))));
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      event->accept();
      guarded(kind_ == ResultListKind::Errors ? "Analyse/AnalyseListbox/KeyDown" : "Analyse/HinweiseListbox/KeyDown",
              [&] { copySelection(); });
      return;
    }
    RowListView::keyPressEvent(event);
  }
  void initViewItemOption(QStyleOptionViewItem* option) const override {
    RowListView::initViewItemOption(option);
    option->showDecorationSelected = true;  // a selected cell is highlighted whole, as in a table
  }
  // The keys of a table: Home and End go to the row's first or last column (with Ctrl to the
  // first or last row too), a page key to the row a viewport's height away.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex current = currentIndex();
    const int rows = model() ? model()->rowCount() : 0;
    QHeaderView* header = columnHeader();
    if (!current.isValid() || rows <= 0 || !header) return RowListView::moveCursor(action, modifiers);
    switch (action) {
      case MoveHome:
      case MoveEnd: {
        const bool home = action == MoveHome;
        int column = current.column();
        for (int i = 0; i < header->count(); ++i) {
          const int logical = header->logicalIndex(home ? i : header->count() - 1 - i);
          if (header->isSectionHidden(logical)) continue;
          column = logical;
          break;
        }
        const int row = modifiers & Qt::ControlModifier ? (home ? 0 : rows - 1) : current.row();
        return model()->index(row, column);
      }
      case MovePageUp:
      case MovePageDown: {
        // The row a viewport's height beyond the current cell's far edge, counted in rows: the
        // current row may lie far out of sight.
        const long long height = rowHeight();
        const long long top = static_cast<long long>(current.row()) * height;
        const long long edge = action == MovePageDown ? top + viewport()->height()
                                                      : top + height - (showGrid() ? 2 : 1) - viewport()->height();
        const long long row = edge < 0 ? 0 : std::min<long long>(rows - 1, edge / height);
        return model()->index(static_cast<int>(row), current.column());
      }
      default: return RowListView::moveCursor(action, modifiers);
    }
  }

 private:
  const ResultLists& lists_;
  ResultListKind kind_;
  TypeToFind typeToFind_;
};

const char* sortLocation(ResultListKind kind) {
  return kind == ResultListKind::Errors ? "Analyse/AnalyseListbox/CompareRows" : "Analyse/HinweisListbox/CompareRows";
}

RowListView* makeList(QWidget* parent, const ResultLists& lists, ResultListKind kind) {
  auto* view = new ResultListView(parent, lists, kind);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  auto* header = new QHeaderView(Qt::Horizontal);
  header->setHighlightSections(true);
  view->setColumnHeader(header);
  view->setSortingEnabled(false);
  view->setShowGrid(true);
  // The list sorts itself on a click (on its worker): the heading only tells the click.
  header->setStretchLastSection(true);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setItemDelegate(new CommentColumnDelegate(view));
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont font = view->font();
  font.setPixelSize(13);
  view->setFont(font);
  // As high as the text needs with its grid line, at least 18 pixels, and at least as a row
  // heading's text with its margins: the rows of a table are held to that by their (hidden)
  // headings.
  const int heading = QFontMetrics(font).height() + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  view->setRowHeight(std::max({18, fullTextHeight(font) + 1, heading}));
  view->setLastRowOnBottomEdge(true);
  return view;
}

}  // namespace

ResultsWindow::ResultsWindow()
    : ToolWindow({"Analyse", kSlotAnalysis, true, &AnalysefensterOffen},
                 Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint) {
  setMinimumSize(800, 400);
  setMaximumSize(32000, 32000);
  resize(800, 598);
  buildControls();
  guarded(location("Open"), [&] { setWindowTitle(uiText(196) + " - " + uiText(59)); });
  opened();
  show();
}

// What a walk over all rows works on, on its worker: its own copy of the window's lists, which
// goes on taking the rows the run records until the run's end, and a copy of the document's lines
// that it writes.
struct ResultsWindow::Walk {
  ResultAction action = ResultAction::RepairAllDates;
  std::string location;        // the menu command's, for a failure on the worker
  int checkAddendum = 0;
  ResultLists lists;           // the window's lists as the walk started, and the rows taken since
  LineTable lines;             // the document's lines, written by the walk
  LineTable startedFrom;       // the lines as they were, to see that the document kept them
  std::atomic<bool> linesChanged{false};
  bool followsRun = false;     // the run was going on: the walk takes its rows up to its end
  ResultLists::Batch taken;    // what the walk took of the run (the worker's until the walk ends)

  // The run signalled a change (GUI thread): a walk that waits for rows takes them.
  void runChanged() {
    {
      std::lock_guard lock(mutex);
      ++signalled;
    }
    wake.notify_all();
  }
  unsigned signalledSoFar() {
    std::lock_guard lock(mutex);
    return signalled;
  }
  // Waits until the run has signalled again since `seen`, or the walk is stopped.
  void waitForRun(unsigned seen, const std::stop_token& stop) {
    std::unique_lock lock(mutex);
    waiting = true;
    wake.wait(lock, stop, [&] { return signalled != seen; });
    waiting = false;
  }
  bool waitsForRun() {
    std::lock_guard lock(mutex);
    return waiting;
  }
  // Takes what the run recorded since the last take; whether anything came.
  bool takeFromRun() {
    const ResultLists::Batch batch = lists.take();
    taken.headerMissing = taken.headerMissing || batch.headerMissing;
    taken.closed = taken.closed || batch.closed;
    taken.cutShort = taken.cutShort || batch.cutShort;
    return batch.errorsAdded + batch.notesAdded > 0 || batch.closed;
  }

 private:
  std::mutex mutex;
  std::condition_variable_any wake;
  unsigned signalled = 0;
  bool waiting = false;
};

// The takes thread's side: the next take to make, and the window to post the rows to (none once
// the window has gone).
struct ResultsWindow::Takes {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::optional<ResultLists::TakeSource> next;
  // A take made, waiting for the window's next hand-over to pick it up.
  std::shared_ptr<ResultLists::Taken> made;
  ResultsWindow* window = nullptr;
};

ResultsWindow::~ResultsWindow() {
  if (run_) run_->Stop();
  walkJob_.reset();  // a walk still running stops and gives the document back, unapplied
  takeStop_.request_stop();
  if (takes_) {
    std::lock_guard lock(takes_->mutex);
    takes_->window = nullptr;
  }
  // It posts nothing more and holds nothing of the window's: its end is not waited for.
  platform::LetEndedThreadGo(std::move(takeThread_));
}

void ResultsWindow::buildControls() {
  tabs_ = new QTabWidget(this);
  errorsPage_ = new QWidget;
  notesPage_ = new QWidget;
  tabs_->addTab(errorsPage_, uiText(63));
  tabs_->addTab(notesPage_, uiText(385));
  errorsPage_->installEventFilter(this);
  notesPage_->installEventFilter(this);

  errors_ = new ResultListModel(lists_, ResultListKind::Errors, this);
  notes_ = new ResultListModel(lists_, ResultListKind::Notes, this);
  errorsView_ = makeList(errorsPage_, lists_, ResultListKind::Errors);
  notesView_ = makeList(notesPage_, lists_, ResultListKind::Notes);
  errorsView_->setModel(errors_);
  notesView_->setModel(notes_);
  for (RowListView* view : {errorsView_, notesView_}) {
    setColumnWidths(view->columnHeader());
    const ResultListKind kind = view == errorsView_ ? ResultListKind::Errors : ResultListKind::Notes;
    const char* where = kind == ResultListKind::Errors ? "Analyse/AnalyseListbox/Cange" : "Analyse/HinweiseListbox/Cange";
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, kind, where](const QModelIndex& current) {
              if (current.isValid()) guarded(where, [&] { rowSelected(kind, static_cast<std::size_t>(current.row())); });
            });
    connect(view, &QWidget::customContextMenuRequested, this, [this, kind](const QPoint& at) { showMenu(kind, at); });
    connect(view->columnHeader(), &QHeaderView::sectionClicked, this,
            [this, kind](int column) { sortByColumn(kind, column); });
  }

  auto label = [](QWidget* parent, const QString& text, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align | Qt::AlignVCenter);
    QFont font = l->font();
    font.setPixelSize(13);
    l->setFont(font);
    return l;
  };
  label1_ = label(notesPage_, uiText(345), Qt::AlignRight);
  staticText1_ = label(notesPage_, uiText(350), Qt::AlignLeft);
  label5_ = label(errorsPage_, uiText(345), Qt::AlignRight);
  label6_ = label(errorsPage_, uiText(350), Qt::AlignLeft);

  hintTags_ = new QPushButton(uiText(497), notesPage_);
  hintGedcomL_ = new QPushButton(uiText(498), notesPage_);
  for (QPushButton* b : {hintTags_, hintGedcomL_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(hintTags_, &QPushButton::clicked, this,
          [this] { guarded("Analyse/PushButton1/Action", [&] { showNoticeBox(uiText(376), uiText(22)); }); });
  connect(hintGedcomL_, &QPushButton::clicked, this, [] {
    guarded("Analyse/PushButton2/Action", [] {
      SingleWindow<GedcomLNoteWindow>::show();
    });
  });

  radio55_ = new QRadioButton("GEDCOM 5.5", errorsPage_);
  radio551_ = new QRadioButton("GEDCOM 5.5.1", errorsPage_);
  addendumBox_ = new QCheckBox("Addendum", errorsPage_);
  radio55_->setToolTip(uiText(429));
  radio551_->setToolTip(uiText(430));
  addendumBox_->setToolTip(uiText(526));
  connect(radio55_, &QRadioButton::clicked, this, [this] { radioButton1Action(); });
  connect(radio551_, &QRadioButton::clicked, this, [this] { radioButton2Action(); });
  connect(addendumBox_, &QCheckBox::clicked, this, [this] { checkBox1Action(); });
  releaseMenu_ = new QComboBox(errorsPage_);
  releaseMenu_->addItems({"", "R1", "R2"});
  releaseMenu_->hide();

  wheel_ = new BusyBar(this);
  wheel_->setRange(0, 0);  // busy
  wheel_->setTextVisible(false);
  wheel_->setTurning(false);  // until a run works
  label8_ = new QLabel(uiText(432), this);
  label8_->setTextFormat(Qt::PlainText);
  label8_->setAlignment(Qt::AlignCenter);
  QFont bold = label8_->font();
  bold.setPixelSize(12);
  bold.setBold(true);
  label8_->setFont(bold);
  QPalette red = label8_->palette();
  red.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
  label8_->setPalette(red);
  label8_->hide();

  fitStatusRow();
  setTabOrder(errorsView_, addendumBox_);
  setTabOrder(addendumBox_, radio55_);
  setTabOrder(radio55_, radio551_);
  setTabOrder(radio551_, releaseMenu_);
  setTabOrder(notesView_, hintTags_);
  setTabOrder(hintTags_, hintGedcomL_);
}

void ResultsWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeControls();
}

bool ResultsWindow::eventFilter(QObject* watched, QEvent* event) {
  // The pages are placed by the tab panel after the window: their controls follow them.
  if ((watched == errorsPage_ || watched == notesPage_) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    placeControls();
  return QWidget::eventFilter(watched, event);
}

void ResultsWindow::placeControls() {
  const int dw = width() - 800;
  const int dh = height() - 598;
  tabs_->setGeometry(20, 20, 760 + dw, 558 + dh);
  wheel_->setGeometry(752 + dw, 7, 25, 25);
  label8_->setGeometry(152, 0, 495 + dw, 19);
  wheel_->raise();
  // Controls on a page are given in window coordinates.
  auto place = [this](QWidget* page, QWidget* control, int x, int y, int w, int h) {
    const QPoint origin = page->mapTo(this, QPoint(0, 0));
    control->setGeometry(x - origin.x(), y - origin.y(), w, h);
  };
  place(notesPage_, notesView_, 40, 90, 720 + dw, 450 + dh);
  place(notesPage_, label1_, 760 + dw - hintWidth_, 552 + dh, hintWidth_, 20);
  place(notesPage_, staticText1_, 40, 552 + dh, statusWidth_, 20);
  place(notesPage_, hintTags_, 40, 58, 300, 20);
  place(notesPage_, hintGedcomL_, 410, 58, 350, 20);
  place(errorsPage_, errorsView_, 40, 80, 720 + dw, 465 + dh);
  place(errorsPage_, label5_, 760 + dw - hintWidth_, 552 + dh, hintWidth_, 20);
  place(errorsPage_, label6_, 40, 552 + dh, statusWidth_, 20);
  place(errorsPage_, radio55_, 40, 53, 120, 20);
  place(errorsPage_, radio551_, 165, 53, 120, 20);
  place(errorsPage_, addendumBox_, 286, 53, 100, 20);
  place(errorsPage_, releaseMenu_, 403, 53, 65, 20);
}

// The status and hint labels at the foot of each page take the width their texts need (a count
// of six digits, a long hint of some language), at least that of the design; the window is made
// wide enough for both. The texts a run's end shows are measured from the start, with counts of
// seven digits: a window that widened at the end would be laid out and painted whole once more.
void ResultsWindow::fitStatusRow() {
  const QFontMetrics metrics = label6_->fontMetrics();
  auto needed = [&](const QString& text) { return metrics.horizontalAdvance(text) + 4; };
  const std::string count = "9999999";
  statusWidth_ = std::max({290, needed(label6_->text()), needed(staticText1_->text()), needed(uiText(305)),
                           needed(uiText(65)), needed(toQString(WithVars(Text(454), count))),
                           needed(toQString(WithVars(Text(62), count)))});
  hintWidth_ = std::max({425, needed(label5_->text()), needed(label1_->text())});
  const int least = std::max(800, 40 + statusWidth_ + 5 + hintWidth_ + 40);
  setMinimumWidth(least);
  if (width() < least) resize(least, height());
  placeControls();
}

// No run yet: nothing to stop, though the wheel shows.
bool ResultsWindow::running() const { return run_ && wheel_ && wheel_->isVisible(); }

// ---------------------------------------------------------------------------------------------
// A run

void ResultsWindow::startNewAnalysis() {
  guarded("Analyse/StartNewAnalyse", [&] {
    // A job on the document (a load, a build, a walk over all rows) holds it: no run now.
    if (CurrentDocument().jobRunning()) {
      soundBeep();
      return;
    }
    QPointer<ResultsWindow> self(this);
    DocumentCommands* document = openDocumentCommands();
    if (document && !document->makeDictionariesCurrent([self] {
          if (self) self->startNewAnalysis();
        }))
      return;
    // A re-run reads the header the way the main window's start does: one that never ends is read
    // on a worker, and the run starts when it is read.
    if (document && !startHeader_) {
      document->readHeader("Analyse/StartNewAnalyse", [self](std::shared_ptr<const HeaderModel> header) {
        if (!self) return;
        self->startHeader_ = std::move(header);
        self->startNewAnalysis();
        if (self) self->startHeader_.reset();  // a start refused keeps no header for a later one
      });
      return;
    }
    // The previous run stops; its late findings go nowhere, since the lists now read the new run.
    // A sort of its rows has nothing left to sort; a copy of them goes on.
    if (run_) run_->Stop();
    sortJob_.reset();
    sortAfterWalk_.reset();
    lists_.clear();
    // The new run's rows come in its order: no order of the old rows is shown or remembered.
    for (const ResultListKind kind : {ResultListKind::Errors, ResultListKind::Notes}) {
      sorted_[static_cast<int>(kind)].reset();
      showSortMark(kind);
    }
    errors_->refresh();
    notes_->refresh();
    // The wheel shows from here on, but turns only once the run works: the start's notices come
    // first and wait for their OK.
    wheel_->setTurning(false);
    wheel_->show();
    for (QWidget* w : {static_cast<QWidget*>(radio55_), static_cast<QWidget*>(radio551_),
                       static_cast<QWidget*>(addendumBox_), static_cast<QWidget*>(releaseMenu_)})
      w->setEnabled(false);

    StartRequest request;
    request.input = InputFrom(CurrentDocument());
    request.input.header = std::exchange(startHeader_, nullptr);
    request.choice = {by551_, addendum_};
    request.label8VisibleBefore = label8_->isVisibleTo(this);
    request.showNotice = [this](const std::string& text) { showNoticeBox(toQString(text), uiText(22)); };
    if (const auto installed = services(); installed->analysisOptions) installed->analysisOptions(request.options);
    // The lists read the new run from its first finding on; its signals bring them to the GUI
    // thread. The run is made, watched, then started, so that no change goes unsignalled.
    dropRunSignals();
    std::shared_ptr<AnalysisRun> run = MakeAnalysisRun(std::move(request));
    // The start's notices run their own loops: a window closed meanwhile starts no run.
    if (!self || !isOpen()) return;
    run_ = std::move(run);
    if (!run_) return;
    lists_.reset(&run_->findings, &run_->Texts(), run_, &run_->cutShort);
    label8_->setVisible(run_->versionMismatch.load());
    signals_ = new RunSignals(run_, this);
    connect(signals_, &RunSignals::changed, this, &ResultsWindow::showRunChanges);
    SingleWindow<ProgressWindow>::replace(this, *signals_);
    run_->Start();
    wheel_->setTurning(true);
  });
}

void ResultsWindow::dropRunSignals() {
  if (!signals_) return;
  signals_->disconnect(this);
  // Not now: this may run inside the object's own signal.
  signals_->deleteLater();
  signals_ = nullptr;
}

void ResultsWindow::showRunChanges(unsigned /*changes*/) {
  guarded("Analyse/RunChanged", [&] {
    if (!run_) return;
    // The wheels step with the progress window's repaint, not on a wake of their own.
    BusyBar::stepNow();
    // A walk over all rows works on its own lists and takes what the run recorded meanwhile
    // itself; the window shows it when the walk's lists are back.
    if (walk_) {
      walk_->runChanged();
      return;
    }
    if (taking_) {
      std::shared_ptr<ResultLists::Taken> made;
      {
        std::lock_guard lock(takes_->mutex);
        made = std::exchange(takes_->made, nullptr);
      }
      if (made) tookRows(made, nullptr);
    }
    if (taking_) {
      takeAgain_ = true;
      return;
    }
    startTake();
  });
}

void ResultsWindow::startTake() {
  takeAgain_ = false;
  ResultLists::TakeSource source = lists_.takeSource();
  // A change of progress alone brings no rows: no wake, nothing to take.
  if (!source.store || source.store->size() <= source.from) return;
  // A thread that cannot be had throws to the caller's guard; what the thread meets (no memory
  // for the rows) is handed to the guard on this thread. Either way the next change takes again.
  if (!takeThread_.joinable()) {
    auto takes = std::make_shared<Takes>();
    takes->window = this;
    takeThread_ = takeThreadStarter_("takes", [takes, stop = takeStop_.get_token()] {
      for (;;) {
        std::optional<ResultLists::TakeSource> source;
        {
          std::unique_lock lock(takes->mutex);
          if (!takes->wake.wait(lock, stop, [&] { return takes->next.has_value(); })) return;
          source = std::exchange(takes->next, std::nullopt);
        }
        std::shared_ptr<ResultLists::Taken> taken;
        std::exception_ptr failure;
        try {
          taken = std::make_shared<ResultLists::Taken>(ResultLists::collect(*source, stop));
        } catch (...) {
          failure = std::current_exception();
        }
        // Its hold on the run goes before the window may.
        source.reset();
        std::unique_lock lock(takes->mutex);
        // While the run works, its next hand-over comes within an interval and picks the take up:
        // no wake of the window of its own. The take that ends the run's display, a failure, or
        // a take no hand-over came for in time is posted.
        if (!failure && !taken->batch.closed) {
          takes->made = taken;
          const auto pickUp = std::chrono::milliseconds(takePickUpMs_.load());
          if (takes->wake.wait_for(lock, stop, pickUp, [&] { return !takes->made; })) continue;
          taken = std::exchange(takes->made, nullptr);
          if (stop.stop_requested()) return;  // (the take is freed here, not by the window)
        }
        if (ResultsWindow* window = takes->window)
          platform::postCall(window, [window, taken, failure] { window->tookRows(taken, failure); });
      }
    });
    takes_ = std::move(takes);
  }
  {
    std::lock_guard lock(takes_->mutex);
    takes_->next = std::move(source);
  }
  takes_->wake.notify_one();
  taking_ = true;
}

void ResultsWindow::tookRows(const std::shared_ptr<ResultLists::Taken>& taken, const std::exception_ptr& failure) {
  taking_ = false;
  guarded("Analyse/RunChanged", [&] {
    if (failure) std::rethrow_exception(failure);
    // A walk takes the run's rows into its own lists; the lists of a new run refuse these.
    const std::optional<ResultLists::Batch> batch = walk_ ? std::nullopt : lists_.accept(std::move(*taken));
    // What the lists did not take (rows refused, a take's emptied blocks) may be millions of rows:
    // freed off this thread.
    platform::LetGo(std::make_shared<const ResultLists::Taken>(std::move(*taken)));
    if (batch) showTaken(*batch);
  });
  guarded("Analyse/RunChanged", [&] {
    if (takeAgain_ && run_ && !walk_) startTake();
  });
}

void ResultsWindow::showTaken(const ResultLists::Batch& batch) {
  errors_->appended(batch.errorsAdded);
  notes_->appended(batch.notesAdded);
  if (batch.headerMissing) {
    staticText1_->setText(uiText(65));
    fitStatusRow();
  }
  if (batch.closed) closingFinding(batch.cutShort);
  label8_->setVisible(run_->versionMismatch.load());
}

void ResultsWindow::closingFinding(bool stopped) {
  // The run has ended: a stop question still open has nothing left to stop.
  if (stopQuestion_) stopQuestion_->reject();
  const int errors = run_->errorCount.load();
  const auto notes = static_cast<long long>(lists_.rowCount(ResultListKind::Notes));
  // A run stopped before its end (by the program, or a task of it by its stop button) has not
  // completed: its status says so, and its counts are those of what it found.
  tabs_->setTabText(0, uiText(63) + " (" + QString::number(errors) + ")");
  label6_->setText(stopped ? uiText(305) : toQString(WithVars(Text(454), std::to_string(errors))));
  wheel_->hide();
  for (QWidget* w : {static_cast<QWidget*>(radio55_), static_cast<QWidget*>(radio551_),
                     static_cast<QWidget*>(addendumBox_), static_cast<QWidget*>(releaseMenu_)})
    w->setEnabled(true);
  tabs_->setTabText(1, uiText(385) + " (" + QString::number(notes) + ")");
  staticText1_->setText(stopped ? uiText(305) : toQString(WithVars(Text(62), std::to_string(notes))));
  fitStatusRow();
  dropRunSignals();
  errorsView_->scrollToTop();
}

// ---------------------------------------------------------------------------------------------
// Options

int ResultsWindow::releaseFromMenu() const { return releaseMenu_->currentIndex() == 2 ? 2 : 1; }

void ResultsWindow::radioButton1Action() {
  guarded("Analyse/RadioButton1/Action", [&] {
    radio55_->setChecked(true);
    by551_ = false;  // the run's start shows the 5.5 notice
    startNewAnalysis();
  });
}

void ResultsWindow::radioButton2Action() {
  guarded("Analyse/RadioButton2/Action", [&] {
    radio551_->setChecked(true);
    by551_ = true;
    startNewAnalysis();
  });
}

void ResultsWindow::checkBox1Action() {
  guarded("Analyse/CheckBox1/Action", [&] {
    addendum_ = addendumBox_->isChecked() ? releaseFromMenu() : 0;
    releaseMenu_->setVisible(addendumBox_->isChecked());
    radioButton2Action();
  });
}

void ResultsWindow::startFromHeader(const std::string& title, bool version55, bool addendum, int releaseRow,
                                    std::shared_ptr<const HeaderModel> header) {
  // The run that the option's action starts takes the header the caller read, not a scan of its own.
  startHeader_ = std::move(header);
  showTitle(title);
  releaseMenu_->setCurrentIndex(releaseRow >= 0 && releaseRow <= 2 ? releaseRow : 0);
  addendumBox_->setChecked(addendum);
  releaseMenu_->setVisible(addendum);
  addendum_ = addendum ? releaseFromMenu() : 0;
  if (version55)
    radioButton1Action();
  else
    radioButton2Action();
  startHeader_.reset();
}

void ResultsWindow::showTitle(const std::string& title) { setWindowTitle(shownTitle(toQString(title))); }

// ---------------------------------------------------------------------------------------------
// Rows and menus

void ResultsWindow::rowSelected(ResultListKind kind, std::size_t row) {
  if (DocumentCommands* document = openDocumentCommands())
    document->showLine(lists_.lineNumber(kind, row) - 1, false);
}

void ResultsWindow::showMenu(ResultListKind kind, const QPoint& at) {
  guarded(kind == ResultListKind::Errors ? "Analyse/AnalyseListbox/ConstructContextualMenu"
                                         : "Analyse/HinweiseListbox/ConstructContextualMenu",
          [&] {
            RowListView* view = viewOf(kind);
            std::optional<std::size_t> row;
            const QModelIndex current = view->currentIndex();
            if (current.isValid() && view->selectionModel()->isRowSelected(current.row(), {}))
              row = static_cast<std::size_t>(current.row());
            std::vector<ResultMenuItem> items = lists_.menu(kind, row);
            if (items.empty()) return;
            // The command runs later, when the rows may stand elsewhere (a sort that lands under
            // the open menu): it finds its row again by what the row shows.
            const ResultLists::RowKey opened = lists_.keyOf(kind, row);
            auto* menu = new QMenu(view);
            for (std::size_t i = 0; i < items.size(); ++i)
              menu->addAction(toQString(items[i].caption))->setData(static_cast<int>(i));
            // The command runs under its own location, after the menu has gone.
            popupMenu(menu, view->viewport()->mapToGlobal(at),
                      kind == ResultListKind::Errors ? "Analyse/AnalyseListbox/ContextualMenuAction"
                                                     : "Analyse/HinweiseListbox/ContextualMenuAction",
                      [this, kind, opened, items = std::move(items)](QAction* chosen) {
                        const auto index = static_cast<std::size_t>(chosen->data().toInt());
                        if (index < items.size()) menuAction(kind, opened, items[index]);
                      });
          });
}

LineEdits ResultsWindow::documentEdits(bool* linesChanged, std::function<bool()> goOn) {
  Document& doc = CurrentDocument();
  return LineEdits{doc.mutableLines(),
                   [&doc, linesChanged] {
                     doc.setChanged(true);
                     *linesChanged = true;
                   },
                   std::move(goOn)};
}

void ResultsWindow::rebuildMainTable() {
  if (DocumentCommands* document = openDocumentCommands()) document->rebuildTable();
}

void ResultsWindow::menuAction(ResultListKind kind, const ResultLists::RowKey& opened, const ResultMenuItem& item) {
  // The chosen item's caption is part of the location, so a report says which command failed.
  const std::string location = std::string(kind == ResultListKind::Errors ? "Analyse/AnalyseListbox"
                                                                          : "Analyse/HinweiseListbox") +
                               "/ContextualMenuAction; Hititem.Text='" + item.caption + "'";
  const ResultAction action = item.action;
  guarded(location.c_str(), [&] {
    ResultListModel* model = kind == ResultListKind::Errors ? errors_ : notes_;
    // The row the menu was opened on, where it stands now. The copy and the hiding of the
    // GEDCOM-L rows need no row: they take the list as it is.
    std::optional<std::size_t> row;
    const auto findRow = [&] {
      row = lists_.rowOf(kind, opened);
      if (row || !opened.finding) return true;
      hinweis(Text(kRowGoneNotice));
      return false;
    };
    if (action != ResultAction::Copy && action != ResultAction::HideGedcomLTags && !findRow()) return;
    // The main table is rebuilt after a repair only when a line changed: a repair that changed
    // nothing leaves the user's open records as they are.
    struct Rebuild {
      ResultsWindow* self;
      bool armed = false;
      bool linesChanged = false;
      ~Rebuild() {
        if (armed && linesChanged) self->rebuildMainTable();
      }
    } rebuild{this};
    switch (action) {
      case ResultAction::Copy:
        startCopy(kind, location);
        break;
      case ResultAction::Jump:
        if (row)
          if (DocumentCommands* document = openDocumentCommands())
            document->showLine(lists_.lineNumber(kind, *row) - 1, true);
        break;
      case ResultAction::RepairDate:
      case ResultAction::RepairAge: {
        if (!row || !mayWriteDocument()) break;
        rebuild.armed = true;
        LineEdits edits = documentEdits(&rebuild.linesChanged);
        const ResultLists::Outcome outcome = action == ResultAction::RepairDate
                                                 ? lists_.repairDate(*row, edits)
                                                 : lists_.repairAge(*row, edits, run_ ? run_->Config().CheckAddendum : 0);
        // The row changes in place, so the list keeps its selection and current row. A refusal
        // beeps; a failure has been reported by the repair.
        if (outcome == ResultLists::Outcome::Done) {
          model->rowChanged(*row);
          rowsRewritten(kind);
        } else if (outcome != ResultLists::Outcome::Failed)
          soundBeep();
        break;
      }
      case ResultAction::RepairAllDates:
      case ResultAction::RepairAllAges: {
        if (CurrentDocument().jobRunning()) {
          soundBeep();
          break;
        }
        const bool dates = action == ResultAction::RepairAllDates;
        const auto installed = services();
        const QPointer<ResultsWindow> self(this);
        const bool confirmed =
            installed->confirmAll && installed->confirmAll(Text(dates ? 76 : 504), Text(dates ? 77 : 505));
        // The question runs its own loop: a window closed meanwhile starts nothing, and lists
        // replaced meanwhile are not the ones the question was about.
        if (!confirmed || !self || !isOpen() || !findRow()) break;
        startWalk(action, location);
        break;
      }
      case ResultAction::RemoveBlanks: {
        if (!row || !mayWriteDocument()) break;
        const long long line = lists_.lineNumber(kind, *row);
        LineEdits edits = documentEdits(&rebuild.linesChanged);
        if (lists_.removeTrailingBlanks(*row, edits) == ResultLists::Outcome::Done) {
          model->refresh();
          // Select the line in the main table, which shows its new text.
          if (DocumentCommands* document = openDocumentCommands()) document->showLine(line - 1, false);
        }
        break;
      }
      case ResultAction::RemoveAllBlanks:
        startWalk(action, location);
        break;
      case ResultAction::HideTag:
        if (row) lists_.hideTag(lists_.rowTag(*row));
        model->refresh();
        break;
      case ResultAction::RemoveTagLines: {
        if (!row) break;
        // Removed lines move every line after them, while the running analysis goes on naming
        // lines by their numbers in the lines it started with.
        if (running()) {
          soundBeep();
          break;
        }
        if (!mayWriteDocument()) break;
        const std::string tag = lists_.rowTag(*row);
        rebuild.armed = true;
        LineEdits edits = documentEdits(&rebuild.linesChanged);
        lists_.removeTagLines(tag, edits);
        errors_->refresh();
        notes_->refresh();
        break;
      }
      case ResultAction::HideGedcomLTags:
        lists_.hideGedcomLTags();
        model->refresh();
        break;
    }
  });
}

void ResultsWindow::startWalk(ResultAction action, std::string location) {
  Document& doc = CurrentDocument();
  auto walk = std::make_shared<Walk>();
  walk->location = std::move(location);
  std::unique_ptr<DocumentJob> documentJob = DocumentJob::begin(doc, walk->location.c_str());
  if (!documentJob) {
    soundBeep();
    return;
  }
  walk->action = action;
  walk->checkAddendum = run_ ? run_->Config().CheckAddendum : 0;
  // The walk's lists replace the window's at its end: a sort still being made would be lost, so
  // it is made again from them then.
  if (sortJob_) sortAfterWalk_ = sorting_;
  sortJob_.reset();
  // A running analysis goes on over its own snapshot (the walk moves no line); "all" is every row
  // of the kind that the run reports, so the walk takes the rows it records until its end. The
  // person index of the old lines ends.
  stopPersonIndex();
  walk->lists = lists_;
  walk->lines = doc.lines();
  walk->startedFrom = walk->lines;
  walk->followsRun = run_ && signals_ && !lists_.closed();
  walk_ = walk;
  walkJob_ = std::move(documentJob);
  walkJob_->stopOnEscape({this});
  closeAfterWalk_ = false;
  // The lists stay as the walk found them until it ends: no sorting, editing or menus meanwhile.
  tabs_->setEnabled(false);
  walkJob_->runOnWorker(
      [walk](std::stop_token stop) {
        LineEdits edits{walk->lines, [&walk] { walk->linesChanged = true; },
                        [stop] { return !stop.stop_requested(); }};
        for (std::size_t from = 0;;) {
          switch (walk->action) {
            case ResultAction::RepairAllDates: walk->lists.repairAllDates(edits, from); break;
            case ResultAction::RepairAllAges: walk->lists.repairAllAges(edits, walk->checkAddendum, from); break;
            default: walk->lists.removeAllTrailingBlanks(edits, from); break;
          }
          from = walk->lists.rowCount(ResultListKind::Errors);
          if (!walk->followsRun || walk->lists.closed() || stop.stop_requested()) break;
          // Read before the take: a change signalled after it is not missed.
          const unsigned seen = walk->signalledSoFar();
          if (!walk->takeFromRun()) walk->waitForRun(seen, stop);
        }
        return true;
      },
      [this](bool) { finishWalk(); });
}

void ResultsWindow::finishWalk() {
  const std::shared_ptr<Walk> walk = std::exchange(walk_, nullptr);
  const std::unique_ptr<DocumentJob> documentJob = std::move(walkJob_);
  if (!walk || !documentJob) return;
  Document& doc = CurrentDocument();
  bool applied = false;
  bool listsBack = false;
  documentJob->finish([&] {
    guarded(walk->location.c_str(), [&] {
      // The rows walked so far and their lines, in one step; rows not reached stay as they were.
      // Nothing is applied to a document whose lines changed meanwhile.
      if (!doc.lines().sharesDataWith(walk->startedFrom)) return;
      if (walk->linesChanged) {
        doc.mutableLines() = std::move(walk->lines);
        doc.setChanged(true);
        applied = true;
      }
      lists_.clear();  // the rows it replaces are freed off this thread
      lists_ = std::move(walk->lists);
      listsBack = true;
    });
    tabs_->setEnabled(true);
    errors_->refresh();
    notes_->refresh();
  });
  // What the walk took of the run shows as if the window had taken it (the rows are there
  // already); what the run records from now on comes as usual.
  if (listsBack)
    guarded("Analyse/RunChanged", [&] {
      ResultLists::Batch ended = walk->taken;
      ended.errorsAdded = ended.notesAdded = 0;
      if (run_) showTaken(ended);
    });
  showRunChanges(0);
  if (applied) rebuildMainTable();
  const std::optional<Sorting> sort = std::exchange(sortAfterWalk_, std::nullopt);
  if (closeAfterWalk_) {
    closeByCode();
    return;
  }
  // Corrected rows read anew in the result and comment columns; removed rows leave the order.
  if (listsBack && walk->action != ResultAction::RemoveAllBlanks) rowsRewritten(ResultListKind::Errors, !sort);
  if (sort) guarded(sortLocation(sort->kind), [&] { startSort(*sort); });
}

bool ResultsWindow::walkWaitsForRun() const { return walk_ && walk_->waitsForRun(); }

// ---------------------------------------------------------------------------------------------
// Copies and sorts, made on a worker from a copy of the lists: the run goes on recording, and the
// user may repair, edit and scroll meanwhile.

void ResultsWindow::startCopy(ResultListKind kind, const std::string& location) {
  copy_.start(location, [lists = std::make_shared<const ResultLists>(lists_), kind,
                         title = CopyTitleLine()](std::stop_token stop) { return lists->copyPieces(kind, title, stop); });
}

void ResultsWindow::sortByColumn(ResultListKind kind, int column) {
  guarded(sortLocation(kind), [&] {
    // The heading has turned its mark before it tells the click: the mark goes on showing the
    // rows' order until the new one lands.
    showSortMark(kind);
    // A click on the heading the list is (or is being) sorted by ascending turns the order round.
    const std::optional<Sorting> last = sortJob_ && sorting_.kind == kind ? sorting_ : sorted_[static_cast<int>(kind)];
    startSort(Sorting{kind, column, !(last && last->column == column && last->ascending)});
  });
}

void ResultsWindow::showSortMark(ResultListKind kind) {
  QHeaderView* header = viewOf(kind)->columnHeader();
  const std::optional<Sorting>& sorted = sorted_[static_cast<int>(kind)];
  header->setSortIndicatorShown(sorted.has_value());
  if (sorted) header->setSortIndicator(sorted->column, sorted->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ResultsWindow::rowsRewritten(ResultListKind kind, bool sortAgain) {
  std::optional<Sorting>& sorted = sorted_[static_cast<int>(kind)];
  if (!sorted || (sorted->column != kResultColumn && sorted->column != kCommentColumn)) return;
  const Sorting sorting = *std::exchange(sorted, std::nullopt);
  showSortMark(kind);
  // A sort of this list being made finds the rows changed at its end and is made again then; one
  // of the other list is left to end.
  if (!sortAgain || sortJob_) return;
  guarded(sortLocation(kind), [&] { startSort(sorting); });
}

void ResultsWindow::startSort(const Sorting& sorting) {
  sortJob_.reset();  // a sort still being made gives way to the new one
  sorting_ = sorting;
  auto lists = std::make_shared<const ResultLists>(lists_);
  auto sorted = std::make_shared<ResultLists::Sorted>();
  sortJob_ = DocumentJob::beside(CurrentDocument(), sortLocation(sorting.kind));
  sortJob_->stopOnEscape({this});
  sortJob_->runOnWorker(
      [lists, sorted, sorting](std::stop_token stop) {
        auto made = lists->sortedRows(sorting.kind, sorting.column, sorting.ascending, stop);
        if (made) *sorted = std::move(*made);
        return made.has_value();
      },
      [this, lists, sorted, sorting](bool made) {
        const std::unique_ptr<DocumentJob> job = std::move(sortJob_);
        bool again = false;
        job->finish([&] {
          if (!made || job->stopRequested()) return;
          // Rows the run added meanwhile come after the sorted ones, as after a sort before them;
          // rows repaired, edited or hidden meanwhile are sorted again as they are now.
          if (!lists_.startsWith(*lists, sorting.kind)) {
            again = true;
            return;
          }
          (sorting.kind == ResultListKind::Errors ? errors_ : notes_)->applySorted(std::move(*sorted));
          sorted_[static_cast<int>(sorting.kind)] = sorting;
          showSortMark(sorting.kind);
        });
        if (again) guarded(sortLocation(sorting.kind), [&] { startSort(sorting); });
      });
}

void ResultsWindow::stopWalk() {
  if (walkJob_) walkJob_->requestStop();
}

bool ResultsWindow::keyPressed(QKeyEvent* event) {
  // The job has seen the key already (its Escape stop looks at every key of this window).
  return (walk_ || copy_.running() || sortJob_) && event->key() == Qt::Key_Escape;
}

// ---------------------------------------------------------------------------------------------
// Closing

bool ResultsWindow::askStopRun() {
  QMessageBox box(modalParent(this));
  box.setIcon(QMessageBox::Question);
  box.setTextFormat(Qt::PlainText);
  box.setText(uiText(85));
  QPushButton* stop = box.addButton(uiText(83), QMessageBox::AcceptRole);
  QPushButton* cont = box.addButton(uiText(84), QMessageBox::RejectRole);
  box.setDefaultButton(stop);
  box.setEscapeButton(cont);
  stopQuestion_ = &box;
  box.exec();
  return box.clickedButton() != cont;
}

void ResultsWindow::closeByCode() {
  closingByCode_ = true;
  close();
}

bool ResultsWindow::mayClose(bool byUser) {
  // A walk over all rows writes into this window's lists: it stops, and its end closes the window.
  if (walk_ && !QCoreApplication::closingDown()) {
    closeAfterWalk_ = true;
    stopWalk();
    return false;
  }
  // Only the user's own close (close box, Escape, Ctrl+W) asks; a close by code stops the run.
  if (!byUser || closingByCode_ || QCoreApplication::closingDown() || !running()) return true;
  // The question is asked only while the run runs: an answer that comes after its end (the
  // question closes then) changes nothing. Its loop may have deleted the window.
  const QPointer<ResultsWindow> self(this);
  const bool stop = askStopRun();
  return self && stop && running();
}

void ResultsWindow::closing() {
  if (run_) run_->Stop();
  copy_.stop();
  sortJob_.reset();
  dropRunSignals();
}

// ---------------------------------------------------------------------------------------------

void closeResultsWindow() {
  if (ResultsWindow* window = SingleWindow<ResultsWindow>::ifOpen()) window->closeByCode();
}

void stopResultsRun() {
  ResultsWindow* window = SingleWindow<ResultsWindow>::existing();
  if (window && window->run()) window->run()->Stop();
}

}  // namespace vnt::ui
