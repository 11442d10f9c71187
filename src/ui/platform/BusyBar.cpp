#include "ui/platform/BusyBar.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace vnt::ui {
namespace {

constexpr int kStripeSpacing = 22;  // pixels from one stripe to the next
constexpr int kStripeStep = 5;      // pixels the stripes move on each step of the clock

std::vector<BusyBar*>& movingBars() {
  static std::vector<BusyBar*> bars;
  return bars;
}

unsigned long long clockSteps = 0;

void stepBars() {
  ++clockSteps;
  for (BusyBar* bar : movingBars())
    if (!bar->window()->isMinimized()) bar->update();
}

}  // namespace

QTimer* BusyBar::clock() {
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("busyClock"));
    timer->setInterval(kStepMs);
    QObject::connect(timer, &QTimer::timeout, timer, &stepBars);
  }
  return timer;
}

BusyBar::BusyBar(QWidget* parent) : QProgressBar(parent) {}

BusyBar::~BusyBar() {
  turning_ = false;
  follow();
}

void BusyBar::setTurning(bool on) {
  if (turning_ == on) return;
  turning_ = on;
  follow();
  update();
}

bool BusyBar::moving() const { return turning_ && isVisible() && minimum() == 0 && maximum() == 0; }

void BusyBar::follow() {
  const bool move = moving();
  if (move == onClock_) return;
  onClock_ = move;
  std::vector<BusyBar*>& bars = movingBars();
  if (move)
    bars.push_back(this);
  else
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  QTimer* timer = clock();
  if (bars.empty())
    timer->stop();
  else if (!timer->isActive())
    timer->start();
}

bool BusyBar::event(QEvent* event) {
  // The style's own animation is refused, which ends it: the clock steps this bar.
  if (event->type() == QEvent::StyleAnimationUpdate) {
    event->ignore();
    return true;
  }
  return QProgressBar::event(event);
}

void BusyBar::showEvent(QShowEvent* event) {
  QProgressBar::showEvent(event);
  follow();
}

void BusyBar::hideEvent(QHideEvent* event) {
  QProgressBar::hideEvent(event);
  follow();
}

void BusyBar::paintEvent(QPaintEvent* event) {
  // A new range asks for a paint: the bar joins or leaves the clock here.
  follow();
  if (minimum() != 0 || maximum() != 0) {
    QProgressBar::paintEvent(event);
    return;
  }
  // A full bar, as the style paints one, under stripes that stand where the clock's step puts
  // them. A bar that stands still shows its stripes too: it is still a busy bar.
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.minimum = 0;
  option.maximum = 1;
  option.progress = 1;
  option.textVisible = false;
  option.styleObject = nullptr;  // no animation of the style's own for it
  QPainter painter(this);
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
  const QRect inside = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this).adjusted(2, 2, -2, -2);
  if (inside.isEmpty()) return;
  QColor stripe = option.palette.color(QPalette::HighlightedText);
  stripe.setAlpha(70);
  painter.setClipRect(inside);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(stripe, 6.0));
  const int h = inside.height();
  const int shift = static_cast<int>((clockSteps * kStripeStep) % kStripeSpacing);
  for (int x = inside.left() - h - kStripeSpacing; x < inside.right() + kStripeSpacing; x += kStripeSpacing)
    painter.drawLine(x + shift, inside.bottom() + 1, x + shift + h, inside.top() - 1);
}

}  // namespace vnt::ui
