#pragma once
// The one QApplication of the widget tests, made on first use (offscreen platform, set by CTest).
#include <QApplication>

namespace vnt::test {

inline QApplication& TestApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  static int argc = 1;
  static char name[] = "vnt_tests_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace vnt::test
