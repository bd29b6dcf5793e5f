// The stand-in engine served in the test process on a free loopback port, with
// its record kept in memory, and a client of its own connected to it.
#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

#include "engine/EmulatorClient.h"
#include "tests/support/TestSupport.h"
#include "tools/engine/EngineFaults.h"
#include "tools/engine/EngineRecord.h"
#include "tools/engine/StandinEngine.h"

namespace TestSupport {

// Until the engine has answered on the client's channel, as the program waits
// before it calls: on a loaded machine a call on a channel still connecting
// may run out its deadline.
inline bool WaitAnswered(EmulatorClient& client)
{
    int vmState = 0;
    return QTest::qWaitFor([&] { return client.GetVmState(vmState) == 0; }, kComesWithinMs);
}

// Points the process-wide client at an engine's port, for what the program
// builds with it (the singletons and the UI controller); true once
// the engine has answered on it.
inline bool PointProcessWideClient(int port)
{
    EmulatorClient* client = EmulatorClient::GetInstance();
    client->SetChannel(EmulatorClient::CreateChannel(port));
    return WaitAnswered(*client);
}

class InProcessEngine {
public:
    static EngineFaults QuickBoot()
    {
        EngineFaults faults;
        faults.bootMs = 0;
        faults.saveMs = 0;
        return faults;
    }

    explicit InProcessEngine(const EngineFaults& faults = QuickBoot(), int lcdWidth = 1080,
                             int lcdHeight = 2340)
        : record_(QString(), true)
    {
        static std::atomic_int serial{0};
        // Shared-memory keys are machine-wide: a name of its own per engine.
        settings_.ovmName =
            QStringLiteral("EngineTest%1_%2").arg(QCoreApplication::applicationPid()).arg(serial++);
        settings_.deviceDir = dir_.path() + QStringLiteral("/device");
        settings_.stateDir = dir_.path() + QStringLiteral("/standin");
        settings_.runFilePath = dir_.path() + QStringLiteral("/running/pid_1.ini");
        settings_.lcdWidth = lcdWidth;
        settings_.lcdHeight = lcdHeight;
        engine_ = std::make_unique<StandinEngine>(settings_, faults, &record_);
        QString error;
        started_ = dir_.isValid() && engine_->Start(0, &error);
        if (started_) {
            client_.SetChannel(EmulatorClient::CreateChannel(engine_->Port()));
        } else {
            qWarning("in-process engine did not start: %s", qPrintable(error));
        }
    }

    bool IsStarted() const { return started_; }
    EmulatorClient& Client() { return client_; }
    StandinEngine& Engine() { return *engine_; }
    EngineControl& Service() { return engine_->Service(); }
    EngineRecord& Record() { return record_; }
    const EngineSettings& Settings() const { return settings_; }

    // The request of the last call of method as the service received it.
    QJsonObject LastRequest(const QString& method) const
    {
        const QList<QJsonObject> requests = record_.Requests(method);
        return requests.isEmpty() ? QJsonObject() : requests.last();
    }

    bool WaitRunning()
    {
        return QTest::qWaitFor([this] { return Service().VmState() == 1; },
                               TestSupport::kComesWithinMs);
    }

    // Until the boot's last step, the guest's screen turned on, is recorded:
    // from then on only calls add to the record.
    bool WaitBooted()
    {
        return QTest::qWaitFor(
            [this] {
                for (const QJsonObject& event : record_.Events(QStringLiteral("screen"))) {
                    if (event.value(QStringLiteral("screenOn")).toBool()) {
                        return true;
                    }
                }
                return false;
            },
            TestSupport::kComesWithinMs);
    }

private:
    QTemporaryDir dir_;
    EngineSettings settings_;
    EngineRecord record_;
    std::unique_ptr<StandinEngine> engine_;
    EmulatorClient client_;
    bool started_ = false;
};

}  // namespace TestSupport
