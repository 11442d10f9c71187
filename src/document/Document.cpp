#include "document/Document.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "core/Ansel.h"
#include "core/Codepages.h"
#include "core/ErrorHandler.h"
#include "core/TextOps.h"
#include "core/TextTable.h"
#include "document/EncodingDetection.h"
#include "document/HeaderModel.h"
#include "platform/LetGo.h"
#include "platform/Platform.h"

namespace vnt {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The eleventh line of a language file holds one of its texts.
bool looksLikeLanguageFile(std::string_view text) {
  std::size_t start = 0;
  for (int line = 0; line < 10; ++line) {
    std::size_t end = text.find('\r', start);
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
  std::size_t end = text.find('\r', start);
  std::string_view eleventh = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  return IContains(eleventh, "LanguageStrings(") && IContains(eleventh, ")=");
}

// The indexes of the lines that hold one of the `offsets` of the text (both sorted; the lines
// of a fresh load point into the text in order).
std::vector<std::size_t> linesHolding(const LineTable& lines, const BadByteOffsets& offsets) {
  std::vector<std::size_t> out;
  std::size_t line = 0;
  for (std::size_t offset : offsets) {
    while (line + 1 < lines.size() && lines.lineOffset(line + 1) != std::string::npos &&
           lines.lineOffset(line + 1) <= offset)
      ++line;
    if (line < lines.size() && (out.empty() || out.back() != line)) out.push_back(line);
  }
  return out;
}

std::string displayNameOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// Streams the document as it is written to disk into `sink` in blocks.
constexpr std::string_view kUtf8CharLine = "1 CHAR UTF-8";

// Where a written document says UTF-8: the header's first CHAR line, or without one a line
// inserted after the header's line.
struct CharLinePlace {
  long long charLine = -1;  // -1: none, a line is inserted at insertAt
  long long insertAt = 0;
};

CharLinePlace charLinePlace(const HeaderModel& header, const LineTable& lines) {
  return {header.charLine() ? header.charLine()->line : -1,
          std::min<long long>(std::max<long long>(header.headLine, 0) + 1, static_cast<long long>(lines.size()))};
}

// Whether the header asks for the question before a save (see Document::saveNeedsUtf8Question).
bool needsUtf8Question(const HeaderModel& header, bool charLineOnlyInFile) {
  if (!header.charLine()) return !charLineOnlyInFile;
  return !ClassifyCharValue(header.charLine()->value).saysUtf8;
}

template <typename Sink>
void writeDocument(const LineTable& lines, const CharLinePlace& place, const std::string& lineEnd, Sink&& sink) {
  const auto [charLine, insertAt] = place;
  static constexpr std::string_view kCharLine = kUtf8CharLine;
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // Blocks of 1 MB, the first no larger than the document: a small document reserves no more
  // than it writes.
  constexpr std::size_t kBlock = 1 << 20;
  std::size_t firstBlock = kBom.size() + (charLine < 0 ? kCharLine.size() + lineEnd.size() : 0);
  for (std::size_t i = 0; i < lines.size() && firstBlock < kBlock; ++i) firstBlock += lines[i].size() + lineEnd.size();
  std::string block;
  block.reserve(std::min(firstBlock, kBlock));
  // Always one mark: the load takes the first EF BB BF for it, so a U+FEFF the first line holds as
  // text follows the mark and is read back as text.
  block.append(kBom);
  for (std::size_t i = 0; i <= lines.size(); ++i) {
    if (charLine < 0 && static_cast<long long>(i) == insertAt) {
      block.append(kCharLine);
      block.append(lineEnd);
    }
    if (i == lines.size()) break;
    if (static_cast<long long>(i) == charLine) {
      block.append(kCharLine);
    } else {
      block.append(lines[i]);
    }
    block.append(lineEnd);
    if (block.size() >= kBlock) {
      sink(block);
      block.clear();
    }
  }
  if (!block.empty()) sink(block);
}

}  // namespace

Document::Document()
    : persons_(std::make_shared<PersonSource>()), index_(std::make_shared<RecordIndex>()) {
  text_ = std::make_shared<const std::string>();
}

void Document::setLineEnd(std::string lineEnd) {
  if (!lineEnd.empty()) lineEnd_ = std::move(lineEnd);
}

void Document::detachFromFile() {
  if (!hasLoadedFile_) return;
  file_.clear();
  changed_ = true;
}

bool Document::setWelcomeText(std::string text) {
  if (jobRunning_) return false;
  std::string lineEnd = FirstLineEnd(text);
  if (!lineEnd.empty()) lineEnd_ = lineEnd;
  auto shared = std::make_shared<const std::string>(std::move(text));
  lines_ = LineTable::FromText(shared);
  text_ = std::move(shared);
  index_ = std::make_shared<RecordIndex>();
  persons_ = std::make_shared<PersonSource>();
  hasLoadedFile_ = false;
  // The user's file is no longer behind the document: neither Save nor Reload may reach it.
  file_.clear();
  fileName_.clear();
  changed_ = false;
  encodingName_.clear();
  linesWithBadBytes_.clear();
  badByteMarks_ = {};
  hadUtf8Bom_ = false;
  utf8AgainstCharValue_ = false;
  charLineOnlyInFile_ = false;
  return true;
}

bool Document::HasGedExtension(const std::string& fileName) {
  std::size_t dot = fileName.rfind('.');
  std::string_view extension = dot == std::string::npos ? std::string_view(fileName)
                                                         : std::string_view(fileName).substr(dot + 1);
  return IEquals(extension, "ged");
}

LoadOutcome Document::CheckFile(const std::string& path) {
  QFileInfo info(QString::fromStdString(path));
  if (info.isDir()) return LoadOutcome::Folder;
  if (!HasGedExtension(info.fileName().toStdString())) return LoadOutcome::WrongExtension;
  if (!info.exists() || !info.isFile()) return LoadOutcome::Missing;
  return LoadOutcome::Loaded;
}

FileLoad::FileLoad(std::string path, LoadHooks hooks) : hooks_(std::move(hooks)) {
  file_.path = std::move(path);
  result_.displayName = displayNameOf(file_.path);
  hooks_.conversion.stop = hooks_.stop;
}

void FileLoad::tell(const std::string& text) const {
  if (hooks_.notice) hooks_.notice(text);
}

bool FileLoad::fail(const std::exception& e) {
  result_.outcome = LoadOutcome::Failed;
  result_.error = e.what();
  Fehlerbehandlung(e.what(), "Window1/Oeffnen", &e);
  return false;
}

bool FileLoad::readAndDetect() {
  result_.outcome = Document::CheckFile(file_.path);
  switch (result_.outcome) {
    case LoadOutcome::Folder:
      tell(TextOr(553, "Varnolt cannot process folders."));
      return false;
    case LoadOutcome::WrongExtension:
      tell(TextOr(554, "The file extension is not '.ged'."));
      return false;
    case LoadOutcome::Missing:
      tell(TextOr(598, "File does not exist or access is not possible."));
      return false;
    default:
      break;
  }
  std::string bytes;
  try {
    const auto start = Clock::now();
    if (hooks_.progress) hooks_.progress(LoadPhase::Read, 0, 0);
    std::optional<std::string> content = platform::ReadWholeFile(file_.path);
    if (!content) {
      result_.outcome = LoadOutcome::Missing;
      tell(TextOr(598, "File does not exist or access is not possible."));
      return false;
    }
    bytes = std::move(*content);
    result_.timings.read = secondsSince(start);
  } catch (const std::exception& e) {
    return fail(e);
  }
  return detectBytes(std::move(bytes));
}

bool FileLoad::detectBytes(std::string bytes) {
  try {
    const auto start = Clock::now();
    if (hooks_.progress) hooks_.progress(LoadPhase::Decode, 0, bytes.size());
    detected_ = DetectText(std::move(bytes));
    result_.timings.decode = secondsSince(start);
    if (detected_.blank) {
      result_.outcome = LoadOutcome::EmptyFile;
      tell(TextOr(1, "No GEDCOM file available."));
      return false;
    }
    if (looksLikeLanguageFile(detected_.text)) {
      result_.outcome = LoadOutcome::LanguageFile;
      return false;
    }
    result_.outcome = LoadOutcome::Loaded;
    return true;
  } catch (const std::exception& e) {
    return fail(e);
  }
}

void FileLoad::cancelChoice() {
  result_.outcome = LoadOutcome::EncodingCancelled;
  tell(TextOr(14, "Cancellation by user."));
}

void FileLoad::decodeAndBuild(std::optional<TextEncoding> choice) {
  try {
    auto start = Clock::now();
    file_.utf8Bom = detected_.utf8Bom;
    DecodedText decoded = DecodeText(std::move(detected_), choice, hooks_.conversion);
    detected_ = {};
    result_.encodingRecognised = decoded.recognised;
    result_.encodingName = std::string(EncodingName(decoded.encoding));
    file_.utf8AgainstCharValue = decoded.utf8AgainstCharValue;
    if (decoded.stopped || hooks_.stop.stop_requested()) {
      // A stopped decoding would leave a truncated document: the previous one stays.
      result_.outcome = LoadOutcome::EncodingCancelled;
      tell(TextOr(14, "Cancellation by user."));
      return;
    }
    if (!decoded.recognised) tell(TextOr(13, "Encoding not recognized."));
    result_.timings.decode += secondsSince(start);

    // Lines: split at the line ends, every line left-trimmed, blank lines dropped.
    start = Clock::now();
    if (hooks_.progress) hooks_.progress(LoadPhase::Lines, 0, decoded.text.size());
    auto text = std::make_shared<const std::string>(std::move(decoded.text));
    LineTable lines = LineTable::FromTextTrimmed(text, &result_.blankLinesRemoved);
    file_.badLines = linesHolding(lines, decoded.badBytes);
    result_.timings.lines = secondsSince(start);
    if (lines.empty()) {
      result_.outcome = LoadOutcome::EmptyFile;
      tell(TextOr(1, "No GEDCOM file available."));
      return;
    }
    if (result_.blankLinesRemoved > 0) {
      tell(WithVars(TextOr(12, "<VAR1> blank lines have been deleted."), std::to_string(result_.blankLinesRemoved)));
    }

    // Bytes the declared encoding could not read show as U+FFFD and would be written so: say so
    // once, with where to look.
    file_.marks = BadByteMarks{text, std::move(decoded.badBytes)};
    const std::string badByteNotice = BadByteNotice(FindMarkedLines(lines, file_.marks));
    if (!badByteNotice.empty()) tell(badByteNotice);
    file_.encodingName = result_.encodingName;

    start = Clock::now();
    BuildHooks buildHooks;
    if (hooks_.progress) {
      buildHooks.progress = [this](std::size_t done, std::size_t total) {
        hooks_.progress(LoadPhase::Build, done, total);
      };
    }
    buildHooks.stop = hooks_.stop;
    buildHooks.intervalMs = hooks_.buildIntervalMs;
    buildHooks.advances = hooks_.advances;
    BuildTimings buildTimings;
    file_.build = BuildRecordTable(lines, buildHooks, &buildTimings);
    result_.timings.build = secondsSince(start) - buildTimings.dictionariesSeconds - buildTimings.personsSeconds;
    result_.timings.dictionaries = buildTimings.dictionariesSeconds;
    result_.timings.persons = buildTimings.personsSeconds;
    file_.lines = std::move(lines);
    file_.text = std::move(text);
    result_.outcome = file_.build.stopped ? LoadOutcome::Stopped : LoadOutcome::Loaded;
    // The load's working copies (the bytes read, the decoded text's first form, the build's
    // lists) are gone: their memory goes back here, on the loading thread, not on the window's.
    platform::ReleaseFreeMemory();
  } catch (const std::exception& e) {
    fail(e);
  } catch (...) {
    result_.outcome = LoadOutcome::Failed;
    ReportCurrentException("Window1/Oeffnen");
  }
}

LoadOutcome Document::adopt(FileLoad& job) {
  LoadedFile& loaded = job.file();
  switch (job.result().outcome) {
    case LoadOutcome::Loaded:
      letGoOfContent();
      lines_ = std::move(loaded.lines);
      text_ = std::move(loaded.text);
      index_ = std::move(loaded.build.index);
      persons_ = std::move(loaded.build.persons);
      file_ = loaded.path;
      fileName_ = displayNameOf(loaded.path);
      encodingName_ = loaded.encodingName;
      hadUtf8Bom_ = loaded.utf8Bom;
      utf8AgainstCharValue_ = loaded.utf8AgainstCharValue;
      charLineOnlyInFile_ = false;
      linesWithBadBytes_ = std::move(loaded.badLines);
      badByteMarks_ = std::move(loaded.marks);
      hasLoadedFile_ = true;
      changed_ = false;
      break;
    case LoadOutcome::Stopped:
      clear();
      index_ = std::move(loaded.build.index);  // empty, marked as stopped: the table shows the stop row
      break;
    default:
      break;
  }
  return job.result().outcome;
}

LoadResult Document::runLoad(FileLoad& job, bool detected, const LoadHooks& hooks) {
  if (!detected) return job.result();
  std::optional<TextEncoding> choice;
  if (job.needsEncodingChoice()) {
    try {
      Latin1Asker latin1;
      choice = (hooks.asker ? *hooks.asker : static_cast<EncodingAsker&>(latin1)).AskEncoding();
    } catch (const std::exception& e) {
      LoadResult result = job.result();
      result.outcome = LoadOutcome::Failed;
      result.error = e.what();
      Fehlerbehandlung(e.what(), "Window1/Oeffnen", &e);
      return result;
    }
    if (!choice) {
      job.cancelChoice();
      return job.result();
    }
  }
  job.decodeAndBuild(choice);
  LoadResult result = job.result();
  result.outcome = adopt(job);
  return result;
}

namespace {
// Holds the document's gate for one synchronous load, from its first step to its end.
class LoadGate {
 public:
  explicit LoadGate(Document& document) : document_(document), taken_(document.beginJob()) {}
  ~LoadGate() {
    if (taken_) document_.endJob();
  }
  LoadGate(const LoadGate&) = delete;
  LoadGate& operator=(const LoadGate&) = delete;
  bool taken() const { return taken_; }

 private:
  Document& document_;
  const bool taken_;
};

LoadResult busy(const FileLoad& job) {
  LoadResult result = job.result();
  result.outcome = LoadOutcome::Busy;
  return result;
}
}  // namespace

LoadResult Document::load(const std::string& path, const LoadHooks& hooks) {
  FileLoad job(path, hooks);
  const LoadGate gate(*this);
  if (!gate.taken()) return busy(job);
  return runLoad(job, job.readAndDetect(), hooks);
}

LoadResult Document::loadBytes(std::string bytes, const std::string& path, const LoadHooks& hooks) {
  FileLoad job(path, hooks);
  const LoadGate gate(*this);
  if (!gate.taken()) return busy(job);
  return runLoad(job, job.detectBytes(std::move(bytes)), hooks);
}

RecordTableBuild Document::buildTable(const BuildHooks& hooks, BuildTimings* timings) {
  if (!beginJob()) return {};
  LineTable lines = startBuild();
  const LineTable startedFrom = lines;
  RecordTableBuild build;
  try {
    build = BuildRecordTable(lines, hooks, timings);
  } catch (...) {
    ReportCurrentException("Window1/TabelleBelegen");
    build = {};
  }
  RecordTableBuild result = build;
  finishBuild(startedFrom, std::move(lines), std::move(build));
  endJob();
  return result;
}

LineTable Document::startBuild() {
  // Readers see an empty index while the pass runs, never a half-built one. The old index and
  // persons (which hold the lines they were made from, perhaps lines a replace-all let go) are
  // freed on the let-go thread, not on the GUI thread.
  platform::LetGo(std::exchange(index_, std::make_shared<RecordIndex>()));
  platform::LetGo(std::exchange(persons_, std::make_shared<PersonSource>()));
  return lines_;
}

void Document::finishBuild(const LineTable& startedFrom, LineTable built, RecordTableBuild build) {
  if (!build.index || !lines_.sharesDataWith(startedFrom)) return;
  lines_ = std::move(built);
  index_ = std::move(build.index);
  if (build.persons) persons_ = std::move(build.persons);
}

bool Document::beginJob() {
  if (jobRunning_) return false;
  jobRunning_ = true;
  return true;
}

void Document::letGoOfContent() {
  struct Content {
    LineTable lines;
    std::shared_ptr<const std::string> text;
    std::shared_ptr<const RecordIndex> index;
    std::shared_ptr<const PersonSource> persons;
    std::vector<std::size_t> linesWithBadBytes;
    BadByteMarks badByteMarks;
  };
  auto content = std::make_shared<Content>();
  content->lines = std::exchange(lines_, LineTable());
  content->text = std::move(text_);
  content->index = std::move(index_);
  content->persons = std::move(persons_);
  content->linesWithBadBytes = std::move(linesWithBadBytes_);
  content->badByteMarks = std::move(badByteMarks_);
  platform::LetGo(std::move(content));
  text_ = std::make_shared<const std::string>();
  index_ = std::make_shared<RecordIndex>();
  persons_ = std::make_shared<PersonSource>();
  linesWithBadBytes_.clear();
  badByteMarks_ = {};
}

void Document::clear() {
  letGoOfContent();
  hadUtf8Bom_ = false;
  utf8AgainstCharValue_ = false;
  charLineOnlyInFile_ = false;
  hasLoadedFile_ = false;
  changed_ = false;
  encodingName_.clear();
}

bool Document::saveNeedsUtf8Question() const { return needsUtf8Question(ScanHeader(lines_), charLineOnlyInFile_); }

std::string DocumentFileBytes(const LineTable& lines, const std::string& lineEnd) {
  std::string out;
  std::size_t size = 3 + kUtf8CharLine.size() + lineEnd.size();
  for (std::size_t i = 0; i < lines.size(); ++i) size += lines[i].size() + lineEnd.size();
  out.reserve(size);
  writeDocument(lines, charLinePlace(ScanHeader(lines), lines), lineEnd,
                [&out](const std::string& block) { out += block; });
  return out;
}

SaveResult Document::save(const std::string& target, const std::function<bool()>& confirmUtf8) {
  SaveResult result;
  if (jobRunning_) {
    result.outcome = SaveOutcome::Busy;
    return result;
  }
  // Never the welcome text or an emptied document over a file.
  if (savePath(target).empty()) {
    result.outcome = SaveOutcome::NothingToSave;
    return result;
  }
  // One read of the header serves the question, the write and the document after it: an unclosed
  // header runs to the last line.
  std::optional<SaveWrite> write = prepareSave(target, ScanHeader(lines_), confirmUtf8, result.outcome);
  if (!write) return result;
  WriteSave(*write);
  return finishSave(std::move(*write));
}

std::string Document::savePath(const std::string& target) const {
  if (!hasLoadedFile_ || lines_.empty()) return {};
  return target.empty() ? file_ : target;
}

std::optional<SaveWrite> Document::prepareSave(const std::string& target, const HeaderModel& header,
                                               const std::function<bool()>& confirmUtf8, SaveOutcome& refused) const {
  SaveWrite write;
  write.path = savePath(target);
  if (write.path.empty()) {
    refused = SaveOutcome::NothingToSave;
    return std::nullopt;
  }
  if (needsUtf8Question(header, charLineOnlyInFile_) && confirmUtf8 && !confirmUtf8()) {
    refused = SaveOutcome::Declined;
    return std::nullopt;
  }
  write.target = target;
  write.lines = lines_;
  const CharLinePlace place = charLinePlace(header, lines_);
  write.charLine = place.charLine;
  write.insertAt = place.insertAt;
  write.lineEnd = lineEnd_;
  return write;
}

void WriteSave(SaveWrite& write) noexcept {
  try {
    platform::AtomicFileWriter file(write.path);
    writeDocument(write.lines, {write.charLine, write.insertAt}, write.lineEnd,
                  [&file](const std::string& block) { file.write(block); });
    if (const std::string reason = file.commit(); !reason.empty()) throw std::runtime_error(reason);
    write.written = true;
  } catch (...) {
    write.failure = std::current_exception();
  }
}

SaveResult Document::finishSave(SaveWrite write) {
  SaveResult result;
  result.path = write.path;
  // The snapshot goes before the CHAR line below is written, which would else copy every line.
  const bool sameLines = lines_.sharesDataWith(write.lines);
  write.lines = LineTable();
  if (!write.written) {
    try {
      if (write.failure) std::rethrow_exception(write.failure);
      throw std::runtime_error("the file was not written");
    } catch (const std::exception& e) {
      result.outcome = SaveOutcome::Failed;
      result.reason = e.what();
      result.error = result.reason + " (" + write.path + ")";
      Fehlerbehandlung(result.error, "Window1/Sichern", &e);
      return result;
    }
  }
  // The gate keeps every edit out while a job writes; lines changed all the same are not the file.
  if (sameLines) changed_ = false;
  // Saved under a new name, the document now stands for that file: a later save or reload must
  // never reach the one it came from.
  if (!write.target.empty()) {
    file_ = write.target;
    fileName_ = displayNameOf(write.target);
  }
  if (sameLines) becomeWrittenFile(write.charLine);
  result.outcome = SaveOutcome::Saved;
  return result;
}

void Document::becomeWrittenFile(long long charLine) {
  // The file holds UTF-8 and says so: its header is what the header window shows and what the next
  // save reads, so that one asks nothing. Its bytes are all valid now, the replaced ones included.
  encodingName_ = "UTF-8";
  hadUtf8Bom_ = true;
  linesWithBadBytes_.clear();
  badByteMarks_ = {};
  utf8AgainstCharValue_ = false;  // the written CHAR line names UTF-8
  // The windows hold line numbers into these lines: a value may change in place, but no line may
  // be inserted, so a header without a CHAR line gets it in the file only.
  if (charLine < 0) {
    charLineOnlyInFile_ = true;
    return;
  }
  if (lines_[static_cast<std::size_t>(charLine)] != kUtf8CharLine)
    lines_.set(static_cast<std::size_t>(charLine), std::string(kUtf8CharLine));
}

Document& CurrentDocument() {
  static Document document;
  return document;
}

}  // namespace vnt
