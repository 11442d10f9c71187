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

void BusyBar::stepNow() {
  QTimer* timer = clock();
  if (!timer->isActive()) return;
  timer->start(kStepMs * 3 / 2);
  stepBars();
}

QTimer* BusyBar::clock() {
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("busyClock"));
    timer->setInterval(kStepMs);
    QObject::connect(timer, &QTimer::timeout, timer, [] {
      // Its own pace again, after steps that held it back.
      if (timer->interval() != kStepMs) timer->start(kStepMs);
      stepBars();
    });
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

bool BusyBar::moving() const { return turning_ && isVisible() && busy(); }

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

void BusyBar::changeEvent(QEvent* event) {
  QProgressBar::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
      event->type() == QEvent::EnabledChange || event->type() == QEvent::ActivationChange)
    frames_ = {};
}

void BusyBar::resizeEvent(QResizeEvent* event) {
  QProgressBar::resizeEvent(event);
  frames_ = {};
}

QPixmap BusyBar::frame(int phase) {
  QPixmap& made = frames_[static_cast<std::size_t>(phase)];
  if (!made.isNull()) return made;
  const qreal ratio = devicePixelRatioF();
  made = QPixmap(size() * ratio);
  made.setDevicePixelRatio(ratio);
  // The bar covers its whole place (it is painted as opaque, so nothing beneath is painted again
  // on each step): the background first, then a full bar as the style paints one, under stripes.
  made.fill(palette().color(backgroundRole()));
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.rect = rect();
  option.minimum = 0;
  option.maximum = 1;
  option.progress = 1;
  option.textVisible = false;
  option.styleObject = nullptr;  // no animation of the style's own for it
  QPainter painter(&made);
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
  const QRect inside = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this).adjusted(2, 2, -2, -2);
  if (inside.isEmpty()) return made;
  QColor stripe = option.palette.color(QPalette::HighlightedText);
  stripe.setAlpha(70);
  painter.setClipRect(inside);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(stripe, 6.0));
  const int h = inside.height();
  const int shift = phase * kStripeSpacing / kPhases;
  for (int x = inside.left() - h - kStripeSpacing; x < inside.right() + kStripeSpacing; x += kStripeSpacing)
    painter.drawLine(x + shift, inside.bottom() + 1, x + shift + h, inside.top() - 1);
  return made;
}

void BusyBar::paintEvent(QPaintEvent* event) {
  // A new range asks for a paint: the bar joins or leaves the clock here.
  follow();
  setAttribute(Qt::WA_OpaquePaintEvent, busy());
  if (!busy()) {
    QProgressBar::paintEvent(event);
    return;
  }
  // A bar that stands still shows its stripes too: it is still a busy bar.
  QPainter(this).drawPixmap(0, 0, frame(static_cast<int>(clockSteps % kPhases)));
}

}  // namespace vnt::ui
