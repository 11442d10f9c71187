#pragma once
// A style that keeps every text it is asked to paint: an item view's cells (the text it elides)
// and a label's or button's text. Set on a widget with setStyle (the widget does not own it), or on
// the application for windows made later.
#include <QApplication>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <string>
#include <vector>

namespace vnt::test {

class PaintedTexts : public QProxyStyle {
 public:
  PaintedTexts() : QProxyStyle(QApplication::style()->name()) {}

  std::vector<QString> texts;

  // The length of the longest text painted so far (0 for none).
  qsizetype longest() const {
    qsizetype most = 0;
    for (const QString& text : texts) most = std::max(most, text.size());
    return most;
  }
  // Whether a text that starts with `start` was painted.
  bool paintedStartOf(const QString& start) const {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.startsWith(start); });
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_ItemViewItem)
      if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) keep(item->text);
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                    const QString& text, QPalette::ColorRole role) const override {
    keep(text);
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
  }

 private:
  void keep(const QString& text) const { const_cast<PaintedTexts*>(this)->texts.push_back(text); }
};

}  // namespace vnt::test
