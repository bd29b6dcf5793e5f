/*
 * Derives disk paths from the device name, the home override and the environment, and tests or
 * cleans what is found there. Device paths start at GetOvmHome, which takes the override first,
 * then the environment variable, then a default under the user's data folder; GetDeviceDir appends
 * the device name. No path is cached, so both globals must be set before a path is asked for, and
 * a later change shows in the next call.
 */
#include "app/DevicePaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextStream>

#include "app/Common.h"

QString g_ovmName;
QString g_ovmHomeOverride;

namespace {
constexpr char kDefaultHomeSuffix[] = "/Marlek/OrvaneOSEmulator/deployed";
constexpr char kSdkSuffix[] = "/Marlek/Sdk";

QString GenericDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// GenericDataDir as Qt gives it on Linux to a process of that environment:
// $XDG_DATA_HOME as it stands, else the data folder in $HOME ("/" without).
QString GenericDataDirOf(const QProcessEnvironment& env)
{
    const QString given = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (!given.isEmpty()) {
        return given;
    }
    const QString home = QDir::cleanPath(env.value(QStringLiteral("HOME")));
    return (home.isEmpty() ? QDir::rootPath() : home) + QStringLiteral("/.local/share");
}
}  // namespace

bool IsSafeDeviceName(const QString& name)
{
    // An empty name passes here, so a caller that must not act on the home itself tests for it
    // separately, as CleanDeviceDir does.
    return name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString GetAppDir()
{
    return QCoreApplication::applicationDirPath();
}

QString GetOvmHome()
{
    QString candidate = g_ovmHomeOverride;
    if (candidate.isEmpty()) {
        candidate = QDir::cleanPath(QString::fromLocal8Bit(qgetenv(OVM_HOME_ENV)));
    }
    if (candidate.isEmpty()) {
        return GenericDataDir() + kDefaultHomeSuffix;
    }
    QDir dir(QDir::fromNativeSeparators(candidate));
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        qInfo() << "OrvaneOS_OVM_HOME directory cannot be created.";
    }
    // Resolves links, and gives an empty path when the folder does not exist, as after a failed
    // mkpath. The default home above is returned as written, neither created nor resolved.
    return dir.canonicalPath();
}

QString GetDeviceDir()
{
    return GetOvmHome() + QLatin1Char('/') + g_ovmName;
}

QString OvmHomeOfStart(const QString& pathOption, const QProcessEnvironment& env)
{
    QString home = QDir::cleanPath(pathOption);
    if (home.isEmpty()) {
        home = QDir::cleanPath(env.value(QLatin1String(OVM_HOME_ENV)));
    }
    if (home.isEmpty()) {
        home = GenericDataDirOf(env) + kDefaultHomeSuffix;
    }
    return QDir::fromNativeSeparators(home);
}

void SetOvmHome(const QString& path)
{
    g_ovmHomeOverride = path;
    if (path.isEmpty()) {
        return;
    }
    g_ovmHomeOverride = QDir::toNativeSeparators(QDir::cleanPath(path));
    // Child processes that inherit this environment get the same home. An empty path returns above
    // and leaves the variable as it was.
    qputenv(OVM_HOME_ENV, g_ovmHomeOverride.toUtf8());
    qInfo() << "set " << QString::fromLatin1(OVM_HOME_ENV) << " : " << g_ovmHomeOverride;
}

bool IsSdkDir(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    return QFileInfo(QDir::fromNativeSeparators(path + "/system-image")).isDir() &&
           QFileInfo(QDir::fromNativeSeparators(path + "/toolchains")).isDir();
}

QString GetSdkDir()
{
    // With the application in /opt/Sdk/emulator the candidate is /opt/Sdk; it is taken if it holds
    // both SDK folders, before the user's data folder is looked at.
    QDir appParent(GetAppDir());
    if (appParent.cdUp()) {
        const QString candidate = appParent.canonicalPath();
        if (IsSdkDir(candidate)) {
            return candidate;
        }
    }
    const QString candidate = GenericDataDir() + kSdkSuffix;
    if (IsSdkDir(candidate)) {
        return candidate;
    }
    return QString();
}

bool HasGlError()
{
    return QFileInfo::exists(GetDeviceDir() + "/gl_error");
}

bool HasDefaultBootSnapshot()
{
    return QFileInfo::exists(GetDeviceDir() + "/snapshots/default_boot/textures.bin");
}

QString GetQemuLogPath()
{
    return QDir::fromNativeSeparators(GetDeviceDir() + "/qemu.log");
}

bool DeviceFilesExist()
{
    const QString dir = GetOvmHome() + QLatin1Char('/') + g_ovmName;
    for (const char* name : {"config.ini", "userdata.img", "config.bak"}) {
        if (!QFileInfo(dir + QLatin1Char('/') + QLatin1String(name)).isFile()) {
            return false;
        }
    }
    return true;
}

QString FindDeviceFile(const QString& name, const QString& dir)
{
    const QString base = dir.isEmpty() ? GetDeviceDir() : dir;
    const QString path = QDir::fromNativeSeparators(base + QLatin1Char('/') + name);
    // Folders count as found too; an empty result means that nothing stands there.
    return QFileInfo::exists(path) ? path : QString();
}

bool HasAdbKey()
{
    return QFileInfo(QDir::homePath() + "/.android/adbkey").isFile();
}

QString ReadValueFromFile(const QString& file, const QString& key)
{
    QFile f(file);
    // The result is null when the file cannot be opened, but empty and not null when no line has
    // the key, so a caller can tell the two apart with isNull.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream in(&f);
    const QString text = in.readAll();
    const QStringList lines =
        text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // The key may stand anywhere in the line and the first match wins: key "path=" turns
        // "path=C:\ovm\a" into "C:/ovm/a", and would also match "my.path=". Spaces around the
        // value are kept.
        const int at = line.indexOf(key);
        if (at < 0) {
            continue;
        }
        QString value = line.mid(at + key.size());
        // The file may have been written on Windows: turn its separators literally.
        value.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return value;
    }
    return QStringLiteral("");
}

bool HasEnoughSpace(const QString& path, qint64 bytes)
{
    const QStorageInfo info(path);
    return info.isValid() && info.isReady() && info.bytesAvailable() >= bytes;
}

QString GetRunningPidFile(int pid)
{
    QString base = QString::fromLocal8Bit(qgetenv("LOCALAPPDATA"));
    if (base.isEmpty()) {
        base = GenericDataDir();
    }
    if (base.isEmpty()) {
        return QString();
    }
    // Process 4321 gives "/Temp/ovm/running/pid_4321.ini" below the base folder.
    return QDir::fromNativeSeparators(base + "/Temp" + "/ovm/running/" +
                                      QStringLiteral("pid_%1.ini").arg(pid));
}

bool IsSameDir(const QString& a, const QString& b)
{
    // QDir takes an empty path for the current folder, so empty ones are ruled out first. Folders
    // that exist compare by their resolved paths, so a link equals its target.
    return !a.isEmpty() && !b.isEmpty() && QDir(a) == QDir(b);
}

void CleanDeviceDir()
{
    // With an empty or escaping name the "device folder" would be the home itself
    // or a folder outside it; there is nothing of ours to clean there.
    if (g_ovmName.isEmpty() || !IsSafeDeviceName(g_ovmName)) {
        return;
    }
    QDir dir(GetOvmHome() + QLatin1Char('/') + g_ovmName);
    dir.remove(QStringLiteral("Emulator.log"));
    dir.remove(QStringLiteral("marlek-settings.cfg"));
    // Hidden and system entries count too: only a folder that is truly empty goes.
    if (dir.exists() &&
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty()) {
        // rmdir is given the name relative to the parent, so the name is read before cdUp moves
        // the QDir up.
        QDir parent(dir);
        const QString name = parent.dirName();
        if (parent.cdUp()) {
            parent.rmdir(name);
        }
    }
}
