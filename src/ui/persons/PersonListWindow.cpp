/*
 * Fills a two-pane list from a person index: surnames with counts on the left, the chosen
 * surname's persons on the right. An index comes either from a background build, whose finished
 * signal leads to takeIndex, or from the given-name filter in suchen, which runs at once; both end
 * in showIndex, which resets the panes. The scroll bars' values are the first visible rows, and
 * painting, clicking and hovering all work out their rows from them. The right pane points into
 * the current index, so it has to be emptied before that index is replaced.
 */
#include "ui/persons/PersonListWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QPointer>
#include <QToolButton>

#include "core/RunLog.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/platform/BusyBar.h"
#include "ui/platform/ContextMenu.h"
#include "ui/platform/Guard.h"
#include "ui/platform/PasteGuard.h"
#include "ui/persons/Canvas.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"
#include "ui/persons/PersonDetailsWindow.h"
#include "ui/platform/WindowPlacement.h"

namespace vnt::ui {

namespace {

// The main window that showed the list: it comes back to the front when an index is taken.
QPointer<QWidget> shownBy;

const QColor kPaneGrey(200, 200, 200);
const QColor kPaneBand(158, 238, 255);

// Black or white text on the highlight colour, whichever reads.
QColor textOn(const QColor& background) {
  // The limit works out at a channel sum of 377: yellow (255, 255, 0) gives 2 * 510 / 3 = 340 and
  // black text, while a blue of (0, 120, 215) gives 223 and white text.
  return 2 * (background.red() + background.green() + background.blue()) / 3 > 250 ? Qt::black : Qt::white;
}

// Zero and negative numbers count as one digit, so a column measured by this never has zero width.
int digits(long long n) { return static_cast<int>(std::to_string(std::max(0LL, n)).size()); }

// trunc(rows - paneHeight / H + 1): the last first row; zero or less when every row fits.
int scrollMaximum(std::size_t rows, int paneHeight, int h) {
  // With 100 rows of 18 pixels in a pane of 437, 100 - 24.28 + 1 is cut to 76: rows 76 to 99 are
  // the last 24 and fit whole. With 10 rows the result is -13, which the callers raise to 0.
  return static_cast<int>(std::trunc(static_cast<double>(rows) - static_cast<double>(paneHeight) / h + 1));
}

}  // namespace

// Creates the controls and connects their handlers first and opens last, because prepareOpening
// lays out all the controls and starts the first index build, whose result needs the finished
// signal connected.
PersonListWindow::PersonListWindow()
    : ToolWindow({"Personenliste", kSlotPersonList, true, &PersonenlisteOffen}, kWindowWithoutMaximise) {
  setObjectName("Personenliste");
  setWindowTitle(QStringLiteral("Personenliste"));
  resize(304, 495);
  setMinimumSize(304, 400);
  setMaximumSize(32000, 32000);

  Canvas1 = new Canvas(this, "Personenliste/Canvas1");
  Canvas1->setObjectName("Canvas1");
  Canvas3 = new Canvas(this, "Personenliste/Canvas3");
  Canvas3->setObjectName("Canvas3");
  Canvas3->setCursor(Qt::SplitHCursor);
  Separator1 = new QFrame(Canvas3);
  Separator1->setFrameShape(QFrame::VLine);
  Separator1->setFrameShadow(QFrame::Sunken);
  QFont buttonFont = font();
  buttonFont.setPixelSize(11);
  for (int i = 0; i < persons::kLetterButtonCount; ++i) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("Buchstaben%1").arg(i));
    button->setText(persons::LetterCaption(i));
    button->setFont(buttonFont);
    button->setFocusPolicy(Qt::NoFocus);
    // Stays off until an index tells which letters have surnames.
    button->setEnabled(false);
    connect(button, &QToolButton::clicked, this, [this, i] { letterPressed(i); });
    Buchstaben[static_cast<std::size_t>(i)] = button;
  }
  ScrollBar1 = new QScrollBar(Qt::Vertical, this);
  ScrollBar1->setObjectName("ScrollBar1");
  Canvas2 = new Canvas(this, "Personenliste/Canvas2");
  Canvas2->setObjectName("Canvas2");
  // Without tracking, Qt reports moves only while a button is held, and the date box would not
  // follow the pointer.
  Canvas2->setMouseTracking(true);
  ScrollBar2 = new QScrollBar(Qt::Vertical, this);
  ScrollBar2->setObjectName("ScrollBar2");
  StaticText1 = new QLabel(this);
  StaticText1->setObjectName("StaticText1");
  // Names come from the document; plain text keeps Qt from reading anything in them as markup.
  StaticText1->setTextFormat(Qt::PlainText);
  QFont bold = font();
  bold.setBold(true);
  StaticText1->setFont(bold);
  StaticText1->setAutoFillBackground(true);
  alle = new QToolButton(this);
  alle->setObjectName("alle");
  alle->setText(uiText(131));
  alle->setFont(buttonFont);
  alle->setFocusPolicy(Qt::NoFocus);
  Box = new QFrame(this);
  Box->setObjectName("Box");
  Box->setStyleSheet(QStringLiteral(
      "#Box { background: rgb(245,245,0); border: 2px solid; border-top-color: rgb(255,255,0);"
      " border-left-color: rgb(255,255,0); border-bottom-color: rgb(200,200,0); border-right-color: rgb(200,200,0); }"));
  Datum = new QLabel(QStringLiteral("-"), Box);
  Datum->setObjectName("Datum");
  Datum->setTextFormat(Qt::PlainText);
  Datum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont small = font();
  small.setPixelSize(10);
  Datum->setFont(small);
  Box->hide();
  Suchbutton = new MenuButton(
      this, "Personenliste/Suchbutton/Action",
      [](QWidget* button) {
        auto* menu = new QMenu(button);
        menu->addAction(uiText(132));  // the only kind of search
        return menu;
      },
      [this](QAction*) { Suchbutton->setText(uiText(132)); });
  Suchbutton->setObjectName("Suchbutton");
  Suchbutton->setText(uiText(132));
  Suchbutton->setFont(buttonFont);
  Suchbutton->setFocusPolicy(Qt::NoFocus);
  TextField1 = new PasteField(this);
  TextField1->setObjectName("TextField1");
  TextField1->installEventFilter(this);
  ProgressWheel1 = new BusyBar(Canvas1);
  // A range of 0 to 0 is Qt's busy state: the bar shows activity without a share done.
  ProgressWheel1->setRange(0, 0);
  ProgressWheel1->setTextVisible(false);
  ProgressWheel1->setGeometry(58, 20, 20, 20);
  ProgressWheel1->hide();

  // The canvases run their handlers inside the guard, under "Personenliste/CanvasN/<event>".
  Canvas1->paint = [this](QPainter& g) { paintSurnames(g); };
  Canvas1->mouseUp = [this](QMouseEvent* e) { chooseSurnameAt(static_cast<int>(e->position().y())); };
  Canvas1->enter = [this] { Canvas1->setFocus(); };
  Canvas1->wheelRows = [this](int steps) {
    const int h = rowHeight();
    const std::size_t rows = index_ ? index_->groups.size() : 0;
    if (static_cast<double>(rows) - 1 <= static_cast<double>(Canvas1->height()) / h + 1) return;
    ScrollBar1->setValue(std::clamp(ScrollBar1->value() + steps, 0, ScrollBar1->maximum()));
  };
  connect(ScrollBar1, &QScrollBar::valueChanged, Canvas1, qOverload<>(&QWidget::update));

  Canvas2->paint = [this](QPainter& g) { paintPersons(g); };
  // Only remembers the place; clickPerson compares it with the release to tell a click from a
  // drag.
  Canvas2->mouseDown = [this](QMouseEvent* e) {
    pressX_ = static_cast<int>(e->position().x());
    pressY_ = static_cast<int>(e->position().y());
  };
  Canvas2->mouseUp = [this](QMouseEvent* e) {
    clickPerson(static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
  };
  Canvas2->mouseMove = [this](QMouseEvent* e) { hover(static_cast<int>(e->position().y())); };
  Canvas2->enter = [this] {
    Canvas2->setFocus();
    Box->show();
    Box->raise();
  };
  Canvas2->leave = [this] { Box->hide(); };
  Canvas2->wheelRows = [this](int steps) {
    ScrollBar2->setValue(std::clamp(ScrollBar2->value() + steps, 0, std::max(0, ScrollBar2->maximum())));
  };
  connect(ScrollBar2, &QScrollBar::valueChanged, Canvas2, qOverload<>(&QWidget::update));

  Canvas3->mouseDown = [this](QMouseEvent* e) { splitterGrab_ = static_cast<int>(e->position().x()); };
  Canvas3->mouseMove = [this](QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const int x = static_cast<int>(e->position().x());
    // The positions are relative to Canvas3, which moves along with the splitter. Grabbed at 2 and
    // moved to 7, the splitter goes 5 to the right and the pointer stands at 2 again, so
    // splitterGrab_ needs no update during the drag.
    if (x != splitterGrab_) guarded("Personenliste/breiteanpassen", [&] { breiteanpassen(x - splitterGrab_); });
  };
  Canvas3->mouseUp = [this](QMouseEvent*) {
    update();
    // Kept only on release; the next window starts from this position in prepareOpening.
    PListCenter = splitter_;
  };

  connect(alle, &QToolButton::clicked, this, [this] { guarded("Personenliste/alle/Action", [this] { buildIndex(); }); });
  connect(&builder_, &persons::IndexBuilder::finished, this, [this](std::shared_ptr<const persons::PersonIndex> index) {
    guarded("Personenliste/Timer1/Action", [&] { takeIndex(std::move(index)); });
  });

  // Nothing to list: the window closes unseen and leaves the stored place alone.
  if (prepareOpening()) opened();
  else close();
}

// The font for both painting and measuring, so column widths fit the drawn text. The size is at
// least 1 because PersonenlisteFontSize starts at 0 and Qt takes only pixel sizes above zero.
QFont PersonListWindow::rowFont(bool bold) const {
  QFont f(QString::fromLatin1(PersonenlisteFont));
  f.setPixelSize(std::max(1, PersonenlisteFontSize));
  f.setBold(bold);
  return f;
}

// Whether there are persons to list; the placement and the open flag follow in opened().
bool PersonListWindow::prepareOpening() {
  bool hasPersons = false;
  guarded(location("Open"), [&] {
    // The person table is made by the index build's worker when nobody has needed it yet.
    source_ = CurrentDocument().personSource();
    if (!source_ || source_->personCount() < 1) return;
    hasPersons = true;
    // Set before the layout and the build: rowHeight (13 + 5 = 18) and the measured columns depend
    // on it.
    PersonenlisteFontSize = 13;
    splitter_ = PListCenter;
    layoutControls();
    setWindowTitle(uiText(136));
    buildIndex();
    ScrollBar1->setPageStep(std::max(1, ScrollBar1->height() / rowHeight()));
  });
  return hasPersons;
}

// Places every control from the window's size and splitter_ alone, so it can be run again after
// any change of either.
void PersonListWindow::layoutControls() {
  const int w = width(), h = height(), p = splitter_;
  for (int i = 0; i < persons::kLetterButtonCount; ++i) {
    const int row = i < 16 ? 0 : 1;
    // Buttons are 20 wide at steps of 19, so neighbours share a border. The second row starts
    // again at button 16; button 20 stands at 76 and is 40 wide, so those after it go on from 114
    // instead of 95.
    int left = (row == 0 ? i : i - 16) * 19;
    int width = 20;
    if (i == 20) width = 40;
    if (i > 20) left = 114 + (i - 21) * 19;
    Buchstaben[static_cast<std::size_t>(i)]->setGeometry(left, row * 19, width, 20);
  }
  // "All" takes the width its text needs in the language; the search controls move along.
  const int allWidth = std::max(40, alle->fontMetrics().horizontalAdvance(alle->text()) + 10);
  // A caption that needs 70 pixels gives a shift of 30: the search button moves from 39 to 69, the
  // field from 152 to 182, and the field shrinks to 122 so that it still ends at 304, the window's
  // least width.
  const int shift = allWidth - 40;
  alle->setGeometry(0, 38, allWidth, 20);
  Suchbutton->setGeometry(39 + shift, 38, 113, 20);
  TextField1->setGeometry(152 + shift, 38, std::max(60, 152 - shift), 20);
  ScrollBar1->setGeometry(0, 58, 10, h - 58);
  Canvas1->setGeometry(12, 58, std::max(1, p - 10), h - 58);
  Canvas3->setGeometry(p, 58, 5, h - 58);
  Separator1->setGeometry(1, 0, 3, h - 58);
  StaticText1->setGeometry(p + 5, 58, std::max(1, w - p - 11), 20);
  Canvas2->setGeometry(p + 5, 78, std::max(1, w - p - 15), h - 78);
  ScrollBar2->setGeometry(w - 10, 58, 10, h - 70);
  Box->setFixedSize(160, 16);
  Datum->setGeometry(5, 2, 150, 12);
  ScrollBar1->setPageStep(std::max(1, ScrollBar1->height() / std::max(1, rowHeight())));
  ScrollBar2->setPageStep(std::max(1, ScrollBar2->height() / std::max(1, rowHeight())));
  // Comes after the geometry, as both ranges are worked out from the new canvas heights.
  updateSurnameRange();
  updatePersonRange();
}

void PersonListWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded("Personenliste/Resized", [this] { layoutControls(); });
}

void PersonListWindow::setBuilding(bool building) {
  // The search field is locked while a build runs; it gets the keys back afterwards when it had them.
  if (building && TextField1->hasFocus()) searchHadFocus_ = true;
  ProgressWheel1->setVisible(building);
  alle->setEnabled(!building);
  // The field is usable only while no build runs and the mouse is in the window or the field's
  // menu is open. Its focus is noted beforehand, because Qt takes the focus from a widget that is
  // disabled.
  TextField1->setEnabled(!building && (mouseInside_ || searchMenuOpen()));
  // When a build ends with the mouse outside, the field stays locked and the flag stays set; the
  // next enterEvent calls this again and then returns the focus.
  if (!building && searchHadFocus_ && TextField1->isEnabled()) {
    TextField1->setFocus();
    searchHadFocus_ = false;
  }
}

// Starts the build and returns at once; the result arrives later in takeIndex. While a build runs,
// another call does nothing.
void PersonListWindow::buildIndex() {
  if (builder_.running() || !source_ || source_->personCount() < 1) return;
  FehlerprotokollAktuelleMethode().setMark();
  // The lists on show stay until the new index arrives; the build never empties them.
  measureNumbers();
  setBuilding(true);
  builder_.start(source_);
}

// The person-number column: as wide as the highest number's digits in eights.
void PersonListWindow::measureNumbers() {
  // For 12345 persons this is the width of "88888" plus 3. paintPersons ends the numbers at this
  // place, so it must be measured with the row font and before the rows are painted.
  PosIndexnummer = QFontMetrics(rowFont()).horizontalAdvance(QString(digits(static_cast<long long>(source_->personCount())), QLatin1Char('8'))) + 3;
}

void PersonListWindow::takeIndex(std::shared_ptr<const persons::PersonIndex> index) {
  // Comes before the checks, so that the controls are freed even when the build was cancelled and
  // its result is dropped.
  setBuilding(false);
  if (!isOpen() || !index || !index->complete) return;
  for (int i = 0; i < persons::kLetterButtonCount; ++i)
    BS_Enabled[static_cast<std::size_t>(i)] = BS_Enabled[static_cast<std::size_t>(i)] || index->letters[static_cast<std::size_t>(i)];
  // The pane holds plain pointers into the old index, which the next assignment may destroy.
  liste_.clear();
  index_ = std::move(index);
  persons_ = source_->table();  // made by the build
  for (int i = 0; i < persons::kLetterButtonCount; ++i)
    Buchstaben[static_cast<std::size_t>(i)]->setEnabled(BS_Enabled[static_cast<std::size_t>(i)]);
  showIndex(true);
  // The QPointer turns null when the main window is destroyed, so a late result finds no dangling
  // pointer.
  if (QWidget* main = shownBy.data(); main && Window1Open.load()) {
    main->show();
    main->raise();
  }
}

// A new index on show: no surname chosen, both panes from their first row. The count column is
// measured for a full index; a filtered one keeps it.
void PersonListWindow::showIndex(bool measureCounts) {
  if (measureCounts) {
    // A largest group of 123 persons is measured as "(888)"; at most nine characters are kept of
    // the digits.
    const QString count = QStringLiteral("(") +
                          QString(digits(static_cast<long long>(index_->largestGroup)), QLatin1Char('8')).left(9) +
                          QStringLiteral(")");
    maxlaenge = QFontMetrics(rowFont()).horizontalAdvance(count) + 3;
  }
  chosen_ = -1;
  liste_.clear();
  StaticText1->clear();
  // The ranges are set before the values, and the panes are updated explicitly below: a scroll bar
  // already at 0 emits no valueChanged, so it would not repaint its pane for the new index.
  updateSurnameRange();
  ScrollBar1->setValue(0);
  updatePersonRange();
  ScrollBar2->setValue(0);
  Canvas1->update();
  Canvas2->update();
}

void PersonListWindow::updateSurnameRange() {
  const std::size_t rows = index_ ? index_->groups.size() : 0;
  ScrollBar1->setRange(0, std::max(0, scrollMaximum(rows, Canvas1->height(), rowHeight())));
}

void PersonListWindow::updatePersonRange() {
  ScrollBar2->setRange(0, std::max(0, scrollMaximum(liste_.size(), Canvas2->height(), rowHeight())));
}

// Replaces the shown index by one holding the filter's matches, worked out here on the GUI thread.
// The All button brings the full list back by a new build.
void PersonListWindow::suchen() {
  if (builder_.running()) return;  // the result of the build would replace the filter's
  FehlerprotokollAktuelleMethode().appendTimed(" Personenliste/Aufbau");
  guarded("Personenliste/Aufbau", [this] {
    if (!source_ || source_->personCount() < 1) return;
    // The table is still missing when no full build has finished, for instance after the first one
    // was cancelled.
    if (!persons_) persons_ = source_->table();
    measureNumbers();
    auto filtered = std::make_shared<persons::PersonIndex>(persons::filterByGivenNames(persons_, TextField1->text().toStdString()));
    liste_.clear();
    index_ = std::move(filtered);
    // The buttons follow the filter's letters only; BS_Enabled is left alone, so the next full
    // build turns the earlier ones on again.
    for (int i = 0; i < persons::kLetterButtonCount; ++i)
      Buchstaben[static_cast<std::size_t>(i)]->setEnabled(index_->letters[static_cast<std::size_t>(i)]);
    // The count column is measured here only if no full index has been shown yet and it has no
    // width.
    showIndex(maxlaenge == 0);
  });
}

void PersonListWindow::paintSurnames(QPainter& g) {
  g.fillRect(Canvas1->rect(), kPaneGrey);
  if (!index_ || index_->groups.empty()) return;
  const int h = rowHeight();
  const long long first = std::max(0, ScrollBar1->value());
  // The extra row covers the one cut off at the lower edge: 437 / 18 gives 24 whole rows, and a
  // further one shows in part.
  const long long last = std::min<long long>(first + Canvas1->height() / h + 1, static_cast<long long>(index_->groups.size()) - 1);
  g.setFont(rowFont());
  auto drawRow = [&](long long i, int y0, const QColor& ink) {
    const persons::SurnameGroup& group = index_->groups[static_cast<std::size_t>(i)];
    const QString n = QString::number(group.persons.size());
    const int baseline = y0 + h * 4 / 5;
    g.setPen(ink);
    // The start is found from the count in parentheses, the form showIndex measured, though a
    // multiplication sign is drawn. The last digits of all counts therefore line up.
    g.drawText(maxlaenge - QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("(") + n + QStringLiteral(")")), baseline,
               n + QStringLiteral("\u00D7 "));
    // A name too long for the pane ends in "…" instead of being cut at its edge.
    g.drawText(maxlaenge + 3, baseline,
               QFontMetrics(g.font()).elidedText(shownText(group.surname), Qt::ElideRight, Canvas1->width() - maxlaenge - 3));
  };
  for (long long i = first; i <= last; ++i) {
    const int y0 = static_cast<int>((i - first) * h);
    // The band goes by the row's number in the list, not its place on screen, so the stripes move
    // with the text when scrolling.
    if (i % 2 == 0) g.fillRect(0, y0, Canvas1->width(), h, kPaneBand);
    drawRow(i, y0, Qt::black);
  }
  // The chosen surname's highlight, wherever its row is in view.
  if (chosen_ >= 0 && chosen_ < static_cast<long long>(index_->groups.size())) {
    const int y0 = static_cast<int>((chosen_ - first) * h);
    if (y0 > -h && y0 < Canvas1->height()) {
      const QColor highlight = palette().color(QPalette::Highlight);
      g.fillRect(0, y0, Canvas1->width(), h, highlight);
      g.setFont(rowFont(true));
      // Draws the row a second time over the fill. drawRow measures with the painter's current
      // font, so the bold count still ends in its column.
      drawRow(chosen_, y0, textOn(highlight));
    }
  }
}

void PersonListWindow::chooseSurnameAt(int y) {
  if (!index_) return;
  const int h = rowHeight();
  // Scrolled to row 10, a release at y 40 with rows of 18 gives 10 + 40 / 18 = 12. A release above
  // the pane has a negative y and counts as the top visible row.
  const long long row = std::max(0, ScrollBar1->value()) + std::max(0, y) / h;
  // Below the last surname there is nothing to choose.
  if (row >= static_cast<long long>(index_->groups.size())) return;
  // The shown surname again: the list stays as it is, scrolled where it was.
  if (row == chosen_) return;
  chosen_ = row;
  const persons::SurnameGroup& group = index_->groups[static_cast<std::size_t>(row)];
  StaticText1->setText(shownText(group.surname));
  // Copies nothing: the pane stays valid as long as index_ holds this index. The range below reads
  // its size, so it has to be set first.
  liste_ = PaneList(*index_, group);
  updatePersonRange();
  ScrollBar2->setValue(0);
  Canvas2->update();
  Canvas1->update();
  // With one person there is nothing to choose between, so the details open directly.
  if (liste_.size() == 1) showDetails(liste_.front().person);
}

void PersonListWindow::showDetails(long long person) {
  // Person numbers run from 1 to lastIndex; anything else is ignored before a details window is
  // made.
  if (!persons_ || person < 1 || person > persons_->lastIndex()) return;
  PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::get();
  if (!details->isVisible()) details->show();  // a visible window is not brought to the front
  details->showPerson(person);
  // Marks the row that paintPersons highlights. Updates only queue a paint, so one asked for just
  // before this call shows the new mark as well.
  angezeigtePerson_ = person;
}

void PersonListWindow::paintPersons(QPainter& g) {
  g.fillRect(Canvas2->rect(), kPaneGrey);
  if (liste_.empty() || !persons_) return;
  const int h = rowHeight();
  const long long first = std::max(0, ScrollBar2->value());
  const long long last = std::min<long long>(first + Canvas2->height() / h + 1, static_cast<long long>(liste_.size()) - 1);
  g.setFont(rowFont());
  const QFontMetrics metrics(rowFont());
  const QColor highlight = palette().color(QPalette::Highlight);
  for (long long i = first; i <= last; ++i) {
    const persons::IndexEntry entry = liste_[static_cast<std::size_t>(i)];
    const int y0 = static_cast<int>((i - first) * h);
    // The highlight wins over the stripe, and goes by person number, so it survives scrolling and
    // a new index.
    if (entry.person == angezeigtePerson_) g.fillRect(0, y0, Canvas2->width(), h, highlight);
    else if (i % 2 == 0) g.fillRect(0, y0, Canvas2->width(), h, kPaneBand);
    // Checked before the table is read; an entry outside it is still listed, in a fixed colour.
    const bool known = entry.person >= 1 && entry.person <= persons_->lastIndex();
    g.setPen(known ? sexColour((*persons_)[static_cast<std::size_t>(entry.person)].Geschlecht) : QColor(50, 150, 0));
    const QString number = QString::number(entry.person);
    const int baseline = y0 + h * 4 / 5;
    g.drawText(PosIndexnummer - metrics.horizontalAdvance(number), baseline, number);
    g.drawText(PosIndexnummer + 6, baseline,
               metrics.elidedText(shownText(entry.givenNames), Qt::ElideRight, Canvas2->width() - PosIndexnummer - 6));
  }
}

void PersonListWindow::hover(int y) {
  const int h = rowHeight();
  const long long k = (y - 1) / h;
  const long long row = k + std::max(0, ScrollBar2->value());
  if (k > static_cast<long long>(liste_.size()) - 1) {
    Box->hide();
    return;
  }
  Box->show();
  Box->raise();
  // The box is placed in window coordinates, where row k starts at 78 + 18k. A surname pane wider
  // than 178 takes it beside the row, at 83 + 18k. Otherwise it goes 7 pixels below the row, or,
  // near the lower edge, to 18 + 18k, well above it.
  if (Box->width() + h < Canvas1->width()) {
    Box->move(Canvas1->x() + Canvas1->width() - Box->width(), static_cast<int>(h * k + h + 65));
  } else if (Canvas2->height() - Box->height() < h * k + 20) {
    Box->move(50, static_cast<int>(h * k + h));
  } else {
    Box->move(50, static_cast<int>(h * k + h + 85));
  }
  if (row >= 0 && row < static_cast<long long>(liste_.size()) && persons_) {
    const long long p = liste_[static_cast<std::size_t>(row)].person;
    if (p >= 1 && p <= persons_->lastIndex()) Datum->setText(shownText(persons::HoverDates((*persons_)[static_cast<std::size_t>(p)])));
  }
}

void PersonListWindow::clickPerson(int x, int y) {
  // Press and release must lie within 4 pixels of each other in both directions; a longer way is a
  // drag and chooses nobody.
  if (std::abs(x - pressX_) >= 5 || std::abs(y - pressY_) >= 5) return;
  const long long row = std::max(0, y) / rowHeight() + std::max(0, ScrollBar2->value());
  if (row >= 0 && row < static_cast<long long>(liste_.size())) showDetails(liste_[static_cast<std::size_t>(row)].person);
  // Repaints so that the highlight moves to the person just shown.
  Canvas2->update();
}

void PersonListWindow::letterPressed(int button) {
  guarded("Personenliste/Buchstaben/Action", [&] {
    const std::size_t target = index_ ? persons::LetterTarget(*index_, button) : 0;
    // Letters near the end stop at the last scroll position. The smaller value is taken before the
    // cast, so a large row number cannot overflow an int.
    ScrollBar1->setValue(static_cast<int>(std::min<std::size_t>(target, static_cast<std::size_t>(ScrollBar1->maximum()))));
  });
}

// Moves the splitter and widens the window by the same step, so the right pane keeps its width:
// 304 - 149 - 15 and 309 - 154 - 15 are both 140. Steps that would bring the splitter to 100 or
// less are ignored.
void PersonListWindow::breiteanpassen(int step) {
  if (splitter_ + step <= 100) return;
  splitter_ += step;
  resize(width() + step, height());
  // Needed besides resizeEvent: at the window's least width a step to the left changes no size,
  // and no resize event would lay out the panes.
  layoutControls();
}

bool PersonListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TextField1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Return and Enter start the search and go no further; other keys may close the window, and
      // the rest reach the field as usual.
      suchen();
      return true;
    }
    bool closed = false;
    guarded(location("TextField1/KeyDown"), [&] { closed = handleClosingKey(key); });
    if (closed) return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool PersonListWindow::searchMenuOpen() const {
  const QWidget* popup = QApplication::activePopupWidget();
  return popup && popup->parentWidget() == TextField1;
}

void PersonListWindow::enterEvent(QEnterEvent* event) {
  guarded("Personenliste/MouseEnter", [this] {
    mouseInside_ = true;
    // Used here to work out the field's state anew now that the mouse is inside, keeping it locked
    // if a build is running.
    setBuilding(builder_.running());
  });
  QWidget::enterEvent(event);
}

void PersonListWindow::leaveEvent(QEvent* event) {
  guarded("Personenliste/MouseExit", [this] {
    mouseInside_ = false;
    // The field's own right-click menu takes the mouse as it opens: the field stays on under it,
    // so that its items (a paste) act on it.
    if (!searchMenuOpen()) TextField1->setEnabled(false);
  });
  QWidget::leaveEvent(event);
}

// A running build is cancelled; its end, when it comes, is ignored.
void PersonListWindow::closing() { builder_.cancel(); }

void showPersonList(QWidget* mainWindow) {
  shownBy = mainWindow;
  PersonListWindow* window = SingleWindow<PersonListWindow>::show();
  if (!window->isOpen()) return;  // no persons: the window stays unseen
  // Only the top edge follows the main window; the list keeps its own horizontal place.
  if (mainWindow) window->move(window->x(), mainWindow->y());
}

void closePersonList() { SingleWindow<PersonListWindow>::close(); }

void closePersonWindows() {
  closePersonList();
  SingleWindow<PersonDetailsWindow>::close();
}

void stopPersonIndex() {
  // Asks only for a window that already exists, so stopping never creates one and thereby starts a
  // new build.
  if (PersonListWindow* window = SingleWindow<PersonListWindow>::existing()) window->stopIndexBuild();
}

}  // namespace vnt::ui
