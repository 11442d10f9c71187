/*
 * Builds the same constant on each call, read as local time.
 */
#include "core/BuildDate.h"

namespace vnt {

QDateTime ProgramBuildDate() { return QDateTime(QDate(2023, 9, 25), QTime(6, 51, 56)); }

}  // namespace vnt
