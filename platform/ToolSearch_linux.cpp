/*
 * Looks a program up through QStandardPaths::findExecutable; an empty name gives an empty string.
 */
#include "platform/ToolSearch.h"

#include <QStandardPaths>

namespace Platform {

QString FindOnSearchPath(const QString& program)
{
    if (program.isEmpty()) {
        return QString();
    }
    return QStandardPaths::findExecutable(program);
}

}  // namespace Platform
