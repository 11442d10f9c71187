// The widths counted where rows are made, against the width the list's own drawing gives the
// same row: never narrower, and not much wider, whatever its script, its font's kerning, shaping
// and fallbacks.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStandardItemModel>
#include <QStyle>

#include <cmath>
#include <string>
#include <vector>

#include "TestApplication.h"
#include "core/RowWidth.h"
#include "document/LineTable.h"
#include "tools/LineRows.h"
#include "ui/platform/RowListView.h"
#include "ui/platform/ShownText.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string Times(std::u32string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += Utf8(text);
  return out;
}

struct Row {
  const char* name;
  std::string text;
  // Its sum alone (ShownRowAdvance) stays within the bound too: a row of these characters counts
  // right where it is not one of the rows laid out.
  bool sumBound = false;
};

// Rows of each script a list shows, of kerned pairs, of shapes a font's tables or its fallbacks
// draw otherwise than its single glyphs, and of characters that draw nothing or little.
std::vector<Row> Rows() {
  std::string tabs = "0 @N1@ NOTE";
  for (int i = 0; i < 150; ++i) tabs += "a\t";
  tabs += "|ENDTAB";
  const std::string note = "1 NOTE ";
  return {
      {"tabs", tabs},
      {"a tab after letters of other scripts",
       "1 NOTE \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\t\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF\t\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E\t|"},
      {"latin", "1 NAME \xC3\x86r\xC3\xB8sk\xC3\xB8""bing /Stra\xC3\x9F""e/ \xC5\x81\xC3\xB3\x64\xC5\xBA WAVE Office"},
      {"greek", "1 NAME " + Utf8(U"Αλέξανδρος /Παπαδόπουλος/")},
      {"cyrillic", "1 NAME " + Utf8(U"Александр /Щукин/ Ёлкина")},
      {"hebrew with points", note + Utf8(U"בְּרֵאשִׁית בָּרָא")},
      {"kerned AA", "0 @N1@ NOTE " + std::string(300, 'A') + "|END"},
      {"kerned pairs", note + Times(U"-QQ-O--OLASA-J", 20) + "|"},
      {"names of kerned pairs", note + Times(U"HAAS-OLSEN /AAGAARD/ AASEN MAAS ", 6) + "|"},
      {"arabic", "1 NAME " + Times(U"محمد /بن عبد الله/ القاهرة مصر علي يوسف ", 4) + "|"},
      {"persian", note + Times(U"پژوهش گچ کیف ژاله ", 6) + "|"},
      {"thai", "1 NAME " + Utf8(U"สมชาย /ใจดี/ กรุงเทพมหานคร")},
      {"thai sara am after a tone mark", note + Times(U"น้ำ ก่ำ ", 30) + "|"},
      {"cjk", "1 NAME " + Utf8(U"王 /小明/ 北京市 東京都 中华人民")},
      {"rare kana and hangul", note + Times(U"ヷヸヹヺガパ￨ア힢힣가", 10) + "|"},
      {"combining marks", "1 NAME Ba\xCC\x81rbara /Jose\xCC\x81 Zoe\xCC\x88/ n\xCC\x83o\xCC\x82\xCC\x81 a\xCC\x8A"},
      {"devanagari with nukta", note + Times(U"क़ख़ग़ज़ड़ढ़फ़य़ ", 10) + "|"},
      {"two-part vowels", note + Times(U"ಕೋ කො කෞ កោ កើ கொ கோ কো কৌ കൊ കൌ ", 6) + "|"},
      {"a tab after a devanagari cluster", note + Utf8(U"क्षि\t|क्षि\t|")},
      {"marks that draw nothing", note + Times(U"\u061C", 200) + Times(U"\u200E\u200F\u200B\u200D\u2066\u2069\uFE00", 50) + "|",
       true},
      {"variation selectors", note + Times(U"a\uFE0F", 40) + "|", true},
      {"controls", note + Times(U"\u0001\u0002\u001B\u007F\u0085\u009F", 10) + "|", true},
      {"line separators", note + Utf8(U"abc\u2028def\u2029ghi\u2028|"), true},
      {"soft hyphens", note + Times(U"a\u00AD", 50) + "|", true},
      {"emoji", note + Times(U"\U0001F600\U0001F44D\U0001F3E0", 20) + "|", true},
  };
}

// The width the list's delegate asks for the row: its style lays the row out as it draws it.
int DrawnWidth(RowListView& view, const QStandardItemModel& model, int row) {
  return view.sizeHintForIndex(model.index(row, 0)).width();
}

// The width a list of the one row `text` takes, as the search's worker measures it.
int ListWidth(const std::string& text, const CharAdvances& advances, const RowListView& view) {
  tools::LineRows rows = tools::LineRows::AllLines(LineTable::FromText(text));
  EXPECT_TRUE(rows.measureWidest(advances));
  return rowWidthFor(rows.widestAdvance(), &view);
}

}  // namespace

// Each row, in two fonts (the one draws Arabic from the other) at the program's size and a large
// one, measured as a worker measures it, against the width the list's own style lays it out to:
// never narrower, and at most a tenth (and 8 pixels) wider.
TEST(RowAdvances, MeetTheWidthTheListDrawsARowTo) {
  test::TestApplication();
  const std::vector<Row> rows = Rows();
  QStandardItemModel model;
  for (const Row& row : rows) model.appendRow(new QStandardItem(QString::fromStdString(row.text)));
  RowListView view;
  view.setItemDelegate(new ShownTextDelegate(&view));
  view.setModel(&model);
  for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif")}) {
    ASSERT_TRUE(QFontDatabase::hasFamily(family)) << family.toStdString();
    QFont font = view.font();
    font.setFamily(family);
    QFont large = font;
    large.setPixelSize(31);
    for (const QFont& size : {font, large}) {
      view.setFont(size);
      const auto advances = rowAdvances(view.font()).get();
      const std::string where = family.toStdString() + " at " + std::to_string(QFontInfo(size).pixelSize()) + " px";
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const int drawn = DrawnWidth(view, model, static_cast<int>(i));
        const int measured = ListWidth(rows[i].text, *advances, view);
        EXPECT_GE(measured, drawn) << rows[i].name << ", " << where;
        EXPECT_LE(measured, std::lround(drawn * 1.1) + 8) << rows[i].name << ", " << where;
        if (!rows[i].sumBound) continue;
        const int summed = rowWidthFor(ShownRowAdvance(rows[i].text, *advances), &view);
        EXPECT_LE(summed, std::lround(drawn * 1.1) + 8) << rows[i].name << " summed, " << where;
      }
    }
  }
}

// Of many rows, the widest as the list lays it out counts, though other rows' sums are wider: the
// rows whose sums come near the widest are laid out.
TEST(RowAdvances, TheWidestRowOfManyIsTheWidestLaidOut) {
  test::TestApplication();
  RowListView view;
  QFont font = view.font();
  font.setFamily(QStringLiteral("DejaVu Sans"));
  view.setFont(font);
  const auto advances = rowAdvances(view.font()).get();
  const std::string kerned = "0 @N1@ NOTE " + std::string(300, 'A') + "|END";
  QStandardItemModel model;
  model.appendRow(new QStandardItem(QString::fromStdString(kerned)));
  view.setItemDelegate(new ShownTextDelegate(&view));
  view.setModel(&model);
  const int drawn = DrawnWidth(view, model, 0);
  // Rows of letters that kern with nothing, each summed a little wider than the kerned row and
  // drawn narrower, fewer than the rows laid out; and many short rows.
  std::string plain = "1 NOTE ";
  while (ShownRowAdvance(plain, *advances) <= ShownRowAdvance(kerned, *advances)) plain += 'x';
  ASSERT_LT(rowWidthFor(ShownRowAdvance(plain, *advances), &view), drawn);
  std::string text = "0 HEAD\n";
  for (int i = 0; i < 2000; ++i) text += "1 NOTE " + std::to_string(i) + "\n";
  text += kerned + "\n";
  for (int i = 0; i < 5; ++i) text += plain + "\n";
  text += "0 TRLR\n";
  tools::LineRows rows = tools::LineRows::AllLines(LineTable::FromText(text));
  ASSERT_TRUE(rows.measureWidest(*advances));
  EXPECT_GE(rowWidthFor(rows.widestAdvance(), &view), drawn);
}
