#pragma once
// A one-line text field that shows its text coloured as a regular expression (tools/PatternColours.h):
// the search field of the search window and the example fields of the help window.
#include <vector>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextCharFormat>

#include "tools/PatternColours.h"
#include "ui/platform/PasteGuard.h"

namespace vnt::ui {

// The search field: one line whose characters can be coloured.
class PatternField : public PasteField {
 public:
  using PasteField::PasteField;
  // Colours the text (the caret and the selection stay) and sets the background: pale yellow when
  // `yellow`, else white.
  void setColours(const std::vector<tools::PatternColour>& colours, bool yellow) {
    QList<QInputMethodEvent::Attribute> attributes;
    const int cursor = this->cursorPosition();
    for (std::size_t i = 0; i < colours.size(); ++i) {
      if (colours[i] == tools::PatternColour::Black) continue;
      QTextCharFormat format;
      format.setForeground(colours[i] == tools::PatternColour::Blue ? QColor(0, 0, 255) : QColor(255, 0, 0));
      attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, static_cast<int>(i) - cursor, 1, format));
    }
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(this, &event);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, yellow ? QColor(255, 255, 180) : QColor(255, 255, 255));
    setPalette(palette);
  }

  // Colours the whole text anew from its own characters.
  void colourText() {
    const std::u16string text = this->text().toStdU16String();
    setColours(tools::PatternColours(text), tools::HasPatternCharacters(text));
  }
};

}  // namespace vnt::ui
