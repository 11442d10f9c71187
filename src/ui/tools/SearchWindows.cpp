#include "ui/tools/SearchWindows.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QAbstractListModel>
#include <QColor>
#include <QMouseEvent>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "core/Notices.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"
#include "tools/LineRows.h"
#include "tools/PatternColours.h"
#include "tools/SearchReplace.h"
#include "ui/jobs/CopyJob.h"
#include "ui/jobs/DocumentCommands.h"
#include "ui/jobs/DocumentJob.h"
#include "ui/tools/LineSearch.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/CopyCommand.h"
#include "ui/platform/Guard.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/TypeToFind.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/UiText.h"
#include "ui/tools/PatternField.h"

namespace vnt::ui {

tools::ReplaceBounds& ReplaceAllTestSeam::bounds() {
  static tools::ReplaceBounds current;
  return current;
}

namespace {
constexpr const char* kShowAllLocation = "Suchfenster/Pushbutton2/Action";
constexpr const char* kReplaceLocation = "Suchfenster/Ersetze";
}  // namespace

// Rows of lines of a line table snapshot: all of them, or those at the given indexes.
class SearchLinesModel : public QAbstractListModel {
 public:
  explicit SearchLinesModel(QObject* parent) : QAbstractListModel(parent) {}

  // Takes rows made elsewhere (on the search's worker) in one step. The old ones may hold the last
  // copy of a line table that a replace-all replaced: they go on the let-go thread.
  void reset(std::shared_ptr<const tools::LineRows> rows) {
    beginResetModel();
    rows.swap(rows_);
    endResetModel();
    platform::LetGo(std::move(rows));
  }
  bool shaded = false;  // the hit list's alternating row colours

  // The rows as they are now, for a copy that reads them on a worker.
  std::shared_ptr<const tools::LineRows> rows() const { return rows_; }
  // The line index a row stands for (column 1 of the hit list); 0 for the no-hit row.
  LineIndex lineOf(int row) const { return row >= 0 ? rows_->lineOf(static_cast<std::size_t>(row)) : 0; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_->rowCount());
  }

  // The first row of [first, end) whose text starts with `prefix`, read from the lines themselves;
  // -1 for none.
  int findRow(const TypedPrefix& prefix, int first, int end) const {
    end = std::min(end, rowCount());
    for (int row = std::max(first, 0); row < end; ++row)
      if (prefix.starts(rows_->text(static_cast<std::size_t>(row)))) return row;
    return -1;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    return guardedOr("ZeigeAlle/Listbox1/Data", QVariant(), [&]() -> QVariant {
      if (!index.isValid()) return {};
      if (role == Qt::BackgroundRole && shaded)
        return index.row() % 2 == 0 ? QColor(210, 255, 243) : QColor(210, 237, 245);
      // The row's whole line, and what the row paints of it.
      if (role == Qt::DisplayRole) return toQString(rows_->text(static_cast<std::size_t>(index.row())));
      if (role == ShownTextRole) return shownText(rows_->text(static_cast<std::size_t>(index.row())));
      return {};
    });
  }

 private:
  std::shared_ptr<const tools::LineRows> rows_ = std::make_shared<const tools::LineRows>();
};

// A list of lines, one row each, that reads like a text: it takes the keys when the mouse enters
// it, and its selected rows (several at once) are copied with the copy key or its context menu.
// Its type-to-find compares the lines of its rows (SearchLinesModel::findRow), not the model's
// texts of every row, and its copy reads the lines of the selected ranges of rows on a worker.
// It scrolls by pixels.
class LineListView : public RowListView, public CopySource {
 public:
  explicit LineListView(QWidget* parent) : RowListView(parent) {
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new ShownTextDelegate(this));
  }
  void setLines(const SearchLinesModel* lines) {
    lines_ = lines;
    typeToFind_.forget();
    if (lines) typeToFind_.watch(lines);
  }

  void keyboardSearch(const QString& search) override {
    guarded(location("KeyDown"), [&] {
      const QModelIndex current = currentIndex();
      const int row = typeToFind_.search(search, current.isValid() ? current.row() : -1, model()->rowCount(), 0,
                                         [this](const TypedPrefix& prefix, int, int first, int end) {
                                           return lines_ ? lines_->findRow(prefix, first, end) : -1;
                                         });
      if (row >= 0) setCurrentIndex(model()->index(row, 0));
    });
  }

  // The copy (the copy key, the context menu's, the Edit menu's): the selected rows' texts, top to
  // bottom, one line each, made on the copy job's worker.
  void copySelection() override {
    if (!lines_ || !selectionModel()->hasSelection()) return;
    std::vector<tools::RowSpan> spans;
    for (const QItemSelectionRange& range : selectionModel()->selection())
      spans.push_back({static_cast<std::size_t>(range.top()), static_cast<std::size_t>(range.bottom())});
    copy_.start(location("Copy"), [rows = lines_->rows(), spans = std::move(spans)](std::stop_token stop) {
      return tools::CopyRowsPieces(*rows, spans, platform::LineEnd(), stop);
    });
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      event->accept();
      guarded(location("KeyDown"), [&] { copySelection(); });
      return;
    }
    RowListView::keyPressEvent(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    event->accept();
    guarded(location("ConstructContextualMenu"), [&] {
      auto* menu = new QMenu(this);
      // The toolkit's own caption of a text area's copy item, in the interface language.
      QAction* copyItem = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
      copyItem->setShortcut(QKeySequence::Copy);
      copyItem->setEnabled(selectionModel()->hasSelection());
      popupMenu(menu, event->globalPos(), location("ContextualMenuAction"), [this, copyItem](QAction* chosen) {
        if (chosen == copyItem) copySelection();
      });
    });
  }
  void enterEvent(QEnterEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    RowListView::enterEvent(event);
  }

 private:
  std::string location(const char* handler) const { return "ZeigeAlle/" + objectName().toStdString() + "/" + handler; }

  const SearchLinesModel* lines_ = nullptr;
  TypeToFind typeToFind_;
  CopyJob copy_{this};
};

HitListWindow::HitListWindow() : ToolWindow({"ZeigeAlle", kSlotSearchHits}) {
  setObjectName("ZeigeAlle");
  setWindowTitle(QStringLiteral("Varnolt - Fundstellen"));
  setMinimumSize(600, 250);
  count_ = new QLabel(uiText(57), this);
  count_->setObjectName("AnzahlFundstellen");
  count_->setTextFormat(Qt::PlainText);
  count_->setEnabled(false);
  auto* hits = new LineListView(this);
  hits_ = hits;
  hits_->setObjectName("FundstellenListBox");
  hitsModel_ = new SearchLinesModel(hits_);
  hitsModel_->shaded = true;
  hits->setModel(hitsModel_);
  hits->setLines(hitsModel_);
  auto* text = new LineListView(this);
  text_ = text;
  text_->setObjectName("TextArea1");
  textModel_ = new SearchLinesModel(text_);
  text->setModel(textModel_);
  text->setLines(textModel_);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(hits_);
  splitter->addWidget(text_);
  splitter->setChildrenCollapsible(false);
  hits_->setMinimumHeight(151);
  text_->setMinimumHeight(101);
  splitter->setSizes({200, 269});
  // A taller window gives its height to the list; the text area keeps its own.
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 11, 18, 20);
  layout->addWidget(count_);
  layout->addWidget(splitter, 1);
  connectGuarded(hits_->selectionModel(), &QItemSelectionModel::selectionChanged, this, "ZeigeAlle/Listbox1/Change",
                 [this] { scrollToHit(); });
  resize(800, 560);
  opened();
}

void HitListWindow::fill(std::shared_ptr<const tools::LineRows> hits, std::shared_ptr<const tools::LineRows> text) {
  const bool none = hits->noHitRow() || hits->rowCount() == 0;
  hits_->setContentWidth(rowWidthFor(hits->widestAdvance(), hits_));
  hitsModel_->reset(std::move(hits));
  if (none) {
    count_->setText(uiText(58));
    return;
  }
  count_->setText(QString::fromStdString(tools::HitCountLabel(static_cast<std::size_t>(hitsModel_->rowCount()))));
  text_->setContentWidth(rowWidthFor(text->widestAdvance(), text_));
  textModel_->reset(std::move(text));
  hits_->setCurrentIndex(hitsModel_->index(0));
}

PendingAdvances HitListWindow::rowAdvances() const { return ui::rowAdvances(hits_->font()); }
void HitListWindow::closing() {
  // A listing that would fill this window ends with it, however it is closed.
  if (DocumentCommands* document = openDocumentCommands()) document->stopSearch(this);
}

void HitListWindow::clearHits() {
  hitsModel_->reset(std::make_shared<const tools::LineRows>());
  hits_->setContentWidth(0);
  count_->setText(uiText(57));  // as at the start: no count of an earlier listing over an empty list
}

void HitListWindow::scrollToHit() {
  // The top of the selection's ranges: a selection of a million rows is a few ranges.
  const QItemSelection selected = hits_->selectionModel()->selection();
  if (selected.isEmpty()) return;
  int first = selected.front().top();
  for (const QItemSelectionRange& range : selected) first = std::min(first, range.top());
  const LineIndex line = std::max(0, hitsModel_->lineOf(first));
  if (line < text_->model()->rowCount())
    text_->scrollTo(text_->model()->index(line, 0), QAbstractItemView::PositionAtTop);
}

// A label that acts on a click: the RegEx badge, which shows the help window.
class SearchBadge : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    guarded("Suchfenster/RoundRectangle1/MouseUp", [&] {
      if (rect().contains(event->position().toPoint())) SingleWindow<RegexHelpWindow>::show();
    });
  }
};

SearchWindow::SearchWindow()
    : ToolWindow({"Suchfenster", kSlotSearch, true, &SuchfensterOffen},
                 Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setObjectName("Suchfenster");
  setFixedSize(510, 157);
  regex = new QCheckBox(uiText(207), this);
  regex->setObjectName("CheckBox1");
  // The option takes the width its caption needs in the language; "A=a" moves along.
  const int regexWidth = std::max(224, regex->sizeHint().width());
  regex->setGeometry(20, 15, regexWidth, 20);
  ignoreCase = new QCheckBox(QStringLiteral("A=a"), this);
  ignoreCase->setObjectName("CheckBox2");
  ignoreCase->setGeometry(256 + regexWidth - 224, 14, 60, 22);
  ignoreCase->setChecked(true);
  auto* searchLabel = new QLabel(uiText(209), this);
  searchLabel->setGeometry(20, 49, 83, 20);
  field = new PatternField(this);
  field->setObjectName("TextField1");
  field->setGeometry(115, 48, 375, 22);
  auto* replaceLabel = new QLabel(uiText(220), this);
  replaceLabel->setGeometry(20, 82, 83, 20);
  replacement = new PasteField(this);
  replacement->setObjectName("TextField2");
  replacement->setGeometry(115, 80, 375, 22);
  auto* help = new QPushButton(uiText(386), this);
  help->setObjectName("PushButton3");
  help->setGeometry(20, 119, 80, 20);
  badge_ = new SearchBadge(uiText(222), this);
  badge_->setObjectName("RoundRectangle1");
  badge_->setGeometry(20, 116, 80, 26);
  badge_->setAlignment(Qt::AlignCenter);
  badge_->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,0,0); background: rgb(255,255,0); "
                                       "border: 3px solid rgb(220,220,0); border-radius: 8px; }"));
  badge_->hide();
  auto* replaceAllButton = new QPushButton(uiText(221), this);
  replaceAllButton->setObjectName("PushButton4");
  replaceAllButton->setGeometry(146, 116, 120, 22);
  auto* showAll = new QPushButton(uiText(184), this);
  showAll->setObjectName("PushButton2");
  showAll->setGeometry(278, 116, 100, 22);
  button = new QPushButton(uiText(19), this);
  button->setObjectName("PushButton1");
  button->setGeometry(390, 116, 100, 22);
  button->setDefault(true);
  setTabOrder(field, replacement);
  setTabOrder(replacement, button);
  setTabOrder(button, regex);
  setTabOrder(regex, ignoreCase);
  setTabOrder(ignoreCase, showAll);
  setTabOrder(showAll, help);
  setTabOrder(help, replaceAllButton);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  connectGuarded(field, &QLineEdit::textChanged, this, "Suchfenster/TextField1/TextChange", [this] { textChanged(); });
  connect(field, &QLineEdit::returnPressed, button, &QPushButton::click);
  connect(replacement, &QLineEdit::returnPressed, button, &QPushButton::click);
  connectGuarded(button, &QPushButton::clicked, this, "Suchfenster/Pushbutton1/Action", [this] { searchStep(); });
  connectGuarded(showAll, &QPushButton::clicked, this, kShowAllLocation, [this] { showAllHits(); });
  connectGuarded(replaceAllButton, &QPushButton::clicked, this, kReplaceLocation, [this] { replaceAll(); });
  connectGuarded(help, &QPushButton::clicked, this, "Suchfenster/Hilfe/Action",
                 [] { SingleWindow<RegexHelpWindow>::show(); });

  if (DocumentCommands* document = openDocumentCommands()) {
    regex->setChecked(document->regexSearch());
    field->setText(QString::fromStdString(document->searchTerm()));
  }
  textChanged();
  field->selectAll();
  field->setFocus();
  setWindowTitle(uiText(223));
  opened();
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
  // The closing keys close the window from every control in it.
  if (event->type() == QEvent::KeyPress &&
      guardedOr("Suchfenster/KeyDown", false, [&] { return handleClosingKey(static_cast<QKeyEvent*>(event)); }))
    return true;
  return QWidget::eventFilter(watched, event);
}

void SearchWindow::closing() {
  if (DocumentCommands* document = openDocumentCommands()) {
    document->setRegexSearch(regex->isChecked());
    // A listing or replacement started here ends with its window, unshown.
    document->stopSearch(this);
  }
}

tools::SearchOptions SearchWindow::options() const {
  return {field->text().toStdString(), regex->isChecked(), ignoreCase->isChecked()};
}

void SearchWindow::rememberTerm() {
  if (DocumentCommands* document = openDocumentCommands()) document->setSearchTerm(field->text().toStdString());
}

void SearchWindow::textChanged() {
  if (DocumentCommands* document = openDocumentCommands()) document->setFindPosition(0);
  button->setText(uiText(19));
  if (!regex->isChecked()) return;
  const std::u16string text = field->text().toStdU16String();
  const bool special = tools::HasPatternCharacters(text);
  badge_->setVisible(special);
  field->setColours(tools::PatternColours(text), special);
}

void SearchWindow::searchStep() {
  if (field->text().isEmpty()) {
    hinweis(Text(55));
    return;
  }
  DocumentCommands* document = openDocumentCommands();
  if (!document) return;
  if (refusedDuringJob(*document)) return;
  rememberTerm();
  button->setText(uiText(20));
  document->findNext(this);
}

bool SearchWindow::refusedDuringJob(DocumentCommands& document) {
  // A load, a table build or another search owns the line table until it ends: refused before
  // anything changes.
  if (!document.jobRunning()) return false;
  soundBeep();
  return true;
}

void SearchWindow::showAllHits() {
  if (DocumentCommands* document = openDocumentCommands(); document && refusedDuringJob(*document)) return;
  HitListWindow* list = SingleWindow<HitListWindow>::get();
  list->show();
  list->raise();
  const tools::SearchOptions search = options();
  if (search.search.empty()) {
    hinweis(Text(55));
    return;
  }
  DocumentCommands* document = openDocumentCommands();
  if (!document) return;
  rememberTerm();
  // The listing reads a snapshot of the lines: later edits leave the list alone. Its rows are made
  // on the search's worker; the window takes them whole.
  const bool started = document->startSearch(
      this, kShowAllLocation,
      [this, search, noHit = uiText(58).toStdString(), advances = list->rowAdvances()](
          const LineTable& lines, std::stop_token stop) -> DocumentCommands::SearchOutcome {
        auto hits = std::make_shared<tools::HitList>(tools::ListHits(lines, search, tools::kSearchWorkLimit, stop));
        if (hits->status == tools::HitList::Status::Stopped) return {};
        // Each list's widest row is found here, so that the window never visits the rows for it.
        auto hitRows = std::make_shared<tools::LineRows>(tools::LineRows::Hits(lines, std::move(hits->lines), noHit));
        auto textRows = std::make_shared<tools::LineRows>(tools::LineRows::AllLines(lines));
        // The text area shows only with hits.
        const bool textShown = hits->status != tools::HitList::Status::BadPattern && !hitRows->noHitRow() &&
                               hitRows->rowCount() > 0;
        const CharAdvances& measure = *advances.get();
        if (!hitRows->measureWidest(measure, stop) || (textShown && !textRows->measureWidest(measure, stop)))
          return {};
        std::shared_ptr<const tools::LineRows> rows = std::move(hitRows);
        std::shared_ptr<const tools::LineRows> text = std::move(textRows);
        return [this, hits, rows, text] { guarded(kShowAllLocation, [&] { showListing(*hits, rows, text); }); };
      },
      list);
  if (started) list->clearHits();
}

void SearchWindow::showListing(const tools::HitList& hits, std::shared_ptr<const tools::LineRows> rows,
                               std::shared_ptr<const tools::LineRows> text) {
  HitListWindow* list = SingleWindow<HitListWindow>::get();
  list->show();
  if (hits.status == tools::HitList::Status::BadPattern) {
    list->clearHits();
    showPatternErrorBox(this, tools::PatternError(hits.error, hits.tooComplex));
    return;
  }
  list->fill(std::move(rows), std::move(text));
  close();
}

void SearchWindow::replaceAll() {
  DocumentCommands* document = openDocumentCommands();
  if (!document || refusedDuringJob(*document)) return;
  if (!field->text().isEmpty()) rememberTerm();
  const tools::SearchOptions search = options();
  // A pasted line break or NUL stays in the field; as in the cell editor, a line break becomes a
  // blank and a NUL goes.
  const std::string with = TypedLineText(replacement->text().toStdString());
  document->startSearch(
      this, kReplaceLocation,
      [this, search, with](const LineTable& lines, std::stop_token stop) -> DocumentCommands::SearchOutcome {
        const tools::ReplaceBounds& bounds = ReplaceAllTestSeam::bounds();
        auto plan = std::make_shared<tools::ReplaceResult>(
            tools::PlanReplaceAll(lines, search, with, tools::kSearchWorkLimit, stop, bounds));
        if (plan->stopped) return {};  // Escape: nothing is replaced, nothing said
        // The changed lines are written here, into a copy of the snapshot, while the job holds the
        // document: the GUI thread only takes the whole table.
        std::optional<LineTable> written = tools::WrittenCopy(lines, *plan, stop, bounds);
        if (!written) return {};
        auto table = std::make_shared<LineTable>(std::move(*written));
        return [this, plan, table] { guarded(kReplaceLocation, [&] { writeReplacements(*plan, *table); }); };
      });
}

void SearchWindow::writeReplacements(const tools::ReplaceResult& plan, LineTable& written) {
  Document& document = CurrentDocument();
  const std::size_t changed = plan.changedLines;
  if (changed > 0) {
    // The person index and the person windows show the lines as they were: they end first. A
    // running analysis goes on over its own snapshot; replacing text moves no line.
    stopPersonIndex();
    closePersonWindows();
    std::swap(document.mutableLines(), written);
    // The old lines go on the let-go thread: after a few replace-alls freeing them takes long.
    platform::LetGo(std::make_shared<const LineTable>(std::exchange(written, LineTable())));
    document.setChanged(true);
  }
  for (const std::string& notice : plan.notices) hinweis(notice);
  // The replacement is written while its job still holds the document; the table is built after.
  if (changed > 0)
    DocumentJob::whenFree(qApp, [] {
      if (DocumentCommands* commands = openDocumentCommands()) commands->rebuildTable();
    });
}

std::optional<SearchWindowState> searchWindowState() {
  SearchWindow* window = SingleWindow<SearchWindow>::ifOpen();
  if (!window) return std::nullopt;
  return SearchWindowState{window->field->text().toStdString(), window->regex->isChecked(),
                           window->ignoreCase->isChecked()};
}

void setSearchButtonCaption(int textNumber) {
  if (SearchWindow* window = SingleWindow<SearchWindow>::ifOpen()) window->button->setText(uiText(textNumber));
}

}  // namespace vnt::ui
