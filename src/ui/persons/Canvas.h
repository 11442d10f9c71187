#pragma once
// A plain drawing surface whose events go to the window that owns it (the toolkit's canvas):
// the window fills in the handlers it needs. GUI thread only.
#include <functional>
#include <string_view>

#include <QColor>
#include <QWidget>

class QPainter;
class QMouseEvent;
class QWheelEvent;

namespace vnt::ui {

class Canvas : public QWidget {
 public:
  explicit Canvas(QWidget* parent) : QWidget(parent) {}

  std::function<void(QPainter&)> paint;
  std::function<void(QMouseEvent*)> mouseDown, mouseUp, mouseMove;
  std::function<void(QWheelEvent*)> wheel;
  std::function<void()> enter, leave;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

// The colour of a person's name by sex: blue for "M", red for "F", green for any other value.
QColor SexColour(std::string_view sex);

}  // namespace vnt::ui
