#pragma once
// The program's build date, the same on every call and in every build: the application object
// answers it, the run log writes it and the about window shows it. Fixed here, never taken from
// the clock or the sources' history, so that building again changes nothing.
#include <QDateTime>

namespace vnt {

QDateTime ProgramBuildDate();

}  // namespace vnt
