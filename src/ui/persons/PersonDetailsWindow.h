#pragma once
// The person details window (`InfoPerson`): one person's name, events, religion, occupation,
// parents, partners and children, and remarks, read afresh from the document for every person
// shown; a click on a parent, partner or child shows that person. One instance at a time, made
// by SingleWindow<PersonDetailsWindow>; GUI thread only.
#include <QTextEdit>
#include <utility>
#include <vector>

#include "persons/PersonRecord.h"
#include "ui/platform/ShownText.h"
#include "ui/platform/ToolWindow.h"

class QLabel;
class QListWidget;

namespace vnt::ui {

class PersonDetailsWindow : public ToolWindow {
 public:
  PersonDetailsWindow();

  // Shows person `person` of the current document (`Aufbauen`); a number that names no person
  // changes nothing and is reported.
  void showPerson(long long person);
  // Shows the person whose identifier stands in parentheses in `text` (`PersonWechseln`).
  void showPersonNamedIn(const QString& text);

  long long shownPerson() const { return person_; }
  const persons::PersonDetails& details() const { return details_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layoutControls();
  void showRemarks();

  persons::PersonDetails details_;  // what the window shows beyond the person table
  long long person_ = 0;
  std::vector<std::pair<int, int>> headings_;  // Start and laenge of the remark headings

  QLabel* StaticText1 = nullptr;   // birth
  QLabel* StaticText2 = nullptr;   // death
  QLabel* StaticText3 = nullptr;   // baptism
  QLabel* StaticText4 = nullptr;   // burial
  QLabel* StaticText5 = nullptr;   // occupation
  QListWidget* Listbox1 = nullptr; // partners and children
  WholeCopyArea<QTextEdit>* TextArea1 = nullptr;  // remarks
  QLabel* StaticText8 = nullptr;   // "Vater:"
  QLabel* StaticText9 = nullptr;   // "Mutter:"
  QLabel* StaticText10 = nullptr;  // "Beruf:"
  QLabel* StaticText11 = nullptr;  // religion
  QLabel* StaticText12 = nullptr;  // the name
  QLabel* StaticText13 = nullptr;  // father (a link)
  QLabel* StaticText14 = nullptr;  // mother (a link)
};

}  // namespace vnt::ui
