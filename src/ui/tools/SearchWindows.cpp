// The search window (Suchfenster) and the hit-list window (ZeigeAlle).
#include <algorithm>
#include <functional>

#include <QAbstractListModel>
#include <QColor>
#include <QMouseEvent>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/platform/Guard.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "tools/PatternColours.h"
#include "tools/SearchReplace.h"
#include "ui/main/LineSearch.h"
#include "ui/main/MainWindow.h"
#include "ui/main/WindowLinks.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/tools/PatternField.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"
#include "ui/platform/UiPlatform.h"

namespace vnt::ui {

namespace {

QString T(int n) { return QString::fromStdString(Text(n)); }

// The wait cursor for one long step; it goes when the step ends, also by an exception.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { end(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void end() {
    if (on_) QApplication::restoreOverrideCursor();
    on_ = false;
  }

 private:
  bool on_ = true;
};

QString FromLine(std::string_view line) { return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())); }

// Rows of lines of a line table snapshot: all of them, or those at the given indexes.
class LinesModel : public QAbstractListModel {
 public:
  explicit LinesModel(QObject* parent) : QAbstractListModel(parent) {}

  void reset(LineTable lines, std::vector<LineIndex> rows, bool allLines, QString emptyRow = {}) {
    beginResetModel();
    lines_ = std::move(lines);
    rows_ = std::move(rows);
    all_ = allLines;
    emptyRow_ = std::move(emptyRow);
    endResetModel();
  }
  bool shaded = false;  // the hit list's alternating row colours

  // The line index a row stands for (column 1 of the hit list); 0 for the no-hit row.
  LineIndex lineOf(int row) const {
    if (all_) return row;
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? rows_[static_cast<std::size_t>(row)] : 0;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid()) return 0;
    if (all_) return static_cast<int>(lines_.size());
    return rows_.empty() && !emptyRow_.isEmpty() ? 1 : static_cast<int>(rows_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::BackgroundRole && shaded)
      return index.row() % 2 == 0 ? QColor(210, 255, 243) : QColor(210, 237, 245);
    if (role != Qt::DisplayRole) return {};
    if (!all_ && rows_.empty()) return emptyRow_;
    const auto line = static_cast<std::size_t>(lineOf(index.row()));
    return line < lines_.size() ? FromLine(lines_[line]) : QVariant();
  }

 private:
  LineTable lines_;
  std::vector<LineIndex> rows_;
  bool all_ = false;
  QString emptyRow_;
};

// ZeigeAlle: the count label, the hits, and the line table below them.
class HitListWindow : public QWidget {
 public:
  HitListWindow() {
    setObjectName("ZeigeAlle");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Varnolt - Fundstellen"));
    setMinimumSize(600, 250);
    count_ = new QLabel(T(57), this);
    count_->setObjectName("AnzahlFundstellen");
    count_->setTextFormat(Qt::PlainText);
    count_->setEnabled(false);
    hits_ = new QListView(this);
    hits_->setObjectName("FundstellenListBox");
    hitsModel_ = new LinesModel(hits_);
    hitsModel_->shaded = true;
    hits_->setModel(hitsModel_);
    hits_->setUniformItemSizes(true);
    hits_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    hits_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    text_ = new QListView(this);
    text_->setObjectName("TextArea1");
    textModel_ = new LinesModel(text_);
    text_->setModel(textModel_);
    text_->setUniformItemSizes(true);
    text_->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    FensterpositionSetzen(this, kSlotSearchHits);
  }

  // Shows the hits of `lines` (a snapshot of the line table) and the table beneath them.
  void fill(const LineTable& lines, std::vector<LineIndex> hits) {
    const bool none = hits.empty();
    hitsModel_->reset(lines, std::move(hits), false, T(58));
    if (none) {
      count_->setText(T(58));
      return;
    }
    count_->setText(QString::fromStdString(tools::HitCountLabel(static_cast<std::size_t>(hitsModel_->rowCount()))));
    textModel_->reset(lines, {}, true);
    hits_->setCurrentIndex(hitsModel_->index(0));
  }
  void clearHits() { hitsModel_->reset({}, {}, false); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (IsClosingKey(event)) close();
    else QWidget::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    FensterpositionSpeichern(this, kSlotSearchHits);
    event->accept();
  }

 private:
  // The first selected hit's line goes to the top of the text area.
  void scrollToHit() {
    const QModelIndexList selected = hits_->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    int first = selected.front().row();
    for (const QModelIndex& index : selected) first = std::min(first, index.row());
    const LineIndex line = std::max(0, hitsModel_->lineOf(first));
    if (line < textModel_->rowCount()) text_->scrollTo(textModel_->index(line), QAbstractItemView::PositionAtTop);
  }

  QLabel* count_;
  QListView* hits_;
  LinesModel* hitsModel_;
  QListView* text_;
  LinesModel* textModel_;
};

QPointer<HitListWindow>& HitListPointer() {
  static QPointer<HitListWindow> window;
  return window;
}

HitListWindow* ZeigeAlle() {
  QPointer<HitListWindow>& window = HitListPointer();
  if (!window) window = new HitListWindow();
  return window;
}

// A label that acts on a click: the RegEx badge.
class Badge : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> clicked;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (clicked && rect().contains(event->position().toPoint())) clicked();
  }
};

class SearchWindow : public QWidget {
 public:
  SearchWindow() {
    setObjectName("Suchfenster");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(510, 157);
    regex = new QCheckBox(T(207), this);
    regex->setObjectName("CheckBox1");
    // The option takes the width its caption needs in the language; "A=a" moves along.
    const int regexWidth = std::max(224, regex->sizeHint().width());
    regex->setGeometry(20, 15, regexWidth, 20);
    ignoreCase = new QCheckBox(QStringLiteral("A=a"), this);
    ignoreCase->setObjectName("CheckBox2");
    ignoreCase->setGeometry(256 + regexWidth - 224, 14, 60, 22);
    ignoreCase->setChecked(true);
    auto* searchLabel = new QLabel(T(209), this);
    searchLabel->setGeometry(20, 49, 83, 20);
    field = new PatternField(this);
    field->setObjectName("TextField1");
    field->setGeometry(115, 48, 375, 22);
    auto* replaceLabel = new QLabel(T(220), this);
    replaceLabel->setGeometry(20, 82, 83, 20);
    replacement = new QLineEdit(this);
    replacement->setObjectName("TextField2");
    replacement->setGeometry(115, 80, 375, 22);
    auto* help = new QPushButton(T(386), this);
    help->setObjectName("PushButton3");
    help->setGeometry(20, 119, 80, 20);
    badge_ = new Badge(T(222), this);
    badge_->setObjectName("RoundRectangle1");
    badge_->setGeometry(20, 116, 80, 26);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setStyleSheet(QStringLiteral("QLabel { color: rgb(255,0,0); background: rgb(255,255,0); "
                                         "border: 3px solid rgb(220,220,0); border-radius: 8px; }"));
    badge_->hide();
    badge_->clicked = [] { ShowRegexHelp(); };
    auto* replaceAll = new QPushButton(T(221), this);
    replaceAll->setObjectName("PushButton4");
    replaceAll->setGeometry(146, 116, 120, 22);
    auto* showAll = new QPushButton(T(184), this);
    showAll->setObjectName("PushButton2");
    showAll->setGeometry(278, 116, 100, 22);
    button = new QPushButton(T(19), this);
    button->setObjectName("PushButton1");
    button->setGeometry(390, 116, 100, 22);
    button->setDefault(true);
    setTabOrder(field, replacement);
    setTabOrder(replacement, button);
    setTabOrder(button, regex);
    setTabOrder(regex, ignoreCase);
    setTabOrder(ignoreCase, showAll);
    setTabOrder(showAll, help);
    setTabOrder(help, replaceAll);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    connectGuarded(field, &QLineEdit::textChanged, this, "Suchfenster/TextField1/TextChange", [this] { textChanged(); });
    connect(field, &QLineEdit::returnPressed, button, &QPushButton::click);
    connect(replacement, &QLineEdit::returnPressed, button, &QPushButton::click);
    connectGuarded(button, &QPushButton::clicked, this, "Suchfenster/Pushbutton1/Action", [this] { searchStep(); });
    connect(showAll, &QPushButton::clicked, this, [this] { showAllHits(); });
    connect(replaceAll, &QPushButton::clicked, this, [this] { Ersetze(); });
    connectGuarded(help, &QPushButton::clicked, this, "Suchfenster/Hilfe/Action", [] { ShowRegexHelp(); });

    if (MainWindow* main = OpenWindow1()) {
      regex->setChecked(main->controller().regexSearch());
      field->setText(QString::fromStdString(main->controller().searchTerm()));
    }
    textChanged();
    field->selectAll();
    field->setFocus();
    setWindowTitle(T(223));
    FensterpositionSetzen(this, kSlotSearch);
    SuchfensterOffen = true;
  }

  PatternField* field;
  QLineEdit* replacement;
  QCheckBox* regex;
  QCheckBox* ignoreCase;
  QPushButton* button;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (IsClosingKey(key)) {
        close();
        return true;
      }
    }
    return QWidget::eventFilter(watched, event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (IsClosingKey(event)) close();
    else QWidget::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    SuchfensterOffen = false;
    if (MainWindow* main = OpenWindow1()) main->controller().setRegexSearch(regex->isChecked());
    FensterpositionSpeichern(this, kSlotSearch);
    event->accept();
  }

 private:
  tools::SearchOptions options() const {
    return {field->text().toStdString(), regex->isChecked(), ignoreCase->isChecked()};
  }

  // The term of a search step, a listing or a replacement is the one the window opens with next
  // time and the one find next goes on with.
  void rememberTerm() {
    if (MainWindow* main = OpenWindow1()) main->controller().setSearchTerm(field->text().toStdString());
  }

  // Every change sends find-next back to the first line; with the RegEx box on the term is coloured.
  void textChanged() {
    if (MainWindow* main = OpenWindow1()) main->controller().setFindPosition(0);
    button->setText(T(19));
    if (!regex->isChecked()) return;
    const std::u16string text = field->text().toStdU16String();
    const bool special = tools::HasPatternCharacters(text);
    badge_->setVisible(special);
    field->setColours(tools::PatternColours(text), special);
  }

  void searchStep() {
    if (field->text().isEmpty()) {
      hinweis(Text(55));
      return;
    }
    MainWindow* main = OpenWindow1();
    if (!main) return;
    rememberTerm();
    button->setText(T(20));
    main->controller().findNext();
  }

  void showAllHits() {
    guarded("Suchfenster/Pushbutton2/Action", [&] {
      HitListWindow* list = ZeigeAlle();
      list->show();
      list->raise();
      const tools::SearchOptions search = options();
      if (search.search.empty()) {
        hinweis(Text(55));
        return;
      }
      rememberTerm();
      const LineTable lines = CurrentDocument().lines();  // a snapshot: later edits leave the list alone
      WaitCursor wait;
      tools::HitList hits = tools::ListHits(lines, search);
      wait.end();
      if (hits.status == tools::HitList::Status::BadPattern) {
        list->clearHits();
        ShowPatternError(this, tools::PatternError(hits.error, hits.tooComplex));
        return;
      }
      list->fill(lines, std::move(hits.lines));
      close();
    });
  }

  // Replace-all over the line table. After a run that changed lines the record table,
  // dictionaries and person table are rebuilt, since identifiers and names may have changed.
  void Ersetze() {
    guarded("Suchfenster/Ersetze", [&] {
      MainWindow* main = OpenWindow1();
      Document& document = CurrentDocument();
      // A load or a table build owns the line table until it ends: refused before anything changes.
      if ((main && main->controller().busy()) || document.buildRunning()) {
        QApplication::beep();
        return;
      }
      if (!field->text().isEmpty()) rememberTerm();
      WaitCursor wait;
      tools::ReplaceResult result =
          tools::PlanReplaceAll(document.lines(), options(), replacement->text().toStdString());
      if (result.changedLines > 0) {
        // Analyses, the person index and the person windows read the lines without locks:
        // they end before the first line is written.
        StopDocumentWork();
        const WindowLinks& links = Links();
        if (links.personListOpen && links.personListOpen() && links.closePersonList) links.closePersonList();
        if (links.closePersonDetails) links.closePersonDetails();
        tools::WriteReplacements(document.mutableLines(), result);
        document.setChanged(true);
      }
      wait.end();
      for (const std::string& notice : result.notices) hinweis(notice);
      if (result.changedLines > 0 && main) main->controller().rebuildTable();
    });
  }

  Badge* badge_;
};

QPointer<SearchWindow>& SearchPointer() {
  static QPointer<SearchWindow> window;
  return window;
}

SearchWindow* Suchfenster() {
  QPointer<SearchWindow>& window = SearchPointer();
  if (!window) window = new SearchWindow();
  return window;
}

}  // namespace

bool IsClosingKey(const QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return true;
  return event->key() == Qt::Key_W && event->modifiers().testFlag(Qt::ControlModifier);
}

void InstallSearchWindows() {
  WindowLinks& links = Links();
  links.showSearchWindow = [] {
    SearchWindow* window = Suchfenster();
    ShowInFront(window);
  };
  links.searchState = [] {
    SearchWindow* window = Suchfenster();
    return SearchWindowState{window->field->text().toStdString(), window->regex->isChecked(),
                             window->ignoreCase->isChecked()};
  };
  links.setSearchButtonCaption = [](int textNumber) { Suchfenster()->button->setText(T(textNumber)); };
  links.closeSearchWindow = [] {
    if (SearchWindow* window = SearchPointer()) window->close();
  };
}

}  // namespace vnt::ui
