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

bool PrepareGuiPlatform(bool windowless)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return true;
    }
    if (windowless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }
    return false;
}

}  // namespace Platform
