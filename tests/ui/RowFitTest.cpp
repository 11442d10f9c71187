// The rows of the lists and tables show their text whole: the marks above capitals ("Ä") are not
// cut off by the row's height, and a text too long for its room ends in "…".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "TestApplication.h"
#include "core/TextTable.h"
#include "document/Document.h"
#include "ui/analysis/AnalysisInfoWindow.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecordTableView.h"
#include "ui/persons/PersonDetailsWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/platform/RowListView.h"
#include "ui/tools/PatternField.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// Pairs of rows that differ only in "Ä" against "A": a person's partner and child, two notes.
const char* kFile =
    "0 HEAD\n1 CHAR UTF-8\n1 GEDC\n2 VERS 5.5.1\n"
    "0 @I1@ INDI\n1 NAME Karl /Berg/\n1 SEX M\n1 FAMS @F1@\n"
    "0 @I2@ INDI\n1 NAME Änne /Müller/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Anne /Muller/\n1 SEX F\n1 FAMC @F1@\n"
    "0 @N1@ NOTE Äpfel\n0 @N2@ NOTE Apfel\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n0 TRLR\n";

// The topmost pixel row of `rect` in `image` that holds ink (a pixel much darker than the row's
// background, read at its right end), counted from the rect's top; a line as wide as the rect
// (the record table's separator) is no ink. -1 for none.
int TopInk(const QImage& image, const QRect& rect) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const int background = qGray(image.pixel(rect.right() - 1, y));
    int dark = 0;
    for (int x = rect.left(); x < rect.right(); ++x) dark += qGray(image.pixel(x, y)) < background - 90 ? 1 : 0;
    if (dark > 0 && dark < rect.width() * 3 / 5) return y - rect.top();
  }
  return -1;
}

// How many pixel rows higher the ink of `marked` reaches than that of `plain` in `font`, drawn with
// nothing to cut them.
int MarkRows(const QFont& font, const QString& marked, const QString& plain) {
  const QFontMetrics metrics(font);
  const int h = metrics.height();
  auto top = [&](const QString& text) {
    QImage image(metrics.horizontalAdvance(text) + h, 3 * h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(h / 2, 2 * h, text);
    painter.end();
    return TopInk(image, image.rect());
  };
  return top(plain) - top(marked);
}

class RowFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramState();
    window_ = mainWindow();
    window_->show();
    const QString path = dir_.filePath("rows.ged");
    test::WriteTestFile(path, kFile);
    window_->controller().open(path);
    ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
    ASSERT_EQ(CurrentDocument().fileName(), "rows.ged");
  }
  void TearDown() override { CurrentDocument().setChanged(false); }

  // The row of `view` whose text is `text`.
  static QModelIndex RowOf(QAbstractItemView* view, const QString& text) {
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    return found.value(0);
  }

  QTemporaryDir dir_;
  MainWindow* window_ = nullptr;
};

}  // namespace

// A row with "Ä" shows as many rows of marks above the capital as the font draws: the reported
// person details list, the record table (its level-0 rows with their separator line) and the
// hit list.
TEST_F(RowFitTest, TheMarksAboveCapitalsShowInEveryRow) {
  struct Case {
    const char* name;
    std::function<QAbstractItemView*()> open;
    QString marked, plain;
  };
  const std::vector<Case> cases = {
      {"person details",
       [] {
         PersonDetailsWindow* details = SingleWindow<PersonDetailsWindow>::get();
         details->show();
         details->showPerson(1);
         return details->findChild<QListWidget*>("Listbox1");
       },
       "(@I2@) Änne /Müller/", "(@I3@) Anne /Muller/"},
      {"record table", [this] { return static_cast<QAbstractItemView*>(window_->recordTable()); }, "0 @N1@ NOTE Äpfel",
       "0 @N2@ NOTE Apfel"},
      {"hit list",
       [] {
         SingleWindow<SearchWindow>::show();
         SearchWindow* search = SingleWindow<SearchWindow>::ifOpen();
         search->regex->setChecked(false);
         search->field->setText("pfel");
         QTest::mouseClick(search->findChild<QPushButton*>("PushButton2"), Qt::LeftButton);
         EXPECT_TRUE(test::RunEventsUntil([] { return !mainWindow()->controller().searchRunning(); }));
         HitListWindow* list = SingleWindow<HitListWindow>::ifOpen();
         return list ? list->findChild<RowListView*>("FundstellenListBox") : nullptr;
       },
       "0 @N1@ NOTE Äpfel", "0 @N2@ NOTE Apfel"},
  };
  for (const Case& c : cases) {
    QAbstractItemView* view = c.open();
    ASSERT_NE(view, nullptr) << c.name;
    QApplication::processEvents();
    const QModelIndex marked = RowOf(view, c.marked), plain = RowOf(view, c.plain);
    ASSERT_TRUE(marked.isValid() && plain.isValid()) << c.name;
    view->selectionModel()->clear();
    const QImage image = view->viewport()->grab().toImage();
    const int shown = TopInk(image, view->visualRect(plain)) - TopInk(image, view->visualRect(marked));
    const int drawn = MarkRows(view->font(), c.marked, c.plain);
    ASSERT_GT(drawn, 0) << c.name;
    EXPECT_EQ(shown, drawn) << c.name << ": row " << view->visualRect(marked).height() << " px";
  }
}

// Tables and lists whose text the test does not choose: each row is high enough for one line of
// its font centred in it, marks above capitals and tails below the line included.
TEST_F(RowFitTest, EveryRowIsAsHighAsItsFontsInk) {
  struct Case {
    const char* name;
    std::function<QAbstractItemView*()> open;
  };
  const std::vector<Case> cases = {
      {"results list",
       [] {
         ResultsWindow* results = SingleWindow<ResultsWindow>::get();
         results->radioButton2Action();
         EXPECT_TRUE(test::RunEventsUntil([results] { return !results->running(); }));
         return static_cast<QAbstractItemView*>(results->analyseListbox());
       }},
      {"analysis info",
       [] {
         AnalysisInfoWindow* info = SingleWindow<AnalysisInfoWindow>::show();
         info->buildListBox(0);
         return static_cast<QAbstractItemView*>(info->findChild<QListWidget*>());
       }},
      {"GEDCOM-L note", [] { return static_cast<QAbstractItemView*>(SingleWindow<GedcomLNoteWindow>::show()->findChild<QTableView*>()); }},
      {"regular expressions", [] { return static_cast<QAbstractItemView*>(SingleWindow<RegexHelpWindow>::show()->findChild<QTreeWidget*>()); }},
  };
  for (const Case& c : cases) {
    QAbstractItemView* view = c.open();
    ASSERT_NE(view, nullptr) << c.name;
    QApplication::processEvents();
    ASSERT_GT(view->model()->rowCount(), 0) << c.name;
    const QFontMetrics metrics(view->font());
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("ÄÅÉÖÜgjpqy"));
    const int room = view->visualRect(view->model()->index(0, 0)).height();
    const int lineTop = (room - metrics.height()) / 2;  // a row centres its line
    EXPECT_GE(lineTop + metrics.ascent() + ink.top(), 0) << c.name << ": row " << room << " px";
    EXPECT_LT(lineTop + metrics.ascent() + ink.bottom(), room) << c.name << ": row " << room << " px";
  }
}

// A surname too long for the person list's pane ends in "…": the last ink of its row is the low
// dots on the line, not a letter cut at the pane's edge.
TEST_F(RowFitTest, ALongSurnameInThePersonListEndsInAnEllipsis) {
  const QString path = dir_.filePath("long.ged");
  test::WriteTestFile(path, "0 HEAD\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Wilhelm /WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW/\n0 TRLR\n");
  window_->controller().open(path);
  ASSERT_TRUE(test::RunEventsUntil([] { return !CurrentDocument().jobRunning(); }));
  PersonListWindow* list = SingleWindow<PersonListWindow>::get();
  ASSERT_TRUE(test::RunEventsUntil([list] { return !list->building(); }));
  QWidget* surnames = list->findChild<QWidget*>("Canvas1");
  ASSERT_NE(surnames, nullptr);
  QApplication::processEvents();
  const QImage image = surnames->grab().toImage();
  const int rowHeight = 18;  // the pane's rows at its opening size
  const int baseline = rowHeight * 4 / 5;
  // The rightmost column of the first row that holds ink, and how high its ink reaches.
  int right = -1, highest = rowHeight;
  for (int x = image.width() - 1; x >= 0 && right < 0; --x)
    for (int y = 0; y < rowHeight; ++y)
      if (qGray(image.pixel(x, y)) < 100) right = x;
  ASSERT_GE(right, 0);
  for (int x = right - 2; x <= right; ++x)
    for (int y = 0; y < rowHeight; ++y)
      if (qGray(image.pixel(x, y)) < 100) highest = std::min(highest, y);
  EXPECT_GE(highest, baseline - 3) << "the row ends in a cut letter";
}
