#include "ui/language/AboutWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

#include "core/BuildDate.h"
#include "ui/platform/NamedPictures.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "language/AboutText.h"
#include "language/WebAddresses.h"
#include "ui/language/LinkText.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

namespace {

// The logo, scaled into the canvas with its proportions kept.
class LogoCanvas : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    guarded("AboutWindow/Canvas1/Paint", [&] {
      const QImage& logo = logoPicture();
      if (logo.isNull()) return;
      QPainter painter(this);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      const QSize size = logo.size().scaled(this->size(), Qt::KeepAspectRatio);
      painter.drawImage(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), logo);
    });
  }
};

// The sizes are those of the design's pixel grid, so that the texts fit the fixed window.
QLabel* centredLabel(const QString& text, int pixelSize, const QColor& colour, QRect geometry, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->setGeometry(geometry);
  return label;
}

// Makes the label's font smaller, down to 9 pixels, until its text fits the label with the line
// breaks it has: the window has a fixed size, and a long text of some language would run into the
// next line or be cut. A text made smaller stands in the middle of its box: at the top, the marks
// of a capital ("Ü") would reach above a small font's line and be cut at the box's edge.
void fitInside(QLabel* label) {
  QFont font = label->font();
  auto fits = [label](const QFont& f) {
    const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, 100000, 100000), int(label->alignment()), label->text());
    return needed.width() <= label->width() - 4 && needed.height() <= label->height();
  };
  const int designed = font.pixelSize();
  while (font.pixelSize() > 9 && !fits(font)) font.setPixelSize(font.pixelSize() - 1);
  label->setFont(font);
  if (font.pixelSize() < designed) label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace

AboutWindow::AboutWindow()
    : ToolWindow({"AboutWindow", kSlotAbout}, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setFixedSize(335, 477);

  auto* canvas = new LogoCanvas(this);
  canvas->setGeometry(45, 20, 244, 226);
  const QString longDate = QLocale().toString(ProgramBuildDate().date(), QLocale::LongFormat);
  const QColor blue(0, 0, 255);
  author_ = centredLabel(toQString(language::AuthorLine(longDate.toStdString())), 16, Qt::black, {0, 258, 335, 20}, this);
  maker_ = centredLabel(toQString(language::kMakerAddress), 13, blue, {0, 284, 335, 20}, this);
  thanks_ = centredLabel(uiText(389), 13, Qt::black, {0, 310, 335, 20}, this);
  fitInside(thanks_);
  address_ = centredLabel(toQString(language::kThanksAddress), 13, blue, {0, 335, 335, 20}, this);
  allowed_ = centredLabel(uiText(390), 13, Qt::black, {20, 362, 295, 61}, this);
  fitInside(allowed_);
  maker_->setVisible(!maker_->text().isEmpty());
  for (QLabel* link : {maker_, address_}) {
    if (link->text().isEmpty()) continue;
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
  }
  ok_ = new QPushButton(uiText(22), this);
  ok_->setGeometry(127, 435, 80, 22);
  ok_->setDefault(true);
  connectGuarded(ok_, &QPushButton::clicked, this, "AboutWindow/PushButton1/Action", [this] { close(); });

  setWindowTitle(uiText(388));
  opened();
}

QLabel* AboutWindow::staticText(int number) const {
  switch (number) {
    case 4: return thanks_;
    case 5: return allowed_;
    case 6: return address_;
    case 7: return author_;
    case 8: return maker_;
    default: return nullptr;
  }
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    guarded("AboutWindow/StaticText/MouseDown", [&] {
      // The address as the label shows it; one written without a scheme opens as https.
      if (watched == maker_) openWebAddress(maker_->text());
      else if (watched == address_) openWebAddress(language::WebAddressOfLinkText(address_->text()));
    });
  }
  return QWidget::eventFilter(watched, event);
}

bool AboutWindow::keyPressed(QKeyEvent* event) {
  // OK is the default button: Return and Enter press it.
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  ok_->click();
  return true;
}

}  // namespace vnt::ui
