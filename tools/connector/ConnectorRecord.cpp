/*
 * Appends one JSON line per stage of a call to a file that several processes may write at once.
 * Start() fixes the start time that End() and Event() repeat, so it has to be called first;
 * together with the pid it lets a reader join the lines of one call. All three end in Append(),
 * which adds the pid and the arguments and writes the finished line.
 */
#include "tools/connector/ConnectorRecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Connector {

Record::Record(const QString& stateDir, const QString& program, const QStringList& arguments)
    : path(stateDir + QLatin1Char('/') + QLatin1String(kFileName)),
      program(program),
      arguments(arguments),
      pid(QCoreApplication::applicationPid())
{
    QDir().mkpath(stateDir);
}

void Record::Start()
{
    startMs = QDateTime::currentMSecsSinceEpoch();
    Append({{QStringLiteral("event"), QStringLiteral("start")},
            {QStringLiteral("program"), program},
            {QStringLiteral("time"), startMs}});
}

void Record::End(int exitCode, const QString& rule)
{
    Append({{QStringLiteral("event"), QStringLiteral("end")},
            {QStringLiteral("start"), startMs},
            {QStringLiteral("end"), QDateTime::currentMSecsSinceEpoch()},
            {QStringLiteral("exitCode"), exitCode},
            {QStringLiteral("rule"), rule.isEmpty() ? QJsonValue() : QJsonValue(rule)}});
}

void Record::Event(const QString& event, const QString& rule)
{
    Append({{QStringLiteral("event"), event},
            {QStringLiteral("start"), startMs},
            {QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch()},
            {QStringLiteral("rule"), rule}});
}

void Record::Append(QJsonObject line)
{
    line.insert(QStringLiteral("pid"), pid);
    line.insert(QStringLiteral("argv"), QJsonArray::fromStringList(arguments));
    QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact);
    bytes.append('\n');
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // When the file cannot be opened the line is dropped in silence, and the caller goes on to
    // give its answer.
    if (fd < 0) {
        return;
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
    qint64 done = 0;
    // write() may take fewer bytes than asked: if 100 of 300 are taken, the next round sends the
    // other 200 from offset 100. The lock is held over all rounds, which keeps the parts of a line
    // together.
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += n;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace Connector
