#include "ui/persons/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vnt::ui {

void Canvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (paint) paint(painter);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  if (mouseDown) mouseDown(event);
  event->accept();  // the release comes to this canvas
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  if (mouseUp) mouseUp(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  if (mouseMove) mouseMove(event);
}

void Canvas::wheelEvent(QWheelEvent* event) {
  if (wheel) wheel(event);
  else QWidget::wheelEvent(event);
}

void Canvas::enterEvent(QEnterEvent*) {
  if (enter) enter();
}

void Canvas::leaveEvent(QEvent*) {
  if (leave) leave();
}

QColor SexColour(std::string_view sex) {
  if (sex == "M" || sex == "m") return QColor(0, 0, 255);
  if (sex == "F" || sex == "f") return QColor(255, 0, 0);
  return QColor(50, 150, 0);
}

}  // namespace vnt::ui
