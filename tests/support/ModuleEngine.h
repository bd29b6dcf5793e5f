// For the feature-module and panel tests: the stand-in engine served in process
// with a client of its own for the modules under test, and what reached the
// engine.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTest>

#include <memory>

#include "engine/EmulatorClient.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

inline QJsonObject Json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

inline QByteArray Text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The engine and the client that a test hands the modules it builds.
class ModuleEngine {
public:
    explicit ModuleEngine(const EngineFaults& faults = InProcessEngine::QuickBoot())
        : engine_(std::make_unique<InProcessEngine>(faults))
    {
        if (!engine_->IsStarted() || !engine_->WaitBooted()) {
            return;
        }
        // The tests see only their own calls.
        ready_ = WaitAnswered(engine_->Client());
        Clear();
    }

    bool IsReady() const { return ready_; }
    EmulatorClient* Client() { return &engine_->Client(); }
    // For what the program builds with the process-wide client (the
    // singletons, the UI controller): points that one here as well.
    bool ServeProcessWideClient()
    {
        const bool answered = ready_ && PointProcessWideClient(engine_->Engine().Port());
        Clear();
        return answered;
    }
    InProcessEngine& Process() { return *engine_; }
    EngineControl& Service() { return engine_->Service(); }
    void Clear() { engine_->Record().Clear(); }

    // The requests of one method's calls, in arrival order.
    QList<QJsonObject> Requests(const QString& method) const
    {
        return engine_->Record().Requests(method);
    }

    // (method, request) of every call of the given methods, in arrival order.
    QList<QPair<QString, QJsonObject>> CallsOf(const QStringList& methods) const
    {
        QList<QPair<QString, QJsonObject>> calls;
        for (const QJsonObject& call : engine_->Record().Events(QStringLiteral("call"))) {
            const QString method = call.value(QStringLiteral("method")).toString();
            if (methods.contains(method)) {
                calls << qMakePair(method, call.value(QStringLiteral("request")).toObject());
            }
        }
        return calls;
    }

    int CallCount() const { return engine_->Record().Events(QStringLiteral("call")).size(); }

    bool WaitForCalls(const QString& method, int count) const
    {
        return QTest::qWaitFor([&] { return engine_->Record().Calls(method).size() >= count; },
                               TestSupport::kComesWithinMs);
    }

private:
    std::unique_ptr<InProcessEngine> engine_;
    bool ready_ = false;
};

}  // namespace TestSupport
