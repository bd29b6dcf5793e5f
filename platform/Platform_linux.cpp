#include "platform/Platform.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace {
constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";
constexpr char kGlIntegrationVariable[] = "QT_XCB_GL_INTEGRATION";
constexpr char kXcb[] = "xcb";
constexpr char kRuntimeFolderVariable[] = "XDG_RUNTIME_DIR";

// What PrepareGuiPlatform has set; GUI thread, before the application object.
QStringList g_setForItself;

void SetForItself(const char* name, const char* value)
{
    qputenv(name, value);
    g_setForItself << QLatin1String(name);
}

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
        SetForItself(kGlIntegrationVariable, "none");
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
    g_setForItself.clear();
    if (!qEnvironmentVariableIsEmpty(kPlatformVariable) ||
        !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        LeaveOutUnusedGl();
        return true;
    }
    if (windowless) {
        SetForItself(kPlatformVariable, "offscreen");
        return true;
    }
    return false;
}

void ProvideRuntimeFolder(const std::function<QString()>& folder)
{
    if (!qEnvironmentVariableIsEmpty(kRuntimeFolderVariable)) {
        return;
    }
    const QString path = folder();
    if (!path.isEmpty()) {
        SetForItself(kRuntimeFolderVariable, QFile::encodeName(path).constData());
    }
}

QStringList VariablesSetForItself()
{
    return g_setForItself;
}

}  // namespace Platform
