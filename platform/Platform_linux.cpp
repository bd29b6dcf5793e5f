#include "platform/Platform.h"

#include <QByteArray>
#include <QList>

namespace {
constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";
constexpr char kGlIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";
constexpr char kXcb[] = "xcb";

// Qt's default here, or named among the platforms to try ("xcb:options",
// "wayland;xcb").
bool WillUseXcb()
{
    const QByteArray names = qgetenv(kPlatformVariable);
    if (names.isEmpty()) {
        return true;
    }
    for (const QByteArray& name : names.split(';')) {
        if (name.split(':').first().trimmed() == kXcb) {
            return true;
        }
    }
    return false;
}

// Nothing of ours draws with OpenGL (the engine draws into the screen's native
// window from its own process), yet the xcb platform loads its OpenGL
// integration, and with it the driver stack, for the first window it shows.
// A value the user has set, even an empty one, is kept.
void LeaveOutUnusedGl()
{
    if (!qEnvironmentVariableIsSet(kGlIntegrationVariable) && WillUseXcb()) {
        qputenv(kGlIntegrationVariable, "none");
    }
}
}  // namespace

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
    if (!qEnvironmentVariableIsEmpty(kPlatformVariable) ||
        !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        LeaveOutUnusedGl();
        return true;
    }
    if (windowless) {
        qputenv(kPlatformVariable, "offscreen");
        return true;
    }
    return false;
}

}  // namespace Platform
