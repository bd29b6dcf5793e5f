#include "app/SubCommands.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryFile>
#include <QVariantMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/ApiServer.h"
#include "app/Common.h"
#include "app/DevicePaths.h"
#include "app/LogArchive.h"
#include "app/Minizip.h"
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

// The archive is written beside its target and moved into place only once it
// is complete, so that an earlier archive stays whole on any failure. A
// target that exists but is no regular file (a device such as /dev/full) is
// written in place, never replaced.
int WriteLogArchive(const QString& path, const QString& folder)
{
    QFileInfo target(path);
    if (target.isSymLink()) {
        target = QFileInfo(target.symLinkTarget());
    }
    const bool inPlace = target.exists() && !target.isFile();
    QString written = path;
    std::unique_ptr<QTemporaryFile> partial;
    if (!inPlace) {
        partial = std::make_unique<QTemporaryFile>(target.absolutePath() + QStringLiteral("/.") +
                                                   target.fileName() + QStringLiteral(".XXXXXX"));
        if (!partial->open()) {
            qWarning() << "Cannot create the log archive" << path << partial->errorString();
            return kCommandFailed;
        }
        partial->close();
        written = partial->fileName();
    }
    std::unique_ptr<Minizip> zip = Minizip::Create(written);
    if (!zip) {
        qWarning() << "Cannot create the log archive" << path;
        return kCommandFailed;
    }
    int failures = 0;
    const bool added = AddLogFilesToZip(zip, folder, &failures);
    // Most of the archive reaches the disk only here, so a full disk shows up
    // as a failed close.
    if (!zip->Close()) {
        qWarning() << "Cannot write the log archive" << path;
        return kCommandFailed;
    }
    // An entry that failed leaves an archive short of a log.
    if (failures > 0 || !added) {
        return kCommandFailed;
    }
    if (partial) {
        // The archive takes the place of the earlier one with its permissions;
        // a new one gets those of an ordinary file, not the temporary 0600.
        QFile::setPermissions(written, target.exists() ? target.permissions()
                                                       : QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ReadUser | QFile::WriteUser |
                                                             QFile::ReadGroup | QFile::ReadOther);
        const QByteArray from = QFile::encodeName(written);
        const QByteArray to = QFile::encodeName(target.absoluteFilePath());
        // rename(2) replaces the target in one step; QFile::rename would not.
        if (std::rename(from.constData(), to.constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            qWarning() << "Cannot move the log archive into place" << path << reason;
            return kCommandFailed;
        }
        partial->setAutoRemove(false);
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
    const QVariantMap message{{QLatin1String(KEY_TYPE), ApiServer::kRequestStop}};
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
    const QVariantMap message{{QLatin1String(KEY_TYPE), ApiServer::kRequestCollectLogs}};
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
