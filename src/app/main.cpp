/*
 * Prepares the process, drops the program name from the arguments and runs the application with
 * the rest as documents.
 */
#include "app/App.h"
#include "platform/Platform.h"

int main(int argc, char** argv) {
  vnt::platform::KeepLargeBlocksApart();
  vnt::platform::IgnoreFileSizeSignal();
  vnt::app::App app(argc, argv);
  QStringList documents = app.arguments();
  if (!documents.isEmpty()) documents.removeFirst();
  return vnt::app::run(app, documents);
}
