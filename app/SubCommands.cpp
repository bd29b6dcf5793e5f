#include "app/SubCommands.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QRandomGenerator>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/Common.h"
#include "app/DeviceLock.h"
#include "app/DevicePaths.h"
#include "app/LaunchOptions.h"
#include "app/LogArchive.h"
#include "app/Minizip.h"
#include "app/SingleInstance.h"
#include "app/SingleInstanceClient.h"
#include "platform/ProcessInfo.h"

namespace {
constexpr int kStopArgumentCount = 3;
constexpr int kLogzipArgumentCount = 5;
constexpr int kExitArgumentCount = 2;

struct SubCommand {
    QString name;
    int (*execute)(const QStringList&);
    bool (*check)(const QStringList&);
    const char* usage;  // the arguments after the name
};

const SubCommand kCommands[] = {
    {QStringLiteral("stop"), &ExecuteStopCommand, &CheckStopCommand, "<device name>"},
    {QStringLiteral("logzip"), &ExecuteLogzipCommand, &CheckLogzipCommand,
     "--name|-n <device name> <archive>"},
    {QStringLiteral("exit"), &ExecuteExitCommand, &CheckExitCommand, ""},
};

QString ArchivePath(const QString& given)
{
    return QString(given).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString NoInstance(const QString& name)
{
    return QStringLiteral("no emulator is running for device \"%1\"").arg(name);
}

// A start of the device that its own command line names, and its folder.
struct DeviceStart {
    Platform::ProgramRun run;
    QString deviceDir;
};

QString StartedDeviceDir(const Platform::ProgramRun& run, QString* name)
{
    return DeviceDirOfStart(run.arguments, run.workingDir, run.environment, name);
}

// This user's other runs of this program that start device name, in whatever
// home: the channel's name is the device's alone, so a stop through it
// reaches them too.
// False, with the reason in *why, when the runs cannot be looked at.
bool StartsOfDevice(const QString& name, QList<DeviceStart>* starts, QString* why)
{
    QList<Platform::ProgramRun> runs;
    if (!Platform::OtherRunsOfThisProgram(&runs, why)) {
        return false;
    }
    for (const Platform::ProgramRun& run : runs) {
        QString started;
        const QString dir = StartedDeviceDir(run, &started);
        if (!dir.isEmpty() && started == name) {
            starts->push_back({run, dir});
        }
    }
    return true;
}

bool HoldsItsDevice(const DeviceStart& start, QString* heldPath)
{
    return DeviceLock::FindHolder(start.deviceDir, heldPath).pid == start.run.pid;
}

// Of several starts, the one that holds its device folder: another start that
// found the device held waits in its own box.
QList<DeviceStart> TheOneThatHoldsItsDevice(const QList<DeviceStart>& starts)
{
    QList<DeviceStart> holding;
    for (const DeviceStart& start : starts) {
        QString heldPath;
        if (HoldsItsDevice(start, &heldPath)) {
            holding.push_back(start);
        }
    }
    return holding.size() == 1 ? holding : starts;
}

// What the process that holds the device's lock is, for the line that says
// why it was sent nothing.
QString WhatHolds(const FileLock::Holder& holder)
{
    if (holder.otherUser) {
        if (!holder.uidKnown) {
            return QStringLiteral("it runs as another user, hidden from this one");
        }
        return holder.userName.isEmpty() ? QStringLiteral("it runs as uid %1").arg(holder.uid)
                                         : QStringLiteral("it runs as user %1 (uid %2)")
                                               .arg(holder.userName, QString::number(holder.uid));
    }
    Platform::ProgramRun run;
    QString why;
    if (!Platform::ReadOtherRunOfThisProgram(holder.pid, &run, &why)) {
        return why;
    }
    QString device;
    const QString dir = StartedDeviceDir(run, &device);
    if (dir.isEmpty()) {
        return QStringLiteral("it runs this program as: %1")
            .arg(run.arguments.join(QLatin1Char(' ')));
    }
    return QStringLiteral("it is the front end of device \"%1\" in %2").arg(device, dir);
}

int SendStop(const QString& name, const DeviceStart& start)
{
    QString heldPath;
    const QString where = HoldsItsDevice(start, &heldPath)
                              ? QStringLiteral("holds %1").arg(heldPath)
                              : QStringLiteral("starts it in %1").arg(start.deviceDir);
    QString why;
    if (!Platform::StopOtherRunOfThisProgram(start.run, &why)) {
        PrintFailure(QStringLiteral("stop"),
                     QStringLiteral("the front end of device \"%1\", process %2, was sent "
                                    "nothing: %3")
                         .arg(name, QString::number(start.run.pid), why));
        return kCommandFailed;
    }
    qInfo().noquote() << QStringLiteral(
                             "no channel of device \"%1\" answers; its front end, process %2, "
                             "%3: sent it SIGTERM")
                             .arg(name, QString::number(start.run.pid), where);
    return kCommandDone;
}

// A front end whose start is held up before its channel listens (a box of a
// failed host check, or of no free port) holds the device all the same: its
// stop signal ends that start, as it ends a start from a terminal. Only the
// device's own front end is sent it, known by its command line: a process
// that holds the device's lock may have inherited its open, or have the pid
// of a lock taker that has ended, so the lock alone never names it.
int StopFrontEndWithoutChannel(const QString& name)
{
    QList<DeviceStart> starts;
    QString unseen;
    if (!StartsOfDevice(name, &starts, &unseen)) {
        // What it would have found is not known: nothing is sent, and the
        // stop claims no absence it has not seen.
        PrintFailure(QStringLiteral("stop"),
                     QStringLiteral("no channel of device \"%1\" answers, and its front end "
                                    "cannot be looked for (%2): nothing was sent")
                         .arg(name, unseen));
        return kCommandFailed;
    }
    // The start in the home that the stop sees comes first.
    const QString ownDir = QFileInfo(GetDeviceDir()).canonicalFilePath();
    QList<DeviceStart> here;
    for (const DeviceStart& start : starts) {
        if (!ownDir.isEmpty() && start.deviceDir == ownDir) {
            here.push_back(start);
        }
    }
    starts = TheOneThatHoldsItsDevice(here.isEmpty() ? starts : here);
    if (starts.size() == 1) {
        return SendStop(name, starts.first());
    }
    if (starts.size() > 1) {
        QStringList found;
        for (const DeviceStart& start : starts) {
            found << QStringLiteral("%1 (%2)").arg(QString::number(start.run.pid), start.deviceDir);
        }
        PrintFailure(QStringLiteral("stop"),
                     QStringLiteral("device \"%1\" is starting in processes %2, none of which "
                                    "answers on a channel: nothing was sent; stop one with its "
                                    "home given (OrvaneOS_OVM_HOME=<home> emulator stop %1) or "
                                    "end it with kill <process>")
                         .arg(name, found.join(QStringLiteral(", "))));
        return kCommandFailed;
    }
    QString heldPath;
    const FileLock::Holder holder = DeviceLock::FindHolder(GetDeviceDir(), &heldPath);
    if (holder.pid > 0) {
        PrintFailure(QStringLiteral("stop"),
                     QStringLiteral("%1 is held by process %2, which is no front end of device "
                                    "\"%3\" (%4): nothing was sent to it")
                         .arg(heldPath, QString::number(holder.pid), name, WhatHolds(holder)));
        return kCommandFailed;
    }
    PrintFailure(QStringLiteral("stop"), NoInstance(name));
    return kCommandFailed;
}

// A file made beside the archive's target under a name of its own, removed
// again unless kept. Made as any new file is: its mode is what the umask
// leaves of 0666.
class PartialArchive {
public:
    static constexpr int kNameAttempts = 16;

    explicit PartialArchive(const QFileInfo& target)
    {
        for (int attempt = 0; attempt < kNameAttempts && path.isEmpty(); ++attempt) {
            const QString candidate =
                target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                          QLatin1Char('0'));
            QFile file(candidate);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                path = candidate;
            } else if (file.exists()) {
                continue;
            } else {
                error = file.errorString();
                return;
            }
        }
        if (path.isEmpty() && error.isEmpty()) {
            error = QStringLiteral("no free name for a temporary file");
        }
    }
    ~PartialArchive()
    {
        if (!kept && !path.isEmpty()) {
            QFile::remove(path);
        }
    }
    PartialArchive(const PartialArchive&) = delete;
    PartialArchive& operator=(const PartialArchive&) = delete;

    QString path;   // empty when none could be made
    QString error;  // why not
    bool kept = false;
};

// The archive is written beside its target and moved into place only once it
// is complete, so that an earlier archive stays whole on any failure. A
// target that exists but is no regular file (a device such as /dev/full) is
// written in place, never replaced; so is an archive that the user may write
// in a folder they may not, where nothing can be made beside it.
int WriteLogArchive(const QString& path, const QString& folder)
{
    QFileInfo target(path);
    if (target.isSymLink()) {
        target = QFileInfo(target.symLinkTarget());
    }
    // Replacing it must not get round a file the user may not write.
    if (target.exists() && !target.isWritable()) {
        qWarning() << "Cannot create the log archive" << path << "(not writable)";
        PrintFailure(QStringLiteral("logzip"),
                     QStringLiteral("cannot create the archive %1: it is not writable").arg(path));
        return kCommandFailed;
    }
    const bool inPlace =
        target.exists() && (!target.isFile() || !QFileInfo(target.absolutePath()).isWritable());
    QString written = path;
    std::unique_ptr<PartialArchive> partial;
    if (!inPlace) {
        partial = std::make_unique<PartialArchive>(target);
        if (partial->path.isEmpty()) {
            qWarning() << "Cannot create the log archive" << path << partial->error;
            PrintFailure(
                QStringLiteral("logzip"),
                QStringLiteral("cannot create the archive %1: %2").arg(path, partial->error));
            return kCommandFailed;
        }
        written = partial->path;
    }
    std::unique_ptr<Minizip> zip = Minizip::Create(written);
    if (!zip) {
        qWarning() << "Cannot create the log archive" << path;
        PrintFailure(QStringLiteral("logzip"),
                     QStringLiteral("cannot create the archive %1").arg(path));
        return kCommandFailed;
    }
    int failures = 0;
    const bool added = AddLogFilesToZip(zip, folder, &failures);
    // Most of the archive reaches the disk only here, so a full disk shows up
    // as a failed close.
    if (!zip->Close()) {
        qWarning() << "Cannot write the log archive" << path;
        PrintFailure(QStringLiteral("logzip"),
                     QStringLiteral("cannot write the archive %1 (is the disk full?)").arg(path));
        return kCommandFailed;
    }
    if (failures > 0) {
        PrintFailure(QStringLiteral("logzip"),
                     QStringLiteral("%1 log file(s) of %2 could not be added to the archive %3")
                         .arg(failures)
                         .arg(folder, path));
        return kCommandFailed;
    }
    if (!added) {
        PrintFailure(QStringLiteral("logzip"), QStringLiteral("no log file in %1").arg(folder));
        return kCommandFailed;
    }
    if (partial) {
        // The archive takes the place of the earlier one with its permissions.
        if (target.exists()) {
            QFile::setPermissions(written, target.permissions());
        }
        const QByteArray from = QFile::encodeName(written);
        const QByteArray to = QFile::encodeName(target.absoluteFilePath());
        // rename(2) replaces the target in one step; QFile::rename would not.
        if (std::rename(from.constData(), to.constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            qWarning() << "Cannot move the log archive into place" << path << reason;
            PrintFailure(
                QStringLiteral("logzip"),
                QStringLiteral("cannot move the archive into place at %1: %2").arg(path, reason));
            return kCommandFailed;
        }
        partial->kept = true;
    }
    return kCommandDone;
}
}  // namespace

int DispatchCommand(const QStringList& arguments)
{
    if (arguments.size() < 2) {
        return kNoCommand;
    }
    for (const SubCommand& command : kCommands) {
        if (arguments.at(1) == command.name) {
            if (!command.check(arguments)) {
                PrintFailure(command.name, QStringLiteral("bad arguments; usage: emulator %1 %2")
                                               .arg(command.name, QLatin1String(command.usage))
                                               .trimmed());
                return kCommandCheckFailed;
            }
            return command.execute(arguments);
        }
    }
    return kNoCommand;
}

bool CheckStopCommand(const QStringList& arguments)
{
    if (arguments.size() != kStopArgumentCount) {
        return false;
    }
    const QString& name = arguments.at(2);
    // The name becomes the current device and so a folder of the home.
    return name.size() <= kMaxDeviceNameLength && IsSafeDeviceName(name);
}

int ExecuteStopCommand(const QStringList& arguments)
{
    g_ovmName = arguments.at(2);
    qInfo() << "Stop emulator " << g_ovmName;
    const QVariantMap message{{QLatin1String(KEY_TYPE), SingleInstance::kRequestStop}};
    SingleInstanceClient client(g_ovmName);
    if (!client.Connect()) {
        return StopFrontEndWithoutChannel(g_ovmName);
    }
    if (!client.Post(message)) {
        PrintFailure(QStringLiteral("stop"),
                     QStringLiteral("the stop request did not reach the emulator of device \"%1\"")
                         .arg(g_ovmName));
        return kCommandFailed;
    }
    return kCommandDone;
}

bool CheckLogzipCommand(const QStringList& arguments)
{
    if (arguments.size() != kLogzipArgumentCount) {
        return false;
    }
    const QString& nameSwitch = arguments.at(2);
    if (nameSwitch != QLatin1String("--name") && nameSwitch != QLatin1String("-n")) {
        return false;
    }
    if (arguments.at(3).size() > kMaxDeviceNameLength ||
        arguments.at(4).size() > kMaxArchivePathLength) {
        return false;
    }
    const QFileInfo folder(QFileInfo(ArchivePath(arguments.at(4))).path());
    return !folder.canonicalFilePath().isEmpty() && folder.isReadable();
}

int ExecuteLogzipCommand(const QStringList& arguments)
{
    const QString& name = arguments.at(3);
    const QVariantMap message{{QLatin1String(KEY_TYPE), SingleInstance::kRequestCollectLogs}};
    SingleInstanceClient client(name);
    if (!client.Connect()) {
        PrintFailure(QStringLiteral("logzip"), NoInstance(name));
        return kCommandFailed;
    }
    const QVariant reply = client.Request(message, kLogzipReplyTimeoutMs);
    const QVariantMap answer = reply.canConvert<QVariantMap>() ? reply.toMap() : QVariantMap();
    const QVariant result = answer.value(QLatin1String(KEY_RESULT));
    if (result.type() != QVariant::Bool || !result.toBool() ||
        !answer.contains(QLatin1String(KEY_DATA))) {
        PrintFailure(
            QStringLiteral("logzip"),
            QStringLiteral("the emulator of device \"%1\" did not name its log folder").arg(name));
        return kCommandFailed;
    }
    const QString folder = answer.value(QLatin1String(KEY_DATA)).toString();
    return WriteLogArchive(ArchivePath(arguments.at(4)), folder);
}

bool CheckExitCommand(const QStringList& arguments)
{
    return arguments.size() == kExitArgumentCount;
}

int ExecuteExitCommand(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return kCommandDone;
}

void PrintFailure(const QString& command, const QString& what)
{
    const QString prefix =
        command.isEmpty() ? QStringLiteral("emulator") : QStringLiteral("emulator %1").arg(command);
    const QByteArray line = QStringLiteral("%1: %2\n").arg(prefix, what).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
