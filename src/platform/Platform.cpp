#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <atomic>
#include <ctime>

namespace vnt::platform {
namespace {
QElapsedTimer& startClock() {
  static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
  return timer;
}
const bool clockStarted = (startClock(), true);

std::string folder(QStandardPaths::StandardLocation where) {
  QString path = QStandardPaths::writableLocation(where);
  if (path.isEmpty()) path = QDir::tempPath();
  return QDir::cleanPath(path).toStdString();
}
}  // namespace

std::int64_t Ticks() { return startClock().elapsed() * 60 / 1000; }

std::chrono::nanoseconds ThreadCpuTime() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
  timespec now{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0)
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
  return std::chrono::nanoseconds(startClock().nsecsElapsed());
}

void LetEventsRun(int ms) {
  auto* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

static Qt::KeyboardModifiers modifiers() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Qt::NoModifier;
  return QGuiApplication::queryKeyboardModifiers();
}
bool ControlHeld() { return modifiers().testFlag(Qt::ControlModifier); }
bool OptionHeld() { return modifiers().testFlag(Qt::AltModifier); }

std::string SettingsFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  // Only named here: reading settings creates nothing, writers make the folder they write into.
  return QDir::cleanPath(QDir(base).filePath("VNT")).toStdString();
}
std::string DesktopFolder() { return folder(QStandardPaths::DesktopLocation); }
std::string TemporaryFolder() { return folder(QStandardPaths::TempLocation); }
std::string ProgramFolder() {
  if (!QCoreApplication::instance()) return QDir::currentPath().toStdString();
  return QCoreApplication::applicationDirPath().toStdString();
}

std::string PlatformWord() {
#if defined(Q_OS_MACOS)
  return "Mac OS";
#elif defined(Q_OS_WIN)
  return "Windows";
#else
  return "Linux";
#endif
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* reason) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    if (reason) *reason = file.errorString().toStdString();
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string WriteFileAtomically(const std::string& path, std::string_view text) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return file.errorString().toStdString();
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return reason;
  }
  if (!file.commit()) return file.errorString().toStdString();
  return {};
}

}  // namespace vnt::platform
