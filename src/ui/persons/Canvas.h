#pragma once
// A plain drawing surface whose events go to the window that owns it (the toolkit's canvas):
// the window fills in the handlers it needs. GUI thread only.
#include <functional>
#include <string>
#include <utility>
#include <string_view>

#include <QColor>
#include <QWidget>

class QPainter;
class QMouseEvent;

namespace vnt::ui {

class Canvas : public QWidget {
 public:
  // `location` names the canvas in failure reports, "Window/CanvasN"; each event adds its own name.
  Canvas(QWidget* parent, std::string location) : QWidget(parent), location_(std::move(location)) {}

  std::function<void(QPainter&)> paint;
  std::function<void(QMouseEvent*)> mouseDown, mouseUp, mouseMove;
  // Rows to scroll, positive towards the end: a wheel notch gives the system's lines per notch,
  // and the small steps of touchpads and fine wheels add up until they make a whole row.
  std::function<void(int rows)> wheelRows;
  std::function<void()> enter, leave;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::string location_;
  int wheelRest_ = 0;  // wheel travel not yet scrolled, in eighths of a degree times lines per notch
};

// The colour of a person's name by sex: blue for "M", red for "F", green for any other value.
QColor sexColour(std::string_view sex);

}  // namespace vnt::ui
