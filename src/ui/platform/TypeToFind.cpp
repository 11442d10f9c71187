#include "ui/platform/TypeToFind.h"

#include <QApplication>

#include "core/TextOps.h"

namespace vnt::ui {

TypedPrefix::TypedPrefix(const QString& typed) : typed_(typed) {
  ascii_ = true;
  for (const QChar c : typed) {
    if (c.unicode() >= 0x80) {
      ascii_ = false;
      break;
    }
    asciiUpper_ += AsciiUpper(static_cast<char>(c.unicode()));
  }
}

bool TypedPrefix::starts(std::string_view text) const {
  if (ascii_) return IStartsWith(text, asciiUpper_);
  // Enough of the text for the typed characters: at most four bytes of UTF-8 each.
  const std::string_view head = text.substr(0, static_cast<std::size_t>(typed_.size()) * 4);
  return QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())).startsWith(typed_, Qt::CaseInsensitive);
}

int TypeToFind::search(const QString& text, int current, int rowCount, int column, const Finder& find) {
  if (rowCount <= 0 || !find) return -1;
  bool skipRow = false;
  bool goesOn = false;  // typed within the interval: the letter adds to the text typed before
  if (typed_.isValid())
    goesOn = typed_.restart() <= QApplication::keyboardInputInterval();
  else
    typed_.start();
  if (text.isEmpty() || !goesOn) {
    input_ = text;
    skipRow = current >= 0;  // a new search starts below the current row
  } else {
    input_ += text;
  }
  if (input_.isEmpty()) return -1;
  // The same letter again and again: the next row that starts with it.
  QString wanted = input_;
  if (input_.size() > 1 && input_.count(input_.back()) == input_.size()) {
    wanted = input_.back();
    skipRow = true;
  }
  int start = current >= 0 && current < rowCount ? current : 0;
  if (skipRow) start = start + 1 < rowCount ? start + 1 : 0;
  const TypedPrefix prefix(wanted);
  const int below = find(prefix, column, start, rowCount);
  if (below >= 0) return below;
  return start > 0 ? find(prefix, column, 0, start) : -1;
}

}  // namespace vnt::ui
