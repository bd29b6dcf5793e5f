#include "app/SubCommands.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "app/Common.h"
#include "app/DevicePaths.h"
#include "app/LogArchive.h"
#include "app/Minizip.h"
#include "app/SingleInstance.h"
#include "app/SingleInstanceClient.h"

namespace {
constexpr int kStopArgumentCount = 3;
constexpr int kLogzipArgumentCount = 5;
constexpr int kExitArgumentCount = 2;

struct SubCommand {
    QString name;
    int (*execute)(const QStringList&);
    bool (*check)(const QStringList&);
};

const SubCommand kCommands[] = {
    {QStringLiteral("stop"), &ExecuteStopCommand, &CheckStopCommand},
    {QStringLiteral("logzip"), &ExecuteLogzipCommand, &CheckLogzipCommand},
    {QStringLiteral("exit"), &ExecuteExitCommand, &CheckExitCommand},
};

QString ArchivePath(const QString& given)
{
    return QString(given).replace(QLatin1Char('\\'), QLatin1Char('/'));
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
    return client.Post(message) ? kCommandDone : kCommandFailed;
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
    const QVariantMap message{{QLatin1String(KEY_TYPE), SingleInstance::kRequestCollectLogs}};
    SingleInstanceClient client(arguments.at(3));
    const QVariant reply = client.Request(message, kLogzipReplyTimeoutMs);
    if (!reply.canConvert<QVariantMap>()) {
        return kCommandFailed;
    }
    const QVariantMap answer = reply.toMap();
    const QVariant result = answer.value(QLatin1String(KEY_RESULT));
    if (result.type() != QVariant::Bool || !result.toBool() ||
        !answer.contains(QLatin1String(KEY_DATA))) {
        return kCommandFailed;
    }
    const QString folder = answer.value(QLatin1String(KEY_DATA)).toString();
    const QString path = ArchivePath(arguments.at(4));
    const QFileInfo before(path);
    const bool existed = before.exists() || before.isSymLink();
    std::unique_ptr<Minizip> zip = Minizip::Create(path);
    if (!zip) {
        qWarning() << "Cannot create the log archive" << arguments.at(4);
        return kCommandFailed;
    }
    const bool added = AddLogFilesToZip(zip, folder);
    // Most of the archive reaches the disk only here, so a full disk shows up
    // as a failed close.
    if (!zip->Close()) {
        qWarning() << "Cannot write the log archive" << path;
        // Only a file of our own making goes; what was there before (a device
        // such as /dev/full, or a file the user named) stays.
        if (!existed && QFile::exists(path) && !QFile::remove(path)) {
            qWarning() << "Cannot remove the incomplete log archive" << path;
        }
        return kCommandFailed;
    }
    return added ? kCommandDone : kCommandFailed;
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
