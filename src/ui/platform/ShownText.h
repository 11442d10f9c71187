#pragma once
// Where a long text is cut for painting, and how the copies of what was cut still give it whole:
// views, read-only fields and text areas. GUI thread only.
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/RowWidth.h"

#include "ui/platform/CopyCommand.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

// The role a model answers with what its row paints of a cell (shownText), made without turning
// the whole text into a QString; its display and edit roles give the whole text.
inline constexpr int ShownTextRole = Qt::UserRole + 0x100;

// Paints a model's cells cut to what a row can show: from ShownTextRole where the model answers
// it, else the display role cut by shownText. Size hints read the same cut text.
class ShownTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The width a cell at `option` needs from its left to show the row of `index` whole, as it is
  // laid out when painted.
  virtual int laidRowWidth(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return QStyledItemDelegate::sizeHint(option, index).width();
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The advances of `font` as a row draws it, for counting the widths of rows where they are made:
// measured once for a font, on a thread of the pool (a font's fallbacks may take a while), and
// kept while the font stays.
PendingAdvances rowAdvances(const QFont& font);
// The width a row of `view` needs to show whole a text whose advance (WidestRow, with the
// advances of the view's font) is `advance`: with the margins the style keeps beside a cell's text.
int rowWidthFor(std::int64_t advance, const QWidget* view);

// A "…" that an area shows at `position` (of its document) in place of the rest of a text it cut:
// the text `whole` from UTF-16 unit `shown` on.
struct CutMark {
  int position = 0;
  std::string whole;
  qsizetype shown = 0;
};

// The text of the part [start, end) of `document`, each mark inside it replaced by the rest it
// stands for.
QString wholeSelection(const QTextDocument& document, int start, int end, const std::vector<CutMark>& marks);

// A text area (QPlainTextEdit, QTextEdit) whose copies (the copy key, its context menu, a
// selection) give, where the selection takes in a "…" of a cut text, the rest of that text too.
template <class Area>
class WholeCopyArea : public Area {
 public:
  using Area::Area;
  // The marks of the text the area shows now; setting a new text needs new marks.
  void setCutMarks(std::vector<CutMark> marks) { marks_ = std::move(marks); }
  // Shows `utf8` as shownAreaText does, its copies giving it whole.
  void showText(std::string_view utf8) {
    bool cut = false;
    const QString shown = shownAreaText(utf8, &cut);
    this->setPlainText(shown);
    marks_.clear();
    if (cut) marks_.push_back({static_cast<int>(shown.size()) - 1, std::string(utf8), shown.size() - 1});
  }

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    const QTextCursor cursor = this->textCursor();
    if (marks_.empty() || !cursor.hasSelection()) return Area::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(wholeSelection(*this->document(), cursor.selectionStart(), cursor.selectionEnd(), marks_));
    return data;
  }

 private:
  std::vector<CutMark> marks_;
};

// A one-line label that paints what fits of its text and ends it in "…" when it is cut; its
// text stays as set.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A read-only field that shows a text as shownFieldText does (a cut one ends in "…") and whose
// copies (the copy key, its context menu, a selection) give, where the selection takes in the
// "…", the rest of the text too.
class WholeCopyField : public QLineEdit, public CopySource {
  Q_OBJECT
 public:
  using QLineEdit::QLineEdit;
  void showText(std::string_view utf8);
  // What a copy of the selection gives (the whole rest where it takes in the "…").
  QString selectedWholeText() const;
  // The copy key's and the menu's copy.
  void copyWhole() const;
  void copySelection() override { copyWhole(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void toSelectionClipboard() const;
  std::string whole_;
  qsizetype shown_ = -1;  // the units of whole_ shown before the "…"; -1 when it shows it all
};

}  // namespace vnt::ui
