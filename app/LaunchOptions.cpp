#include "app/LaunchOptions.h"

#include <QDir>
#include <QStringList>

#include "app/DevicePaths.h"

namespace {
constexpr int kMaxNameLength = 60;
constexpr int kMaxPathLength = 200;
constexpr int kMaxDebugLength = 60;
}  // namespace

bool ApplyLaunchOption(LaunchOptions& options, const QString& option, const QString& value)
{
    if (option == QLatin1String("-ovm")) {
        // The name becomes a folder inside the device home: refuse one that would
        // leave it.
        if (value.size() > kMaxNameLength || !IsSafeDeviceName(value)) {
            return false;
        }
        options.ovmName = value;
        return true;
    }
    if (option == QLatin1String("-path")) {
        if (value.size() > kMaxPathLength || !QDir(value).exists() || !QDir(value).isReadable()) {
            return false;
        }
        options.path = value;
        return true;
    }
    if (option == QLatin1String("-debug")) {
        if (value.size() > kMaxDebugLength) {
            return false;
        }
        options.debug = value;
        return true;
    }
    return false;
}

LaunchOptions ParseLaunchOptions(int argc, char** argv)
{
    static const QStringList kKnown = {"-ovm", "-path", "-debug"};
    LaunchOptions options;
    if (argc <= 2) {
        options.valid = false;
        return options;
    }
    for (int i = 1; i < argc;) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        if (!kKnown.contains(option) || i + 1 >= argc ||
            !ApplyLaunchOption(options, option, QString::fromLocal8Bit(argv[i + 1]))) {
            options.valid = false;
            break;
        }
        i += 2;
    }
    if (options.valid) {
        g_ovmName = options.ovmName;
        SetOvmHome(options.path);
    }
    return options;
}
