#include "platform/Platform.h"

namespace Platform {

QString EngineRelativePath()
{
    return QStringLiteral("qemu/linux-x86_64/qemu-system-x86_64");
}

QString ConnectorToolName()
{
    return QStringLiteral("kup");
}

QChar PathListSeparator()
{
    return QLatin1Char(':');
}

}  // namespace Platform
