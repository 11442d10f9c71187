#pragma once
// Quit (the menu command and the main window's close box). GUI thread only.

namespace vnt::ui {

// Ends the program, asking what closing asks. A save that runs goes to its end first; one that
// failed ends the quit (a quit that comes once the save has told its end asks as any other). Then
// the main window's question about unsaved changes, before anything stops or closes. A second quit
// while the question is open, or while the quit waits for an end that is still to come, does
// nothing; one that comes when that end has come takes the quit over, so none is lost. Then the
// running job on the document (whatever its kind) and a batch conversion are stopped, and the
// quit goes on from their end: when they changed a document that was unchanged at the question
// (a stopped walk applies the rows it has done), the question comes once more, and its
// "Abbrechen" keeps the program with what they applied. Then every other window closes, and one
// that refuses (the language editor's cancel) keeps the program running, with a stopped record
// table built again; the main window closes last.
void quitProgram();

}  // namespace vnt::ui
