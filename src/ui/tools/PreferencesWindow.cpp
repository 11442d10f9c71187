/*
 * Shows two options and a list of record types with their colour shades, and works directly on the
 * global settings. The window keeps no copy of the colours: the list holds only the tags, and the
 * delegate looks the shades up by tag whenever it paints. A preset button or a confirmed pick
 * therefore changes the settings first and then calls repaintColours(), which refreshes the list
 * and the open document's table.
 */
#include "ui/tools/PreferencesWindow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Settings.h"
#include "core/TextTable.h"
#include "ui/jobs/DocumentCommands.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {

// Paints a row of the colour list: the row background, and in column 1 the six shades of the
// row's record type as squares as wide as the row is high, read from the settings at every paint.
class ShadeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Draws the cell entirely by itself without calling the base class, so no selection or focus
  // marks appear.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    guarded("Einstellungen/Listbox1/CellBackgroundPaint", [&] { paintRow(painter, option, index); });
  }

 private:
  // The view hands the same painter to one cell after another, so the pen and the clip set here
  // must be undone by the restore at the end.
  static void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    painter->save();
    painter->fillRect(option.rect, index.row() % 2 == 0 ? QColor(210, 255, 243) : QColor(210, 237, 245));
    if (index.column() == 1) {
      // The shade column has no data of its own; the tag in column 0 of the same row is the key. A
      // tag without shades leaves just the background.
      const QString tag = index.sibling(index.row(), 0).data().toString();
      if (const ShadeArray* shades = ColoursForTag(tag.toStdString())) {
        const int h = option.rect.height();
        // The squares take their size from the row height, not from the column, and could run past
        // a narrow cell. At a height of 20 they start at 0, 20, 40 and so on, and fill 120 pixels.
        painter->setClipRect(option.rect);
        for (int k = 0; k < kShades; ++k)
          painter->fillRect(QRect(option.rect.left() + k * h, option.rect.top(), h, h), (*shades)[k]);
      }
    } else {
      painter->setPen(Qt::black);
      painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    }
    painter->restore();
  }
};

}  // namespace

// The check boxes get their state before any signal is connected, so opening the window writes
// nothing back to the settings. The size is computed last, because it depends on the fonts, the
// rows and the layout.
PreferencesWindow::PreferencesWindow()
    : ToolWindow({"Einstellungen", kSlotPreferences}, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  autostart_ = new QCheckBox(uiText(506), this);
  autostart_->setToolTip(uiText(507));
  autostart_->setChecked(AnalyseAutostart);
  auto* group = new QGroupBox(uiText(202), this);
  // Children inherit the group's smaller font, which is why the buttons and the lower check box
  // are given the window's font again and the list one of its own.
  QFont small = group->font();
  small.setPointSize(10);
  group->setFont(small);
  colourful_ = new QPushButton(uiText(557), group);
  colourful_->setToolTip(uiText(558));
  grey_ = new QPushButton(uiText(559), group);
  grey_->setToolTip(uiText(560));
  for (QPushButton* button : {colourful_, grey_}) {
    button->setAutoDefault(false);  // neither preset answers Return or Escape
    button->setDefault(false);
    button->setFont(font());
  }
  list_ = new QTableWidget(static_cast<int>(RecordColours().size()), 2, group);
  list_->setHorizontalHeaderLabels({uiText(205), uiText(206)});
  for (int row = 0; row < list_->rowCount(); ++row) {
    auto* item = new QTableWidgetItem(QString::fromLatin1(RecordColours()[static_cast<std::size_t>(row)].tag));
    // Enabled but neither selectable nor editable; an enabled cell still reports its clicks, which
    // editRow() needs.
    item->setFlags(Qt::ItemIsEnabled);
    list_->setItem(row, 0, item);
    // Holds no text and exists for its flags: a cell without an item would have the table's
    // default flags, which include editing and selecting.
    auto* shades = new QTableWidgetItem;
    shades->setFlags(Qt::ItemIsEnabled);
    list_->setItem(row, 1, shades);
  }
  // The list is made the delegate's parent because setItemDelegate() does not take ownership.
  list_->setItemDelegate(new ShadeDelegate(list_));
  list_->verticalHeader()->hide();
  list_->setShowGrid(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  list_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->horizontalHeader()->setSectionsClickable(false);
  QFont listFont = font();
  listFont.setPointSize(13);
  list_->setFont(listFont);
  // Has to follow setFont(); the row height read for the window's width further down builds on it.
  fitRowsToFont(list_);
  levelZero_ = new QCheckBox(uiText(555), group);
  levelZero_->setToolTip(uiText(556));
  levelZero_->setChecked(NurEbeneNull);
  levelZero_->setFont(font());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(colourful_);
  buttons->addStretch();
  buttons->addWidget(grey_);
  auto* inner = new QVBoxLayout(group);
  inner->addLayout(buttons);
  inner->addWidget(list_, 1);
  inner->addWidget(levelZero_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->addWidget(autostart_);
  layout->addWidget(group, 1);

  connectGuarded(autostart_, &QCheckBox::toggled, this, "Einstellungen/CheckBox1/Action",
                 [](bool on) { AnalyseAutostart = on; });
  connectGuarded(levelZero_, &QCheckBox::toggled, this, "Einstellungen/CheckBox2/Action",
                 [](bool on) { NurEbeneNull = on; });
  connectGuarded(colourful_, &QPushButton::clicked, this, "Einstellungen/PushButton1/Action", [this] {
    ApplyColourSet(ColourSet::Colourful);
    repaintColours();
  });
  connectGuarded(grey_, &QPushButton::clicked, this, "Einstellungen/PushButton2/Action", [this] {
    ApplyColourSet(ColourSet::Grey);
    repaintColours();
  });
  connectGuarded(list_, &QTableWidget::cellClicked, this, "Einstellungen/Listbox1/CellClick",
                 [this](int row, int) { editRow(row); });

  // A cancelled dialog returns an invalid colour; the caller's colour then stays untouched and the
  // result is false.
  pick = [this](QColor& colour) {
    const QColor chosen = QColorDialog::getColor(colour, modalParent(this), QStringLiteral("Select a Color"));
    if (!chosen.isValid()) return false;
    colour = chosen;
    return true;
  };

  // Fixed size; wide enough for the six shade squares of a row at the platform's font.
  list_->resizeColumnToContents(0);
  // With rows 24 high the squares need 144 pixels; a tag column of 60 then gives 60 + 144 + 90 =
  // 294, above the minimum of 269.
  const int squares = 6 * list_->verticalHeader()->defaultSectionSize();
  setFixedSize(qMax(269, list_->columnWidth(0) + squares + 90), qMax(359, sizeHint().height()));
  setWindowTitle(uiText(199));
  opened();
}

// Finds the shades by the row's tag, as the delegate does. A row outside the list is ignored, and
// an empty `pick` or a cancelled one changes no colour.
void PreferencesWindow::editRow(int row) {
  if (row < 0 || row >= list_->rowCount()) return;
  const QPointer<PreferencesWindow> self(this);
  if (ShadeArray* shades = ColoursForTag(list_->item(row, 0)->text().toStdString())) {
    // A copy, so that nothing the picker does reaches the settings before the colour is confirmed.
    QColor colour = (*shades)[0];
    if (pick && pick(colour)) SetBaseColour(*shades, colour);
  }
  // The picker runs its own loop, which may have closed this window.
  if (self) repaintColours();
}

// The cells are drawn on the viewport, so that is the widget to update, not the list itself.
// Without an open document only the list is refreshed.
void PreferencesWindow::repaintColours() {
  list_->viewport()->update();
  if (DocumentCommands* document = openDocumentCommands()) document->repaintTable();
}

}  // namespace vnt::ui
