#include "tools/engine/EngineRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

EngineRecord::EngineRecord(const QString& path, bool keepInMemory) : keepInMemory_(keepInMemory)
{
    clock_.start();
    if (path.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    file_.setFileName(path);
    // Appended to: a device started twice keeps both runs, each opened by its
    // own "start" line.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error_ = file_.errorString();
    }
}

void EngineRecord::Write(const QString& event, QJsonObject fields)
{
    fields.insert(QStringLiteral("event"), event);
    fields.insert(QStringLiteral("time"), QDateTime::currentMSecsSinceEpoch());
    QMutexLocker lock(&mutex_);
    fields.insert(QStringLiteral("elapsedMs"), clock_.elapsed());
    if (file_.isOpen()) {
        file_.write(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
        file_.flush();
    }
    if (keepInMemory_) {
        events_.append(fields);
    }
}

QList<QJsonObject> EngineRecord::Events(const QString& event) const
{
    QMutexLocker lock(&mutex_);
    if (event.isEmpty()) {
        return events_;
    }
    QList<QJsonObject> events;
    for (const QJsonObject& line : events_) {
        if (line.value(QStringLiteral("event")).toString() == event) {
            events.append(line);
        }
    }
    return events;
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
    QMutexLocker lock(&mutex_);
    events_.clear();
}
