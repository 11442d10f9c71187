// RegExHinweise: the help window on regular expressions, with the character table, notes on the
// search field's colours and coloured example terms.
#include <algorithm>
#include <array>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>

#include "ui/platform/NamedPictures.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "ui/platform/Guard.h"
#include "ui/platform/UiText.h"
#include "ui/tools/PatternField.h"
#include "ui/tools/SearchWindows.h"

namespace vnt::ui {

namespace {

// The logo, scaled into the whole control.
class Logo : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    guarded("RegExHinweise/Canvas1/Paint", [&] {
      const QImage& picture = logoPicture();
      if (picture.isNull()) return;
      QPainter painter(this);
      painter.drawImage(rect(), picture);
    });
  }
};

// An example search term, coloured as the search field colours a pattern. The user may try keys
// on it: each key acts on the example put back, so a typed change stays, coloured, until the
// next key.
class ExampleField : public PatternField {
 public:
  ExampleField(const QString& example, QWidget* parent) : PatternField(parent), example_(example) {
    connectGuarded(this, &QLineEdit::textChanged, this, "RegExHinweise/Beispieltext/TextChange", [this] { colourText(); });
    setText(example_);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    guarded("RegExHinweise/Beispieltext/KeyDown", [&] {
      if (text() != example_) {
        const int cursor = std::min(cursorPosition(), static_cast<int>(example_.size()));
        setText(example_);
        setCursorPosition(cursor);
      }
      PatternField::keyPressEvent(event);
    });
  }

 private:
  const QString example_;
};

}  // namespace

RegexHelpWindow::RegexHelpWindow()
    : ToolWindow({"RegExHinweise", kSlotRegExHelp, false},
                 Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setObjectName("RegExHinweise");
  setFixedSize(750, 500);
  QFont font13 = font();
  font13.setPixelSize(13);  // the design's 13 points are screen pixels
  setFont(font13);
  auto* tabs = new QTabWidget(this);
  tabs->setGeometry(30, 17, 691, 460);

  auto* table = new QTreeWidget;
  table->setRootIsDecorated(false);
  table->setHeaderLabels({uiText(627), uiText(628)});
  table->setColumnWidth(0, 90);
  static const char* const kConstructs[] = {
      ".", "[a-z0-9]", "[^a-z0-9]", "\\d", "\\D", "\\w", "\\W", "\\s", "\\S", "\\n", "\\r", "\\t",
      "\\metachar", "(abc)", "x?", "x*", "x+", "x{m,n}", "abc", "a|b|c", "\\b", "^", "$"};
  for (int i = 0; i < 23; ++i) new QTreeWidgetItem(table, {QString::fromLatin1(kConstructs[i]), uiText(629 + i)});
  // The first column fits its longest construct ("\\metachar").
  table->resizeColumnToContents(0);
  table->setColumnWidth(0, std::max(90, table->columnWidth(0) + 8));
  auto* tablePage = new QWidget;
  table->setParent(tablePage);
  table->setGeometry(28, 36, 635, 390);

  auto* notesPage = new QWidget;
  auto* notes = new QLabel(notesPage);
  notes->setTextFormat(Qt::PlainText);
  notes->setWordWrap(true);
  notes->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  notes->setText(uiText(652) + "\n\n" + uiText(653) + "\n\n" + uiText(654) + "\n\n" +
                 QStringLiteral("( ) [ ] { } \\ * . & ^ + | ?") + "\n\n" + uiText(655));
  notes->setGeometry(28, 40, 572, 350);  // ends left of the logo, so no word runs beneath it
  auto* logo = new Logo(notesPage);
  logo->setGeometry(610, 305, 64, 64);

  auto* examplesPage = new QWidget;
  static const char* const kExamples[] = {"Meier", "Meier\\b", "\\bMeier", "\\bMeier\\b", "M[a|e][i|y]e?r",
                                          "Meier|Schulz", "\\bMeier\\b|\\bSchulz\\b"};
  for (int k = 0; k < 7; ++k) {
    auto* field = new ExampleField(QString::fromLatin1(kExamples[k]), examplesPage);
    field->setObjectName(QStringLiteral("Beispieltext%1").arg(k));
    field->setGeometry(20, 20 + 57 * k, 180, 22);
    auto* explanation = new QLabel(uiText(656 + k), examplesPage);
    explanation->setTextFormat(Qt::PlainText);
    // Two lines' room up to the next example, for the explanations that need them.
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    explanation->setGeometry(20, 44 + 57 * k, 651, 33);
  }
  auto* closing = new QLabel(uiText(663), examplesPage);
  closing->setTextFormat(Qt::PlainText);
  closing->setAlignment(Qt::AlignCenter);
  QFont bold = closing->font();
  bold.setBold(true);
  closing->setFont(bold);
  closing->setGeometry(20, 405, 651, 20);

  tabs->addTab(tablePage, uiText(625));
  tabs->addTab(notesPage, uiText(385));
  tabs->addTab(examplesPage, uiText(626));
  tabs->setCurrentIndex(1);
  setWindowTitle(uiText(624));
  opened();
}

}  // namespace vnt::ui
