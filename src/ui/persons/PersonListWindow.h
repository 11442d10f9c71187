#pragma once
// The person list window (`Personenliste`): surnames with their counts on the left, the persons
// of the chosen surname on the right, letter buttons, a given-name search and the All button.
// The index is built by an IndexBuilder off the GUI thread and shown when its result arrives;
// both panes paint the visible rows of the index's result object. One instance at a time,
// made by SingleWindow<PersonListWindow>; GUI thread only.
#include <array>
#include <memory>
#include <vector>

#include "document/PersonTable.h"
#include "persons/IndexBuilder.h"
#include "persons/PersonIndex.h"
#include "ui/platform/ToolWindow.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollBar;
class QToolButton;

namespace vnt::ui {

class Canvas;

// Module settings of the person windows, for the whole run.
inline int PListCenter = 149;             // the splitter's position, kept while the program runs
inline int PersonenlisteFontSize = 0;      // the panes' text size; 13 from the first opening on
inline const char* const PersonenlisteFont = "Arial";

// The persons of the given-name pane: the chosen surname's entries in the index's pane order,
// read in place (a surname of many thousand persons is shown without copying or sorting).
class PaneList {
 public:
  PaneList() = default;
  PaneList(const persons::PersonIndex& index, const persons::SurnameGroup& group) : index_(&index), group_(&group) {}
  std::size_t size() const { return group_ ? group_->paneOrder.size() : 0; }
  bool empty() const { return size() == 0; }
  persons::IndexEntry operator[](std::size_t row) const { return index_->entry(group_->persons[group_->paneOrder[row]]); }
  persons::IndexEntry front() const { return (*this)[0]; }
  void clear() { index_ = nullptr; group_ = nullptr; }

 private:
  const persons::PersonIndex* index_ = nullptr;
  const persons::SurnameGroup* group_ = nullptr;
};

// A document without persons closes the window at once: it never opens (isOpen() false).
class PersonListWindow : public ToolWindow {
 public:
  PersonListWindow();

  // A change of the interface language closes the list.
  void languageChanged() override { close(); }
  // Cancels a running index build; its end still comes, and the build reads only its own lines.
  void stopIndexBuild() { builder_.cancel(); }
  bool building() const { return builder_.running(); }
  const persons::PersonIndex* index() const { return index_.get(); }
  // The surname shown in the given-name pane (-1: none) and its persons in pane order.
  long long chosenSurname() const { return chosen_; }
  const PaneList& shownPersons() const { return liste_; }
  long long shownPerson() const { return angezeigtePerson_; }
  int rowHeight() const { return PersonenlisteFontSize + 5; }

  // Starts a build of the full index (`AufbauUmlaut`); ignored while one runs.
  void buildIndex();
  // The given-name filter (`suchen`) with the search field's text; ignored while a build runs.
  void suchen();
  // Chooses the surname under `y` of the surname pane (`VornamenAufbauen`).
  void chooseSurnameAt(int y);
  // A click at (x, y) of the given-name pane, pressed and released there (`Canvas2_MouseUp`).
  void clickPerson(int x, int y);
  // The letter button `button` pressed (`Buchstaben_Action`).
  void letterPressed(int button);

 protected:
  void closing() override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool prepareOpening();
  void layoutControls();
  void takeIndex(std::shared_ptr<const persons::PersonIndex> index);
  void showIndex(bool measureCounts);
  void setBuilding(bool building);
  // Whether the search field's own right-click menu is open.
  bool searchMenuOpen() const;
  void updateSurnameRange();
  void updatePersonRange();
  void paintSurnames(QPainter& g);
  void paintPersons(QPainter& g);
  void hover(int y);
  void showDetails(long long person);
  void measureNumbers();
  void breiteanpassen(int step);
  QFont rowFont(bool bold = false) const;

  std::shared_ptr<const PersonSource> source_;
  std::shared_ptr<const PersonTable> persons_;  // from the first finished index build on
  std::shared_ptr<const persons::PersonIndex> index_;
  persons::IndexBuilder builder_;
  std::array<bool, persons::kLetterButtonCount> BS_Enabled{};  // met by full builds, never cleared
  PaneList liste_;  // reads index_: cleared before index_ changes
  long long chosen_ = -1;            // VornamenAuswahl, the highlighted surname row; -1: none
  long long angezeigtePerson_ = 0;   // the person last shown in the details window
  int maxlaenge = 0;                 // end of the count column of the surname pane
  int PosIndexnummer = 0;            // end of the number column of the given-name pane
  int pressX_ = 0, pressY_ = 0;      // Startx, Starty
  int splitterGrab_ = 0;             // altx
  int splitter_ = 149;               // the splitter's left edge
  bool mouseInside_ = false;
  bool searchHadFocus_ = false;  // the search field had the keys when a build locked it

  std::array<QToolButton*, persons::kLetterButtonCount> Buchstaben{};
  QToolButton* alle = nullptr;
  QToolButton* Suchbutton = nullptr;
  QLineEdit* TextField1 = nullptr;
  QScrollBar* ScrollBar1 = nullptr;
  QScrollBar* ScrollBar2 = nullptr;
  Canvas* Canvas1 = nullptr;
  Canvas* Canvas2 = nullptr;
  Canvas* Canvas3 = nullptr;
  QFrame* Separator1 = nullptr;
  QLabel* StaticText1 = nullptr;
  QFrame* Box = nullptr;
  QLabel* Datum = nullptr;
  QProgressBar* ProgressWheel1 = nullptr;
};

// Shows the person list, made when missing, top aligned with `mainWindow` (when given). A list
// that closed itself (no persons) stays unseen.
void showPersonList(QWidget* mainWindow);
// Closes the person list when it is open.
void closePersonList();
// Closes the person list and the person details window (InfoPerson) that are open.
void closePersonWindows();
// Cancels the person list's index build (without waiting for its worker).
void stopPersonIndex();

}  // namespace vnt::ui
