#pragma once
// Type-to-find for lists of any size. The letters typed within the toolkit's keyboard input
// interval make one text, and the list goes to the next row whose text starts with it, ignoring
// case, wrapping at the end; a letter typed again and again steps through the rows that start
// with it. That is what the toolkit's own search does, but the toolkit asks the model for the text
// of every row, which takes seconds on a long list: here the list's own finder compares its data
// directly. GUI thread only.
#include <functional>
#include <string>
#include <string_view>

#include <QElapsedTimer>
#include <QString>

namespace vnt::ui {

// The typed text, compared with the start of UTF-8 texts.
class TypedPrefix {
 public:
  explicit TypedPrefix(const QString& typed);
  // Whether `text` starts with the typed text, ignoring case.
  bool starts(std::string_view text) const;

 private:
  QString typed_;
  std::string asciiUpper_;  // the typed text in upper case when it is ASCII
  bool ascii_ = false;
};

class TypeToFind {
 public:
  // The first row of [first, end) whose text in `column` starts with `prefix`, or -1.
  using Finder = std::function<int(const TypedPrefix& prefix, int column, int first, int end)>;

  // The row that the typed `text` leads to from the current row `current` (-1: none), or -1 when
  // no row matches.
  int search(const QString& text, int current, int rowCount, int column, const Finder& find);

 private:
  QString input_;
  QElapsedTimer typed_;
};

}  // namespace vnt::ui
