/*
 * Keeps a bounded, mutex-guarded list of run-log lines in memory and writes it out as one text
 * file under a header naming the date, system and build. Timed lines carry the ticks since a
 * shared mark, which setMark or a timed line itself can move. Fehlerprotokoll ties the parts
 * together: it finds the folder, joins the header lines and a copy of the log, and hands the whole
 * text to the platform's atomic write.
 */
#include "core/RunLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <stdexcept>

#include "core/BuildDate.h"
#include "core/ErrorHandler.h"
#include "core/TextTable.h"
#include "core/Services.h"
#include "platform/Platform.h"

namespace vnt {
namespace {

std::mutex folderMutex;
// Holds the folder set by SetRunLogFolder; both users take folderMutex before they touch it.
std::string& folderOverride() {
  static std::string folder;
  return folder;
}

// A run-log file that could not be written.
struct RunLogWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Text n, or empty when the table does not hold it: a short table must not keep the log unwritten.
std::string TextOrEmpty(int n) {
  const TextSnapshot texts = CurrentTexts();  // the log is written from any thread
  const TextList& table = *texts;
  if (n < 0 || static_cast<std::size_t>(n) >= table.size()) return {};
  return WithLineBreaks(table[static_cast<std::size_t>(n)]);
}

QString ShortBuildDateTime() {
  const QDateTime built = ProgramBuildDate();
  const QLocale locale = QLocale::system();
  return locale.toString(built.date(), QLocale::ShortFormat) + QStringLiteral("   ") +
         locale.toString(built.time(), QLocale::ShortFormat);
}

}  // namespace

// An installed tick source takes precedence over the platform's clock, so timed lines and the mark
// follow whichever is in force.
std::int64_t CurrentTicks() {
  const auto installed = services();
  return installed->ticks ? installed->ticks() : platform::Ticks();
}

// Takes no lock itself: its callers already hold mutex_. Past kMaxLines the oldest lines go first.
void RunLog::push(std::string line) {
  lines_.push_back(std::move(line));
  while (lines_.size() > kMaxLines) lines_.pop_front();
}

void RunLog::appendTimed(std::string_view text, bool moveMark) {
  // Read before the lock, so that waiting for another thread does not count towards the time
  // shown.
  const std::int64_t now = CurrentTicks();
  std::lock_guard lock(mutex_);
  // No separator is put between number and text: with the mark at 1000 and now at 1250, the text "
  // ms" gives "250 ms". If moveMark is set, the next timed line counts from 1250.
  std::string line = std::to_string(now - mark_);
  line.append(text);
  push(std::move(line));
  if (moveMark) mark_ = now;
}

void RunLog::append(std::string text) {
  std::lock_guard lock(mutex_);
  push(std::move(text));
}

void RunLog::setMark() {
  const std::int64_t now = CurrentTicks();
  std::lock_guard lock(mutex_);
  mark_ = now;
}

std::int64_t RunLog::mark() const {
  std::lock_guard lock(mutex_);
  return mark_;
}

std::vector<std::string> RunLog::lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::size_t RunLog::size() const {
  std::lock_guard lock(mutex_);
  return lines_.size();
}

void RunLog::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
  // With the mark at 0, a timed line shows the full tick count until the mark is moved again.
  mark_ = 0;
}

RunLog& FehlerprotokollAktuelleMethode() {
  static RunLog log;
  return log;
}

void SetRunLogFolder(std::string folder) {
  std::lock_guard lock(folderMutex);
  folderOverride() = std::move(folder);
}

std::string RunLogFolder() {
  {
    std::lock_guard lock(folderMutex);
    // Copied out while the lock is held; an empty override means the desktop folder.
    if (!folderOverride().empty()) return folderOverride();
  }
  return platform::DesktopFolder();
}

OsInfo CurrentOsInfo() {
  OsInfo os;
  os.platformWord = platform::PlatformWord();
#if defined(Q_OS_MACOS)
  os.name = QSysInfo::prettyProductName().toStdString();
  os.version = QSysInfo::productVersion().toStdString();
#elif defined(Q_OS_WIN)
  os.name = QSysInfo::prettyProductName().toStdString();
  os.version = QSysInfo::productVersion().toStdString();
  // Asks for the processor the program runs on, not the one it was built for. OperatingSystemText
  // reads this flag in its Windows branch alone.
  os.is64Bit = QSysInfo::currentCpuArchitecture().contains(QStringLiteral("64"));
#else
  os.name = QSysInfo::prettyProductName().toStdString();
  os.version = QSysInfo::kernelVersion().toStdString();
#endif
  return os;
}

std::string OperatingSystemText(const OsInfo& os) {
  if (os.platformWord == "Mac OS") {
    std::string text = "Mac OS ";
    if (!os.isMacOSX) return text;
    // Exact versions: "10.15.7" is 10.15, "13.4" is 13.
    const QStringList parts = QString::fromStdString(os.version).split(u'.');
    // A missing or non-numeric part becomes 0, so "13" reads as 13 and 0.
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    struct Row { int major, minor; const char* text; };
    static const Row rows[] = {
        {10, 9, "X 10.9(Maverics)"},      {10, 10, "X 10.10 (Yosemite)"},
        {10, 11, "X 10.11 (El Capitan)"}, {10, 12, "X 10.12 (Sierra)"},
        {10, 13, "X 10.13 (High Sierra)"}, {10, 14, "X 10.14 (Mojave)"},
        {10, 15, "X 10.15 (Catalina)"},   {11, -1, "X 11 (Big Sur)"},
        {12, -1, "X 12 (Monterey)"},      {13, -1, "X 13 (Ventura)"}};
    // A minor of -1 matches any minor: "12.6" finds the row for 12, while "10.8.5" finds none and
    // falls through to the name and full version.
    for (const Row& row : rows)
      if (major == row.major && (row.minor < 0 || minor == row.minor)) return text + row.text;
    return text + os.name + " V " + os.version;
  }
  if (os.platformWord == "Windows") {
    std::string text = "Windows ";
    static const char* known[] = {"2000", "7", "8", "Vista", "XP"};
    bool found = false;
    for (const char* version : known)
      if (os.version == version) {
        text += version;
        found = true;
        break;
      }
    // Only an exact match counts as known: "8.1" is not "8", so it is shown by name and version.
    if (!found) text += os.name + " " + os.version;
    return text + (os.is64Bit ? " (64 Bit)" : " (32 Bit)");
  }
  return "Linux " + os.name + " " + os.version;
}

std::vector<std::string> RunLogHeaderLines() {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale = QLocale::system();
  std::vector<std::string> header;
  header.push_back(TextOrEmpty(42));
  header.push_back(TextOrEmpty(43));
  header.push_back(TextOrEmpty(44) + ": " +
                   locale.toString(now.date(), QLocale::LongFormat).toStdString() + "; " +
                   TextOrEmpty(45) + ": " +
                   locale.toString(now.time(), QLocale::LongFormat).toStdString());
  header.push_back(TextOrEmpty(46) + " " + OperatingSystemText(CurrentOsInfo()));
  header.push_back(TextOrEmpty(47) + " " + ShortBuildDateTime().toStdString());
  // A blank line parts the header from the log lines.
  header.emplace_back();
  return header;
}

bool Fehlerprotokoll() {
  // A handling started by a failure of this writer must not write again: that is how a
  // write that fails every time would nest without end.
  if (HandlingDepth() > 1) return false;
  try {
    const QString folder = QString::fromStdString(RunLogFolder());
    // No usable folder is not treated as an error: the result is false and nothing is reported.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    const QString path = QDir(folder).filePath(QString::fromLatin1(kRunLogFileName));

    std::string content;
    const std::string lineEnd = platform::LineEnd();
    for (const std::string& line : RunLogHeaderLines()) content += line + lineEnd;
    for (const std::string& line : FehlerprotokollAktuelleMethode().lines()) content += line + lineEnd;

    // An empty reason means success. A failure is thrown so that it reaches the same handler below
    // as any other exception.
    if (const std::string reason = platform::WriteFileAtomically(path.toStdString(), content); !reason.empty())
      throw RunLogWriteError(reason + ": " + path.toStdString());
    return true;
  } catch (const std::exception& e) {
    Fehlerbehandlung(e.what(), "VariablenUndMethoden/Fehlerprotokoll", &e, false);
  } catch (...) {
    ReportCurrentException("VariablenUndMethoden/Fehlerprotokoll");
  }
  return false;
}

}  // namespace vnt
