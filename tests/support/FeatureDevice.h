// For the input-module, window-record and guest-watcher tests: a device
// of their own (device folder with its settings, a host with the stand-in
// connector in the SDK), the stand-in engine served in process and sharing the
// guest state with the connector, the process-wide engine client and window
// record pointed at it, and the connection announced as the engine manager
// would. One per test program: the process-wide connector client remembers
// the tool it found.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTest>

#include <atomic>
#include <memory>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"
#include "engine/SubWindMemory.h"
#include "tests/support/Host.h"
#include "tests/support/InProcessEngine.h"
#include "tools/engine/EngineRecord.h"
#include "tools/engine/StandinEngine.h"
#include "tools/standin/GuestState.h"

namespace TestSupport {

class FeatureDevice {
public:
    static constexpr int kSerial = 5556;
    static inline const QString kTarget = QStringLiteral("emulator-5556");

    static EngineFaults QuickBoot()
    {
        EngineFaults faults = InProcessEngine::QuickBoot();
        faults.serialPort = kSerial;
        return faults;
    }

    explicit FeatureDevice(const EngineFaults& faults = QuickBoot()) : record_(QString(), true)
    {
        static std::atomic_int serial{0};
        // Shared-memory keys are machine-wide: a device name of its own.
        name_ = QStringLiteral("Feature%1_%2").arg(OwnPid()).arg(serial++);
        g_ovmName = name_;
        SetOvmHome(host_.Root() + QStringLiteral("/home"));
        QDir().mkpath(GetDeviceDir());
        configLoaded_ = ConfigManager::GetInstance()->Load();
        EngineSettings settings;
        settings.ovmName = name_;
        settings.deviceDir = GetDeviceDir();
        settings.stateDir = host_.StateDir();
        settings.runFilePath = GetRunningPidFile(static_cast<int>(OwnPid()));
        engine_ = std::make_unique<StandinEngine>(settings, faults, &record_);
        QString error;
        started_ = host_.IsValid() && host_.MakeSdk() && configLoaded_ && engine_->Start(0, &error);
        if (!started_) {
            qWarning("device fixture did not start: %s", qPrintable(error));
            return;
        }
        EmulatorClient::GetInstance()->SetChannel(EmulatorClient::CreateChannel(engine_->Port()));
        SubWindMemory::GetInstance()->SetKey(Key());
    }

    ~FeatureDevice()
    {
        if (engine_) {
            engine_->Finish(false);
        }
    }

    bool IsStarted() const { return started_; }
    QString Name() const { return name_; }
    QString Key() const { return QLatin1String(SubWindMemory::kKeyPrefix) + name_; }
    TestSupport::Host& Host() { return host_; }
    StandinEngine& Engine() { return *engine_; }
    EngineControl& Service() { return engine_->Service(); }
    EngineRecord& Record() { return record_; }
    UiConfig* Ui() const { return ConfigManager::GetInstance()->GetUiConfig(); }
    Standin::GuestState Guest() const { return Standin::GuestState(host_.StateDir()); }

    // Until the engine runs, has written its run file and the guest's screen
    // is on (or the guest has booted, when it boots with the screen off).
    bool WaitBooted()
    {
        return QTest::qWaitFor(
            [this] {
                for (const QJsonObject& event : record_.Events("guest")) {
                    if (event.value("bootCompleted").toBool()) {
                        return true;
                    }
                }
                return false;
            },
            TestSupport::kComesWithinMs);
    }

    // The engine manager's announcement: the run file read, then OnGrpcInit;
    // waits until the connector client has found the device.
    bool Connect()
    {
        if (!ConfigManager::GetInstance()->LoadRuntimeConfig(static_cast<int>(OwnPid()))) {
            return false;
        }
        KupClient::GetInstance();  // its slot is connected when it is made
        // Announced once the engine has answered, or the announcement's calls
        // may be lost.
        if (!WaitAnswered(*EmulatorClient::GetInstance())) {
            return false;
        }
        emit SignalStation::GetInstance()->OnGrpcInit(true);
        return QTest::qWaitFor([] { return KupClient::GetInstance()->IsDeviceFound(); },
                               TestSupport::kComesWithinMs);
    }

    // The guest shell commands the connector has answered, in the order they ended.
    QStringList ShellCommands() const { return TestSupport::ShellCommands(host_.EndedCalls()); }

    // Rules replaced by a rename, so a connector never reads half a file.
    bool SetRules(const QJsonArray& rules) const
    {
        QSaveFile file(host_.StateDir() + QStringLiteral("/connector-rules.json"));
        const QByteArray text =
            QJsonDocument(QJsonObject{{"createKey", true}, {"rules", rules}}).toJson();
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    }

    // A rule that answers one guest shell command with the given output.
    static QJsonObject Answer(const QString& command, const QString& out, int times = -1,
                              int exitCode = 0)
    {
        QJsonObject rule{{"command", "shell"},
                         {"equals", command},
                         {"action", "print"},
                         {"stdout", out},
                         {"exitCode", exitCode}};
        if (times > 0) {
            // Hits are counted per id for the state's life: each rule its own.
            static std::atomic_int serial{0};
            rule.insert("times", times);
            rule.insert("id", QStringLiteral("answer-%1").arg(serial++));
        }
        return rule;
    }

    // Engine calls of these methods, in arrival order.
    QStringList CallsOf(const QStringList& methods) const
    {
        QStringList calls;
        for (const QJsonObject& call : record_.Events("call")) {
            const QString method = call.value("method").toString();
            if (methods.contains(method)) {
                calls << method;
            }
        }
        return calls;
    }

    QList<QJsonObject> Requests(const QString& method) const { return record_.Requests(method); }
    QList<QJsonObject> Events(const QString& name) const { return record_.Events(name); }

private:
    static qint64 OwnPid() { return QCoreApplication::applicationPid(); }

    TestSupport::Host host_;
    QString name_;
    EngineRecord record_;
    std::unique_ptr<StandinEngine> engine_;
    bool configLoaded_ = false;
    bool started_ = false;
};

}  // namespace TestSupport
