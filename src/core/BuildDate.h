#pragma once
// The program's build date, the same on every call and in every build: the application object
// answers it and the about window shows it.
#include <QDateTime>

namespace vnt {

QDateTime ProgramBuildDate();

}  // namespace vnt
