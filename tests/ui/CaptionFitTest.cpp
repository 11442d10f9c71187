// Every window in every built-in language: no label, button, tab or column heading cuts its text.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableView>

#include <functional>

#include "FailureWatch.h"
#include "TestApplication.h"
#include "core/LanguageFile.h"
#include "core/Settings.h"
#include "core/TextTable.h"
#include "core/WindowFlags.h"
#include "document/Document.h"
#include "ui/analysis/AnalysisInfoWindow.h"
#include "ui/analysis/ResultsWindow.h"
#include "ui/language/AboutWindow.h"
#include "ui/language/GedcomLNoteWindow.h"
#include "ui/language/LanguageEditor.h"
#include "ui/persons/PersonDetailsWindow.h"
#include "ui/persons/PersonListWindow.h"
#include "ui/tools/AnonymiserWindow.h"
#include "ui/tools/ConvertDialog.h"
#include "ui/tools/PreferencesWindow.h"
#include "ui/tools/SearchWindows.h"
#include "ui/tools/ToolWindows.h"

using namespace vnt;
using namespace vnt::ui;

namespace {

// A small GEDCOM text, two persons joined by one family, that gives the windows below something to
// list, analyse and show.
const char* kFile =
    "0 HEAD\n1 SOUR PROG\n2 VERS 1.0\n2 CORP Firma\n3 ADDR Street 1\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Karl /Berg/\n1 SEX M\n1 OCCU Baker\n1 FAMC @F1@\n"
    "0 @I2@ INDI\n1 NAME Anna /Berg/\n1 SEX F\n1 FAMS @F1@\n"
    "0 @F1@ FAM\n1 WIFE @I2@\n1 CHIL @I1@\n0 TRLR\n";

// Whether the ink of a label's text (accents above the capitals too, "Ü", "É") leaves the label:
// its first line at the top or its last line at the bottom, placed as the label places them. A line
// box can fit while a glyph's marks reach above it. Labels that wrap are left to the box test.
bool InkLeavesLabel(const QLabel* label) {
  if (label->wordWrap()) return false;
  const QFontMetrics metrics = label->fontMetrics();
  const QStringList lines = label->text().split('\n');
  const QRect room = label->contentsRect();
  // The height of the whole text: every line's height, with leading only between lines. Two lines
  // of height 16 and leading 2 make 34.
  const int block = lines.size() * metrics.height() + (lines.size() - 1) * metrics.leading();
  int top = room.top();
  // QRect's bottom() is the last row inside, so the edge lies one further down. A label aligned
  // neither to the bottom nor to the vertical centre keeps the top of its room.
  if (label->alignment() & Qt::AlignBottom) top = room.bottom() + 1 - block;
  else if (label->alignment() & Qt::AlignVCenter) top = room.top() + (room.height() - block) / 2;
  const int firstBaseline = top + metrics.ascent();
  const int lastBaseline = firstBaseline + (lines.size() - 1) * metrics.lineSpacing();
  // Tight bounds are relative to the baseline, with ink above it negative: a first baseline at 12
  // and a top of -14 give -2, which is cut. The limits are the label's own edges, not its contents
  // rectangle, so ink may reach into the margin. The last row inside is height - 1, hence >=.
  return firstBaseline + metrics.tightBoundingRect(lines.front()).top() < 0 ||
         lastBaseline + metrics.tightBoundingRect(lines.back()).bottom() >= label->height();
}

// The controls of `window` whose text does not fit them, as "kind 'text'".
QStringList CutTexts(QWidget* window) {
  QStringList cut;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    // isVisibleTo leaves out what would stay hidden even with the window shown, such as the pages
    // behind the current tab. Markup of rich text would be measured as if it were text.
    if (!label->isVisibleTo(window) || label->text().isEmpty() || label->textFormat() == Qt::RichText) continue;
    const QRect room = label->contentsRect();
    // A wrapping label is measured at its real width, so too much text shows as height; any other
    // gets practically endless room, so its natural width comes out.
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, label->wordWrap() ? room.width() : 100000, 100000),
        int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
    if (needed.width() > room.width() || needed.height() > room.height() + 2 || InkLeavesLabel(label))
      cut << "label '" + label->text() + "'";
  }
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(window) || button->text().isEmpty()) continue;
    // The '&' marks the shortcut key and takes no width. text() returns a copy, so the button
    // keeps its own.
    const int needed = button->fontMetrics().horizontalAdvance(button->text().remove('&'));
    // Four pixels are kept free: contents 80 wide hold a text of up to 76.
    if (needed > button->contentsRect().width() - 4) cut << "button '" + button->text() + "'";
  }
  for (QTabBar* tabs : window->findChildren<QTabBar*>()) {
    if (!tabs->isVisibleTo(window)) continue;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabRect(i).width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
        cut << "tab '" + tabs->tabText(i) + "'";
  }
  for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
    if (!header->isVisibleTo(window) || header->orientation() != Qt::Horizontal || !header->model()) continue;
    for (int i = 0; i < header->count(); ++i) {
      const QString heading = header->model()->headerData(i, Qt::Horizontal).toString();
      // A hidden section has size 0 and would otherwise be reported as cut.
      if (header->isSectionHidden(i) || heading.isEmpty()) continue;
      if (header->sectionSize(i) < header->fontMetrics().horizontalAdvance(heading) + 6)
        cut << "heading '" + heading + "'";
    }
  }
  return cut;
}

// Finds a visible top-level window by its object name; null if there is none, which the test's
// assertion on the opened window then reports.
QWidget* Shown(const char* name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}

// The one top-level window on show (the search window has no accessor of its own here).
QWidget* Newest() {
  // The last match in the toolkit's list wins, and that list has no order of age, so the answer is
  // certain only while a single window is visible.
  QWidget* newest = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->inherits("QMenu")) newest = w;
  return newest;
}

// `open` runs again for each language and returns the window to measure, which need not be shown
// yet.
struct Window {
  const char* name;
  std::function<QWidget*()> open;
};

TEST(CaptionFitTest, NoWindowCutsATextInAnyLanguage) {
  test::ResetProgramState();
  // A copy, put back at the end, because the loop overwrites the program's shared texts.
  const TextList saved = LanguageStrings();
  ASSERT_TRUE(CurrentDocument().setWelcomeText(kFile));
  test::FailureCollector failures;  // the welcome text has no person 1 for the person details

  const Window windows[] = {
      {"results", [] {
         ResultsWindow* w = SingleWindow<ResultsWindow>::get();
         // The loop after this handles events until the run has ended, so that the window is
         // measured with its results in place.
         w->radioButton2Action();
         while (w->running()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
         return w;
       }},
      {"analysis info", [] { return static_cast<QWidget*>(SingleWindow<AnalysisInfoWindow>::show()); }},
      {"person details", [] {
         PersonDetailsWindow* w = SingleWindow<PersonDetailsWindow>::get();
         w->showPerson(1);
         return w;
       }},
      {"about", [] { return static_cast<QWidget*>(SingleWindow<AboutWindow>::get()); }},
      {"GEDCOM-L", [] { return static_cast<QWidget*>(SingleWindow<GedcomLNoteWindow>::get()); }},
      {"conversion", [] { return static_cast<QWidget*>(SingleWindow<ConvertDialog>::get()); }},
      {"anonymiser", [] { return static_cast<QWidget*>(SingleWindow<AnonymiserWindow>::get()); }},
      {"preferences", [] { return static_cast<QWidget*>(SingleWindow<PreferencesWindow>::get()); }},
      {"header", [] {
         // The call hands back no window here, so it is looked up by its object name.
         showHeaderInfo();
         return Shown("info");
       }},
      {"person list", [] {
         PersonListWindow* w = SingleWindow<PersonListWindow>::get();
         while (w->building()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
         return w;
       }},
      {"language editor", [] { return static_cast<QWidget*>(SingleWindow<LanguageEditor>::show()); }},
      {"search", [] {
         SingleWindow<SearchWindow>::show();
         return Newest();
       }},
  };
  for (const BuiltInLanguage& language : BuiltInLanguages()) {
    auto texts = BuiltInLanguageTexts(language.name);
    ASSERT_TRUE(texts) << language.name;
    // The texts must be in place before any window opens, so that each is built in this language.
    EditLanguageStrings() = *texts;
    for (const Window& window : windows) {
      QWidget* shown = window.open();
      ASSERT_TRUE(shown) << window.name;
      shown->show();
      // Lets the events that showing brings be handled, so that layouts have given the controls
      // their sizes before these are measured.
      QCoreApplication::processEvents();
      // An expectation, not an assertion: one cut text does not keep the other windows and
      // languages from being checked, and the message lists each control found.
      EXPECT_EQ(CutTexts(shown).join(", ").toStdString(), "") << language.name << ", " << window.name;
      shown->close();
      // A window that deletes itself on close does so by a deferred delete. Delivering it now
      // keeps the next language from meeting the old window with its old texts.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  EditLanguageStrings() = saved;
  // Passes with no failure collected or with this one repeated; a failure from any other place
  // fails the test.
  for (const std::string& location : failures.locations()) EXPECT_EQ(location, "InfoPerson/Aufbauen");
  CurrentDocument().clear();
}

}  // namespace
