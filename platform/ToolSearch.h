// Finds a program on the system's search path, as a shell would start it.
// Safe on any thread.
#pragma once

#include <QString>

namespace Platform {
// The full path of the first executable file of that name on the search path,
// or an empty string.
QString FindOnSearchPath(const QString& program);
}  // namespace Platform
