#pragma once
// The open document: the line table, the whole file text, the line end used when writing, the
// loaded file, the changed mark, the record index and the person table. One instance for the
// program (CurrentDocument()); tests make their own. GUI thread only; readers on other threads
// work on copies: lines() copied is an O(1) snapshot, recordIndex() and persons() are shared.
//
// Loading is all or nothing: every refusal comes before anything changes, and a load that is
// refused, cancelled or fails leaves the previous document as it was. Only a user's stop of the
// record table build during a load leaves an empty document behind.
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/Codepages.h"
#include "document/BadByteMarks.h"
#include "document/EncodingDetection.h"
#include "document/LineTable.h"
#include "document/PersonTable.h"
#include "document/RecordIndex.h"
#include "document/RecordTableBuild.h"

namespace vnt {

struct HeaderModel;

enum class LoadOutcome {
  Loaded,             // the file is the document
  Busy,               // a job holds the document's gate (a build, another load): nothing was done
  Folder,             // a folder: notice 553
  WrongExtension,     // the name's extension is not "ged": notice 554
  Missing,            // missing or not readable: notice 598
  EmptyFile,          // nothing but blank lines: notice 1
  LanguageFile,       // a language file: the caller hands `path` to the language loader
  EncodingCancelled,  // the encoding question was cancelled or the load stopped while decoding: notice 14
  Stopped,            // the load was stopped in the record table build: the document is now empty
  Failed              // reported through Fehlerbehandlung ("Window1/Oeffnen")
};

enum class LoadPhase { Read, Decode, Lines, Build };

struct LoadHooks {
  // Asks for the encoding when the header names none the program knows; null: ISO 8859-1.
  // Only Document::load asks; a FileLoad leaves the question to its owner.
  EncodingAsker* asker = nullptr;
  // Shows one notice (vnt::hinweis); may be empty. Called on the thread that runs the step.
  std::function<void(const std::string& text)> notice;
  // Progress of the phase, about four times a second. Called on the thread that runs the step.
  std::function<void(LoadPhase phase, std::size_t done, std::size_t total)> progress;
  // The stop of whoever started the load: it ends the ANSEL decoding (outcome EncodingCancelled)
  // and the record table build (outcome Stopped).
  std::stop_token stop;
  // Start, progress and end of a long decoding (ANSEL); its stop is `stop` above.
  ConversionProgress conversion;
  // How often the record table build reports progress and looks for a stop.
  int buildIntervalMs = 250;
  // The advances of the record table's font, for the build (BuildHooks::advances).
  PendingAdvances advances;
};

struct LoadTimings {
  double read = 0, decode = 0, lines = 0, build = 0, dictionaries = 0, persons = 0;
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::Failed;
  std::string displayName;          // the file's name without folder, also for a refused file
  std::string encodingName;         // the encoding the text was read in ("UTF-8", "ANSEL", ...)
  bool encodingRecognised = false;  // false: notice 13 was due (ISO 8859-1 taken)
  std::size_t blankLinesRemoved = 0;
  std::string error;                // the failure's message for Failed
  LoadTimings timings;
};

// What a load makes of a file before it becomes the document.
struct LoadedFile {
  std::string path;
  LineTable lines;
  std::shared_ptr<const std::string> text;
  std::string encodingName;
  std::vector<std::size_t> badLines;
  BadByteMarks marks;
  bool utf8Bom = false;
  bool utf8AgainstCharValue = false;
  RecordTableBuild build;
};

// One load of a file in the steps a worker thread runs: it touches no document, so the window
// that owns it hands the finished file to Document::adopt on the GUI thread. Notices, progress
// and the stop go through its hooks, from the thread that runs the step.
class FileLoad {
 public:
  FileLoad(std::string path, LoadHooks hooks);

  // Checks and reads the file and detects its encoding. False: the load has ended (result()
  // says how); true: go on with decodeAndBuild(), after asking when needsEncodingChoice().
  bool readAndDetect();
  // The same with bytes as if read from the path (no file checks, nothing read).
  bool detectBytes(std::string bytes);
  // The header leaves the encoding open: the user is asked on the GUI thread.
  bool needsEncodingChoice() const { return detected_.needsChoice(); }
  // Decodes (`choice`: the user's answer when asked), splits into lines and builds the record
  // table. The outcome is Loaded, EmptyFile, EncodingCancelled, Stopped or Failed.
  void decodeAndBuild(std::optional<TextEncoding> choice = std::nullopt);
  // The user cancelled the encoding question: outcome EncodingCancelled, notice 14.
  void cancelChoice();

  const LoadResult& result() const { return result_; }
  LoadedFile& file() { return file_; }

 private:
  void tell(const std::string& text) const;
  bool fail(const std::exception& e);

  LoadHooks hooks_;
  LoadResult result_;
  DetectedText detected_;
  LoadedFile file_;
};

enum class SaveOutcome {
  Saved,          // written; the changed mark is cleared
  NothingToSave,  // no loaded file (welcome text, emptied document) or no target: nothing written
  Declined,       // the user declined the change to UTF-8: nothing written
  Busy,           // a job holds the document's gate
  Failed          // reported through Fehlerbehandlung ("Window1/Sichern"); the old file is whole
};

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::Failed;
  std::string error;   // Failed: the reason and the file, as the error handler got it
  std::string path;    // the file written, or that could not be written
  std::string reason;  // Failed: the system's reason ("No space left on device")
};

// A save taken apart so that its write can run on a worker: Document::prepareSave reads the
// document and asks its question on the GUI thread, WriteSave writes the snapshot on any thread,
// Document::finishSave takes the outcome on the GUI thread.
struct SaveWrite {
  std::string path;    // the file written
  std::string target;  // the name chosen; empty: the document's own file
  LineTable lines;     // the snapshot written
  long long charLine = -1;  // the header's CHAR line, -1: one is put in at insertAt, in the file only
  long long insertAt = 0;
  std::string lineEnd;
  bool written = false;        // the write ran to its end
  std::exception_ptr failure;  // why it did not
};

// Writes `write` as the file it names, atomically; never throws: the failure is kept in it.
void WriteSave(SaveWrite& write) noexcept;

class Document {
 public:
  Document();

  // --- the document store ---------------------------------------------------------------
  const LineTable& lines() const { return lines_; }          // GEDCOMZeilen
  // For edits in place (cell edits, repairs, replace-all): mark the change with setChanged.
  LineTable& mutableLines() { return lines_; }
  const std::shared_ptr<const std::string>& text() const { return text_; }  // GEDCOMDatei
  const std::string& lineEnd() const { return lineEnd_; }   // Zeilenende, never empty
  void setLineEnd(std::string lineEnd);                      // an empty value is ignored
  // Person: made from the lines of the last record table build on the first call (about
  // 0.1 s for 200,000 persons), shared afterwards. personSource() lets a worker thread make it.
  std::shared_ptr<const PersonTable> persons() const { return persons_->table(); }
  const std::shared_ptr<const PersonSource>& personSource() const { return persons_; }
  std::size_t personCount() const { return persons_->personCount(); }
  std::shared_ptr<const RecordIndex> recordIndex() const { return index_; }     // dictionaries, rows

  const std::string& file() const { return file_; }          // Datei: full path; empty before a load
  const std::string& fileName() const { return fileName_; }  // Dateiname: name without folder
  bool hasLoadedFile() const { return hasLoadedFile_; }      // the lines are a loaded file
  bool changed() const { return changed_; }
  void setChanged(bool changed) { changed_ = changed; }
  // The lines no longer stand for the loaded file (the anonymiser rewrote them): file() becomes
  // empty, so neither saving over the file nor reloading it can happen, and the document is
  // marked changed. It stays a loaded document that only a save under a chosen name writes
  // (fileName() is the name proposed). Does nothing without a loaded file.
  void detachFromFile();
  // The encoding the current file was read in; empty for the welcome text.
  const std::string& encodingName() const { return encodingName_; }
  // The loaded file began with the UTF-8 byte-order mark (the lines never hold it).
  bool hadUtf8ByteOrderMark() const { return hadUtf8Bom_; }
  // Indexes (as loaded, sorted) of the lines in which undecodable bytes were replaced by U+FFFD
  // while the file was converted: the encoding analysis reports them.
  const std::vector<std::size_t>& linesWithBadBytes() const { return linesWithBadBytes_; }
  // The same marks as offsets into the loaded text, right for the lines however they were edited.
  const BadByteMarks& badByteMarks() const { return badByteMarks_; }
  // The load read the file as UTF-8 although its header's CHAR value names another encoding or
  // none (DecodedText::utf8AgainstCharValue): the encoding analysis reports its lines outside ASCII.
  bool readAsUtf8AgainstCharValue() const { return utf8AgainstCharValue_; }
  // A save wrote "1 CHAR UTF-8" into the file for a header without a CHAR line. The lines keep
  // none, so that no line moves under the line numbers the windows hold; until the next load the
  // header counts as declaring UTF-8, as the file on disk does.
  bool charLineOnlyInFile() const { return charLineOnlyInFile_; }

  // --- the welcome text ------------------------------------------------------------------
  // Makes `text` the document (GEDCOMDatei), takes Zeilenende from its first line end (kept
  // when it has none) and splits it into lines. No file is loaded afterwards (file() and
  // fileName() are empty); the changed mark is cleared. The caller runs buildTable() when the main window is open. Refused (false)
  // while a job holds the document's gate.
  bool setWelcomeText(std::string text);

  // --- loading ---------------------------------------------------------------------------
  // The checks that come before anything changes: folder, extension "ged", existence.
  static LoadOutcome CheckFile(const std::string& path);
  // True for a name whose last "."-separated field is "ged" in any letter case.
  static bool HasGedExtension(const std::string& fileName);
  // Loads `path` as the document on this thread (a FileLoad, the encoding question through
  // hooks.asker, then adopt). A fresh load clears the changed mark; tell a stopped build by the
  // outcome Stopped. It holds the document's gate from its first step to its end, the question
  // included; refused (Busy) while a job holds it.
  LoadResult load(const std::string& path, const LoadHooks& hooks = {});
  // Loads GEDCOM bytes as if read from `path` (no file checks, nothing read); for tests.
  LoadResult loadBytes(std::string bytes, const std::string& path, const LoadHooks& hooks = {});
  // Takes the outcome of a finished load: a loaded file becomes the document, a stopped build
  // leaves it empty, any other outcome leaves it as it was. The caller holds the document's gate
  // (the load's job on the GUI thread, or load() itself).
  LoadOutcome adopt(FileLoad& job);

  // --- the record table build ------------------------------------------------------------
  // Rebuilds the record index and the person table from the lines on this thread (the tests, the
  // benchmark), holding the document's gate while it runs: recordIndex() is empty meanwhile, and
  // a call while a job holds the gate is refused (a build with `stopped` false and a null index).
  // After a user's stop the lines are kept, the index and persons are empty.
  RecordTableBuild buildTable(const BuildHooks& hooks = {}, BuildTimings* timings = nullptr);
  // The same build in two steps, for the job that holds the gate (ui::DocumentJob, which builds
  // on its worker): startBuild() gives the lines to build from and empties the index and
  // persons. finishBuild() takes what BuildRecordTable made of them: the built lines, index and
  // persons become the document's, unless the document's lines changed meanwhile (then only the
  // empty index stays). A failed or stopped build (no index) leaves the lines and an empty index.
  LineTable startBuild();
  void finishBuild(const LineTable& startedFrom, LineTable built, RecordTableBuild build);

  // --- the document gate -----------------------------------------------------------------
  // The one gate: true while a job reads or changes the document (a load, a record table build,
  // a walk over all rows, a search). Every writer but the job itself (a repair, replace-all, the
  // anonymiser, a line edit, the welcome text, a save) and every command that replaces the
  // document is refused meanwhile.
  bool jobRunning() const { return jobRunning_; }
  // Takes the gate; false when it is taken already. endJob() gives it back. Called only by the
  // job object of the windows (ui::DocumentJob), which releases it once, and by load(), loadBytes()
  // and buildTable() for their own run.
  bool beginJob();
  void endJob() { jobRunning_ = false; }

  // --- saving ----------------------------------------------------------------------------
  // True when the header does not already declare UTF-8: its CHAR line names another encoding,
  // or there is none (and no save wrote one into the file), so saving asks first (texts 17 and 18).
  bool saveNeedsUtf8Question() const;
  // Writes the lines as UTF-8 with byte-order mark and "1 CHAR UTF-8" in the header, each line
  // followed by Zeilenende, atomically. `target` empty: over file(); else, once written, the
  // document is bound to `target` (file() and fileName() name it). `confirmUtf8` is asked only
  // when saveNeedsUtf8Question(); empty means yes. No line is inserted or removed in memory: an
  // existing CHAR line takes the value UTF-8 in place, a missing one goes into the file only
  // (charLineOnlyInFile()). Once written, the encoding is UTF-8 and no byte is marked
  // undecodable any more.
  SaveResult save(const std::string& target = {}, const std::function<bool()>& confirmUtf8 = {});
  // The steps of save() without the gate, for a job that holds it. The file a save to `target`
  // writes; empty when it writes nothing (no loaded file, no lines, no name).
  std::string savePath(const std::string& target) const;
  // The write of a save to `target` with the document's `header`, after `confirmUtf8` (as in
  // save()); nothing when savePath() is empty (`refused` NothingToSave) or the question was
  // declined (Declined).
  std::optional<SaveWrite> prepareSave(const std::string& target, const HeaderModel& header,
                                       const std::function<bool()>& confirmUtf8, SaveOutcome& refused) const;
  // The end of a save whose write has run: a failure goes to the error handler as save() reports
  // it; written, the document takes on the file as save() does. The document's lines are left
  // changed when they are no longer those written.
  SaveResult finishSave(SaveWrite write);

  // Empties the document (no lines, no index, no persons, no loaded file). The gate stays as it
  // is: only the job that took it gives it back.
  void clear();

 private:
  LoadResult runLoad(FileLoad& job, bool detected, const LoadHooks& hooks);
  // After a save: the document takes on what was written, every line where it was. `charLine`:
  // the header's CHAR line that now says UTF-8, -1 when the file alone got one.
  void becomeWrittenFile(long long charLine);
  // Hands the lines, text, index and persons to the let-go thread, leaving them empty: a document
  // that goes (a new load, a clear) is freed there, not on the caller's thread.
  void letGoOfContent();

  LineTable lines_;
  std::shared_ptr<const std::string> text_;
  std::string lineEnd_ = "\n";
  std::shared_ptr<const PersonSource> persons_;
  std::shared_ptr<const RecordIndex> index_;
  std::string file_;
  std::string fileName_;
  std::string encodingName_;
  std::vector<std::size_t> linesWithBadBytes_;
  BadByteMarks badByteMarks_;
  bool hadUtf8Bom_ = false;
  bool utf8AgainstCharValue_ = false;
  bool charLineOnlyInFile_ = false;
  bool hasLoadedFile_ = false;
  bool changed_ = false;
  bool jobRunning_ = false;
};

// The program's one document (the module variables GEDCOMZeilen, GEDCOMDatei, Zeilenende and
// Person, and the main window's Datei, Dateiname, dictionaries and changed mark).
Document& CurrentDocument();

// The file as the document would be written: UTF-8 byte-order mark, the lines each followed by
// `lineEnd`, the header's CHAR line written as "1 CHAR UTF-8" (inserted after the header line
// when there is none). Exposed for tests and the batch tools.
std::string DocumentFileBytes(const LineTable& lines, const std::string& lineEnd);

}  // namespace vnt
