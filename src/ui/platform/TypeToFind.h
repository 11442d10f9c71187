#pragma once
// Type-to-find for lists of any size. The letters typed within the toolkit's keyboard input
// interval make one text, and the list goes to the first row from the current one on whose text
// starts with it, ignoring case, wrapping at the end; a new text, and one letter typed again and
// again, is looked for from the row below the current one. That is what the toolkit's own search
// of a list or table does, but the toolkit asks the model for the text
// of every row, and again for every letter, which takes seconds on a long list: here the list's
// own finder compares its data directly, and rows a search passed are not read again while the
// letters go on (a row that does not start with the text typed so far does not start with a
// longer one), so the letters of one word read each row at most once. GUI thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>

class QAbstractItemModel;
class QObject;

namespace vnt::ui {

// The typed text, compared with the start of texts as the toolkit compares them (case folded).
class TypedPrefix {
 public:
  explicit TypedPrefix(const QString& typed);
  // Whether `text` (UTF-8) starts with the typed text, ignoring case.
  bool starts(std::string_view text) const;
  bool starts(const QString& text) const { return text.startsWith(typed_, Qt::CaseInsensitive); }

 private:
  QString typed_;
  std::string asciiUpper_;  // the typed text in upper case when it is ASCII
  bool ascii_ = false;
};

class TypeToFind {
 public:
  TypeToFind() = default;
  TypeToFind(const TypeToFind&) = delete;
  TypeToFind& operator=(const TypeToFind&) = delete;
  ~TypeToFind();

  // The first row of [first, end) whose text in `column` starts with `prefix`, or -1.
  using Finder = std::function<int(const TypedPrefix& prefix, int column, int first, int end)>;

  // The row that the typed `text` leads to from the current row `current` (-1: none), or -1 when
  // no row matches.
  int search(const QString& text, int current, int rowCount, int column, const Finder& find);

  // Forgets which rows the searches passed: their texts or their order may have changed.
  void forget() { passed_ = {}; }
  // Forgets whenever `model` changes its rows or their data.
  void watch(const QAbstractItemModel* model);

 private:
  // Rows [from, from + count) (going round at the end) of `rows` rows do not start with `prefix`
  // in `column`.
  struct Passed {
    QString prefix;
    int column = -1;
    int rows = -1;
    int from = 0;
    int count = 0;
  };

  QString input_;
  QElapsedTimer typed_;
  Passed passed_;
  std::vector<QMetaObject::Connection> watched_;
};

}  // namespace vnt::ui
