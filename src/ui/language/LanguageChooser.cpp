/*
 * Lets the user pick the interface language from a table of flag, label and credit. The
 * constructor fills the table and captions the apply button from the selected row; later selection
 * changes renew that caption. Applying fetches the language text of the selected row and hands it
 * over together with the caption, so the caption is data here, not just decoration. Built-in
 * languages must stay first in the table, since their index doubles as the row number. A
 * file-level pointer keeps a second chooser from opening.
 */
#include "ui/language/LanguageChooser.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "ui/platform/NamedPictures.h"
#include "core/LanguageFile.h"
#include "core/Notices.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "platform/Platform.h"
#include "ui/language/AboutWindow.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {

constexpr int kRowHeight = 25;

// Column 0 shows the flag of a built-in row, a square as high as the row, centred; it never
// shows text.
class FlagDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.column() != 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    guarded("Sprachwahl/Listbox1/CellTextPaint", [&] {
      QStyleOptionViewItem plain = option;
      initStyleOption(&plain, index);
      // The style still paints the cell's background and selection, but with the text taken out,
      // before the flag goes on top.
      plain.text.clear();
      const QWidget* view = plain.widget;
      (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &plain, painter, view);
      // The flag is found by the label in column 1, ignoring case, and not by the row number; a
      // label that matches no built-in language leaves the cell without a flag.
      const QString label = index.sibling(index.row(), 1).data().toString();
      for (const language::BuiltInRow& row : language::BuiltInRows()) {
        if (label.compare(toQString(row.label), Qt::CaseInsensitive) != 0) continue;
        const QImage& flag = picture(row.flag);
        const int side = option.rect.height();
        // The spare width is split evenly: a cell 60 wide and 25 high gives (60 - 25) / 2 = 17, so
        // the 25 by 25 square starts 17 pixels in from the left.
        const QRect target(option.rect.left() + (option.rect.width() - side) / 2, option.rect.top(), side, side);
        if (!flag.isNull()) painter->drawImage(target, flag);
        break;
      }
    });
  }
};

LanguageChooser* shown = nullptr;  // the chooser on the screen, at most one

}  // namespace

LanguageChooser::LanguageChooser(std::string folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), folder_(std::move(folder)) {
  setWindowTitle(QStringLiteral("Varnolt"));
  setFixedSize(450, 350);

  list_ = new QTableWidget(0, 3, this);
  list_->setGeometry(20, 13, 410, 274);
  list_->horizontalHeader()->hide();
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  fitRowsToFont(list_, kRowHeight);
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setColumnWidth(0, 60);
  list_->setColumnWidth(1, 150);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setDragEnabled(false);
  list_->setWordWrap(false);
  list_->setTabKeyNavigation(false);
  list_->setItemDelegate(new FlagDelegate(list_));

  cancel_ = new QPushButton(uiText(24), this);
  cancel_->setGeometry(20, 311, 110, 20);
  cancel_->setAutoDefault(false);
  apply_ = new QPushButton(QStringLiteral("?"), this);
  apply_->setGeometry(230, 310, 200, 20);
  apply_->setAutoDefault(false);
  apply_->setDefault(true);

  fillList();
  // Connected only after fillList(), so selecting the current language during filling does not run
  // the handler; the direct call that follows sets the caption once. With no row selected the
  // button keeps its question mark.
  connectGuarded(list_, &QTableWidget::itemSelectionChanged, this, "Sprachwahl/Listbox1/Change",
                 [this] { selectionChanged(); });
  selectionChanged();
  connect(apply_, &QPushButton::clicked, this, [this] { pushButton1Action(); });
  connectGuarded(cancel_, &QPushButton::clicked, this, "Sprachwahl/Pushbutton2/Action", [this] { reject(); });
}

void LanguageChooser::fillList() {
  guarded("Sprachwahl/Listbox1/Open", [&] {
    auto addRow = [this](const QString& label, const QString& credit) {
      const int row = list_->rowCount();
      list_->insertRow(row);
      list_->setItem(row, 0, new QTableWidgetItem());
      list_->setItem(row, 1, new QTableWidgetItem(label));
      list_->setItem(row, 2, new QTableWidgetItem(credit));
    };
    // The table is empty at this point, so the index that BuiltInRowOf() returns is also the table
    // row to select.
    for (const language::BuiltInRow& row : language::BuiltInRows()) addRow(toQString(row.label), toQString(row.credit));
    list_->setFocus();
    // The current language stays selected when further translations are listed.
    if (const int row = language::BuiltInRowOf(AktuelleSprache()); row >= 0) list_->selectRow(row);
    for (const language::LanguageFileEntry& file : language::ListLanguageFiles(folder_))
      addRow(toQString(file.name), toQString(language::MediumDateTime(file.modified)));
  });
}

void LanguageChooser::selectionChanged() {
  const QList<QTableWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;  // the caption comes from a selected row only
  const QTableWidgetItem* label = list_->item(selected.front()->row(), 1);
  if (!label) return;
  apply_->setText(toQString(language::CaptionOfLabel(label->text().toStdString())));
}

void LanguageChooser::pushButton1Action() {
  guarded("Sprachwahl/Pushbutton1/Action", [&] {
    const QList<QTableWidgetItem*> selected = list_->selectedItems();
    std::string text;
    if (!selected.isEmpty()) {
      const int row = selected.front()->row();
      const QTableWidgetItem* label = list_->item(row, 1);
      // Without a selection this is skipped and an empty text goes on to ApplyLanguage(). The
      // callback lets the lookup report trouble with a notice.
      text = language::LanguageTextOfRow(row, label ? label->text().toStdString() : std::string(), folder_,
                                         [] { hinweis(Text(611)); });
    }
    // The user who keeps a changed document keeps the chooser open too.
    if (language::ApplyLanguage(apply_->text().toStdString(), text) != language::ChoiceOutcome::Kept)
      accept();
  });
}

void showLanguageChooser(QWidget* parent) {
  // exec() runs an event loop of its own, so this function can be entered again before the first
  // call has returned; the pointer turns such a call away.
  if (shown) return;
  LanguageChooser chooser(platform::SettingsFolder(), modalParent(parent));
  shown = &chooser;
  // Modal before it first shows: exec() on a window already visible would not make it so.
  chooser.setWindowModality(Qt::ApplicationModal);
  chooser.show();
  bringApplicationToFront();
  chooser.raise();
  chooser.activateWindow();
  chooser.exec();
  // Cleared while the chooser, a local object, still exists, so the pointer does not outlive it.
  shown = nullptr;
}

}  // namespace vnt::ui
