/*
 * Passes each event to the handler the owner has set, inside guarded() under the canvas's location
 * plus the event's name. An event without a handler does nothing here, except that a wheel turn
 * goes on to QWidget.
 */
#include "ui/persons/Canvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "ui/platform/Guard.h"

namespace vnt::ui {

void Canvas::paintEvent(QPaintEvent*) {
  guarded(location_ + "/Paint", [&] {
    QPainter painter(this);
    if (paint) paint(painter);
  });
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  guarded(location_ + "/MouseDown", [&] {
    if (mouseDown) mouseDown(event);
  });
  event->accept();  // the release comes to this canvas
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  guarded(location_ + "/MouseUp", [&] {
    if (mouseUp) mouseUp(event);
  });
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  guarded(location_ + "/MouseMove", [&] {
    if (mouseMove) mouseMove(event);
  });
}

void Canvas::wheelEvent(QWheelEvent* event) {
  if (!wheelRows) {
    QWidget::wheelEvent(event);
    return;
  }
  event->accept();
  guarded(location_ + "/MouseWheel", [&] {
    constexpr int kNotch = 120;  // one notch of a common wheel
    // Qt gives a turn towards the user as negative, so the sign is flipped. With 3 lines per
    // notch, a delta of -120 makes 360, which is 3 rows; a delta of -30 makes 90, no row yet, and
    // a second one 180, one row with 60 left.
    const int travel = -event->angleDelta().y() * QApplication::wheelScrollLines();
    // A turn the other way starts afresh.
    if ((travel > 0 && wheelRest_ < 0) || (travel < 0 && wheelRest_ > 0)) wheelRest_ = 0;
    wheelRest_ += travel;
    const int rows = wheelRest_ / kNotch;
    // Taken off before the handler runs, so that rows are not counted again if it throws.
    wheelRest_ -= rows * kNotch;
    if (rows != 0) wheelRows(rows);
  });
}

void Canvas::enterEvent(QEnterEvent*) {
  guarded(location_ + "/MouseEnter", [&] {
    if (enter) enter();
  });
}

void Canvas::leaveEvent(QEvent*) {
  guarded(location_ + "/MouseExit", [&] {
    if (leave) leave();
  });
}

QColor sexColour(std::string_view sex) {
  if (sex == "M" || sex == "m") return QColor(0, 0, 255);
  if (sex == "F" || sex == "f") return QColor(255, 0, 0);
  return QColor(50, 150, 0);
}

}  // namespace vnt::ui
