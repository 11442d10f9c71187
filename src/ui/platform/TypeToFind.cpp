#include "ui/platform/TypeToFind.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <algorithm>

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
  if (ascii_) {
    std::size_t at = 0;
    while (at < asciiUpper_.size() && at < text.size() && AsciiUpper(text[at]) == asciiUpper_[at]) ++at;
    if (at == asciiUpper_.size()) return true;
    // Only a character beyond ASCII may still fold to a typed letter (the Kelvin sign to "k").
    if (at == text.size() || static_cast<unsigned char>(text[at]) < 0x80) return false;
  }
  // Enough of the text for the typed characters: at most four bytes of UTF-8 each.
  const std::string_view head = text.substr(0, static_cast<std::size_t>(typed_.size()) * 4);
  return QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())).startsWith(typed_, Qt::CaseInsensitive);
}

TypeToFind::~TypeToFind() {
  for (const QMetaObject::Connection& connection : watched_) QObject::disconnect(connection);
}

void TypeToFind::watch(const QAbstractItemModel* model) {
  const auto changed = [this] { forget(); };
  watched_.push_back(QObject::connect(model, &QAbstractItemModel::modelReset, changed));
  watched_.push_back(QObject::connect(model, &QAbstractItemModel::layoutChanged, changed));
  watched_.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, changed));
  watched_.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, changed));
  watched_.push_back(QObject::connect(model, &QAbstractItemModel::rowsMoved, changed));
  watched_.push_back(QObject::connect(model, &QAbstractItemModel::dataChanged, changed));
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
    // What the last word's letters passed may have changed since.
    forget();
  } else {
    input_ += text;
  }
  if (input_.isEmpty()) return -1;
  // The same letter again and again ("ss") is looked for below the current row, as a new text is.
  const QString wanted = input_;
  if (input_.size() > 1 && input_.count(input_.back()) == input_.size()) skipRow = true;
  int start = current >= 0 && current < rowCount ? current : 0;
  if (skipRow) start = start + 1 < rowCount ? start + 1 : 0;

  // Rows passed for a shorter text do not start with this one either: they are not read again.
  const auto offset = [&](int row, int from) { return (row - from + rowCount) % rowCount; };
  if (passed_.rows != rowCount || passed_.column != column || !wanted.startsWith(passed_.prefix, Qt::CaseInsensitive))
    passed_ = Passed{wanted, column, rowCount, start, 0};
  const TypedPrefix prefix(wanted);
  int found = -1;
  int left = rowCount;  // rows not yet looked at, from `at` on, going round
  int at = start;
  while (left > 0 && found < 0) {
    const int into = offset(at, passed_.from);
    if (passed_.count > 0 && into < passed_.count) {
      const int skip = std::min(passed_.count - into, left);
      left -= skip;
      at = (at + skip) % rowCount;
      continue;
    }
    // Up to the passed rows, the end of the list or the rows left, whichever comes first.
    int run = std::min(rowCount - at, left);
    if (passed_.count > 0) run = std::min(run, rowCount - into);
    found = find(prefix, column, at, at + run);
    if (found >= at && found < at + run) break;
    found = -1;
    left -= run;
    at = (at + run) % rowCount;
  }
  // Every row from the start up to the row found (or all rows) does not start with the text;
  // they join the rows passed before when those reach the start.
  const int none = found >= 0 ? offset(found, start) : rowCount;
  const int into = offset(start, passed_.from);
  if (into <= passed_.count) {
    passed_.count = std::min(rowCount, into + none);
  } else {
    passed_.from = start;
    passed_.count = none;
  }
  passed_.prefix = wanted;
  return found;
}

}  // namespace vnt::ui
