#pragma once
// The search window (Suchfenster) and the hit-list window (ZeigeAlle) (SearchWindows.cpp), and the
// regular-expression help window (RegExHinweise, RegexHelpWindow.cpp). GUI thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/RowWidth.h"
#include "document/LineTable.h"
#include "tools/SearchReplace.h"
#include "ui/platform/ToolWindow.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vnt::tools {
class LineRows;
}

namespace vnt::ui {

class DocumentCommands;
class PatternField;
class RowListView;
class SearchLinesModel;
class SearchBadge;

// ZeigeAlle: the count label, the hits, and the line table below them.
class HitListWindow : public ToolWindow {
  Q_OBJECT

 public:
  HitListWindow();
  // Shows the rows of the hits and beneath them the rows of the line table they were found in
  // (tools::LineRows::Hits and AllLines over one snapshot), each taken whole.
  // Each list scrolls sideways to the end of its widest row as the rows' maker measured it with
  // rowAdvances().
  void fill(std::shared_ptr<const tools::LineRows> hits, std::shared_ptr<const tools::LineRows> text);
  void clearHits();
  // The advances of the lists' font, for measuring the rows where they are made.
  PendingAdvances rowAdvances() const;

 protected:
  void closing() override;

 private:
  // The first selected hit's line goes to the top of the text area.
  void scrollToHit();

  QLabel* count_;
  RowListView* hits_;
  SearchLinesModel* hitsModel_;
  RowListView* text_;
  SearchLinesModel* textModel_;
};

// The bound and the looks of the search window's replace-all: the program's own bound, or what a
// test sets to watch the run's looks at its stop.
struct ReplaceAllTestSeam {
  static tools::ReplaceBounds& bounds();
};

// Suchfenster: search, find next, list all hits, replace all. A change of the interface language
// closes it.
class SearchWindow : public ToolWindow {
  Q_OBJECT

 public:
  SearchWindow();
  void languageChanged() override { close(); }

  PatternField* field;
  QLineEdit* replacement;
  QCheckBox* regex;
  QCheckBox* ignoreCase;
  QPushButton* button;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closing() override;

 private:
  tools::SearchOptions options() const;
  // The term of a search step, a listing or a replacement is the one the window opens with next
  // time and the one find next goes on with.
  void rememberTerm();
  // Every change sends find-next back to the first line; with the RegEx box on the term is coloured.
  void textChanged();
  // While a job holds the document: the beep, and true (the command does nothing more).
  static bool refusedDuringJob(DocumentCommands& document);
  void searchStep();
  // The list of all hits: the search runs as a search job of the document, and its end fills the
  // hit-list window and closes this one.
  void showAllHits();
  void showListing(const tools::HitList& hits, std::shared_ptr<const tools::LineRows> rows,
                   std::shared_ptr<const tools::LineRows> text);
  // Replace-all over the line table: planned and written into a copy of the lines by a search
  // job on its worker; the job's end puts the written table into the document in one step.
  // After a run that changed lines the record table, dictionaries and person table are rebuilt,
  // since identifiers and names may have changed.
  void replaceAll();
  void writeReplacements(const tools::ReplaceResult& plan, LineTable& written);

  SearchBadge* badge_;
};

// RegExHinweise: the help window on regular expressions. It has no closing keys.
class RegexHelpWindow : public ToolWindow {
  Q_OBJECT

 public:
  RegexHelpWindow();
};

// What find next reads of the search window.
struct SearchWindowState {
  std::string text;         // TextField1: the search text
  bool regex = false;       // CheckBox1: use regular expressions
  bool ignoreCase = false;  // CheckBox2 "A=a": regular expressions ignore case
};

// The open search window's state; none while it is not open.
std::optional<SearchWindowState> searchWindowState();
// PushButton1's caption: text 19 or 20. Without an open search window nothing is captioned: it
// opens with text 19.
void setSearchButtonCaption(int textNumber);

}  // namespace vnt::ui
