// The widths counted where rows are made, against the width the list's own drawing gives the
// same row: never narrower, and not much wider, whatever its script.
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QStyle>

#include <cmath>
#include <string>

#include "TestApplication.h"
#include "core/RowWidth.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/ShownText.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// The rows of the note whose tabs reach 12,000 pixels, and of each script a list shows.
struct Row {
  const char* name;
  std::string text;
};

std::vector<Row> Rows() {
  std::string tabs = "0 @N1@ NOTE";
  for (int i = 0; i < 150; ++i) tabs += "a\t";
  tabs += "|ENDTAB";
  return {
      {"tabs", tabs},
      {"a tab after letters of other scripts",
       "1 NOTE \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\t\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF\t\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E\t|"},
      {"latin", "1 NAME \xC3\x86r\xC3\xB8sk\xC3\xB8""bing /Stra\xC3\x9F""e/ \xC5\x81\xC3\xB3\x64\xC5\xBA WAVE Office"},
      {"greek", "1 NAME \xCE\x91\xCE\xBB\xCE\xAD\xCE\xBE\xCE\xB1\xCE\xBD\xCE\xB4\xCF\x81\xCE\xBF\xCF\x82 "
                "/\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF\x82/"},
      {"cyrillic", "1 NAME \xD0\x90\xD0\xBB\xD0\xB5\xD0\xBA\xD1\x81\xD0\xB0\xD0\xBD\xD0\xB4\xD1\x80 "
                   "/\xD0\xA9\xD1\x83\xD0\xBA\xD0\xB8\xD0\xBD/ \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB8\xD0\xBD\xD0\xB0"},
      {"hebrew", "1 NAME \xD7\x90\xD7\x91\xD7\xA8\xD7\x94\xD7\x9D /\xD7\x91\xD7\x9F "
                 "\xD7\x99\xD7\xA6\xD7\x97\xD7\xA7/ \xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D"},
      {"hebrew with points", "1 NOTE \xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA "
                             "\xD7\x91\xD6\xBC\xD6\xB8\xD7\xA8\xD6\xB8\xD7\x90"},
      {"arabic", "1 NAME \xD9\x85\xD8\xAD\xD9\x85\xD8\xAF /\xD8\xA8\xD9\x86 \xD8\xB9\xD8\xA8\xD8\xAF "
                 "\xD8\xA7\xD9\x84\xD9\x84\xD9\x87/ \xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9 "
                 "\xD9\x85\xD8\xB5\xD8\xB1 \xD8\xB9\xD9\x84\xD9\x8A \xD9\x8A\xD9\x88\xD8\xB3\xD9\x81"},
      {"thai", "1 NAME \xE0\xB8\xAA\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB2\xE0\xB8\xA2 /\xE0\xB9\x83\xE0\xB8\x88\xE0\xB8\x94"
               "\xE0\xB8\xB5/ \xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xB8\xE0\xB8\x87\xE0\xB9\x80\xE0\xB8\x97\xE0\xB8\x9E"
               "\xE0\xB8\xA1\xE0\xB8\xAB\xE0\xB8\xB2\xE0\xB8\x99\xE0\xB8\x84\xE0\xB8\xA3"},
      {"cjk", "1 NAME \xE7\x8E\x8B /\xE5\xB0\x8F\xE6\x98\x8E/ \xE5\x8C\x97\xE4\xBA\xAC\xE5\xB8\x82 "
              "\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD \xE4\xB8\xAD\xE5\x8D\x8E\xE4\xBA\xBA\xE6\xB0\x91"},
      {"combining marks", "1 NAME Ba\xCC\x81rbara /Jose\xCC\x81 Zoe\xCC\x88/ n\xCC\x83o\xCC\x82\xCC\x81 a\xCC\x8A"},
  };
}

// The width the list's delegate asks for the row: its style lays the row out as it draws it.
int DrawnWidth(RowListView& view, const QStandardItemModel& model, int row) {
  return view.sizeHintForIndex(model.index(row, 0)).width();
}

}  // namespace

// Each row, in the program's font and in a large one, measured as a worker measures it, against
// the width the list's own style lays it out to: never narrower, and at most a tenth (and a few
// pixels) wider.
TEST(RowAdvances, MeetTheWidthTheListDrawsARowTo) {
  test::TestApplication();
  const std::vector<Row> rows = Rows();
  QStandardItemModel model;
  for (const Row& row : rows) model.appendRow(new QStandardItem(QString::fromStdString(row.text)));
  RowListView view;
  view.setItemDelegate(new ShownTextDelegate(&view));
  view.setModel(&model);
  QFont large = view.font();
  large.setPixelSize(31);
  for (const QFont& font : {view.font(), large}) {
    view.setFont(font);
    const auto advances = rowAdvances(view.font()).get();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int drawn = DrawnWidth(view, model, static_cast<int>(i));
      const int measured = rowWidthFor(ShownRowAdvance(rows[i].text, *advances), &view);
      EXPECT_GE(measured, drawn) << rows[i].name << " at " << font.pixelSize() << " px";
      EXPECT_LE(measured, std::lround(drawn * 1.1) + 4) << rows[i].name << " at " << font.pixelSize() << " px";
    }
  }
}
