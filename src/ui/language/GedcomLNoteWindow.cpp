#include "ui/language/GedcomLNoteWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>
#include <vector>

#include "core/TextTable.h"
#include "language/WebAddresses.h"
#include "platform/Platform.h"
#include "ui/language/LinkText.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {


struct Program {
  const char* name;
  const char* contact;
  const char* link;  // without a scheme
};

// Programs of the working group known for certain; programs that acquire data of their own ...
const std::vector<Program>& acquisitionPrograms() {
  static const std::vector<Program> programs = {
      {"Ahnenblatt", "Dirk B\xC3\xB6ttcher", "www.ahnenblatt.de"},
  };
  return programs;
}
// ... and the programs and online services that only take data over.
const std::vector<Program>& programsWithoutAcquisition() {
  static const std::vector<Program> programs = {
      {"GEDBAS", "", "gedbas.genealogy.net"},
      {"Online-OFB", "", "ofb.genealogy.net"},
  };
  return programs;
}

}  // namespace

GedcomLNoteWindow::GedcomLNoteWindow()
    : ToolWindow({"HinweisGEDCOM_L"}, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Varnolt"));
  setMinimumSize(650, 350);
  resize(864, 890);

  text_ = new QTextEdit(this);
  text_->setGeometry(20, 20, 824, 228);
  text_->setAcceptRichText(false);
  text_->setReadOnly(true);  // keys, pasting and dropping change nothing; the change rule restores the rest
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->viewport()->installEventFilter(this);
  text_->installEventFilter(this);
  text_->setPlainText(uiText(499));
  connect(text_, &QTextEdit::textChanged, this, [this] {
    guarded("HinweisGEDCOM_L/TextArea1/Textchange", [&] { textChanged(); });
  });

  list_ = new QTableWidget(0, 3, this);
  list_->setGeometry(20, 260, 824, 610);
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fitRowsToFont(list_, 20);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->horizontalHeader()->setSectionsClickable(false);
  list_->setColumnWidth(0, 210);
  list_->setColumnWidth(1, 160);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setTabKeyNavigation(false);
  fillList();
  connectGuarded(list_, &QTableWidget::cellClicked, this, "HinweisGEDCOM_L/Listbox1/CellClick",
                 [this](int row, int column) { listbox1CellClick(row, column); });

  bringApplicationToFront();
  info_ = uiText(499);
  text_->setPlainText(info_);
  highlightUri(text_);
  opened();
}

void GedcomLNoteWindow::fillList() {
  list_->setRowCount(0);
  auto addRow = [this](const char* name, const char* contact, const char* link) {
    const int row = list_->rowCount();
    list_->insertRow(row);
    list_->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(name)));
    list_->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(contact)));
    list_->setItem(row, 2, new QTableWidgetItem(QString::fromUtf8(link)));
  };
  std::vector<Program> acquiring = acquisitionPrograms();
  std::sort(acquiring.begin(), acquiring.end(), [](const Program& a, const Program& b) {
    return QString::fromUtf8(a.name).compare(QString::fromUtf8(b.name), Qt::CaseInsensitive) < 0;
  });
  // A section heading reads across the row, so that the name column does not cut it off.
  auto addHeading = [&](const char* title) {
    addRow(title, "", "");
    list_->setSpan(list_->rowCount() - 1, 0, 1, 3);
  };
  addHeading("Acquisition programs:");
  for (const Program& program : acquiring) addRow(program.name, program.contact, program.link);
  addHeading("Programs without own data acquisition:");
  for (const Program& program : programsWithoutAcquisition()) addRow(program.name, program.contact, program.link);
  list_->setHorizontalHeaderLabels({uiText(619), uiText(620), uiText(621)});
}

void GedcomLNoteWindow::textChanged() {
  // Whatever reaches the text area is undone; restyling alone leaves the text equal.
  if (text_->toPlainText().compare(info_, Qt::CaseInsensitive) == 0) return;
  text_->setPlainText(info_);
  highlightUri(text_);
}

void GedcomLNoteWindow::textArea1MouseDown() {
  guarded("HinweisGEDCOM_L/TextArea1/Mousedown", [&] {
    const std::int64_t now = platform::Ticks();
    const std::int64_t interval = QApplication::doubleClickInterval() * 60 / 1000;
    // The first press in a new window is always a first click, however young the program is.
    if (!lastClickTicks || now - *lastClickTicks > interval) lastClickTicks = now;
    else openLinkAtCaret(text_);  // the caret is where the first click put it
  });
}

void GedcomLNoteWindow::listbox1CellClick(int row, int column) {
  if (column != 2) return;
  const QTableWidgetItem* cell = list_->item(row, column);
  // A heading row's empty cell names no address: nothing is opened.
  const QString address = language::WebAddressOfLinkText(cell ? cell->text() : QString());
  if (!address.isEmpty()) openWebAddress(address);
}

bool GedcomLNoteWindow::eventFilter(QObject* watched, QEvent* event) {
  // The platform delivers the second press of a double click as a double-click event.
  if (watched == text_->viewport() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
    textArea1MouseDown();
  if (watched == text_ && event->type() == QEvent::KeyPress &&
      guardedOr("HinweisGEDCOM_L/TextArea1/KeyDown", false,
                [&] { return handleClosingKey(static_cast<QKeyEvent*>(event)); }))
    return true;
  return QWidget::eventFilter(watched, event);
}

void GedcomLNoteWindow::resizeEvent(QResizeEvent* event) {
  guarded("HinweisGEDCOM_L/Resized", [&] {
    // The text area follows the width; the list takes the rest of the window.
    text_->setGeometry(20, 20, width() - 40, 228);
    list_->setGeometry(20, 260, width() - 40, height() - 280);
  });
  QWidget::resizeEvent(event);
}

}  // namespace vnt::ui
