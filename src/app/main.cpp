#include "app/App.h"
#include "platform/Platform.h"
#include "ui/platform/UiPlatform.h"

int main(int argc, char** argv) {
  vnt::platform::IgnoreFileSizeSignal();
  vnt::app::App app(argc, argv);
  vnt::ui::InstallUiPlatform();
  QStringList documents = app.arguments();
  if (!documents.isEmpty()) documents.removeFirst();
  return vnt::app::Run(app, documents);
}
