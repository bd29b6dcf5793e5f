#include "engine/GuestLogDump.h"

#include <QDateTime>
#include <QDebug>
#include <QMutex>
#include <QStringList>

#include "app/DevicePaths.h"
#include "app/LogUtil.h"
#include "engine/EmulatorClient.h"

namespace {
constexpr int kLogSortParsed = 1;

// Serialises whole dumps: a dump that fetched earlier must not replace the
// file after one that fetched later.
QMutex g_dumpMutex;

bool IsDefaultEntry(const LogcatEntryClient& entry)
{
    return entry.pid == 0 && entry.tid == 0 && entry.msg.empty();
}
}  // namespace

QString FormatSystemLogLine(const LogcatEntryClient& entry)
{
    const qint64 seconds = static_cast<qint64>(entry.timestamp / 1000);
    const QString dateText = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime)
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // One pass over the pattern: percent signs in the message stay as they are.
    return QStringLiteral("%1-pid:%2-tid:%3-level:%4-%5")
        .arg(dateText, QString::number(entry.pid), QString::number(entry.tid),
             QString::number(entry.level), QString::fromStdString(entry.msg));
}

bool DumpSystemLog(EmulatorClient* client)
{
    QMutexLocker dumpLock(&g_dumpMutex);
    LogMessageClient log;
    log.sort = kLogSortParsed;
    // Fetch first: when the engine cannot be asked, the last guest log stays.
    if (client->GetLogcat(log) != 0) {
        qWarning() << "Failed to get the guest log, system.log is left as it was";
        return false;
    }
    QStringList lines;
    for (const LogcatEntryClient& entry : log.entries) {
        if (!IsDefaultEntry(entry)) {
            lines << FormatSystemLogLine(entry);
        }
    }
    if (!LogUtil::ReplaceSystemLog(lines)) {
        qCritical() << "[ERROR] Failed to write system.log file " << GetDeviceDir();
        return false;
    }
    return true;
}
