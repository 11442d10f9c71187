#pragma once
// The other windows that the main window and the menus open, reached through these accessors.
// A window built later installs its own functions here at start-up; until then each accessor
// is the least stub (it does nothing). GUI thread only.
#include <functional>
#include <memory>
#include <string>

#include "document/HeaderModel.h"

class QWidget;

namespace vnt::ui {

// What find-next reads of the search window.
struct SearchWindowState {
  std::string text;         // TextField1: the search text
  bool regex = false;       // CheckBox1: use regular expressions
  bool ignoreCase = false;  // CheckBox2 "A=a": regular expressions ignore case
};

// What StartAnalyse hands to the analysis results window: the options read from the header.
struct AnalysisStart {
  std::string title;        // text 2, a blank and the file's name
  bool version55 = false;   // RadioButton1 (else RadioButton2, GEDCOM 5.5.1)
  bool addendum = false;    // CheckBox1
  int releaseRow = 0;       // PopupMenu1: 0 none, 1 "R1", 2 "R2"
  int checkAddendum = 0;    // the CheckAddendum the run uses
  std::shared_ptr<const HeaderModel> header;  // the header these were read from, for the run
};

struct WindowLinks {
  std::function<void()> showHeaderInfo;              // info (header button)
  std::function<void()> closeHeaderInfo;             // info, when it is open
  std::function<void(QWidget* mainWindow)> showPersonList;  // Personenliste, top aligned, from the top
  std::function<bool()> personListOpen;              // PersonenlisteOffen
  std::function<void()> closePersonList;
  std::function<void()> closePersonDetails;          // InfoPerson
  std::function<void()> showSearchWindow;            // Suchfenster
  std::function<void()> closeSearchWindow;           // Suchfenster, when it is open
  std::function<SearchWindowState()> searchState;    // reading it makes the window when missing
  std::function<void(int textNumber)> setSearchButtonCaption;  // PushButton1: text 19 or 20
  std::function<void()> showConvertDialog;           // ConvertDialog
  std::function<void()> showGedcomLNote;             // HinweisGEDCOM_L
  std::function<void()> showPreferences;             // Einstellungen
  std::function<void()> showAnonymiser;              // Anonymisieren
  std::function<void()> showAbout;                   // AboutWindow
  std::function<void()> showLanguageEditor;          // LanguageEditor
  // The analysis results window (Analyse).
  std::function<bool()> analysisOpen;                // AnalysefensterOffen
  std::function<bool()> analysisRunning;             // open with its run going on
  std::function<void()> raiseAnalysis;
  std::function<void()> closeAnalysis;
  std::function<void(const AnalysisStart&)> startAnalysis;  // opens it afresh and starts a run
  std::function<void()> stopAnalysisRun;             // stops the window's run and waits for it
  std::function<void()> stopPersonIndex;             // cancels the person list's index build and waits
};

// The installed links; members left empty act as the least stub.
WindowLinks& Links();

// Stops every worker that reads the open document (the main window's and the results window's
// analysis runs, the person-index build) and waits for each to end. Call it before rewriting the
// line table in place, so that no finding or index entry refers to lines that are gone.
void StopDocumentWork();

}  // namespace vnt::ui
