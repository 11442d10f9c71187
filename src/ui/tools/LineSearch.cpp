#include "ui/tools/LineSearch.h"

#include <QMessageBox>

#include "tools/SearchReplace.h"
#include "ui/platform/UiPlatform.h"
#include "ui/platform/UiText.h"

namespace vnt::ui {

void showPatternErrorBox(QWidget* parent, const tools::PatternError& error) {
  QMessageBox box(modalParent(parent));
  box.setIcon(QMessageBox::Warning);
  // A pattern that only reached a limit is valid: the box says the search was stopped.
  if (error.tooComplex()) {
    box.setText(uiText(670));
  } else {
    box.setText(uiText(25));
    box.setInformativeText(uiText(26));
  }
  box.addButton(uiText(22), QMessageBox::AcceptRole);
  box.exec();
}

void byteRangeToUtf16(std::string_view line, std::size_t offset, std::size_t length, int* start,
                      int* count) {
  // UTF-16 units of a UTF-8 byte range: one per lead byte, two for four-byte sequences.
  auto units = [&](std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to && i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      if ((c & 0xC0) != 0x80) n += (c >= 0xF0 && c <= 0xF4) ? 2 : 1;
    }
    return n;
  };
  *start = units(0, offset);
  *count = units(offset, offset + length);
}

}  // namespace vnt::ui
