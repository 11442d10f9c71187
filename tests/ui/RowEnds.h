#pragma once
// Whether a list lets its rows be read to their ends: the wheel turned sideways over a list, and
// whether a row's last character is in sight and not elided.
#include <QApplication>
#include <cmath>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QWheelEvent>

#include "TestApplication.h"

#include "ui/platform/RowListView.h"
#include "ui/platform/ShownText.h"

namespace vnt::test {

// Lets the posted events run until `view`'s scroll bars have settled: each shown exactly where its
// policy and range want it. The toolkit shows or hides a bar by a queued call after its range
// changed, and the other bar's range follows the viewport that this widens or narrows; a range
// read before that is the one of the viewport as it still stands.
inline bool SettleScrollBars(ui::RowListView* view) {
  const auto settled = [view](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
    const bool wanted = policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
    return bar->isVisibleTo(view) == wanted;
  };
  return RunEventsUntil([&] {
    QCoreApplication::sendPostedEvents();
    return settled(view->horizontalScrollBar(), view->horizontalScrollBarPolicy()) &&
           settled(view->verticalScrollBar(), view->verticalScrollBarPolicy());
  });
}

// The width `text` takes as a row lays it out in `font`, as the style draws an item's text: tabs
// reach the toolkit's tab stops.
inline qreal LaidWidth(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::ManualWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  return line.naturalTextWidth();
}

// Turns the wheel sideways over `view`'s rows until its horizontal scroll bar stands at its end
// (or stops moving); false when it never got there.
inline bool WheelToRightEnd(ui::RowListView* view) {
  QScrollBar* bar = view->horizontalScrollBar();
  for (int turn = 0; turn < 1000 && bar->value() < bar->maximum(); ++turn) {
    const int before = bar->value();
    const QPointF at(10, 10);
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(-120 * 10, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    if (bar->value() == before) break;
  }
  return bar->maximum() > 0 && bar->value() == bar->maximum();
}

// Whether the row of `index` shows its last character: its cell ends in sight and has room, from
// `textLeft` pixels in, for all of the text the row paints with the style's margins beside it,
// so that the style elides nothing.
inline bool ShowsRowEnd(const ui::RowListView* view, const QModelIndex& index, int textLeft = 0) {
  const QRect cell = view->visualRect(index);
  const QString text = index.data(ui::ShownTextRole).toString();
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return cell.isValid() && cell.right() < view->viewport()->width() &&
         std::ceil(LaidWidth(text, view->font())) <= cell.width() - textLeft - 2 * margin;
}

}  // namespace vnt::test
