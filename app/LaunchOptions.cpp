/*
 * Turns a command line into checked options, pair by pair: ParseLaunchOptions decodes argv,
 * ReadLaunchOptions walks the pairs, and ApplyLaunchOption checks and stores each value. Only
 * ParseLaunchOptions changes process-wide state. DeviceDirOfStart uses the same reader for another
 * process's command line, so both are judged by the same rules.
 */
#include "app/LaunchOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/DevicePaths.h"

namespace {
constexpr int kMaxNameLength = 60;
constexpr int kMaxPathLength = 200;
constexpr int kMaxDebugLength = 60;
}  // namespace

bool ApplyLaunchOption(LaunchOptions& options, const QString& option, const QString& value,
                       const QString& workingDir)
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
        // An absolute value replaces workingDir here, a relative one is looked up inside it. Only
        // the check uses the resolved folder; the option keeps the text as given.
        const QDir folder(QDir(workingDir).filePath(value));
        if (value.size() > kMaxPathLength || !folder.exists() || !folder.isReadable()) {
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

LaunchOptions ReadLaunchOptions(const QStringList& arguments, const QString& workingDir)
{
    static const QStringList kKnown = {"-ovm", "-path", "-debug"};
    LaunchOptions options;
    // The program name and one option with its value make three arguments, the least that can be
    // valid.
    if (arguments.size() <= 2) {
        options.valid = false;
        return options;
    }
    for (int i = 1; i < arguments.size();) {
        const QString& option = arguments.at(i);
        // The order matters: the bound is tested before at(i + 1) is read. With "-ovm A -debug"
        // after the program, i is 3 and i + 1 equals the size of 4, so the result is invalid.
        // Values accepted before the failure stay in options, so callers must look at valid first.
        // A repeated option overwrites the earlier value.
        if (!kKnown.contains(option) || i + 1 >= arguments.size() ||
            !ApplyLaunchOption(options, option, arguments.at(i + 1), workingDir)) {
            options.valid = false;
            break;
        }
        i += 2;
    }
    return options;
}

LaunchOptions ParseLaunchOptions(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const LaunchOptions options = ReadLaunchOptions(arguments, QDir::currentPath());
    // A rejected command line leaves the device name and home untouched, even when some of its
    // options were accepted.
    if (options.valid) {
        g_ovmName = options.ovmName;
        SetOvmHome(options.path);
    }
    return options;
}

QString DeviceDirOfStart(const QStringList& arguments, const QString& workingDir,
                         const QProcessEnvironment& env, QString* name)
{
    const LaunchOptions options = ReadLaunchOptions(arguments, workingDir);
    // A line with only "-path" or "-debug" is valid but names no device, so there is no folder to
    // give.
    if (!options.valid || options.ovmName.isEmpty()) {
        return QString();
    }
    *name = options.ovmName;
    const QString dir = QDir::cleanPath(QDir(workingDir)
                                            .absoluteFilePath(OvmHomeOfStart(options.path, env) +
                                                              QLatin1Char('/') + options.ovmName));
    // The canonical path is empty when the folder does not exist; the cleaned absolute path then
    // stands in.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return canonical.isEmpty() ? dir : canonical;
}
