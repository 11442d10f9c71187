#include <QApplication>
#include <QListView>
#include <QStringListModel>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DisplayReads.h"
#include "TestApplication.h"
#include "TestLines.h"
#include "ui/main/RecordTableView.h"
#include "ui/platform/TypeToFind.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// Letters typed within the keyboard input interval make one word; a word begins once the interval
// has passed since the last key of any view.
class Typing {
 public:
  Typing() { QApplication::setKeyboardInputInterval(kOneWord); }
  ~Typing() { QApplication::setKeyboardInputInterval(kept_); }
  // The next key begins a new word: the interval (1 ms) has passed when it comes.
  void newWord() {
    QApplication::setKeyboardInputInterval(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void goOn() { QApplication::setKeyboardInputInterval(kOneWord); }

 private:
  static constexpr int kOneWord = 3600 * 1000;
  int kept_ = QApplication::keyboardInputInterval();
};

// A type-to-find over texts that counts the rows its finder is asked to read.
struct CountedFind {
  std::vector<std::string> texts;
  long long asked = 0;
  TypeToFind find;
  int current = -1;

  void type(QChar letter) {
    const int row = find.search(QString(letter), current, static_cast<int>(texts.size()), 0,
                                [this](const TypedPrefix& prefix, int, int first, int end) {
                                  for (int row = first; row < end; ++row) {
                                    ++asked;
                                    if (prefix.starts(texts[static_cast<std::size_t>(row)])) return row;
                                  }
                                  return -1;
                                });
    if (row >= 0) current = row;
  }
};

}  // namespace

// The letters of one word read each row at most once: a row that does not start with the text
// typed so far does not start with a longer one, and a text no row starts with ends the reading
// for every letter after it, also when one letter is typed again and again.
TEST(TypeToFind, TheLettersOfOneWordReadEachRowAtMostOnce) {
  test::TestApplication();
  Typing typing;
  constexpr int kRows = 100000;
  CountedFind list;
  for (int i = 0; i < kRows; ++i) list.texts.push_back("0 @I" + std::to_string(i) + "@ INDI");
  list.texts[kRows / 2] = "Quelle";  // the one row that starts with "q"

  struct Case {
    const char* name;
    int from;            // the current row before the word
    QString word;
    int row;             // the current row after it
    long long mostRows;  // rows read for the whole word at most
  };
  const QString noRow = QString("xyz").repeated(33);  // 99 letters, no row starts with any
  const QString sameLetter = QString("q").repeated(50);
  const Case cases[] = {
      {"no row starts with any letter", 0, noRow, 0, kRows},
      {"a text that ends where no row starts", 0, "0 @I7@ INDIxyzxyzxyz", 7, kRows + 20},
      {"a far row, letter by letter", 0, "0 @I99998@", 99998, kRows + 20},
      {"round the end", 99999, "0 @I12", 12, kRows + 20},
      {"one letter again and again", 0, sameLetter, kRows / 2, kRows + 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.current = c.from;
    list.asked = 0;
    typing.newWord();
    list.type(c.word.front());
    typing.goOn();
    for (qsizetype k = 1; k < c.word.size(); ++k) list.type(c.word[k]);
    EXPECT_EQ(list.current, c.row);
    EXPECT_LE(list.asked, c.mostRows);
  }
}

// What is read from the rows is forgotten when they change: a row that changed its text meanwhile
// is found by the next letter of the same word.
TEST(TypeToFind, ChangedRowsAreReadAgain) {
  test::TestApplication();
  Typing typing;
  QStringListModel model(QStringList{"a", "b", "c"});
  CountedFind list;
  list.texts = {"a", "b", "c"};
  list.find.watch(&model);
  list.current = 0;
  typing.newWord();
  list.type('x');
  EXPECT_EQ(list.current, 0);
  typing.goOn();
  list.texts[2] = "xy";
  model.setData(model.index(2, 0), "xy");
  list.type('y');
  EXPECT_EQ(list.current, 2);
}

namespace {

// The texts the record table shows, top to bottom.
QStringList ShownTexts(const RecordTableView& view) {
  QStringList texts;
  for (int row = 0; row < view.model()->rowCount(); ++row) texts << view.model()->index(row, 0).data().toString();
  return texts;
}

}  // namespace

// The record table finds what the toolkit's own search finds in a list of the same texts, word by
// word and letter by letter: from the current row on, going round, ignoring case (also beyond
// ASCII, and a sign that folds to an ASCII letter), a new word and the same letter typed again
// looked for below the current row, rows opened beneath a record included.
TEST(RecordTableView, TypeToFindGoesWhereTheToolkitsSearchGoes) {
  test::TestApplication();
  Typing typing;
  LineTable t = test::Lines({
      "0 HEAD",                   // 0
      "1 CHAR UTF-8",             // 1
      "0 @I1@ INDI",              // 2
      "1 NAME Anna /Berg/",       // 3
      "2 GIVN Anna",              // 4
      "1 SEX F",                  // 5
      "0 @I2@ INDI",              // 6
      "1 NAME Ärger /Zoll/",      // 7
      "0 @F1@ FAM",               // 8
      "1 HUSB @I2@",              // 9
      "0 @N1@ NOTE ärger",        // 10
      "Ärger ohne Nummer",        // 11
      "\u212Aelvin",              // 12
      "sa",                       // 13
      "sb",                       // 14
      "0 TRLR",                   // 15
  });
  RecordTableView table;
  table.resize(400, 300);
  table.show();
  RecordTableModel& m = *table.recordModel();
  m.setDocument(&t, recordStartLines(t));
  table.expandRow(m.index(1, 0), true);  // @I1@ and its NAME
  table.expandRow(m.index(2, 0));        // @I2@

  QStringListModel texts(ShownTexts(table));
  ASSERT_EQ(texts.rowCount(), 14);
  QListView toolkit;
  toolkit.setModel(&texts);
  toolkit.resize(400, 300);
  toolkit.show();

  const QStringList words = {"0", "0", "0", "0", "1", "1n", "0 @f", "0 @i2", "x", "xy", "k", "ä",
                             "Ä", "s", "ss", "sss", "0 @n1@ note Ä", "2", "0 t", "0", "11", "h", "0 h"};
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&table), static_cast<QAbstractItemView*>(&toolkit)}) view->setCurrentIndex(view->model()->index(0, 0));
  for (const QString& word : words) {
    for (qsizetype k = 0; k < word.size(); ++k) {
      if (k == 0)
        typing.newWord();
      else
        typing.goOn();
      // The key of a letter and the text it types (the test's key clicks know ASCII only).
      const QChar letter = word[k];
      for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&table), static_cast<QAbstractItemView*>(&toolkit)})
        QTest::sendKeyEvent(QTest::Click, view, Qt::Key(letter.toUpper().unicode()), QString(letter), Qt::NoModifier);
      ASSERT_EQ(table.currentIndex().row(), toolkit.currentIndex().row())
          << "word \"" << word.toStdString() << "\", letter " << k << ": table at \""
          << table.currentIndex().data().toString().toStdString() << "\", toolkit at \""
          << toolkit.currentIndex().data().toString().toStdString() << "\"";
    }
  }
}

// A letter typed in the record table reads the lines in place: the table's rows are not asked for
// their texts, as the toolkit's own search asked every row for every letter.
TEST(RecordTableView, TypeToFindDoesNotAskEveryRowForItsText) {
  test::TestApplication();
  Typing typing;
  constexpr int kRecords = 20000;
  LineTable t;
  t.append("0 HEAD");
  for (int i = 0; i < kRecords; ++i) t.append("0 @I" + std::to_string(i) + "@ INDI");
  t.append("0 TRLR");
  RecordTableView table;
  table.resize(400, 300);
  table.show();
  table.recordModel()->setDocument(&t, recordStartLines(t));
  test::DisplayReads* reads = test::CountDisplayReads(&table);
  table.setCurrentIndex(table.model()->index(0, 0));
  QTest::qWait(5);
  reads->count = 0;
  typing.newWord();
  QTest::keyClicks(&table, "0");
  typing.goOn();
  QTest::keyClicks(&table, " @I19999@");
  EXPECT_EQ(table.currentIndex().row(), kRecords);
  typing.newWord();
  QTest::keyClicks(&table, "x");
  typing.goOn();
  QTest::keyClicks(&table, "yzxyzxyzxyz");
  EXPECT_EQ(table.currentIndex().row(), kRecords);
  EXPECT_LT(reads->count, kRecords) << "the search asked the rows for their texts";
}
