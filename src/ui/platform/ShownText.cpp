#include "ui/platform/ShownText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <limits>
#include <mutex>

#include "ui/platform/ContextMenu.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiPlatform.h"
#include "platform/Threads.h"

namespace vnt::ui {

namespace {

// Drops the toolkit's note, for each script a font lacks, that it has no shaping tables for it:
// measuring every character of the plane asks for every script at once.
// Another thread may log while the filter stands: it reads the handler it hands on to at once.
std::atomic<QtMessageHandler> scriptNotesPrevious{nullptr};
void dropScriptNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.trimmed().startsWith(QLatin1String("OpenType support missing"))) return;
  if (const QtMessageHandler previous = scriptNotesPrevious.load())
    previous(type, context, message);
  else  // logged in the instant the filter came, before it knew the handler before it
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The width of `text` as a row lays it out (as the style lays out an item's text: each line it
// holds, the widest; `row`: left to right, as the lists run). Any thread, with a font of its own.
// A letter between joiners is measured in its own direction, in which the joiners join it.
qreal laidWidth(const QString& text, const QFont& font, bool row = false) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  if (row) option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal widest = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(1e6);
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout.endLayout();
  return widest;
}

std::int32_t sixtyFourths(qreal pixels) { return static_cast<std::int32_t>(std::ceil(std::max<qreal>(0, pixels) * 64)); }

// Any thread, with a font of its own; one font at a time, as the filter of the toolkit's notes
// stands for one.
std::shared_ptr<const CharAdvances> measureAdvances(const QFont& font) {
  static std::mutex oneAtATime;
  const std::lock_guard lock(oneAtATime);
  const QFontMetricsF metrics(font);
  auto advances = std::make_shared<CharAdvances>();
  // The rows that may be the widest are laid out on the workers that measure them, each time with
  // a font of its own: a font's data shared between threads is filled in lazily by each.
  advances->laidAdvances = [description = font.toString()](const std::vector<std::string>& rows) {
    QFont own;
    own.fromString(description);
    std::vector<std::int64_t> laid;
    laid.reserve(rows.size());
    for (const std::string& row : rows) laid.push_back(sixtyFourths(laidWidth(shownText(row), own, true)));
    return laid;
  };
  // A character that may show as a box or as a wide glyph of a fallback font: at least an em.
  const qreal wide = std::max({metrics.maxWidth(), metrics.height(), metrics.horizontalAdvance(QChar(0x6C49)),
                               metrics.horizontalAdvance(QChar(0xFFFD))});
  // A character past the plane: an emoji, an ideograph or a sign from the font or a fallback
  // font, or a box. The next plane's blocks by a few samples each, the planes after by theirs.
  const auto laidCode = [&font](char32_t code) { return sixtyFourths(laidWidth(QString::fromUcs4(&code, 1), font)); };
  advances->pair = std::max({laidCode(0x20000), laidCode(0x2A700), laidCode(0x30000), laidCode(0xF0000)});
  for (char32_t block = 0; block < 0x100; ++block) {
    std::int32_t widest = 0;
    for (char32_t sample = 0x10000 + (block << 8); sample < 0x10000 + ((block + 1) << 8); sample += 0x40)
      if (QChar::category(sample) != QChar::Other_NotAssigned) widest = std::max(widest, laidCode(sample));
    advances->plane1[block] = widest;
  }
  // The stops a row's layout moves a tab to, as the toolkit sets them for the font: the end of a
  // tab at the start of a line.
  {
    QTextLayout layout(QStringLiteral("\tx"), font);
    layout.setTextOption(QTextOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    advances->tabStop = sixtyFourths(line.cursorToX(1));
  }
  scriptNotesPrevious = qInstallMessageHandler(dropScriptNotes);
  // Every character of the plane would take a second or more (a glyph loaded for each ideograph, a
  // font for each script): the characters of the scripts that names and places are written in
  // are measured one by one, the others count as a wide glyph.
  static constexpr std::pair<char16_t, char16_t> kMeasured[] = {
      {0x0000, 0x06FF}, {0x0750, 0x077F}, {0x08A0, 0x08FF},  // Latin to Cyrillic, Armenian, Hebrew, Arabic
      {0x0E00, 0x0E7F},  // Thai
      {0x10A0, 0x10FF},  // Georgian
      {0x1AB0, 0x1AFF}, {0x1DC0, 0x1FFF},  // combining marks, Latin and Greek letters
      {0x2000, 0x21FF},  // punctuation, currency, letter-like signs, numbers, arrows
      {0x3000, 0x30FF}, {0x3130, 0x318F}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},  // CJK, kana, Hangul
      {0xAC00, 0xD7AF}, {0xF900, 0xFAFF},
      {0xFB00, 0xFDFF}, {0xFE20, 0xFE2F}, {0xFE70, 0xFFFF},  // presentation forms, full widths
  };
  std::fill(advances->units.begin(), advances->units.end(), sixtyFourths(wide));
  // The characters that count as a wide glyph: one that shaping splits into parts (a letter with
  // a nukta, a vowel drawn on both sides of its consonant) counts a wide glyph for each part; one
  // that draws nothing counts nothing.
  const auto parts = [](const auto& self, char32_t code) -> std::int32_t {
    if (QChar::decompositionTag(code) != QChar::Canonical) return 1;
    std::int32_t count = 0;
    for (const char32_t part : QChar::decomposition(code).toUcs4()) count += self(self, part);
    return std::max(1, count);
  };
  for (std::size_t code = 0; code < CharAdvances::kUnits; ++code) {
    const auto c = static_cast<char32_t>(code);
    if (QChar::category(c) == QChar::Other_Format || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x180B && c <= 0x180F))
      advances->units[code] = 0;
    else if ((c >= 0x17BE && c <= 0x17C0) || c == 0x17C4 || c == 0x17C5)  // Khmer vowels of two parts
      advances->units[code] = 2 * sixtyFourths(wide);
    else if (c >= 0x300 && !(c >= 0xAC00 && c <= 0xD7AF))
      advances->units[code] = parts(parts, c) * sixtyFourths(wide);
  }
  for (std::size_t code = 0; code < CharAdvances::kUnits; ++code) {
    switch (QChar(static_cast<char16_t>(code)).joiningType()) {
      case QChar::Joining_Transparent: advances->joining[code] = Joining::Transparent; break;
      case QChar::Joining_Dual: advances->joining[code] = Joining::Dual; break;
      case QChar::Joining_Right: advances->joining[code] = Joining::Right; break;
      case QChar::Joining_Left: advances->joining[code] = Joining::Left; break;
      case QChar::Joining_Causing: advances->joining[code] = Joining::Causing; break;
      case QChar::Joining_None: break;
    }
  }
  const auto measured = [](char32_t code) {
    return std::any_of(std::begin(kMeasured), std::end(kMeasured),
                       [code](const auto& range) { return code >= range.first && code <= range.second; });
  };
  const auto measure = [&](std::size_t code) {
    const QChar c(static_cast<char16_t>(code));
    std::int32_t& advance = advances->units[code];
    const QChar::Category category = c.category();
    if (c.isSurrogate() || category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse)
      return;  // a glyph of the user's own
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {  // as the layout shows it
      advance = sixtyFourths(laidWidth(QString(c), font));
      return;
    }
    if (category == QChar::Other_Format || (code >= 0xFE00 && code <= 0xFE0F)) {
      advance = 0;  // joiners, marks of direction, a soft hyphen, variation selectors: nothing drawn
      return;
    }
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) {
      // A mark that a font has stands on its letter; one that none has shows as a box.
      advance = metrics.inFont(c) ? sixtyFourths(category == QChar::Mark_Enclosing ? metrics.horizontalAdvance(c) : 0)
                                  : sixtyFourths(laidWidth(QString(c), font));
    } else {
      advance = sixtyFourths(metrics.horizontalAdvance(c));
    }
  };
  // A font draws every ideograph and Hangul syllable on the same square: where every 16th of a
  // block of 256 has the same advance, the block takes it; otherwise each is measured.
  const auto squares = [](std::size_t code) {
    return (code >= 0x3400 && code <= 0x4DBF) || (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) ||
           (code >= 0xF900 && code <= 0xFAFF);
  };
  for (const auto& [first, last] : kMeasured) {
    for (std::size_t block = first; block <= last; block += 0x100) {
      const std::size_t end = std::min<std::size_t>(block + 0x100, std::size_t{last} + 1);
      bool same = squares(block);
      std::int32_t square = -1;
      for (std::size_t code = block; same && code < end; code += 16) {
        if (QChar(static_cast<char16_t>(code)).category() == QChar::Other_NotAssigned) continue;
        measure(code);
        same = square < 0 || advances->units[code] == square;
        square = advances->units[code];
      }
      if (same && square >= 0) {
        for (std::size_t code = block; code < end; ++code)
          if (QChar(static_cast<char16_t>(code)).category() != QChar::Other_NotAssigned) advances->units[code] = square;
        continue;
      }
      for (std::size_t code = block; code < end; ++code) measure(code);
    }
  }
  // The joined shapes of the letters that take them, each between zero-width joiners.
  const QChar joiner(0x200D);
  for (char32_t code = CharAdvances::kFormsFirst; code < CharAdvances::kFormsEnd; ++code) {
    const Joining joining = advances->joining[code];
    if ((joining != Joining::Dual && joining != Joining::Right && joining != Joining::Left) || !measured(code)) continue;
    const QChar c(static_cast<char16_t>(code));
    auto& forms = advances->forms[code - CharAdvances::kFormsFirst];
    forms[CharAdvances::Alone] = std::max({1, advances->units[code], sixtyFourths(laidWidth(QString(c), font))});
    forms[CharAdvances::JoinedBefore] = sixtyFourths(laidWidth(QString(joiner) + c, font));
    forms[CharAdvances::JoinedAfter] = sixtyFourths(laidWidth(QString(c) + joiner, font));
    forms[CharAdvances::JoinedBoth] = sixtyFourths(laidWidth(QString(joiner) + c + joiner, font));
  }
  // Thai SARA AM after a tone mark: the shaping puts its ring before the mark.
  {
    const QString before = QStringLiteral("\u0E01\u0E48");
    std::int32_t& am = advances->units[0x0E33];
    am = std::max(am, sixtyFourths(laidWidth(before + QChar(0x0E33), font) - laidWidth(before, font)));
  }
  qInstallMessageHandler(scriptNotesPrevious.load());
  return advances;
}

}  // namespace

namespace {

// The threads that measure fonts, each joined once its measure is whole, and every one before the
// program quits or ends: a measure must not outlast the toolkit's fonts.
class Measures {
 public:
  Measures() {
    if (QCoreApplication* application = QCoreApplication::instance())
      QObject::connect(application, &QCoreApplication::aboutToQuit, [this] { joinAll(); });
  }
  ~Measures() { joinAll(); }

  PendingAdvances start(const QFont& font) {
    joinEnded();
    auto promise = std::make_shared<std::promise<std::shared_ptr<const CharAdvances>>>();
    PendingAdvances pending = promise->get_future().share();
    platform::Thread measurer = platform::StartThread("row advances", [promise, description = font.toString()] {
      try {
        QFont own;
        own.fromString(description);
        promise->set_value(measureAdvances(own));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
    running_.push_back({std::move(measurer), pending});
    return pending;
  }

 private:
  struct Running {
    platform::Thread measurer;
    PendingAdvances measured;
  };
  void joinEnded() {
    std::erase_if(running_, [](Running& running) {
      if (running.measured.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      running.measurer.join();  // its measure is whole: it is at its end
      return true;
    });
  }
  void joinAll() {
    for (Running& running : running_) running.measurer.join();
    running_.clear();
  }
  std::vector<Running> running_;
};

}  // namespace

PendingAdvances rowAdvances(const QFont& font) {
  // Measuring a font takes a while: the last font's advances serve again while it is the same.
  static QString lastKey;
  static PendingAdvances last;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QString key = font.key() + QLatin1Char('/') + QString::number(screen ? screen->logicalDotsPerInchY() : 0);
  if (!last.valid() || key != lastKey) {
    // What the toolkit makes once for all threads (its font database, the shaper's tables) is made
    // here first, before the measures, so that it goes only after them when the program ends.
    static const bool ready = laidWidth(QStringLiteral("a\u0645\u0915\u6C49"), font) >= 0;
    static Measures measures;
    (void)ready;
    last = measures.start(font);
    lastKey = key;
  }
  return last;
}

int rowWidthFor(std::int64_t advance, const QWidget* view) {
  // The style keeps a margin on each side of a cell's text and elides a text wider than the rest;
  // a pixel more on each side takes in the rounding of a layout.
  const QStyle* style = view->style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 2;
  return static_cast<int>(std::min<std::int64_t>((advance + 63) / 64 + 2 * margin, std::numeric_limits<int>::max() / 4));
}

void ShownTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  const QVariant shown = index.data(ShownTextRole);
  if (!shown.isValid()) {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(option->text);
    return;
  }
  // As the toolkit's delegate fills it (these views show no icons and no check boxes), but with
  // the cut text: the display role would turn the whole line into a QString at every paint.
  QVariant value = index.data(Qt::FontRole);
  if (value.isValid() && !value.isNull()) {
    option->font = qvariant_cast<QFont>(value).resolve(option->font);
    option->fontMetrics = QFontMetrics(option->font);
  }
  value = index.data(Qt::TextAlignmentRole);
  if (value.isValid() && !value.isNull()) option->displayAlignment = Qt::Alignment(value.toInt());
  value = index.data(Qt::ForegroundRole);
  if (value.canConvert<QBrush>()) option->palette.setBrush(QPalette::Text, qvariant_cast<QBrush>(value));
  option->index = index;
  option->features |= QStyleOptionViewItem::HasDisplay;
  option->text = displayText(shown, option->locale);
  option->backgroundBrush = qvariant_cast<QBrush>(index.data(Qt::BackgroundRole));
  option->styleObject = nullptr;
}

QString wholeSelection(const QTextDocument& document, int start, int end, const std::vector<CutMark>& marks) {
  QString text;
  const auto part = [&](int from, int to) {
    if (to <= from) return;
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    text += cursor.selection().toPlainText();
  };
  int from = start;
  for (const CutMark& mark : marks) {
    if (mark.position < start || mark.position >= end) continue;
    part(from, mark.position);
    text += toQString(mark.whole).mid(mark.shown);
    from = mark.position + 1;
  }
  part(from, end);
  return text;
}

void ElidingLabel::paintEvent(QPaintEvent*) {
  guarded("Label/Paint", [&] {
    QPainter painter(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
  });
}

void WholeCopyField::showText(std::string_view utf8) {
  bool cut = false;
  const QString shown = shownFieldText(utf8, &cut);
  whole_ = cut ? std::string(utf8) : std::string();
  shown_ = cut ? shown.size() - 1 : -1;
  setText(shown);
  // A value is read from its start: setText leaves the cursor, and the view, at its end.
  setCursorPosition(0);
}

QString WholeCopyField::selectedWholeText() const {
  if (!hasSelectedText()) return {};
  const int start = selectionStart();
  const int end = start + selectionLength();
  if (shown_ < 0 || end <= shown_) return selectedText();
  // The field shows the value's start unchanged: from the selection's start on, it is the value's.
  return toQString(whole_).mid(start);
}

void WholeCopyField::copyWhole() const {
  if (hasSelectedText() && echoMode() == Normal) setClipboardText(selectedWholeText());
}

void WholeCopyField::toSelectionClipboard() const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (shown_ >= 0 && hasSelectedText() && clipboard && clipboard->supportsSelection())
    clipboard->setText(selectedWholeText(), QClipboard::Selection);
}

void WholeCopyField::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    guarded("TextField/KeyDown", [&] { copyWhole(); });
    event->accept();
    return;
  }
  const int start = selectionStart();
  const int length = selectionLength();
  QLineEdit::keyPressEvent(event);
  // A selection the keys changed goes to the selection clipboard as a mouse's does.
  if (selectionStart() != start || selectionLength() != length)
    guarded("TextField/KeyDown", [&] { toSelectionClipboard(); });
}

void WholeCopyField::contextMenuEvent(QContextMenuEvent* event) {
  guarded("TextField/ConstructContextualMenu", [&] {
    QMenu* menu = createStandardContextMenu();
    // The toolkit's copy item copies the selection as the menu opened on it, the value whole.
    QAction* copyItem = nullptr;
    if (hasSelectedText())
      for (QAction* action : menu->actions())
        if (QObject::disconnect(action, SIGNAL(triggered()), this, SLOT(copy())) ||
            QObject::disconnect(action, &QAction::triggered, this, &QLineEdit::copy))
          copyItem = action;
    popupMenu(menu, event->globalPos(), "TextField/ContextualMenuAction",
              [copyItem, text = selectedWholeText()](QAction* chosen) {
                if (chosen == copyItem) setClipboardText(text);
              });
  });
  event->accept();
}

void WholeCopyField::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  guarded("TextField/MouseUp", [&] { toSelectionClipboard(); });
}

void WholeCopyField::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  guarded("TextField/MouseUp", [&] { toSelectionClipboard(); });
}

}  // namespace vnt::ui
