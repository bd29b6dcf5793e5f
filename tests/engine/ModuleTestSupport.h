// Shared by the feature-module tests: the stand-in engine served in process
// with the process-wide client pointed at it, what reached the engine, and the
// log lines of every thread.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QTest>

#include <memory>

#include "InProcessEngine.h"
#include "engine/EmulatorClient.h"

namespace ModuleTest {

inline QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

inline QByteArray Text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The engine and the process-wide client that the modules use, pointed at it.
class Engine {
public:
    explicit Engine(const EngineFaults& faults = InProcessEngine::QuickBoot())
        : engine_(std::make_unique<InProcessEngine>(faults))
    {
        if (engine_->IsStarted() && engine_->WaitBooted()) {
            EmulatorClient::GetInstance()->SetChannel(
                EmulatorClient::CreateChannel(engine_->Engine().Port()));
            ready_ = true;
        }
    }

    bool IsReady() const { return ready_; }
    InProcessEngine& Process() { return *engine_; }
    EngineService& Service() { return engine_->Service(); }
    void Clear() { engine_->Record().Clear(); }

    // The requests of one method's calls, in arrival order.
    QList<QJsonObject> Requests(const QString& method) const
    {
        QList<QJsonObject> requests;
        for (const QJsonObject& call : engine_->Record().Calls(method)) {
            requests << call.value(QStringLiteral("request")).toObject();
        }
        return requests;
    }

    // (method, request) of every call of the given methods, in arrival order.
    QList<QPair<QString, QJsonObject>> CallsOf(const QStringList& methods) const
    {
        QList<QPair<QString, QJsonObject>> calls;
        for (const QJsonObject& event : engine_->Record().Events()) {
            const QString method = event.value(QStringLiteral("method")).toString();
            if (event.value(QStringLiteral("event")) == QStringLiteral("call") &&
                methods.contains(method)) {
                calls << qMakePair(method, event.value(QStringLiteral("request")).toObject());
            }
        }
        return calls;
    }

    int CallCount() const
    {
        int count = 0;
        for (const QJsonObject& event : engine_->Record().Events()) {
            count += event.value(QStringLiteral("event")) == QStringLiteral("call") ? 1 : 0;
        }
        return count;
    }

    bool WaitForCalls(const QString& method, int count, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor(
            [&] { return engine_->Record().Calls(method).size() >= count; }, timeoutMs);
    }

private:
    std::unique_ptr<InProcessEngine> engine_;
    bool ready_ = false;
};

// Every log line of every thread while it lives, with its type.
class LogCapture {
public:
    LogCapture()
    {
        QMutexLocker lock(&Mutex());
        Instance() = this;
        previous_ = qInstallMessageHandler(&LogCapture::Handle);
    }
    ~LogCapture()
    {
        QMutexLocker lock(&Mutex());
        qInstallMessageHandler(previous_);
        Instance() = nullptr;
    }

    QList<QPair<QtMsgType, QString>> Lines() const
    {
        QMutexLocker lock(&Mutex());
        return lines_;
    }
    int Count(QtMsgType type, const QString& text) const
    {
        int count = 0;
        for (const auto& line : Lines()) {
            count += line.first == type && line.second == text ? 1 : 0;
        }
        return count;
    }
    bool IsEmpty() const { return Lines().isEmpty(); }
    void Clear()
    {
        QMutexLocker lock(&Mutex());
        lines_.clear();
    }
    bool WaitFor(QtMsgType type, const QString& text, int timeoutMs = 10000) const
    {
        return QTest::qWaitFor([&] { return Count(type, text) > 0; }, timeoutMs);
    }
    QString Dump() const
    {
        QStringList all;
        for (const auto& line : Lines()) {
            all << QStringLiteral("%1: %2").arg(line.first).arg(line.second);
        }
        return all.join(QLatin1Char('\n'));
    }

private:
    // Guards the instance pointer and its lines: a line may come from any thread.
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static LogCapture*& Instance()
    {
        static LogCapture* instance = nullptr;
        return instance;
    }
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&Mutex());
        if (LogCapture* self = Instance()) {
            self->lines_ << qMakePair(type, message);
        }
    }

    QtMessageHandler previous_ = nullptr;
    QList<QPair<QtMsgType, QString>> lines_;
};

}  // namespace ModuleTest
