#include "engine/InitEmulatorEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "app/Common.h"
#include "app/DevicePaths.h"
#include "platform/Platform.h"

namespace {
constexpr char kPathVariable[] = "PATH";
// The engine's log is emptied as the engine starts; its check opens it so too,
// or it passes a file that the start cannot open (an append-only one).
constexpr QIODevice::OpenModeFlag kLogOpenMode = QIODevice::Truncate;

QString AppDirWithSlashes()
{
    return QDir::fromNativeSeparators(GetAppDir());
}

// The front end's environment without what it set for itself alone.
QProcessEnvironment FrontEndEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : Platform::VariablesSetForItself()) {
        env.remove(name);
    }
    return env;
}
}  // namespace

QString InitEmulatorEnv::EngineDir(const QString& appDir)
{
    return appDir + QLatin1Char('/') + QFileInfo(Platform::EngineRelativePath()).path();
}

QString InitEmulatorEnv::PrependPath(const QStringList& entries, const QString& rest)
{
    QStringList all;
    for (const QString& entry : entries) {
        all << QDir::toNativeSeparators(entry);
    }
    if (!rest.isEmpty()) {
        all << rest;
    }
    return all.join(Platform::PathListSeparator());
}

bool InitEmulatorEnv::SetQemuEnv(QProcess* process)
{
    const QString app = AppDirWithSlashes();
    if (app.isEmpty()) {
        return false;
    }
    process->setWorkingDirectory(app);
    const QString path =
        PrependPath({EngineDir(app)}, QString::fromLocal8Bit(qgetenv(kPathVariable)));
    qputenv(kPathVariable, path.toUtf8());
    process->setProcessEnvironment(FrontEndEnvironment());
    return true;
}

bool InitEmulatorEnv::SetLibEnv(QProcess* process)
{
    const QString app = AppDirWithSlashes();
    if (app.isEmpty()) {
        return false;
    }
    const QString lib = app + QLatin1String(kLibFolder);
    QProcessEnvironment env = FrontEndEnvironment();
    env.insert(QLatin1String(kPathVariable), PrependPath({lib + QLatin1String(kSwiftshaderFolder),
                                                          lib, lib + QLatin1String(kQtLibFolder)},
                                                         env.value(QLatin1String(kPathVariable))));
    env.insert(QLatin1String(OVM_HOME_ENV), GetOvmHome());
    process->setProcessEnvironment(env);
    return true;
}

void InitEmulatorEnv::SetLogFile(QProcess* process, const QString& path)
{
    // One open of the file for both streams: two opens would each write from
    // the start and overwrite each other's lines.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(path, kLogOpenMode);
}

QString InitEmulatorEnv::LogFileProblem(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | kLogOpenMode)) {
        return QString();
    }
    return QStringLiteral("cannot write the engine's log %1: %2")
        .arg(QDir::toNativeSeparators(path), file.errorString());
}
