/*
 * Writes events as JSON lines to a file, to a list in memory, or to both, under one mutex. Calls
 * filters what Events returns and Requests what Calls returns, so those two take no lock
 * themselves.
 */
#include "tools/engine/EngineRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

EngineRecord::EngineRecord(const QString& path, bool keepInMemory) : keepInMemory(keepInMemory)
{
    // Started before the early return, as a record without a file needs elapsedMs too.
    clock.start();
    if (path.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    file.setFileName(path);
    // Appended to: a device started twice keeps both runs, each opened by its
    // own "start" line.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.errorString();
    }
}

void EngineRecord::Write(const QString& event, QJsonObject fields)
{
    // Inserted after the caller's fields, so a field named "event" or "time" is replaced.
    fields.insert(QStringLiteral("event"), event);
    fields.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    QMutexLocker lock(&mutex);
    // Read under the lock, so elapsedMs does not fall from one line to the next.
    fields.insert(QStringLiteral("elapsedMs"), clock.elapsed());
    if (file.isOpen()) {
        file.write(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
        file.flush();
    }
    if (keepInMemory) {
        events.append(fields);
    }
}

QList<QJsonObject> EngineRecord::Events(const QString& event) const
{
    // The mutex is not recursive: code that holds it must not call Events.
    QMutexLocker lock(&mutex);
    if (event.isEmpty()) {
        return events;
    }
    QList<QJsonObject> matching;
    for (const QJsonObject& line : events) {
        if (line.value(QStringLiteral("event")).toString() == event) {
            matching.append(line);
        }
    }
    return matching;
}

QList<QJsonObject> EngineRecord::Calls(const QString& method) const
{
    QList<QJsonObject> calls;
    for (const QJsonObject& call : Events(QStringLiteral("call"))) {
        if (call.value(QStringLiteral("method")).toString() == method) {
            calls.append(call);
        }
    }
    return calls;
}

QList<QJsonObject> EngineRecord::Requests(const QString& method) const
{
    QList<QJsonObject> requests;
    for (const QJsonObject& call : Calls(method)) {
        requests.append(call.value(QStringLiteral("request")).toObject());
    }
    return requests;
}

void EngineRecord::Clear()
{
    QMutexLocker lock(&mutex);
    events.clear();
}
