// The main of every test program: GoogleTest with the watch on reported failures.
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "FailureWatch.h"

namespace {

QtMessageHandler previousHandler = nullptr;

// The offscreen platform the window tests run on warns at every raise, size hint and keyboard grab
// that it cannot do them, and Qt warns when the machine's session gives no runtime folder. These
// say nothing about the program, and by the hundred they bury a failure; every other message goes
// on to the handler that was there before.
void dropOffscreenPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support ")) &&
      QGuiApplication::platformName() == QLatin1String("offscreen"))
    return;
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  previousHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  previousHandler = qInstallMessageHandler(dropOffscreenPlatformNotes);
  ::testing::InitGoogleTest(&argc, argv);
  vnt::test::WatchReportedFailures();
  return RUN_ALL_TESTS();
}
