/*
 * Edits a translation of the interface: its name, one text per row and a small flag picture. The
 * window's fields, the translation model and the shared flag state together hold the working copy;
 * fill() loads it from the running language, and applying or saving gathers it again through
 * translation(). The flag of changed edits decides whether applying does anything and whether the
 * user is asked before the copy is replaced or the window closes. Code that fills the fields must
 * set that flag last, because the fields' own signals raise it. Dialogs can outlast the window, so
 * commands check for that before touching members.
 */
#include "core/Services.h"
#include "ui/language/LanguageEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/FlagPicture.h"
#include "core/LanguageFile.h"
#include "core/NewPicture.h"
#include "core/Notices.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "ui/platform/CellEditor.h"
#include "ui/platform/Guard.h"
#include "ui/platform/PasteGuard.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"
#include "platform/Platform.h"

namespace vnt::ui {

namespace {

// A function-local static, created on first use, so it can be set or called at any stage of
// start-up. It stays empty until setShowFlagInMenu() gives it a function.
std::function<void()>& flagInMenu() {
  static std::function<void()> show;
  return show;
}

// The Language menu item shows the current language's flag.
void showFlagInMenu() {
  if (flagInMenu()) flagInMenu()();
}

// The picture file types the load-picture dialog offers: those of JPEG, PNG and TIFF that can
// be read here, and any file.
QString pictureFilters() {
  // With all three types readable the result begins "JPEG, PNG, TIFF (*.jpg *.jpe *.jpeg *.png
  // *.tif *.tiff);;" and ends with the entry for all files. With none readable only that last
  // entry remains.
  const QList<QByteArray> readable = QImageReader::supportedImageFormats();
  QStringList patterns;
  const std::pair<const char*, const char*> types[] = {{"jpeg", "*.jpg *.jpe *.jpeg"}, {"png", "*.png"}, {"tiff", "*.tif *.tiff"}};
  for (const auto& [format, pattern] : types)
    if (readable.contains(format)) patterns << QString::fromLatin1(pattern);
  QString filters;
  if (!patterns.isEmpty()) filters = QStringLiteral("JPEG, PNG, TIFF (%1);;").arg(patterns.join(QLatin1Char(' ')));
  // Uses the translation context of Qt's own file dialog, so the wording follows Qt's translation
  // where one is loaded.
  return filters + QCoreApplication::translate("QFileDialog", "All Files (*)");
}

// The in-place editor of a translation: the arrow keys up and down move the edit to the
// neighbouring row; everything else is the list's ordinary editing. A translation is edited whole
// or not at all, and only a change reaches the list (CellEditor.h).
class TranslationDelegate : public QStyledItemDelegate {
 public:
  // The delegate does not know the window; it reports the editor and a step of -1 or 1, and the
  // window's moveEdit() does the rest.
  TranslationDelegate(QObject* parent, std::function<void(QWidget*, int)> move)
      : QStyledItemDelegate(parent), move_(std::move(move)) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return newCellEditor(parent, index, kTextTooLongToEdit, "LanguageEditor/Listbox1/CellClick");
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    commitCellEditor(static_cast<QLineEdit*>(editor), model, index);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // False lets the event travel on to the editor untouched, without the base class seeing it,
    // which could otherwise end the edit.
    if (editGoesOnThrough(watched, event)) return false;
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Up || key == Qt::Key_Down) {
        guarded("LanguageEditor/Listbox1/KeyDown",
                [&] { move_(qobject_cast<QWidget*>(watched), key == Qt::Key_Up ? -1 : 1); });
        // The key counts as used even at the first or last row, where no move takes place, so the
        // field does not also react to it.
        return true;
      }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  std::function<void(QWidget*, int)> move_;
};

}  // namespace

// The flag canvas: white, with the editor's flag picture drawn over its whole area. Its width
// follows the last picture the flag codec was given; a dropped picture file becomes the flag.
class FlagCanvas : public QWidget {
 public:
  FlagCanvas(QWidget* parent, std::function<void(const QString&)> dropped) : QWidget(parent), dropped_(std::move(dropped)) {
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    fitWidth();
  }
  // A fixed size keeps the layout from stretching the canvas. The width is held to at least one
  // pixel: a state width of 0 gives 1, a width of 90 stays 90.
  void fitWidth() { setFixedSize(std::max(1, LanguageEditorFlagState().canvasWidth), 60); }

 protected:
  void paintEvent(QPaintEvent*) override {
    guarded("LanguageEditor/Canvas2/Paint", [&] {
      QPainter painter(this);
      painter.fillRect(rect(), Qt::white);
      const QImage& bild = LanguageEditorFlagState().bild;
      if (!bild.isNull()) painter.drawImage(rect(), bild);
    });
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    guarded("LanguageEditor/Canvas2/DragEnter", [&] {
      if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
    });
  }
  void dropEvent(QDropEvent* event) override {
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty()) return;
    // Accepted before the file is read, so the drag source gets its answer even if the file turns
    // out not to be a picture.
    event->acceptProposedAction();
    guarded("LanguageEditor/Canvas2/DropObject", [&] { dropped_(file); });
  }

 private:
  // Only the first item of a drop counts, and only when it is a file.
  static QString droppedFile(const QMimeData* data) {
    // An empty result means "not for us": dragEnterEvent() then refuses the drag and dropEvent()
    // ignores the drop. A web address is turned away like this too, as it is no local file.
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
  }
  std::function<void(const QString&)> dropped_;
};

// ---- Translation list ---------------------------------------------------------------------------

void TranslationModel::setRows(language::Rows rows) {
  // A reset makes the views read everything afresh and does not emit dataChanged, so loading rows
  // does not by itself count as an edit.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TranslationModel::rowCount(const QModelIndex& parent) const {
  // Qt asks for the children of a cell with a valid parent; a flat table has none, hence 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TranslationModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TranslationModel::data(const QModelIndex& index, int role) const {
  return guardedOr("LanguageEditor/Listbox1/CellTextPaint", QVariant(), [&]() -> QVariant {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const std::string& text = rows_[row];
    const TextList& german = GermanOriginalTexts();
    // The row list may be longer than the German texts; rows beyond their end fall back to an
    // empty original instead of reading past it.
    const std::string germanText = row < german.size() ? german[row] : std::string();
    switch (role) {
      case Qt::DisplayRole:
        if (index.column() == 0) return index.row();
        // An untranslated row displays the German text, in grey through the foreground role. The
        // edit role below returns the row's own empty text instead, so the editor does not open
        // with the German words and commit them as a translation.
        return toQString(text.empty() ? germanText : text);
      case Qt::EditRole:
        return index.column() == 0 ? QVariant(index.row()) : QVariant(toQString(text));
      case Qt::ForegroundRole:
        if (index.column() == 1 && text.empty()) return QColor(180, 180, 180);
        return {};
      case Qt::BackgroundRole:
        // The mark for an untranslated row takes precedence over the striping, and it covers both
        // columns since the column is not looked at.
        if (language::IsUntranslated(text, germanText, AktuelleSprache())) return QColor(255, 255, 170);
        return index.row() % 2 == 0 ? QColor(210, 255, 243) : QColor(210, 237, 245);
      default:
        return {};
    }
  });
}

bool TranslationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  return guardedOr("LanguageEditor/Listbox1/CellLostFocus", false, [&] {
    // Only column 1 can be written. Other roles, invalid indexes and rows past the end are refused
    // and leave the list untouched.
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1 || index.row() >= rowCount()) return false;
    std::string text = value.toString().toStdString();
    std::string& row = rows_[static_cast<std::size_t>(index.row())];
    // Reported as success but without dataChanged, so the window does not take an unchanged text
    // for an edit.
    if (text == row) return true;
    row = std::move(text);
    // The signal spans both columns because the row's background depends on the text, and column 0
    // has to be repainted as well.
    emit dataChanged(index.siblingAtColumn(0), index);
    return true;
  });
}

QVariant TranslationModel::headerData(int section, Qt::Orientation orientation, int role) const {
  return guardedOr("LanguageEditor/Listbox1/HeaderPaint", QVariant(), [&]() -> QVariant {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? QStringLiteral("  ") : uiText(608);
  });
}

Qt::ItemFlags TranslationModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Adds to the base flags, so cells stay selectable; the row number in column 0 remains
  // read-only.
  if (index.column() == 1) flags |= Qt::ItemIsEditable;
  return flags;
}

// ---- Window -------------------------------------------------------------------------------------

LanguageEditor::LanguageEditor()
    : ToolWindow({"LanguageEditor", kSlotLanguageEditor, true, &LanguageEditorOffen()},
                 Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
  setMinimumSize(650, 300);
  resize(650, 500);

  nameLabel_ = new QLabel(this);
  nameLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  nameLabel_->setFixedWidth(110);
  name_ = new PasteField(this);

  tabs_ = new QTabWidget(this);
  auto* textsTab = new QWidget(tabs_);
  searchText_ = new PasteField(textsTab);
  searchButton_ = new QPushButton(textsTab);
  searchButton_->setMinimumWidth(120);
  model_ = new TranslationModel(this);
  list_ = new QTableView(textsTab);
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view itself opens an editor only on the platform's edit key. Single clicks are handled by
  // the connection to clicked further down, which edits column 1 alone.
  list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setColumnWidth(0, 45);
  list_->setWordWrap(false);
  QFont listFont = list_->font();
  listFont.setPointSize(13);
  list_->setFont(listFont);
  fitRowsToFont(list_, QFontMetrics(listFont).height() + 6);
  // Set for the translation column only. moveEdit() fetches this same delegate from column 1 and
  // casts it, so both places must agree on the column.
  list_->setItemDelegateForColumn(
      1, new TranslationDelegate(list_, [this](QWidget* editor, int step) { moveEdit(editor, step); }));
  // A translation changed in the list is a change not yet applied; a cell opened and left as it
  // was is none.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { changed_ = true; });
  hint_ = new QLabel(textsTab);
  hint_->setAlignment(Qt::AlignCenter);
  QFont hintFont = hint_->font();
  hintFont.setPointSize(10);
  hint_->setFont(hintFont);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(searchText_, 1);
  searchRow->addWidget(searchButton_);
  auto* textsLayout = new QVBoxLayout(textsTab);
  textsLayout->addLayout(searchRow);
  textsLayout->addWidget(list_, 1);
  textsLayout->addWidget(hint_);

  auto* flagTab = new QWidget(tabs_);
  // A dropped file joins the path of the load button here: both end in takePictureFile().
  canvas_ = new FlagCanvas(flagTab, [this](const QString& file) { takePictureFile(file); });
  loadPicture_ = new QPushButton(flagTab);
  loadPicture_->setMinimumWidth(200);
  auto* sizeHint = new QLabel(QStringLiteral("(90 x 60)"), flagTab);
  sizeHint->setAlignment(Qt::AlignCenter);
  sizeHint->setStyleSheet(QStringLiteral("color: rgb(166, 166, 166)"));
  flagText_ = new PasteArea<QPlainTextEdit>(flagTab);
  flagText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  flagText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* pictureColumn = new QVBoxLayout;
  pictureColumn->addWidget(loadPicture_);
  pictureColumn->addWidget(sizeHint);
  auto* flagRow = new QHBoxLayout;
  flagRow->addWidget(canvas_);
  flagRow->addSpacing(15);
  flagRow->addLayout(pictureColumn);
  flagRow->addStretch(1);
  auto* flagLayout = new QVBoxLayout(flagTab);
  flagLayout->addLayout(flagRow);
  flagLayout->addWidget(flagText_, 1);

  tabs_->addTab(textsTab, QString());
  tabs_->addTab(flagTab, QString());

  new_ = new QPushButton(this);
  open_ = new QPushButton(this);
  saveAs_ = new QPushButton(this);
  apply_ = new QPushButton(this);
  new_->setMinimumWidth(80);
  for (QPushButton* button : {open_, saveAs_}) button->setMinimumWidth(130);
  apply_->setMinimumWidth(120);
  for (QPushButton* button : {searchButton_, loadPicture_, new_, open_, saveAs_, apply_}) button->setAutoDefault(false);
  apply_->setDefault(true);

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel_);
  nameRow->addWidget(name_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {new_, open_, saveAs_, apply_}) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 12);
  layout->addLayout(nameRow);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);

  // Command+W closes the window also from inside a field.
  auto* closeKey = new QAction(this);
  // Qt::CTRL means the Command key on macOS and the Control key elsewhere. The window-wide context
  // is what makes the shortcut work while a child has the focus.
  closeKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
  closeKey->setShortcutContext(Qt::WindowShortcut);
  addAction(closeKey);
  connectGuarded(closeKey, &QAction::triggered, this, "LanguageEditor/KeyDown", [this] { close(); });

  connect(apply_, &QPushButton::clicked, this, [this] { guarded("LanguageEditor/Pushbutton1/Action", [&] { applyCommand(); }); });
  connect(new_, &QPushButton::clicked, this, [this] { guarded("LanguageEditor/Pushbutton4/Action", [&] { newCommand(); }); });
  connect(open_, &QPushButton::clicked, this, [this] { guarded("LanguageEditor/Pushbutton5/Action", [&] { openCommand(); }); });
  connect(saveAs_, &QPushButton::clicked, this, [this] { guarded("LanguageEditor/Pushbutton2/Action", [&] { saveAsCommand(); }); });
  connect(searchButton_, &QPushButton::clicked, this, [this] { guarded("LanguageEditor/Pushbutton3/Action", [&] { searchCommand(); }); });
  connect(loadPicture_, &QPushButton::clicked, this,
          [this] { guarded("LanguageEditor/Pushbutton6/Action", [&] { loadPictureCommand(); }); });
  // New search words make the next search a first one again, as far as the caption goes; the
  // starting row in von_ is not touched here.
  connectGuarded(searchText_, &QLineEdit::textChanged, this, "LanguageEditor/TextField1/TextChange",
                 [this] { searchButton_->setText(uiText(19)); });
  // textChanged also fires when the program sets the text, not just on typing. Whoever loads the
  // fields must therefore settle changed_ afterwards.
  connectGuarded(name_, &QLineEdit::textChanged, this, "LanguageEditor/TextField2/TextChange", [this] { changed_ = true; });
  connectGuarded(flagText_, &QPlainTextEdit::textChanged, this, "LanguageEditor/TextArea1/TextChange",
                 [this] { changed_ = true; });
  connect(list_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    guarded("LanguageEditor/Listbox1/CellClick", [&] {
      if (index.column() == 1) list_->edit(index);
    });
  });

  // Opening.
  opened();
  guarded("LanguageEditor/Open", [&] {
    // Starts from a fresh state so that nothing of an earlier editor remains, then installs the
    // redraw callback before fill() runs, as fill() passes the flag to the codec.
    LanguageEditorFlagState() = LanguageEditorFlag{};
    // The callback captures this window, so it must be gone before the window is; closing() and
    // the destructor both reset the state that holds it.
    LanguageEditorFlagState().redrawCanvas = [this] {
      canvas_->fitWidth();
      canvas_->update();
    };
    (void)language::GetLanguageFilePath(language::kCurrentLanguageFile, language::CurrentLanguageFolders());
    fill();
  });
}

LanguageEditor::~LanguageEditor() {
  // However the window goes, the flag codec no longer draws into it (unless a newer editor
  // has taken over already).
  if (isOpen()) LanguageEditorFlagState() = LanguageEditorFlag{};
}

QWidget* LanguageEditor::canvas() const { return canvas_; }

// Kept apart from the constructor because fill() runs it again after a language change, when every
// caption has to be fetched anew.
void LanguageEditor::caption() {
  nameLabel_->setText(uiText(421));
  tabs_->setTabText(0, uiText(608));
  tabs_->setTabText(1, uiText(607));
  searchButton_->setText(uiText(19));
  hint_->setText(QStringLiteral("<CR> = ") + uiText(610));
  loadPicture_->setText(uiText(606));
  new_->setText(uiText(605));
  open_->setText(uiText(409));
  saveAs_->setText(uiText(411));
  apply_->setText(uiText(614));
}

void LanguageEditor::fill() {
  caption();
  setWindowTitle(uiText(623));
  model_->setRows(language::RowsOfLanguage(GermanOriginalTexts(), LanguageStrings()));
  // The running flag is shared, not copied: drawing into the editor's picture detaches it, so
  // the running flag changes only when the translation is applied.
  LanguageEditorFlagState().bild = LanguageFlag();
  // The text form is made from the running flag as well, so picture and text start out in step.
  // The canvas width is fitted afterwards, since it follows the codec's last picture.
  flagText_->setPlainText(toQString(BildToText(LanguageFlag())));
  canvas_->fitWidth();
  canvas_->update();
  name_->setText(toQString(AktuelleSprache()));
  // Has to come last: setting the name and the flag text above raises changed_ through their
  // signals, and a freshly filled editor holds no edits.
  changed_ = false;
}

// Takes a snapshot of the fields as they stand. The flag travels as its text; callers that need
// the picture pass it separately.
language::Translation LanguageEditor::translation() const {
  return {name_->text().toStdString(), flagText_->toPlainText().toStdString(), model_->rows()};
}

// Does nothing without edits, so pressing Return repeatedly applies once. When the outcome is
// NothingDone, changed_ stays set, and mayDropChanges() reads that as a reason not to go on.
void LanguageEditor::applyCommand() {
  if (!changed_) return;
  const language::ApplyOutcome outcome = language::ApplyTranslation(
      translation(), LanguageEditorFlagState().bild, language::CurrentLanguageFolders(), language::TodayText());
  if (outcome == language::ApplyOutcome::NothingDone) return;
  showFlagInMenu();
  changed_ = false;
}

// Answers whether the working copy may be replaced or the window closed. True at once without
// edits, true for "don't apply", and for "apply" only if applying cleared changed_; cancelling
// gives false. Choosing not to apply leaves changed_ set, so the caller decides what becomes of
// the edits.
bool LanguageEditor::mayDropChanges() {
  if (!changed_) return true;
  // The question box runs an event loop in which this window can be deleted. The guarded pointer
  // turns null then, and no member may be read before it is checked.
  const QPointer<LanguageEditor> self(this);
  QMessageBox box(modalParent(this));
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(toQString(WithLineBreaks(Text(613))));
  QPushButton* apply = box.addButton(uiText(614), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(uiText(24), QMessageBox::RejectRole);
  QPushButton* dontApply = box.addButton(uiText(615), QMessageBox::DestructiveRole);
  box.setDefaultButton(apply);
  box.setEscapeButton(cancel);
  box.exec();
  if (!self) return false;  // closed under the question: nothing left to apply or drop
  if (box.clickedButton() == dontApply) return true;
  // Cancel and the Escape key both land here, as the cancel button is also the escape button.
  if (box.clickedButton() != apply) return false;
  applyCommand();
  return !changed_;  // a refused name or a failed write keeps the edits where they are
}

void LanguageEditor::newCommand() {
  if (!mayDropChanges()) return;
  // A new translation starts with the German texts themselves as its rows, not with empty ones, so
  // they are ready to be overwritten in place.
  model_->setRows(GermanOriginalTexts());
  LanguageEditorFlagState().bild = QImage();
  canvas_->update();
  name_->setText(QStringLiteral("deutsch"));
  flagText_->clear();
  tabs_->setFocus();
  // Set outright, as a new translation counts as unapplied even if the name and flag text happened
  // to be the same before.
  changed_ = true;
}

void LanguageEditor::openCommand() {
  // The edits are settled before the file dialog appears. Choosing no file afterwards replaces
  // nothing, and the rows and fields stay as they were.
  if (!mayDropChanges()) return;
  const QPointer<LanguageEditor> self(this);
  const QString path = QFileDialog::getOpenFileName(modalParent(this), uiText(409), QString(),
                                                    QStringLiteral("Textdateien (*.txt *.TXT)"));
  if (!self || path.isEmpty() || !QFileInfo::exists(path)) return;
  openFile(path);
}

void LanguageEditor::openFile(const QString& path) {
  const std::optional<std::string> content = platform::ReadWholeFile(path.toStdString());
  // An unreadable file is reported before anything is replaced, so the working copy survives the
  // failure whole.
  if (!content) {
    hinweis(Text(611));
    return;
  }
  language::OpenedTranslation opened = language::ReadTranslation(*content, GermanOriginalTexts());
  model_->setRows(std::move(opened.translation.rows));
  name_->setText(toQString(opened.translation.name));
  flagText_->setPlainText(toQString(opened.translation.flagText));
  // Assigned after the flag text is set, so the picture read from the file is the one that stands
  // in the end.
  LanguageEditorFlagState().bild = opened.flag;
  canvas_->update();
  tabs_->setFocus();
  changed_ = true;
}

void LanguageEditor::saveAsCommand() {
  const QPointer<LanguageEditor> self(this);
  const QString path = QFileDialog::getSaveFileName(modalParent(this), uiText(411), QStringLiteral("language.txt"));
  // Checked before the path, because even a cancelled dialog may return to a window that no longer
  // exists. A cancel with the window still there is answered with a notice.
  if (!self) return;
  if (path.isEmpty()) {
    hinweis(Text(28));
    return;
  }
  saveAs(path);
}

void LanguageEditor::saveAs(const QString& path) {
  const language::Translation current = translation();
  // The file is written first. If that fails, the running language and the menu's flag stay as
  // they are; only a written translation is switched to.
  if (!language::WriteLanguageFile(path.toStdString(), language::TranslationFileText(current, language::TodayText())))
    return;
  language::SpracheUmstellen(current.rows, LanguageEditorFlagState().bild);
  showFlagInMenu();
}

void LanguageEditor::searchCommand() {
  const int rows = model_->rowCount();
  // von_ is the row where the next search begins. After a hit in the last row it equals the row
  // count, so the search beeps and starts over from row 0: with 700 rows, a hit in row 699 leaves
  // 700 here.
  if (von_ >= rows) {
    soundBeep();
    von_ = 0;
  }
  const QModelIndexList selected = list_->selectionModel()->selectedRows();
  // Remembered because the selection is cleared before searching; a search without a hit puts it
  // back, and -1 stands for no selection.
  const int before = selected.isEmpty() ? -1 : selected.front().row();
  list_->clearSelection();
  const int hit = language::FindRow(model_->rows(), searchText_->text().toStdString(), von_);
  if (hit < 0) {
    soundBeep();
    if (before >= 0) list_->selectRow(before);
    searchButton_->setText(uiText(19));
    // After a miss the next search begins at the top, so pressing the button again also covers the
    // rows before the old starting point.
    von_ = 0;
    return;
  }
  // One past the hit, so that searching on does not find the same row again: a hit in row 41 makes
  // the next search begin at 42.
  von_ = hit + 1;
  list_->setFocus();
  list_->selectRow(hit);
  list_->scrollTo(model_->index(hit, 1));
  searchButton_->setText(uiText(20));
}

void LanguageEditor::moveEdit(QWidget* editor, int step) {
  guarded("LanguageEditor/Listbox1/CellKeyDown", [&] {
    const int row = list_->currentIndex().row() + step;
    // At either end the method returns with the editor still open and its text uncommitted; Up in
    // row 0 gives -1 and stops here.
    if (row < 0 || row >= model_->rowCount()) return;
    auto* delegate = static_cast<QStyledItemDelegate*>(list_->itemDelegateForColumn(1));
    // Commit has to come before close, since closing gives up the editor that holds the text. Both
    // signals are emitted on the delegate's behalf, and the view answers them as if the edit had
    // ended normally.
    emit delegate->commitData(editor);
    // NoHint keeps the view from choosing a next cell itself; the lines below do that.
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex next = model_->index(row, 1);
    list_->setCurrentIndex(next);
    list_->edit(next);
  });
}

void LanguageEditor::loadPictureCommand() {
  const QPointer<LanguageEditor> self(this);
  const QString path = QFileDialog::getOpenFileName(modalParent(this), uiText(606), QString(), pictureFilters());
  // The window check stands first, so nothing of this object is used if it went away while the
  // dialog was open.
  if (!self || path.isEmpty() || !QFileInfo::exists(path)) return;
  // The dialog offers every picture type, but a flag is loaded from a ".jpg" file only.
  if (!QFileInfo(path).fileName().endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) {
    hinweis(Text(600));
    return;
  }
  takePictureFile(path);
}

void LanguageEditor::takePictureFile(const QString& path) {
  const QImage picture(path);
  // Leaving here keeps the old flag and does not mark the translation as changed.
  if (picture.isNull()) return;  // not a picture: nothing changes
  setFlagPicture(picture);
}

void LanguageEditor::setFlagPicture(const QImage& picture) {
  QImage flag = MyNewPicture(22, 15, 32);
  if (flag.isNull()) return;
  {
    // The inner block ends the painter before the image is converted to text. Drawing to the whole
    // rectangle scales the picture to fit without keeping its proportions.
    QPainter painter(&flag);
    painter.drawImage(flag.rect(), picture);
  }
  flagText_->setPlainText(toQString(BildToText(flag)));
  changed_ = true;
}

void LanguageEditor::followLanguage() {
  // Unapplied edits belong to the user and must not be overwritten by fill(), so the window asks
  // to close instead. Without edits it simply reloads texts, flag and captions from the new
  // language.
  if (changed_) {
    close();
    return;
  }
  fill();
}

// Both Enter keys, main block and keypad, apply the translation. True reports the key as used,
// even when there was nothing to apply; other keys are left to the caller.
bool LanguageEditor::keyPressed(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  guarded("LanguageEditor/Pushbutton1/Action", [&] { applyCommand(); });
  return true;
}

// The argument makes no difference here: unapplied edits are asked about in either case.
bool LanguageEditor::mayClose(bool) { return mayDropChanges(); }

// Dropping the state also drops the redraw callback, which refers to this window's canvas.
void LanguageEditor::closing() { LanguageEditorFlagState() = LanguageEditorFlag{}; }

// Replaces any function set earlier; an empty one switches the menu update off, as
// showFlagInMenu() tests for it.
void setShowFlagInMenu(std::function<void()> show) { flagInMenu() = std::move(show); }

}  // namespace vnt::ui
