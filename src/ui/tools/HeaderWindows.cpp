/*
 * Builds a window of header facts and the address window opened from it, both laid out in fixed
 * design pixels that the resize handlers stretch. read() takes the facts from the current
 * document's lines, keeps them in facts_ and stores each whole text in values_; showValues() then
 * puts as much of it into the labels as fits. The button beside the source value is offered only
 * when the facts hold an address line, and its click needs that line, so read() must have run
 * first. Several tables are matched purely by index, so a new row has to enter all of them at the
 * same place.
 */
#include "ui/tools/HeaderWindows.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "document/HeaderModel.h"
#include "tools/HeaderInfo.h"
#include "ui/platform/Guard.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/UiText.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"

namespace vnt::ui {

namespace {

// A help tag that shows `text` as written, with its line breaks, never as markup.
QString plainTip(const QString& text) {
  // Escaping comes before the line breaks are replaced; the other way round the inserted break
  // tags would be escaped as well and appear as text. The leading qt tag makes Qt treat the tip as
  // rich text in every case instead of guessing from its content.
  return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
         QStringLiteral("</qt>");
}

// The format is set explicitly because a QLabel by default guesses, and would render a text that
// looks like markup.
QLabel* plainLabel(const QString& text, QWidget* parent, QRect geometry) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(geometry);
  return label;
}

// CustomizeWindowHint drops the platform's default decorations, so just the listed ones remain and
// there is no maximize button.
constexpr Qt::WindowFlags kDocumentWindow = Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                            Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint;

// The design's number of each text field, in row order (ADR3 was added as the eleventh).
constexpr int kFieldNumbers[20] = {1, 2, 3, 11, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20};

}  // namespace

// Lays out 21 rows, of which 20 get a single-line field. fields_ and labels_ are filled together,
// so one index means the same row in both; CONT is in neither, and index 1 is therefore ADR1.
AddressWindow::AddressWindow() : ToolWindow({"AdressStructure", kSlotSenderAddress}, kDocumentWindow) {
  setObjectName("AdressStructure");
  setWindowTitle(QStringLiteral("Varnolt - Adresse"));
  setMinimumSize(613, 613);
  resize(613, 613);
  struct Row {
    const char* caption;
    int help;
  };
  const Row rows[] = {{"ADDR", 455}, {"CONT", 456},  {"ADR1", 457},  {"ADR2", 458},  {"ADR3", 464},
                      {"CITY", 459}, {"STATE", 460}, {"POST", 461},  {"CTRY", 462},  {"PHONE", 463},
                      {"PHONE", 463}, {"PHONE", 463}, {"EMAIL", 465}, {"EMAIL", 465}, {"EMAIL", 465},
                      {"FAX", 466},  {"FAX", 466},   {"FAX", 466},   {"WWW", 467},   {"WWW", 467},
                      {"WWW", 467}};
  int top = 13;
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    // The first two rows have tops of their own; from ADR1 on, `top` counts in steps of 25 from
    // 121. The last row, r = 20, lands at 121 + 18 * 25 = 571 and ends at 593, 20 pixels above the
    // bottom edge.
    const int rowTop = r == 0 ? 13 : r == 1 ? 36 : top;
    QLabel* label = plainLabel(QString::fromLatin1(rows[r].caption), this, {20, rowTop, 50, 22});
    label->setToolTip(plainTip(uiText(rows[r].help)));
    if (r == 1) {
      cont_ = new WholeCopyArea<QPlainTextEdit>(this);
      cont_->setObjectName("TextArea1");
      cont_->setReadOnly(true);  // shows the file's value: select and copy, nothing typed here is kept
      cont_->setTabChangesFocus(true);
      cont_->setGeometry(82, 38, 511, 80);
      top = 121;
      continue;
    }
    auto* field = new WholeCopyField(this);
    // The size before the push is the index of this field, so the name must be set before
    // push_back. ADR3 has index 3 and becomes TextField11.
    field->setObjectName(QStringLiteral("TextField%1").arg(kFieldNumbers[fields_.size()]));
    field->setReadOnly(true);
    field->setGeometry(82, rowTop, 511, 22);
    // Fixed German help tags of the design, as in every language.
    const int help = rows[r].help;
    if (help == 457 || help == 458 || help == 466 || help == 467)
      field->setToolTip(plainTip(toQString(GermanText(help))));
    fields_.push_back(field);
    labels_.push_back(label);
    if (r > 1) top += 25;
  }
  // The keys go through the fields by their numbers, the CONT area after the tenth.
  std::vector<QWidget*> chain(fields_.size());
  // kFieldNumbers holds each number from 1 to 20 once, so no slot of the chain stays null. ADR3,
  // number 11, goes to slot 10, and the insertion below then moves it behind CONT.
  for (std::size_t i = 0; i < fields_.size(); ++i) chain[static_cast<std::size_t>(kFieldNumbers[i] - 1)] = fields_[i];
  chain.insert(chain.begin() + 10, cont_);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  // The window itself has the keys when it opens, so that Escape closes it at once.
  setFocus();
  opened();
}

// The pointers stand in the row order of the constructor with CONT left out, because they are
// matched to fields_ by index alone. The table must have at least as many entries as there are
// fields.
void AddressWindow::fill(const tools::CorporationAddress& a, const QString& title) {
  setWindowTitle(shownTitle(title));
  const std::string* values[] = {&a.addr, &a.adr1, &a.adr2, &a.adr3, &a.city, &a.state, &a.postalCode,
                                 &a.country, &a.phones[0], &a.phones[1], &a.phones[2], &a.emails[0],
                                 &a.emails[1], &a.emails[2], &a.faxes[0], &a.faxes[1], &a.faxes[2],
                                 &a.webs[0], &a.webs[1], &a.webs[2]};
  for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->showText(*values[i]);
  cont_->showText(a.cont);
}

void AddressWindow::resizeEvent(QResizeEvent* event) {
  guarded("AdressStructure/Resized", [&] {
    // The fields keep their distance to the right edge; the rows from ADR1 on to the bottom edge.
    const int dw = width() - 613;
    const int dh = height() - 613;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      // Index 1 is ADR1 at 121 and index 3 is ADR3 at 171; in a window 653 high, `dh` is 40 and
      // ADR3 moves to 211. ADDR stays at 13 and only changes its width.
      const int designTop = i == 0 ? 13 : 121 + static_cast<int>(i - 1) * 25;
      const int top = i == 0 ? designTop : designTop + dh;
      fields_[i]->setGeometry(82, top, 511 + dw, 22);
      labels_[i]->move(20, top);
    }
  });
  QWidget::resizeEvent(event);
}

// Measures the translated captions first, shifts the design rectangles to suit, and only then
// creates the labels. The order of `rows` is a contract with read(), which assigns its values by
// index and addresses rows 0, 2, 4 and 10 directly.
HeaderInfoWindow::HeaderInfoWindow()
    : ToolWindow({"Info", kSlotHeaderInfo, true, &infoOffen}, kDocumentWindow) {
  setObjectName("info");
  setMinimumSize(660, 362);
  resize(660, 362);
  struct Row {
    int caption;
    int help;
    QRect captionAt;
    QRect valueAt;
    bool stretches;
  };
  // In reading order; the value of row k is values_[k].
  Row rows[] = {
      {228, 442, {20, 14, 135, 20}, {165, 14, 140, 20}, false},  {336, 446, {308, 14, 135, 20}, {448, 14, 200, 20}, true},
      {229, 445, {20, 41, 135, 20}, {165, 41, 140, 20}, false},  {341, 443, {308, 41, 135, 20}, {448, 41, 200, 20}, true},
      {230, 444, {20, 68, 135, 20}, {165, 68, 140, 20}, false},  {342, 449, {308, 68, 135, 20}, {448, 68, 200, 20}, true},
      {233, 451, {20, 95, 135, 20}, {165, 95, 140, 20}, false},  {343, 447, {308, 95, 135, 20}, {448, 95, 200, 20}, true},
      {257, 450, {20, 122, 135, 20}, {165, 122, 140, 20}, false}, {344, 452, {308, 122, 135, 20}, {448, 122, 200, 20}, true},
      {301, 448, {20, 149, 245, 20}, {269, 149, 371, 20}, true},
  };
  // The caption columns take the width their texts need, at least the design's; what lies to
  // their right moves along, and the window grows by as much.
  const QFontMetrics metrics(font());
  auto needed = [&metrics](const Row& row) { return metrics.horizontalAdvance(uiText(row.caption)) + 6; };
  int leftColumn = 135, rightColumn = 135, wideCaption = 245;
  for (const Row& row : rows) {
    // Rows are told apart by their design geometry. The width test must come first, since the wide
    // last caption also starts at x = 20 and would otherwise count towards the left column.
    if (row.captionAt.width() == 245) wideCaption = std::max(wideCaption, needed(row));
    else if (row.captionAt.x() == 20) leftColumn = std::max(leftColumn, needed(row));
    else rightColumn = std::max(rightColumn, needed(row));
  }
  // If the left captions need 150, the right ones 160 and the wide one 260, the shifts are 15, 25
  // and 15, and `extra` is 40. The wide row is not part of `extra`, as it makes room within its
  // own value.
  const int leftShift = leftColumn - 135, rightShift = rightColumn - 135, wideShift = wideCaption - 245;
  const int extra = leftShift + rightShift;
  for (Row& row : rows) {
    if (row.captionAt.width() == 245) {
      row.captionAt.setWidth(wideCaption);
      row.valueAt.translate(wideShift, 0);
      // With a shift of 15 the value starts at 284 and is 356 wide, so its right edge stays at
      // 640. With `extra` at 40 the window opens 700 wide, and resizeEvent() widens the value to
      // 396.
      row.valueAt.setWidth(row.valueAt.width() - wideShift);  // it stretches by `extra` below
    } else if (row.captionAt.x() == 20) {
      row.captionAt.setWidth(leftColumn);
      row.valueAt.translate(leftShift, 0);
    } else {
      row.captionAt.translate(leftShift, 0);
      row.captionAt.setWidth(rightColumn);
      row.valueAt.translate(extra, 0);
      // The width given up here returns through resizeEvent(), which adds the window's growth over
      // 660. At the smallest window width that growth equals `extra`, so the value is back at 200.
      row.valueAt.setWidth(row.valueAt.width() - extra);  // it stretches by `extra` below
    }
  }
  for (const Row& row : rows) {
    QLabel* caption = plainLabel(uiText(row.caption), this, row.captionAt);
    caption->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
    caption->setToolTip(plainTip(uiText(row.help)));
    QLabel* value = plainLabel(QStringLiteral("8888888"), this, row.valueAt);
    value->setToolTip(plainTip(uiText(row.help)));
    // The shifted rectangle is kept as the base for every later resize, and the tip so that read()
    // can put it back after a header-specific one.
    values_.push_back({value, row.valueAt, row.stretches, plainTip(uiText(row.help))});
  }
  more_ = new QPushButton(uiText(622), this);
  more_->setObjectName("mehr");
  more_->setGeometry(560, 149, 80, 22);
  more_->hide();
  connectGuarded(more_, &QPushButton::clicked, this, "Info/mehr/Action", [this] { showAddress(); });
  QLabel* noteCaption = plainLabel(uiText(311), this, {20, 175, std::max(130, metrics.horizontalAdvance(uiText(311)) + 6), 20});
  noteCaption->setStyleSheet(QStringLiteral("color: rgb(0,0,255)"));
  noteCaption->setToolTip(plainTip(uiText(453)));
  note_ = new WholeCopyArea<QPlainTextEdit>(this);
  note_->setObjectName("TextArea1");
  note_->setReadOnly(true);
  note_->setGeometry(20, 202, 620, 140);
  note_->setToolTip(plainTip(uiText(453)));
  note_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Replaces the size set at the start, now that the caption widths are known. The stretching
  // values were narrowed on the assumption that the window grows by exactly `extra`.
  setMinimumSize(660 + extra, 362);
  resize(660 + extra, 362);
  setFocus();
  setWindowTitle(uiText(387));
  opened();
}

// The order matters: the facts come first, then the reset of all rows, then the tips that depend
// on this header. The button's visibility is settled before showValues(), because room() asks for
// it.
void HeaderInfoWindow::read() {
  const std::string& fileName = CurrentDocument().fileName();
  setWindowTitle(shownTitle(uiText(3) + QStringLiteral(" ") + toQString(fileName)));
  facts_ = tools::ReadHeader(CurrentDocument().lines());
  // The file on disk declares UTF-8 in a CHAR line that the save wrote into the file only.
  if (CurrentDocument().charLineOnlyInFile() && !ScanHeader(CurrentDocument().lines()).charLine()) facts_.charset = "UTF-8";
  const tools::HeaderFacts& h = facts_;
  // One entry for each row of the constructor, in the same order: left and right column in turn,
  // the source last.
  const std::string* shown[] = {&h.charset, &h.file,     &h.submission, &h.destination, &h.submitter, &h.copyright,
                                &h.language, &h.dateTime, &h.gedcom,     &h.placeForm,   &h.source};
  // Each press reads afresh: what a former header set (the red, the special tips) goes first.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    values_[i].text = shownText(*shown[i]);
    values_[i].label->setToolTip(values_[i].help);
  }
  QLabel* charset = values_[0].label;
  // An empty style sheet takes away the red left by an earlier header.
  charset->setStyleSheet(h.charsetInvalid ? QStringLiteral("color: rgb(255,0,0)") : QString());
  if (h.charsetInvalid) charset->setToolTip(plainTip(uiText(10)));
  const QString submitterTip = plainTip(uiText(6) + "\n" + uiText(7) + "\n" + uiText(8) + "\n" + uiText(9));
  if (h.hasSubmission) values_[2].label->setToolTip(submitterTip);
  if (h.hasSubmitter) values_[4].label->setToolTip(submitterTip);
  if (h.hasSource)
    values_[10].label->setToolTip(plainTip(shownTitle(shownText(h.sourceName)) + "\n" + uiText(4) + ": " +
                                           shownTitle(shownText(h.sourceVersion)) + "\n" + uiText(5) + " " +
                                           shownTitle(shownText(h.corporation))));
  note_->showText(h.hasNote ? std::string_view(h.note) : std::string_view());
  more_->setVisible(h.addressLine >= 0);
  // The window keeps its size whatever the values: what does not fit ends in "…".
  showValues();
}

// Uses more_ and note_, which the constructor creates after its first resize() call. That works
// because Qt holds back the resize event of a hidden widget until it is shown.
void HeaderInfoWindow::resizeEvent(QResizeEvent* event) {
  guarded("Info/Resized", [&] {
    const int dw = width() - 660;
    const int dh = height() - 362;
    for (const Value& value : values_)
      if (value.stretches) value.label->resize(value.design.width() + dw, value.design.height());
    more_->move(560 + dw, 149);
    note_->resize(620 + dw, 140 + dh);
    // The labels have new widths, so the texts must be shortened anew.
    showValues();
  });
  QWidget::resizeEvent(event);
}

// Relies on facts_ from the last read(). The button that leads here is visible only if that read
// found an address line.
void HeaderInfoWindow::showAddress() {
  AddressWindow* window = SingleWindow<AddressWindow>::show();
  window->fill(tools::ReadCorporationAddress(CurrentDocument().lines(), facts_.addressLine),
               shownTitle(shownText(facts_.sourceName) + " " + shownText(facts_.sourceVersion) + " " +
                          shownText(facts_.corporation)));
}

int HeaderInfoWindow::room(std::size_t i) const {
  const QLabel* label = values_[i].label;
  // At the design size the source value then has 560 - 269 - 6 = 285 pixels instead of 371.
  // isHidden() is asked rather than isVisible(), which would also be false while the window itself
  // is not yet on screen.
  if (i == 10 && !more_->isHidden()) return more_->x() - label->x() - 6;
  return label->width();
}

// Shortens from the stored whole text, never from what a label shows, so characters cut off in a
// narrow window come back when it is widened.
void HeaderInfoWindow::showValues() {
  for (std::size_t i = 0; i < values_.size(); ++i)
    values_[i].label->setText(fontMetrics().elidedText(values_[i].text, Qt::ElideRight, room(i)));
}

// Shows the window before reading, and reads on every call, so a window that is already open gets
// the current document's header.
void showHeaderInfo() {
  guarded("BevelButton2/Action", [&] { SingleWindow<HeaderInfoWindow>::show()->read(); });
}

}  // namespace vnt::ui
