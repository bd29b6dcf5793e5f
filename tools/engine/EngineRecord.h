// The stand-in engine's record: one compact JSON object per line, flushed line
// by line, so a test can read what the engine was asked while it still runs.
// Every line has "event", "time" (ms since the epoch) and "elapsedMs" (since
// the record was opened). Safe on any thread.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

class EngineRecord {
public:
    static constexpr char kPathEnv[] = "STANDIN_ENGINE_RECORD";
    static constexpr char kDefaultFileName[] = "engine-record.jsonl";  // in the device folder

    // An empty path writes nothing to disk. keepInMemory makes Events() work
    // (in-process tests); the program itself keeps nothing.
    explicit EngineRecord(const QString& path = QString(), bool keepInMemory = false);

    bool IsOpen() const { return file.isOpen(); }
    QString Path() const { return file.fileName(); }
    QString ErrorString() const { return error; }

    void Write(const QString& event, QJsonObject fields = QJsonObject());

    // In order; with a name, only the events of that name.
    QList<QJsonObject> Events(const QString& event = QString()) const;
    // The "call" events of one method, in arrival order.
    QList<QJsonObject> Calls(const QString& method) const;
    // The requests of those calls.
    QList<QJsonObject> Requests(const QString& method) const;
    void Clear();

private:
    const bool keepInMemory;
    mutable QMutex mutex;  // guards file and events
    QFile file;
    QString error;
    QElapsedTimer clock;
    QList<QJsonObject> events;
};
