#pragma once
// Whether a list lets its rows be read to their ends: the wheel turned sideways over a list, and
// whether a row's last character is in sight and not elided.
#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include "ui/platform/RowListView.h"
#include "ui/platform/ShownText.h"

namespace vnt::test {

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
         QFontMetrics(view->font()).horizontalAdvance(text) <= cell.width() - textLeft - 2 * margin;
}

}  // namespace vnt::test
