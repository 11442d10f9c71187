#include "ui/platform/BusyBar.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>

#include <algorithm>
#include <functional>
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

void BusyBar::showEvent(QShowEvent* event) {
  QProgressBar::showEvent(event);
  follow();
}

void BusyBar::hideEvent(QHideEvent* event) {
  QProgressBar::hideEvent(event);
  follow();
}

QString BusyBar::lookKey() const {
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  // Everything the style paints a bar by, but its range and value: bars that agree share their
  // pictures (a window's rows of bars of one size make them once). Made once per paint.
  return QString::asprintf("vnt-bar %p %dx%d %g %lld %x %d %d %d", static_cast<const void*>(style()), width(),
                           height(), devicePixelRatioF(), static_cast<long long>(palette().cacheKey()),
                           palette().color(backgroundRole()).rgba(), int(option.state), int(option.direction),
                           int(orientation()));
}

QPixmap BusyBar::cached(const QString& key, const std::function<QPixmap()>& make) const {
  QPixmap made;
  if (QPixmapCache::find(key, &made)) return made;
  made = make();
  QPixmapCache::insert(key, made);
  return made;
}

QPixmap BusyBar::frame(int phase) const {
  // The bar covers its whole place (it is painted as opaque, so nothing beneath is painted again
  // on each step): a full bar as the style paints one, on the background, under stripes.
  const QString key = lookKey();
  return cached(key + QStringLiteral(" stripes %1").arg(phase), [&] {
    QPixmap made = look(key, 2);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.rect = rect();
    option.textVisible = false;
    const QRect inside =
        style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this).adjusted(2, 2, -2, -2);
    if (inside.isEmpty()) return made;
    QColor stripe = option.palette.color(QPalette::HighlightedText);
    stripe.setAlpha(70);
    QPainter painter(&made);
    painter.setClipRect(inside);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(stripe, 6.0));
    const int h = inside.height();
    const int shift = phase * kStripeSpacing / kPhases;
    for (int x = inside.left() - h - kStripeSpacing; x < inside.right() + kStripeSpacing; x += kStripeSpacing)
      painter.drawLine(x + shift, inside.bottom() + 1, x + shift + h, inside.top() - 1);
    return made;
  });
}

// The bar as the style paints it at `progress` from `minimum` to `maximum`, on its background,
// without text.
QPixmap BusyBar::look(int minimum, int maximum, int progress) const {
  const qreal ratio = devicePixelRatioF();
  QPixmap made(size() * ratio);
  made.setDevicePixelRatio(ratio);
  made.fill(palette().color(backgroundRole()));
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.rect = rect();
  option.minimum = minimum;
  option.maximum = maximum;
  option.progress = progress;
  option.textVisible = false;
  // Not the bar's own paint: the toolkit's styles start their animation of a bar of no range only
  // from that paint, so none ever turns a busy bar (the clock does).
  option.styleObject = nullptr;
  QPainter painter(&made);
  style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
  return made;
}

QPixmap BusyBar::look(const QString& key, int progress) const {
  return cached(key + QStringLiteral(" of two %1").arg(progress), [&] { return look(0, 2, progress); });
}

// Paints the bar from its looks, or says that it cannot: the fill's end is taken from the half
// full look, and a fill that ends within a few pixels of either end of the bar (where the style
// rounds it off) from a look the style painted for that fill. A bar with text, standing or
// filling from the right, or on a scaled screen is left to the style.
bool BusyBar::paintFromLooks() {
  constexpr int kEnd = 3;  // the pixels of a fill's end that differ from a fill's middle
  const int least = minimum(), most = maximum(), at = value();
  if (isTextVisible() || orientation() != Qt::Horizontal || invertedAppearance() ||
      layoutDirection() != Qt::LeftToRight || devicePixelRatioF() != 1.0 || at < least || at > most)
    return false;
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  option.rect = rect();
  const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
  const qint64 steps = std::max<qint64>(1, qint64(most) - least);
  const int fill = static_cast<int>((qint64(at) - least) * contents.width() / steps);
  const int halfFill = contents.width() / 2;
  const auto roundedOff = [&](int f) { return f <= 2 * kEnd + 1 || f >= contents.width() - 2 * kEnd; };
  const QString key = lookKey();
  QPainter painter(this);
  if (at == least || at == most) {
    painter.drawPixmap(0, 0, look(key, at == most ? 2 : 0));
    return true;
  }
  if (roundedOff(fill) || roundedOff(halfFill)) {
    // The style's own picture of a fill this long, painted once.
    painter.drawPixmap(0, 0, cached(key + QStringLiteral(" fill %1").arg(fill), [&] { return look(least, most, at); }));
    return true;
  }
  painter.drawPixmap(0, 0, look(key, 0));
  const int end = contents.left() + fill;  // the first pixel right of the fill
  const QPixmap full = look(key, 2);
  painter.drawPixmap(QRect(0, 0, end - kEnd, height()), full, QRect(0, 0, end - kEnd, height()));
  const int halfEnd = contents.left() + halfFill;
  painter.drawPixmap(QRect(end - kEnd, 0, kEnd + 1, height()), look(key, 1), QRect(halfEnd - kEnd, 0, kEnd + 1, height()));
  return true;
}

void BusyBar::paintEvent(QPaintEvent* event) {
  // A new range asks for a paint: the bar joins or leaves the clock here.
  follow();
  setAttribute(Qt::WA_OpaquePaintEvent, busy());
  if (!busy()) {
    if (!paintFromLooks()) QProgressBar::paintEvent(event);
    return;
  }
  // A bar that stands still shows its stripes too: it is still a busy bar.
  QPainter(this).drawPixmap(0, 0, frame(static_cast<int>(clockSteps % kPhases)));
}

}  // namespace vnt::ui
