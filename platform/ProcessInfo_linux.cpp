#include "platform/ProcessInfo.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// "Uid:" and the real, effective, saved and file-system uids, tab-separated.
constexpr char kProcStatusUidKey[] = "Uid:";

QByteArray ProcEntry(qint64 pid, const char* entry)
{
    return QByteArray("/proc/") + QByteArray::number(pid) + entry;
}

QString ErrnoReason(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

namespace Platform {

bool EffectiveUidOf(qint64 pid, uint* uid)
{
    QFile status(QString::fromLatin1(ProcEntry(pid, "/status")));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(kProcStatusUidKey)) {
            continue;
        }
        const QList<QByteArray> ids =
            line.mid(int(sizeof(kProcStatusUidKey)) - 1).simplified().split(' ');
        bool ok = false;
        const uint effective = ids.value(1).toUInt(&ok);
        if (ok) {
            *uid = effective;
        }
        return ok;
    }
    return false;
}

bool StopOtherRunOfThisProgram(qint64 pid, QString* why)
{
    if (pid <= 0 || pid == ::getpid()) {
        *why = QStringLiteral("not another process");
        return false;
    }
    uint uid = 0;
    if (!EffectiveUidOf(pid, &uid)) {
        *why = QStringLiteral("its user cannot be seen");
        return false;
    }
    if (uid != ::geteuid()) {
        *why = QStringLiteral("it runs as user %1").arg(uid);
        return false;
    }
    // The link's target by name could be another file by now; the file
    // itself cannot.
    struct stat own {};
    struct stat other {};
    if (::stat("/proc/self/exe", &own) != 0) {
        *why = ErrnoReason("this program's executable");
        return false;
    }
    if (::stat(ProcEntry(pid, "/exe").constData(), &other) != 0) {
        *why = ErrnoReason("its executable");
        return false;
    }
    if (own.st_dev != other.st_dev || own.st_ino != other.st_ino) {
        *why = QStringLiteral("it runs another program");
        return false;
    }
    if (::kill(pid_t(pid), SIGTERM) != 0) {
        *why = ErrnoReason("kill");
        return false;
    }
    return true;
}

}  // namespace Platform
